#include "app_process_dbus/child_app.h"
#include "data/services/notifications/notification_agent_protocol.h"
#include "data/services/notifications/notification_schedule_file.h"
#include "support/notification_agent_on_bus.h"
#include "support/temporary_home.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace child_app;

struct QuitSignal
{
    int number;
    const char *name;
};

constexpr QuitSignal quitSignals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

} // namespace

// The app writes its default collection at start; each signal then ends it
// through the same shut-down as closing the window: it exits with 0, and the
// database was closed (the write-ahead log checkpointed into the file and
// removed), so the file alone holds the write.
TEST(QuitSignals, EndTheAppThroughItsShutDownWithTheDatabaseClosed)
{
    for (const QuitSignal &signal : quitSignals) {
        TemporaryHome home;
        ASSERT_TRUE(home.isValid());
        const QString database = databaseIn(home);
        QProcess app;
        ASSERT_TRUE(startUntilFirstWrite(app, home)) << signal.name;
        ASSERT_TRUE(QFile::exists(database + QStringLiteral("-wal"))) << signal.name; // open, in WAL mode

        EXPECT_EQ(quitWith(app, signal.number), 0) << signal.name;

        EXPECT_FALSE(QFile::exists(database + QStringLiteral("-wal"))) << signal.name;
        EXPECT_FALSE(QFile::exists(database + QStringLiteral("-shm"))) << signal.name;
        EXPECT_EQ(firstValue(database, "PRAGMA integrity_check", SQLITE_OPEN_READWRITE), u"ok") << signal.name;
        EXPECT_EQ(firstValue(database, defaultCollectionCount.constData(), SQLITE_OPEN_READWRITE), u"1") << signal.name;
    }
}

// The agent leaves the bus and exits with 0 at each signal; what it was given
// to show later is in its schedule file for the next agent.
TEST(QuitSignals, EndTheNotificationAgentWithItsScheduleSaved)
{
    namespace protocol = notification_agent_protocol;
    for (const QuitSignal &signal : quitSignals) {
        TemporaryHome home;
        ASSERT_TRUE(home.isValid());
        QProcess agent;
        startPyrello(agent, home, {protocol::agentOption});
        ASSERT_TRUE(QTest::qWaitFor([] { return notification_agent_on_bus::runs(); }, processWaitMs)) << signal.name;
        const qint64 dueAtMs = QDateTime::currentMSecsSinceEpoch() + 3'600'000;
        auto schedule = QDBusMessage::createMethodCall(protocol::agentService, protocol::agentPath,
                                                       protocol::agentInterface, QStringLiteral("Schedule"));
        schedule << 7 << QStringLiteral("Rest the brisket") << QStringLiteral("Wrap it and rest it for an hour.")
                 << QStringLiteral("{}") << QStringLiteral("cook_timers") << dueAtMs;
        ASSERT_EQ(QDBusConnection::sessionBus().call(schedule).type(), QDBusMessage::ReplyMessage) << signal.name;

        EXPECT_EQ(quitWith(agent, signal.number), 0) << signal.name;

        EXPECT_FALSE(notification_agent_on_bus::runs()) << signal.name;
        QDirIterator files(home.filePath(QString()), {QStringLiteral("schedule.json")}, QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        ASSERT_TRUE(files.hasNext()) << signal.name;
        const auto entries = NotificationScheduleFile(files.next()).load();
        ASSERT_EQ(entries.size(), 1u) << signal.name;
        EXPECT_EQ(entries.front().id, 7) << signal.name;
        EXPECT_EQ(entries.front().dueAtUtc.toMSecsSinceEpoch(), dueAtMs) << signal.name;
    }
}
