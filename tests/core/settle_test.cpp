/*
 * Checks how exceptions are turned into a failure with a kind and a message, and how the outcome
 * of a task is kept for an owner that may be destroyed meanwhile. Two small coroutines, one
 * returning and one throwing, wait on a timer first, so the outcome arrives after a real
 * suspension. The settled result is then read as gone, failed or holding a value.
 */
#include "core/errors.h"
#include "core/failure.h"
#include "core/settle.h"

#include "support/task_helpers.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

QCoro::Task<int> valueAfter(int value, int delayMs)
{
    // The timer lives in the coroutine frame, so it stays alive while the coroutine is suspended
    // on it.
    QTimer timer;
    timer.start(delayMs);
    co_await timer;
    co_return value;
}

QCoro::Task<int> failureAfter(int delayMs)
{
    QTimer timer;
    timer.start(delayMs);
    co_await timer;
    throw StateError(QStringLiteral("not now"));
}

TEST(FailureTest, EachErrorSaysItsKindAndKeepsItsMessage)
{
    struct Case
    {
        std::exception_ptr error;
        Failure expected;
    };
    // For argument and range errors the failure carries the message without the argument's name. A
    // thrown object that is no exception, such as the 42, has no text to quote and gets a fixed
    // one.
    const Case cases[] = {
        {std::make_exception_ptr(ArgumentError(QStringLiteral("name"), QStringLiteral("must contain 1-48 chars"))),
         {FailureKind::Invalid, QStringLiteral("must contain 1-48 chars")}},
        {std::make_exception_ptr(RangeError(QStringLiteral("index"), QStringLiteral("out of range"))),
         {FailureKind::Invalid, QStringLiteral("out of range")}},
        {std::make_exception_ptr(StateError(QStringLiteral("already running"))),
         {FailureKind::State, QStringLiteral("already running")}},
        {std::make_exception_ptr(FormatError(QStringLiteral("not JSON"))),
         {FailureKind::Content, QStringLiteral("not JSON")}},
        {std::make_exception_ptr(PyrelloError(QStringLiteral("plain"))),
         {FailureKind::Unexpected, QStringLiteral("plain")}},
        {std::make_exception_ptr(std::runtime_error("outside")), {FailureKind::Unexpected, QStringLiteral("outside")}},
        {std::make_exception_ptr(42), {FailureKind::Unexpected, QStringLiteral("unknown error")}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(failureOf(c.error), c.expected) << c.expected.message.toStdString();
    }
}

TEST(SettleTest, KeepsTheValueOrTheFailureForALivingOwner)
{
    QObject owner;

    Settled<int> read = runTask(settle(&owner, valueAfter(7, 1)));
    EXPECT_FALSE(read.gone());
    EXPECT_FALSE(read.failed());
    EXPECT_EQ(read.take(), 7);

    Settled<int> refused = runTask(settle(&owner, failureAfter(1)));
    EXPECT_FALSE(refused.gone());
    ASSERT_TRUE(refused.failed());
    EXPECT_EQ(refused.failure(), (Failure{FailureKind::State, QStringLiteral("not now")}));
    // Taking the value of a failed result throws the original error type again, not a wrapper.
    EXPECT_THROW(refused.take(), StateError);
}

TEST(SettleTest, SaysTheOwnerIsGoneWhenItWasDestroyedWhileWaiting)
{
    auto owner = std::make_unique<QObject>();
    // Fires at once, well before the 20 ms of the task below, so the owner dies while settle is
    // still waiting.
    QTimer::singleShot(0, owner.get(), [&owner] { owner.reset(); });

    const Settled<int> read = runTask(settle(owner.get(), valueAfter(7, 20)));

    EXPECT_TRUE(read.gone());
    EXPECT_EQ(owner, nullptr);
}

} // namespace
