#include "app/notification_agent_process.h"

#include "app/quit_signals.h"
#include "core/clock.h"
#include "data/services/notifications/notification_agent.h"
#include "data/services/notifications/notification_agent_protocol.h"

#include <QCoreApplication>
#include <QDBusConnection>


namespace notification_agent_process {

QStringList command()
{
    return {QCoreApplication::applicationFilePath(), notification_agent_protocol::agentOption};
}

bool isRequested(int argc, char **argv)
{
    const QByteArray option = notification_agent_protocol::agentOption.toLatin1();
    for (int i = 1; i < argc; ++i) {
        if (option == argv[i]) {
            return true;
        }
    }
    return false;
}

int run(int argc, char **argv)
{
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
        return QDBusConnection::sessionBus().isConnected() ? 0 : 1;
    }
    return app.exec();
}

} // namespace notification_agent_process
