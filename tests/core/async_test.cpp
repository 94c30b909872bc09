/*
 * Runs the coroutine helpers on a live event loop. Two timer-driven coroutines, one that returns a
 * value and one that throws, feed shared tasks, detached tasks and a serial chain. runTask carries
 * a coroutine to its end from plain test code, while a detached task hands back nothing to wait
 * for, so those tests turn the event loop for a fixed spell instead. Locals captured by reference
 * record what ran and in which order, so they have to outlive the tasks that write to them.
 */
#include "core/async.h"
#include "core/registry.h"

#include "support/task_helpers.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

QCoro::Task<int> delayedValue(int value, int *starts, int delayMs = 5)
{
    // Counted before the first suspension, so this is the number of runs begun, not of runs
    // completed.
    ++*starts;
    QTimer timer;
    timer.start(delayMs);
    co_await timer;
    co_return value;
}

QCoro::Task<int> delayedFailure(int delayMs = 5)
{
    QTimer timer;
    timer.start(delayMs);
    co_await timer;
    // Thrown after the wait, so the failure arrives through the event loop and not while the
    // caller is still creating the task.
    throw std::runtime_error("boom");
}

// The shared task is taken by value: the coroutine frame then keeps its own handle across
// suspensions, where a reference could dangle.
QCoro::Task<QList<int>> awaitAll(SharedTask<int> shared)
{
    QList<int> results;
    // Both awaiters exist before either is awaited, so two of them hang on the same unfinished
    // run.
    auto a = shared.get();
    auto b = shared.get();
    results << co_await std::move(a);
    results << co_await std::move(b);
    results << co_await shared.get(); // after completion too
    co_return results;
}

TEST(SharedTaskTest, ManyAwaitersGetOneResultOfOneRun)
{
    int starts = 0;
    SharedTask<int> shared(delayedValue(42, &starts));

    const QList<int> results = runTask(awaitAll(shared));

    EXPECT_EQ(results, (QList<int>{42, 42, 42}));
    EXPECT_EQ(starts, 1);
}

TEST(SharedTaskTest, EveryAwaiterGetsTheWholeValueOfAMovableType)
{
    // QString shows what int cannot: if the first awaiter were given the stored value by move, the
    // second could find an empty string.
    SharedTask<QString> shared([]() -> QCoro::Task<QString> { co_return QStringLiteral("kept"); }());

    EXPECT_EQ(runTask(shared.get()), QStringLiteral("kept"));
    EXPECT_EQ(runTask(shared.get()), QStringLiteral("kept"));
}

TEST(SharedTaskTest, EveryAwaiterSeesTheException)
{
    SharedTask<int> shared(delayedFailure());

    EXPECT_THROW(runTask(shared.get()), std::runtime_error);
    // The task has already failed by now, so this await needs the stored exception to be thrown a
    // second time.
    EXPECT_THROW(runTask(shared.get()), std::runtime_error);
    EXPECT_TRUE(shared.hasFailed());
}

TEST(AwaitQuietlyTest, WaitsForTheEndAndDropsTheFailure)
{
    int starts = 0;
    SharedTask<int> succeeding(delayedValue(7, &starts));
    SharedTask<int> failing(delayedFailure());

    runTask(awaitQuietly(delayedFailure()));
    runTask(awaitQuietly(failing));
    runTask(awaitQuietly(succeeding));
    // A default-constructed SharedTask has no coroutine behind it; waiting for it must still come
    // to an end.
    runTask(awaitQuietly(SharedTask<int>()));

    EXPECT_TRUE(failing.hasFailed());
    EXPECT_TRUE(succeeding.isDone());
    EXPECT_EQ(starts, 1);
}

TEST(DetachTest, CatchesWhatTheTaskThrows)
{
    bool caught = false;
    bool done = false;
    detach(delayedFailure(1), [&](std::exception_ptr) {
        caught = true;
        done = true;
    });
    spinEventLoop(50);
    EXPECT_TRUE(caught);
    EXPECT_TRUE(done);
}

TEST(DetachTest, HandsAnUnhandledFailureToTheInstalledHandlerOnly)
{
    QStringList unhandled;
    // The setter returns the handler that was in place. It is put back before the test ends,
    // because the lambda refers to the local list.
    UnhandledTaskErrorHandler previous = setUnhandledTaskErrorHandler(
        [&](std::exception_ptr error) { unhandled << describeTaskError(error); });

    detach(delayedFailure(1));
    detach(delayedFailure(1), [](std::exception_ptr) {}); // handled: not reported
    spinEventLoop(50);
    setUnhandledTaskErrorHandler(std::move(previous));

    EXPECT_EQ(unhandled, QStringList{QStringLiteral("std::runtime_error: boom")});
}

TEST(DetachTest, TellsProgrammingErrorsFromFailuresOfTheWorld)
{
    struct Case
    {
        std::exception_ptr error;
        QString description;
        bool programmingError;
    };
    // A thrown int carries no message, so its type name is the whole description, and it does not
    // count as a programming error.
    const Case cases[] = {
        {std::make_exception_ptr(MissingRegistrationError(QStringLiteral("nothing is registered as Clock"))),
         QStringLiteral("MissingRegistrationError: nothing is registered as Clock"), true},
        {std::make_exception_ptr(std::logic_error("impossible")), QStringLiteral("std::logic_error: impossible"), true},
        {std::make_exception_ptr(StateError(QStringLiteral("closed"))), QStringLiteral("StateError: closed"), false},
        {std::make_exception_ptr(std::runtime_error("offline")), QStringLiteral("std::runtime_error: offline"), false},
        {std::make_exception_ptr(42), QStringLiteral("int"), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(describeTaskError(c.error), c.description);
        EXPECT_EQ(isProgrammingError(c.error), c.programmingError) << c.description.toStdString();
    }
}

TEST(SerialChainTest, RunsStepsInOrderAndSwallowsThePreviousFailure)
{
    SerialChain chain;
    QList<int> order;
    int starts = 0;

    // The first step is the slowest, 20 ms against 1 ms and none. Started side by side, the steps
    // would record 2, 3, 1.
    auto first = chain.enqueue<int>([&]() -> QCoro::Task<int> {
        int v = co_await delayedValue(1, &starts, 20);
        order << v;
        co_return v;
    });
    auto second = chain.enqueue<int>([&]() -> QCoro::Task<int> {
        order << 2;
        co_await delayedFailure(1);
        co_return 0;
    });
    auto third = chain.enqueue<int>([&]() -> QCoro::Task<int> {
        order << 3;
        co_return 3;
    });

    // Awaiting the last step first shows that the chain moves on without anyone collecting the
    // earlier results.
    EXPECT_EQ(runTask(std::move(third)), 3);
    EXPECT_EQ(runTask(std::move(first)), 1);
    // The chain ignores this failure only when starting the next step; the step's own task still
    // delivers it.
    EXPECT_THROW(runTask(std::move(second)), std::runtime_error);
    EXPECT_EQ(order, (QList<int>{1, 2, 3}));
}

} // namespace
