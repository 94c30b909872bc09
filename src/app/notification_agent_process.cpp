#include "app/notification_agent_process.h"

#include "app/quit_signals.h"
#include "core/clock.h"
#include "data/services/notifications/notification_agent.h"
#include "data/services/notifications/notification_agent_protocol.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>

#include <cstdio>

namespace notification_agent_process {

QStringList command()
{
    return {QCoreApplication::applicationFilePath(), notification_agent_protocol::agentOption};
}

bool isRequested(int argc, char **argv)
{
    // Only as the first argument: anywhere else it is an option the app's own
    // parser refuses, not a second way to become the agent.
    return argc >= 2 && notification_agent_protocol::agentOption.toLatin1() == argv[1];
}

int run(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pyrello --notification-agent (with no other argument)\n");
        return 2;
    }
    QCoreApplication::setApplicationName(QStringLiteral("Pyrello"));
    QCoreApplication::setOrganizationName(QStringLiteral("Pyrello"));
    QCoreApplication app(argc, argv);
    SystemClock clock;
    NotificationAgent::Options options;
    options.scheduleFile = NotificationScheduleFile::defaultPath();
    options.launchProgram = QCoreApplication::applicationFilePath(); // never a program a message names
    NotificationAgent agent(options, clock, QDBusConnection::sessionBus());
    QObject::connect(&agent, &NotificationAgent::busLost, &app, [] { QCoreApplication::exit(0); });
    // The session's end: the agent leaves the bus and ends (each change of the schedule is saved at once).
    QuitSignals quitSignals([] { QCoreApplication::exit(0); });
    if (!agent.start()) {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected()) {
            return 0; // another agent runs
        }
        std::fprintf(stderr, "pyrello --notification-agent: no session bus to show notifications on (%s)\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    return app.exec();
}

} // namespace notification_agent_process
