// A stand-in for `pyrello --notification-agent` and for an app that schedules
// one notification and exits, for the tests on a private session bus. The
// agent ends by itself after the given lifetime. Given a clock file, the
// agent's clock runs ahead of the system's by the milliseconds that file
// holds, and it looks at that clock every 100 ms: a test moves the agent's
// time forward by writing the file.
//
//   agent SCHEDULE_FILE LAUNCH_PROGRAM LIFETIME_MS [CLOCK_FILE]
//   schedule SCHEDULE_FILE LAUNCH_PROGRAM ID PAYLOAD IN_MS [CLOCK_FILE]
//
// A schedule run that starts the agent hands it its clock file.
#include "core/async.h"
#include "core/clock.h"
#include "data/services/notifications/dbus_notification_facility.h"
#include "data/services/notifications/notification_agent.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {

// The system's time plus the offset in the file (no file: none).
class OffsetClock final : public Clock
{
public:
    explicit OffsetClock(QString file) : _file(std::move(file)) {}
    QDateTime nowUtc() const override
    {
        if (_file.isEmpty()) {
            return QDateTime::currentDateTimeUtc(); // and no warning on an output nobody may read any more
        }
        QFile offset(_file);
        const qint64 ms = offset.open(QIODevice::ReadOnly) ? offset.readAll().trimmed().toLongLong() : 0;
        return QDateTime::currentDateTimeUtc().addMSecs(ms);
    }

private:
    QString _file;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if ((args.size() == 5 || args.size() == 6) && args[1] == QLatin1String("agent")) {
        const OffsetClock clock(args.value(5));
        NotificationAgent::Options options{args[2], args[3]};
        if (args.size() == 6) {
            options.maximumSleepMs = 100;
        }
        NotificationAgent agent(options, clock, QDBusConnection::sessionBus());
        QObject::connect(&agent, &NotificationAgent::busLost, &app, [] { QCoreApplication::exit(0); });
        if (!agent.start()) {
            return 1;
        }
        QTimer::singleShot(args[4].toInt(), &app, [] { QCoreApplication::exit(0); });
        return app.exec();
    }
    if ((args.size() == 7 || args.size() == 8) && args[1] == QLatin1String("schedule")) {
        DbusNotificationFacility::Options options;
        options.agentCommand = {app.applicationFilePath(), QStringLiteral("agent"), args[2], args[3],
                                QStringLiteral("20000")};
        if (args.size() == 8) {
            options.agentCommand.append(args[7]);
        }
        options.scheduleFile = args[2];
        DbusNotificationFacility facility(options);
        NotificationContent content;
        content.id = args[4].toInt();
        content.title = QStringLiteral("Wrap expired");
        content.body = QStringLiteral("Brisket");
        content.payload = args[5];
        content.channelId = QStringLiteral("cook_timers_v1");
        try {
            runToEnd([](DbusNotificationFacility *f, NotificationContent c, qint64 inMs) -> QCoro::Task<int> {
                NotificationAppIdentity identity;
                std::function<void(NotificationResponse)> ignore;
                co_await f->initialize(identity, ignore);
                co_await f->scheduleAt(c, QDateTime::currentDateTimeUtc().addMSecs(inMs));
                co_return 0;
            }(&facility, content, args[6].toLongLong()));
        } catch (const std::exception &error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "usage: agent|schedule ...\n");
    return 2;
}
