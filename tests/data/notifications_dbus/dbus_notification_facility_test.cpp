// Runs on a private session bus (dbus-run-session, one per test): a fake
// desktop notification server registered by the test, the real agent in a
// process of its own, and the app's facility in the test or in a helper
// process that schedules and exits.
#include "core/clock.h"
#include "core/errors.h"
#include "data/services/notifications/dbus_notification_facility.h"
#include "data/services/notifications/notification_agent.h"
#include "data/services/notifications/notification_agent_protocol.h"
#include "support/fake_notification_server.h"
#include "support/file_modes.h"
#include "support/notification_agent_on_bus.h"
#include "support/task_helpers.h"
#include "support/utf8.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

namespace protocol = notification_agent_protocol;

const QString agentHost = s(PYRELLO_NOTIFICATION_AGENT_HOST);

QDBusConnectionInterface *bus() { return QDBusConnection::sessionBus().interface(); }

bool agentRuns() { return notification_agent_on_bus::runs(); }

template<typename F>
bool eventually(F done, int ms = 10'000)
{
    return QTest::qWaitFor(done, ms);
}

class DbusNotificationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
        ASSERT_TRUE(dir.isValid());
        scheduleFile = dir.filePath(s("notifications/schedule.json"));
        launchProgram = dir.filePath(s("launch.sh"));
        argvFile = dir.filePath(s("argv.txt"));
        clockFile = dir.filePath(s("agent-clock-offset-ms"));
        QFile script(launchProgram);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Every start adds its arguments, so a start that should not have been is seen.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(argvFile).toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void TearDown() override { stopAgent(SIGTERM); }

    void startServer(QStringList capabilities = {s("actions"), s("body")})
    {
        server = std::make_unique<FakeNotificationServer>(std::move(capabilities));
        ASSERT_TRUE(server->registerOnBus());
    }

    // Schedules `payload` due in `inMs` from a run of the agent host that
    // exits once it has. The event loop turns meanwhile, so the server in this
    // process answers the agent even when an earlier reminder falls due.
    void scheduleFromARunThatExits(int id, const QString &payload, const QString &inMs)
    {
        QProcess app; // its output is a pipe to this test
        app.start(agentHost,
                  {s("schedule"), scheduleFile, launchProgram, QString::number(id), payload, inMs, clockFile});
        ASSERT_TRUE(eventually([&] { return app.state() == QProcess::NotRunning; }));
        ASSERT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
    }

    // The agent's clock runs ahead of the system's by what moveAgentClock()
    // last wrote: a reminder falls due when the test says, however long the
    // steps before took.
    QStringList agentCommand() const
    {
        return {agentHost, s("agent"), scheduleFile, launchProgram, s("20000"), clockFile};
    }

    void moveAgentClock(qint64 ms) const
    {
        QFile file(clockFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::number(ms));
    }

    std::unique_ptr<DbusNotificationFacility> facility(std::function<void(NotificationResponse)> onResponse = {})
    {
        DbusNotificationFacility::Options options;
        options.agentCommand = agentCommand();
        options.scheduleFile = scheduleFile;
        options.autostartFile = dir.filePath(s("autostart/pyrello-notification-agent.desktop"));
        auto made = std::make_unique<DbusNotificationFacility>(options);
        runTask(made->initialize({s("Pyrello"), s("pyrello")}, std::move(onResponse)));
        return made;
    }

    // Ends the agent process this test started, by its process id.
    void stopAgent(int signal) { ASSERT_TRUE(notification_agent_on_bus::stop(signal)); }

    NotificationContent content(int id, const char *payload, const char *title = "Wrap expired")
    {
        NotificationContent c;
        c.id = id;
        c.title = s(title);
        c.body = s("Brisket");
        c.payload = s(payload);
        c.channelId = s("cook_timers_v1");
        return c;
    }

    QTemporaryDir dir;
    QString scheduleFile;
    QString launchProgram;
    QString argvFile;
    QString clockFile;
    std::unique_ptr<FakeNotificationServer> server;
};

TEST_F(DbusNotificationTest, AReminderShowsAfterTheSchedulingAppExitedAndItsSelectionStartsTheApp)
{
    startServer();
    ASSERT_NO_FATAL_FAILURE(scheduleFromARunThatExits(42, s("cook-timer:t1"), s("3600000")));
    ASSERT_TRUE(agentRuns());
    EXPECT_TRUE(server->notified.empty());
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile(scheduleFile).permissions() & others, QFileDevice::Permissions()); // mode 0600
    EXPECT_TRUE(QFile(scheduleFile).permissions().testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    moveAgentClock(3'600'000);
    ASSERT_TRUE(eventually([&] { return !server->notified.empty(); }));
    const auto &shown = server->notified.front();
    EXPECT_EQ(shown.appName, s("Pyrello"));
    EXPECT_EQ(shown.summary, s("Wrap expired"));
    EXPECT_EQ(shown.body, s("Brisket"));
    EXPECT_EQ(shown.actions, (QStringList{s("default"), s("Open")}));
    EXPECT_EQ(shown.hints.value(s("desktop-entry")).toString(), s("pyrello"));
    EXPECT_EQ(shown.expireTimeout, 25000);

    server->invokeAction(shown.serverId, s("default"));
    ASSERT_TRUE(eventually([&] { return QFile::exists(argvFile) && QFile(argvFile).size() > 0; }));
    QFile argv(argvFile);
    ASSERT_TRUE(argv.open(QIODevice::ReadOnly));
    EXPECT_EQ(argv.readAll(), QByteArray("--notification-payload=cook-timer:t1\n"));
}

// The agent shows whatever a run scheduled, but a selection starts the app
// only for a payload the app would route: a run cannot hand it an option or a
// path through one.
TEST_F(DbusNotificationTest, ASelectionStartsTheAppOnlyForAPayloadItWouldRoute)
{
    startServer();
    const QList<std::pair<QString, const char *>> scheduled{{s("--route=/x"), "300"},
                                                           {s("cook-timer:../a"), "300"},
                                                           {s("cook-timer:a b"), "300"},
                                                           {s("cook-timer:t9"), "1500"}}; // shown last
    int id = 50;
    for (const auto &[payload, inMs] : scheduled) { // the first ones may fall due meanwhile
        ASSERT_NO_FATAL_FAILURE(scheduleFromARunThatExits(id++, payload, s(inMs)));
    }
    ASSERT_TRUE(eventually([&] { return server->notified.size() == size_t(scheduled.size()); }));

    // Selected in the order shown: the agent has handled the first three once
    // the last one's start is seen.
    for (const auto &shown : server->notified) {
        server->invokeAction(shown.serverId, s("default"));
    }
    ASSERT_TRUE(eventually([&] { return QFile::exists(argvFile) && QFile(argvFile).size() > 0; }));
    QTest::qWait(200); // a start from an earlier selection would be in by now too
    QFile argv(argvFile);
    ASSERT_TRUE(argv.open(QIODevice::ReadOnly));
    EXPECT_EQ(argv.readAll().toStdString(), "--notification-payload=cook-timer:t9\n");
}

// The agent outlives the run that started it: it holds none of that run's
// output, so a pipe the run wrote to ends with the run.
TEST_F(DbusNotificationTest, TheAgentKeepsNoneOfItsStartersOutputOpen)
{
    startServer();
    ASSERT_NO_FATAL_FAILURE(scheduleFromARunThatExits(43, s("cook-timer:t2"), s("60000")));
    ASSERT_TRUE(agentRuns());

    const uint agent = bus()->servicePid(protocol::agentService);
    for (const char *stream : {"0", "1", "2"}) {
        const QString file = QStringLiteral("/proc/%1/fd/%2").arg(agent).arg(QLatin1String(stream));
        EXPECT_EQ(QFile::symLinkTarget(file).toStdString(), "/dev/null") << "stream " << stream;
    }
}

TEST_F(DbusNotificationTest, ACancelBeforeTheDueTimeShowsNothing)
{
    startServer();
    auto notifications = facility();
    const QDateTime due = QDateTime::currentDateTimeUtc().addSecs(3600);
    runTask(notifications->scheduleAt(content(7, "cook-timer:t7"), due));
    ASSERT_EQ(runTask(notifications->pending()).size(), 1);

    runTask(notifications->cancel(7));
    // One kept for the same time: the agent would show the cancelled one
    // first, so once the kept one shows, it is past the time of both.
    runTask(notifications->scheduleAt(content(8, "cook-timer:t8", "Rest over"), due));
    moveAgentClock(2 * 3'600'000);
    ASSERT_TRUE(eventually([&] { return !server->notified.empty(); }));

    ASSERT_EQ(server->notified.size(), 1u);
    EXPECT_EQ(server->notified.front().summary, s("Rest over"));
    EXPECT_TRUE(runTask(notifications->pending()).isEmpty());
    EXPECT_TRUE(NotificationScheduleFile(scheduleFile).load().empty());
}

TEST_F(DbusNotificationTest, ASecondShowOfOneIdReplacesItAndMarkupServersGetAnEscapedBody)
{
    startServer({s("actions"), s("body"), s("body-markup")});
    auto notifications = facility();

    NotificationContent first = content(9, "probe-target:s1", "A&B <x>");
    first.body = s("Ribs & <b>wings</b>");
    runTask(notifications->show(first));
    ASSERT_TRUE(eventually([&] { return server->notified.size() == 1; }));
    runTask(notifications->show(content(9, "probe-target:s1")));
    ASSERT_TRUE(eventually([&] { return server->notified.size() == 2; }));
    runTask(notifications->cancel(9));

    EXPECT_EQ(server->notified[0].summary, s("A&B <x>"));
    EXPECT_EQ(server->notified[0].body, s("Ribs &amp; &lt;b&gt;wings&lt;/b&gt;"));
    EXPECT_EQ(server->notified[0].replacesId, 0u);
    EXPECT_EQ(server->notified[1].replacesId, server->notified[0].serverId);
    ASSERT_TRUE(eventually([&] { return server->closed.size() == 1; }));
    EXPECT_EQ(server->closed.front(), server->notified[0].serverId);
}

TEST_F(DbusNotificationTest, SelectionsReachTheRunningAppAsResponses)
{
    startServer();
    std::vector<NotificationResponse> responses;
    auto notifications = facility([&](NotificationResponse response) { responses.push_back(response); });
    runTask(notifications->show(content(3, "cook-timer:t3")));
    ASSERT_TRUE(eventually([&] { return server->notified.size() == 1; }));

    server->invokeAction(server->notified[0].serverId, s("snooze"));
    server->invokeAction(server->notified[0].serverId, s("default"));
    server->invokeAction(999, s("default")); // not ours
    ASSERT_TRUE(eventually([&] { return responses.size() == 2; }));
    QTest::qWait(200);

    ASSERT_EQ(responses.size(), 2u);
    EXPECT_EQ(responses[0].kind, NotificationResponseKind::ActionSelected);
    EXPECT_EQ(responses[1].kind, NotificationResponseKind::NotificationSelected);
    EXPECT_EQ(responses[1].payload, s("cook-timer:t3"));
    EXPECT_FALSE(QFile::exists(argvFile)); // the app runs: nothing is started
}

// Another peer of the bus is not heard: a selection signal it sends in the
// desktop server's name and a call of the app's Respond both change nothing,
// while the server's own signal after them still arrives.
TEST_F(DbusNotificationTest, OnlyTheServersSignalsAndTheAgentsCallsAreHeard)
{
    startServer();
    std::vector<NotificationResponse> responses;
    auto notifications = facility([&](NotificationResponse response) { responses.push_back(response); });
    runTask(notifications->show(content(4, "cook-timer:t4")));
    ASSERT_TRUE(eventually([&] { return server->notified.size() == 1; }));
    const uint serverId = server->notified[0].serverId;
    const QString intruderName = s("intruder");
    QDBusConnection intruder = QDBusConnection::connectToBus(QDBusConnection::SessionBus, intruderName);
    ASSERT_TRUE(intruder.isConnected());

    auto forgedSignal = QDBusMessage::createSignal(protocol::serverPath, protocol::serverInterface, s("ActionInvoked"));
    forgedSignal << serverId << s("default");
    ASSERT_TRUE(intruder.send(forgedSignal));
    auto forgedCall = QDBusMessage::createMethodCall(protocol::appService, protocol::appPath, protocol::appInterface,
                                                     s("Respond"));
    forgedCall << true << s("default") << s("cook-timer:forged");
    // The bus handles one peer's messages in order: the signal went out before this call's answer.
    const QDBusPendingCall refused = intruder.asyncCall(forgedCall);
    ASSERT_TRUE(eventually([&] { return refused.isFinished(); }));
    server->invokeAction(serverId, s("snooze"));
    ASSERT_TRUE(eventually([&] { return !responses.empty(); }));

    EXPECT_EQ(refused.error().type(), QDBusError::AccessDenied);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].kind, NotificationResponseKind::ActionSelected);
    EXPECT_EQ(responses[0].actionId, s("snooze"));
    QDBusConnection::disconnectFromBus(intruderName);
}

// A call to the agent on the bus, answered while this test's event loop runs
// (the agent may call the desktop server this test holds).
QDBusMessage callAgent(const QString &method, const QVariantList &arguments)
{
    auto call =
        QDBusMessage::createMethodCall(protocol::agentService, protocol::agentPath, protocol::agentInterface, method);
    call.setArguments(arguments);
    const QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call);
    EXPECT_TRUE(eventually([&] { return pending.isFinished(); }));
    return pending.reply();
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The agent keeps what one call may carry and how many reminders wait within
// caps: a call past them is refused with an error and changes nothing, one
// at them goes in.
TEST_F(DbusNotificationTest, CallsPastTheAgentsCapsAreRefusedAndChangeNothing)
{
    const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(600);
    std::vector<ScheduledNotification> waiting;
    for (int id = 1000; id < 1255; ++id) {
        waiting.push_back({id, s("T"), s("B"), s("cook-timer:t"), s("cook_timers_v1"), later});
    }
    NotificationScheduleFile(scheduleFile).save(waiting); // one short of 256
    startServer();
    auto notifications = facility();
    const QByteArray saved = contentsOf(scheduleFile);
    const auto parts = [](int id, qsizetype title, qsizetype body, qsizetype payload, qsizetype channel) {
        return QVariantList{id, QString(title, u't'), QString(body, u'b'),
                            s("cook-timer:") + QString(payload - 11, u'p'), QString(channel, u'c')};
    };
    const QString limitsExceeded = s("org.freedesktop.DBus.Error.LimitsExceeded");
    const QVariantList due{qlonglong(later.toMSecsSinceEpoch())};

    struct Case
    {
        const char *part;
        QVariantList arguments;
    };
    for (const Case &c :
         {Case{"title", parts(1, 1025, 4096, 256, 64)}, Case{"body", parts(1, 1024, 4097, 256, 64)},
          Case{"payload", parts(1, 1024, 4096, 257, 64)}, Case{"channel", parts(1, 1024, 4096, 256, 65)}}) {
        SCOPED_TRACE(c.part);
        EXPECT_EQ(callAgent(s("Show"), c.arguments).errorName(), limitsExceeded);
        EXPECT_EQ(callAgent(s("Schedule"), c.arguments + due).errorName(), limitsExceeded);
    }
    EXPECT_TRUE(server->notified.empty());
    EXPECT_EQ(contentsOf(scheduleFile), saved);

    const QVariantList longest = parts(1, 1024, 4096, 256, 64);
    EXPECT_EQ(callAgent(s("Show"), longest).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(callAgent(s("Schedule"), longest + due).type(), QDBusMessage::ReplyMessage); // the 256th
    EXPECT_EQ(callAgent(s("Schedule"), parts(2, 1, 1, 12, 1) + due).errorName(), limitsExceeded);
    const QVariantList dueLater{qlonglong(later.addSecs(60).toMSecsSinceEpoch())};
    EXPECT_EQ(callAgent(s("Schedule"), longest + dueLater).type(), QDBusMessage::ReplyMessage); // a new time

    ASSERT_EQ(server->notified.size(), 1u);
    EXPECT_EQ(server->notified[0].body.size(), 4096);
    const auto stored = NotificationScheduleFile(scheduleFile).load();
    EXPECT_EQ(stored.size(), 256u);
    EXPECT_EQ(runTask(notifications->pending()).size(), 256);
    const auto one = std::find_if(stored.begin(), stored.end(), [](const auto &entry) { return entry.id == 1; });
    ASSERT_NE(one, stored.end());
    EXPECT_EQ(one->payload.size(), 256);
    EXPECT_EQ(one->dueAtUtc, later.addSecs(60));
    EXPECT_TRUE(std::none_of(stored.begin(), stored.end(), [](const auto &entry) { return entry.id == 2; }));
}

TEST_F(DbusNotificationTest, ANewAgentFiresWhatWasScheduledBeforeTheOldOneWasKilled)
{
    startServer();
    auto notifications = facility();
    runTask(notifications->scheduleAt(content(11, "cook-timer:t11"), QDateTime::currentDateTimeUtc().addMSecs(2000)));
    stopAgent(SIGKILL);

    QProcess::startDetached(agentHost, agentCommand().mid(1));
    ASSERT_TRUE(eventually([] { return agentRuns(); }));

    ASSERT_TRUE(eventually([&] { return !server->notified.empty(); }));
    EXPECT_EQ(server->notified.front().summary, s("Wrap expired"));
    EXPECT_TRUE(runTask(notifications->pending()).isEmpty());
}

TEST_F(DbusNotificationTest, CancelClearsTheScheduleWhenNoAgentCanStart)
{
    NotificationScheduleFile(scheduleFile).save({{5, s("T"), s("B"), s("cook-timer:t5"), s("cook_timers_v1"),
                                                  QDateTime::currentDateTimeUtc().addSecs(600)}});
    DbusNotificationFacility::Options options;
    options.agentCommand = {dir.filePath(s("missing-program"))};
    options.scheduleFile = scheduleFile;
    options.agentStartTimeoutMs = 500;
    DbusNotificationFacility notifications(options);

    expectThrows<StateError>(notifications.initialize({}, {}));
    runTask(notifications.cancel(5));
    runTask(notifications.cancel(404));

    EXPECT_TRUE(NotificationScheduleFile(scheduleFile).load().empty());
}

// Building the facility does not reach the session bus (the start does not
// wait for it); its first use does, once.
TEST_F(DbusNotificationTest, TheBusIsReachedOnFirstUseOnly)
{
    startServer();
    DbusNotificationFacility::Options options;
    options.agentCommand = agentCommand();
    options.scheduleFile = scheduleFile;
    int connections = 0;
    DbusNotificationFacility notifications(options, [&connections] {
        ++connections;
        return QDBusConnection::sessionBus();
    });
    EXPECT_EQ(connections, 0);

    runTask(notifications.initialize({s("Pyrello"), s("pyrello")}, {}));
    runTask(notifications.show(content(3, "cook-timer:t3")));
    ASSERT_TRUE(eventually([&] { return !server->notified.empty(); }));
    EXPECT_EQ(connections, 1);
}

TEST_F(DbusNotificationTest, TheAgentLooksAtTheWallClockSoADueTimePassedInSleepFires)
{
    ManualClock clock(QDateTime::currentDateTimeUtc());
    NotificationAgent agent({scheduleFile, launchProgram}, clock, QDBusConnection::sessionBus());
    ASSERT_TRUE(agent.start());
    agent.Schedule(1, s("T"), s("B"), s("cook-timer:t1"), s("cook_timers_v1"),
                   clock.nowUtc().addSecs(600).toMSecsSinceEpoch());

    agent.showDue();
    EXPECT_EQ(agent.Pending(), QList<int>{1});

    clock.advanceSeconds(600); // the machine slept; the agent's timer did not run
    agent.showDue();
    EXPECT_TRUE(agent.Pending().isEmpty());
    EXPECT_TRUE(NotificationScheduleFile(scheduleFile).load().empty());
}

// A save killed midway leaves its temporary file beside the schedule; the
// next agent removes such files when it starts, and nothing else.
TEST_F(DbusNotificationTest, AStartingAgentRemovesWhatAKilledSaveLeftAndNothingElse)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    NotificationScheduleFile(scheduleFile).save(
        {{5, s("T"), s("B"), s("cook-timer:t5"), s("cook_timers_v1"), now.addSecs(600)}});
    const QDir folder = QFileInfo(scheduleFile).absoluteDir();
    const QStringList leftovers{s("schedule.json.Ab3dE9"), s("schedule.json.zzzzzz")};
    const QStringList others{s("other.json.Ab3dE9"), s("schedule.json.Ab3dE9x"), s("schedule.json.bak"),
                             s("schedule.jsonAb3dE9x")};
    for (const QString &name : leftovers + others) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[{\"id\":");
    }

    ManualClock clock(now);
    NotificationAgent agent({scheduleFile, launchProgram}, clock, QDBusConnection::sessionBus());
    ASSERT_TRUE(agent.start());

    QStringList expected = others + QStringList{s("schedule.json")};
    expected.sort();
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    EXPECT_EQ(agent.Pending(), QList<int>{5});
}

// The folders the schedule's save makes are the owner's alone, whatever the
// umask; a folder that was there already is left as it was.
TEST(NotificationScheduleFileTest, TheFoldersItsSaveMakesAreTheOwnersOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ScopedUmask everyone(0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);

    NotificationScheduleFile(dir.filePath(s("share/pyrello/notifications/schedule.json"))).save({});

    EXPECT_EQ(fileMode(dir.filePath(s("share"))), 0700);
    EXPECT_EQ(fileMode(dir.filePath(s("share/pyrello"))), 0700);
    EXPECT_EQ(fileMode(dir.filePath(s("share/pyrello/notifications"))), 0700);
    EXPECT_EQ(fileMode(dir.path()), 0755);
}

// Inside the quotes ", `, $ and \ take a backslash and % is doubled; the
// entry's string level then doubles every backslash and escapes line breaks.
TEST(NotificationAgentAutostartTest, TheEntryStartsTheAgentWithItsArgumentsQuoted)
{
    struct Case
    {
        const char *program;
        const char *exec;
    };
    for (const Case c : {Case{"/opt/my apps/pyrello", R"("/opt/my apps/pyrello")"},
                         Case{R"(/opt/q"b`c$HOME\e/100%/pyrello)", R"("/opt/q\\"b\\`c\\$HOME\\\\e/100%%/pyrello")"},
                         Case{"/opt/a\nHidden=true\r/pyrello", R"("/opt/a\nHidden=true\r/pyrello")"}}) {
        SCOPED_TRACE(c.program);
        const QString entry = notificationAgentAutostartEntry({s(c.program), s("--notification-agent")});

        EXPECT_TRUE(entry.startsWith(s("[Desktop Entry]\nType=Application\n")));
        EXPECT_TRUE(entry.contains(s("\nExec=") + s(c.exec) + s(" \"--notification-agent\"\n"))) << entry.toStdString();
        EXPECT_FALSE(entry.contains(s("\nHidden=")));
        EXPECT_TRUE(entry.contains(s("\nNoDisplay=true\n")));
    }
}

// Another local user must not change the command the desktop runs at login:
// the entry is the owner's alone even under an open umask, and so are the
// folders made for it; a folder that was there already is left as it was.
TEST(NotificationAgentAutostartTest, TheEntryAndTheFoldersMadeForItAreTheOwnersOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ScopedUmask everyone(0);
    const QString existing = dir.filePath(s("existing"));
    ASSERT_TRUE(QDir().mkdir(existing));
    ASSERT_EQ(::chmod(QFile::encodeName(existing).constData(), 0755), 0);
    const QStringList command{s("/opt/pyrello/pyrello"), s("--notification-agent")};

    const QString made = dir.filePath(s("config/autostart/pyrello-notification-agent.desktop"));
    const QString inExisting = existing + s("/pyrello-notification-agent.desktop");
    installNotificationAgentAutostart(made, command);
    installNotificationAgentAutostart(inExisting, command);

    EXPECT_EQ(fileMode(made), 0600);
    EXPECT_EQ(fileMode(dir.filePath(s("config/autostart"))), 0700);
    EXPECT_EQ(fileMode(dir.filePath(s("config"))), 0700);
    EXPECT_EQ(fileMode(inExisting), 0600);
    EXPECT_EQ(fileMode(existing), 0755);

    // An entry that a looser writer left with the same text is narrowed too.
    ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), 0666), 0);
    installNotificationAgentAutostart(made, command);
    EXPECT_EQ(fileMode(made), 0600);
    QFile entry(made);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_EQ(entry.readAll(), notificationAgentAutostartEntry(command).toUtf8());
}

} // namespace
