#include "ui/cook/view_models/probe_alert_queue.h"

#include "core/errors.h"
#include "support/task_helpers.h"

#include <QCoro/QCoroTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// An alert operation that notes its start, waits for the running `gate` to
// fire when given one, notes its end and fails when asked to.
QCoro::Task<> notedOperation(QStringList *log, QString name, QTimer *gate, bool fails)
{
    *log << name + QStringLiteral(" starts");
    if (gate) {
        co_await qCoro(gate).waitForTimeout();
    }
    *log << name + QStringLiteral(" ends");
    if (fails) {
        throw StateError(QStringLiteral("the notification server went away"));
    }
}

TEST(ProbeAlertQueueTest, AChannelsOperationsTakeTurnsEvenAfterAFailureWhileOtherChannelsGoOn)
{
    ProbeAlertQueue queue;
    QStringList log;
    QTimer gate; // holds the first operation until it fires
    gate.setSingleShot(true);
    gate.start(std::chrono::hours(1));

    auto first = queue.enqueue(QStringLiteral("core"), [&] { return notedOperation(&log, "first", &gate, true); });
    auto second = queue.enqueue(QStringLiteral("core"), [&] { return notedOperation(&log, "second", nullptr, false); });
    auto other =
        queue.enqueue(QStringLiteral("ambient"), [&] { return notedOperation(&log, "other", nullptr, false); });
    QCoreApplication::processEvents();
    EXPECT_EQ(log, QStringList({"first starts", "other starts", "other ends"}));

    gate.setInterval(0); // fires at once
    EXPECT_THROW(runTask(std::move(first)), StateError);
    runTask(std::move(second));
    runTask(std::move(other));

    EXPECT_EQ(
        log, QStringList({"first starts", "other starts", "other ends", "first ends", "second starts", "second ends"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return queue.busyChannelCount() == 0; }, 1000)); // nothing is kept once done
}

} // namespace
