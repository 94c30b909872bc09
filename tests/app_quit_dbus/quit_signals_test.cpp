#include "data/local/pyrello_database.h"
#include "data/services/notifications/notification_agent_protocol.h"
#include "data/services/notifications/notification_schedule_file.h"
#include "domain/models/recipe_collection.h"
#include "support/notification_agent_on_bus.h"
#include "support/temporary_home.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>

namespace {

constexpr int processWaitMs = 60'000;

struct QuitSignal
{
    int number;
    const char *name;
};

constexpr QuitSignal quitSignals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

// The built executable in `home`, offscreen, on the test's private bus,
// without an account configuration.
void startPyrello(QProcess &process, const TemporaryHome &home, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.filePath(QString()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("PYRELLO_OIDC_ISSUER"), QString());
    environment.insert(QStringLiteral("PYRELLO_OIDC_CLIENT_ID"), QString());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(PYRELLO_BINARY), arguments);
}

// Sends `signal` and waits for the end: the exit code of a normal exit, or
// -1 when the signal ended the process or it did not end in time (then killed).
int quitWith(QProcess &process, int signal)
{
    ::kill(pid_t(process.processId()), signal);
    if (!process.waitForFinished(processWaitMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The first column of the first row of `sql` in the database at `path`, or
// an empty string when it cannot be read. The connection is closed again.
QString firstValue(const QString &path, const char *sql, int flags = SQLITE_OPEN_READONLY)
{
    sqlite3 *db = nullptr;
    QString value;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

const QByteArray defaultCollectionCount = "SELECT count(*) FROM recipe_collections WHERE collection_id = '" +
                                          kDefaultRecipeCollectionId.toUtf8() + "'";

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
        const QString database = home.filePath(QStringLiteral("Documents/") + PyrelloDatabase::fileName);
        QProcess app;
        startPyrello(app, home, {QStringLiteral("--content-probe"), QStringLiteral("--keep-open")});
        ASSERT_TRUE(app.waitForStarted(processWaitMs)) << signal.name;
        ASSERT_TRUE(QTest::qWaitFor([&] { return firstValue(database, defaultCollectionCount.constData()) == u"1"; },
                                    processWaitMs))
            << signal.name;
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
