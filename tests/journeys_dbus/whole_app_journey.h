#pragma once

#include "app/composition_root.h"
#include "app/launch_options.h"
#include "core/clock.h"

#include "support/fake_notification_server.h"
#include "support/temporary_home.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

class Router;
struct ScheduledNotification;

// A journey through the whole application as a person lives it: the
// composition root over a home folder of its own, its window offscreen,
// driven by clicks and typing; on this test's private session bus a fake
// desktop notification server and the notification agent, which the
// application starts itself when it first needs it: the built application as
// `pyrello --notification-agent`, or, for a journey that lets time pass, a
// stand-in of the same agent whose clock the test moves forward, so what
// falls due later shows at once, and whose selection while the application
// is closed "starts" it by writing its command line to a file, from which the
// test starts the application again. The window is driven through
// window_driver (support/window_driver.h).
class WholeAppJourney : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The agent the application starts from now on is the stand-in whose
    // clock moveAgentClock() moves.
    void useAgentWithMovableClock() { _agentWithMovableClock = true; }
    // The application started from now on reads the time from `clock` (the
    // system's when null), so what it shows by the time stands still unless
    // the test moves it.
    void useAppClock(std::shared_ptr<Clock> clock) { _appClock = std::move(clock); }

    // Starts the application (in English unless the options name a
    // language) as a run with these options would.
    void startApp(LaunchOptions options = LaunchOptions());
    // Quits it: the interface closes, the registry is disposed and the root goes.
    void quitApp();
    // The application's start from the command line that the agent's
    // selection started it with, once it has.
    LaunchOptions optionsOfLaunchedApp() const;

    CompositionRoot &root() { return *_root; }
    Router &router();

    // Picks the shell's destination at `index` on its rail or bar.
    void pickDestination(int index);

    // What the agent holds in its schedule, by its own account (D-Bus) and in its file.
    QList<int> agentPending() const;
    std::vector<ScheduledNotification> agentSchedule() const;
    // Moves the agent's clock `ms` ahead of the system's.
    void moveAgentClock(qint64 ms) const;
    // The scheduled entry whose payload is `payload`, if the agent holds one.
    std::optional<ScheduledNotification> scheduled(const QString &payload) const;
    // With the application quit, moves the agent's clock a minute on so the
    // notification scheduled with `payload` shows on the desktop saying
    // `text`, selects it, and returns the start it launched the
    // application with (none when nothing showed).
    std::optional<LaunchOptions> fireWhileClosedAndSelect(const QString &payload, const QString &text);

    // Saves a picture of the window as NAME.png in the folder that
    // PYRELLO_JOURNEY_SHOTS names, when it names one.
    void shot(const QString &name);

    TemporaryHome _home;
    QTemporaryDir _work;
    std::unique_ptr<FakeNotificationServer> _server;
    std::unique_ptr<CompositionRoot> _root;

private:
    void stopAgent();

    QString _clockFile;
    QString _launchScript;
    QString _launchedArguments;
    bool _agentWithMovableClock = false;
    std::shared_ptr<Clock> _appClock;
};
