#include "whole_app_journey.h"

#include "app/pyrello_app.h"
#include "data/services/notifications/notification_agent_protocol.h"
#include "data/services/notifications/notification_schedule_file.h"
#include "routing/router.h"
#include "ui/core/ui/picture_cache.h"
#include "ui/core/widgets/navigation_destinations.h"

#include "support/notification_agent_on_bus.h"
#include "support/task_helpers.h"
#include "support/ui_test_setup.h"
#include "support/window_driver.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMainWindow>
#include <QTest>


namespace protocol = notification_agent_protocol;
using namespace window_driver;

namespace {

// The stand-in agent ends by itself after this long, should a test not stop
// it (the built one when the private bus ends).
constexpr int agentLifetimeMs = 110'000;

} // namespace

void WholeAppJourney::SetUp()
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
    ASSERT_TRUE(_home.isValid());
    ASSERT_TRUE(_work.isValid());
    ASSERT_FALSE(notification_agent_on_bus::runs());
    prepareUiForTest();

    _server = std::make_unique<FakeNotificationServer>(QStringList{QStringLiteral("actions"), QStringLiteral("body")});
    ASSERT_TRUE(_server->registerOnBus());

    // What the agent starts for a selection while the application is closed:
    // the command line goes to a file; the test then starts the application.
    _clockFile = _work.filePath(QStringLiteral("agent-clock-offset-ms"));
    _launchedArguments = _work.filePath(QStringLiteral("launched-with.txt"));
    _launchScript = _work.filePath(QStringLiteral("launch-app.sh"));
    QFile script(_launchScript);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n").arg(_launchedArguments).toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void WholeAppJourney::TearDown()
{
    if (_root) {
        quitApp();
    }
    stopAgent();
    QDBusConnection::sessionBus().unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    QDBusConnection::sessionBus().unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    _server.reset();
    prepareUiForTest();
}

void WholeAppJourney::startApp(LaunchOptions options)
{
    if (!options.language) {
        options.language = QStringLiteral("en");
    }
    // The agent the application starts when none runs, as main() sets it for
    // a real run; the stand-in keeps its schedule where the application does.
    if (_agentWithMovableClock) {
        options.notificationAgentCommand = {QStringLiteral(PYRELLO_NOTIFICATION_AGENT_HOST), QStringLiteral("agent"),
                                            NotificationScheduleFile::defaultPath(), _launchScript,
                                            QString::number(agentLifetimeMs), _clockFile};
    } else {
        options.notificationAgentCommand = {QStringLiteral(PYRELLO_BINARY), notification_agent_protocol::agentOption};
    }
    _root = std::make_unique<CompositionRoot>(_appClock);
    runTask(_root->start(options));
    ASSERT_NE(_root->app(), nullptr);
    _root->app()->window()->resize(1280, 800);
}

void WholeAppJourney::quitApp()
{
    runTask(_root->shutDown());
    _root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

LaunchOptions WholeAppJourney::optionsOfLaunchedApp() const
{
    QFile file(_launchedArguments);
    EXPECT_TRUE(settleUntil([&] { return file.size() > 0; }) && file.open(QIODevice::ReadOnly))
        << "the agent started nothing";
    QStringList arguments{QStringLiteral("pyrello")};
    arguments += QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString error;
    LaunchOptions options = parseLaunchOptions(arguments, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return options;
}

Router &WholeAppJourney::router() { return _root->app()->router(); }

void WholeAppJourney::pickDestination(int index)
{
    auto *navigation = waitFor<NavigationDestinations>(QStringLiteral("home-navigation-"), true);
    ASSERT_NE(navigation, nullptr);
    ASSERT_NE(navigation->item(index), nullptr);
    click(navigation->item(index));
}

QList<int> WholeAppJourney::agentPending() const
{
    qDBusRegisterMetaType<QList<int>>();
    const auto call = QDBusMessage::createMethodCall(protocol::agentService, protocol::agentPath,
                                                     protocol::agentInterface, QStringLiteral("Pending"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5'000);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    return qdbus_cast<QList<int>>(reply.arguments().value(0));
}

std::vector<ScheduledNotification> WholeAppJourney::agentSchedule() const
{
    // Where the agent keeps it under the home folder (the built application's
    // data folder bears its own name).
    QDirIterator files(_home.filePath(QString()), {QStringLiteral("schedule.json")}, QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    return files.hasNext() ? NotificationScheduleFile(files.next()).load() : std::vector<ScheduledNotification>();
}

std::optional<ScheduledNotification> WholeAppJourney::scheduled(const QString &payload) const
{
    for (const ScheduledNotification &entry : agentSchedule()) {
        if (entry.payload == payload) {
            return entry;
        }
    }
    return std::nullopt;
}

std::optional<LaunchOptions> WholeAppJourney::fireWhileClosedAndSelect(const QString &payload, const QString &text)
{
    quitApp();
    EXPECT_TRUE(_server->notified.empty());
    moveAgentClock(61'000);
    if (!window_driver::settleUntil([&] { return !_server->notified.empty(); })) {
        return std::nullopt;
    }
    const FakeNotificationServer::Notification fired = _server->notified.front();
    EXPECT_TRUE((fired.summary + fired.body).contains(text))
        << fired.summary.toStdString() << " / " << fired.body.toStdString();
    EXPECT_FALSE(scheduled(payload).has_value());
    // Selecting it starts the application with its payload.
    _server->invokeAction(fired.serverId, QStringLiteral("default"));
    const LaunchOptions launched = optionsOfLaunchedApp();
    EXPECT_EQ(launched.notificationPayload, payload);
    return launched;
}

void WholeAppJourney::moveAgentClock(qint64 ms) const
{
    QFile file(_clockFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::number(ms));
}

void WholeAppJourney::shot(const QString &name)
{
    const QString folder = qEnvironmentVariable("PYRELLO_JOURNEY_SHOTS");
    if (folder.isEmpty() || !_root || !_root->app()) {
        return;
    }
    QDir().mkpath(folder);
    // What is still arriving lands first: the pending paint asks for its
    // pictures, they decode, and the frame that shows them is painted.
    spinEventLoop();
    EXPECT_TRUE(QTest::qWaitFor([] { return !PictureCache::shared().isBusy(); }));
    spinEventLoop();
    QMainWindow *window = _root->app()->window();
    EXPECT_TRUE(window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

void WholeAppJourney::stopAgent()
{
    // The agent the application started for this test, by its process id.
    EXPECT_TRUE(notification_agent_on_bus::stop());
}
