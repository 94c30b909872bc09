#pragma once

#include "data/services/notifications/notification_schedule_file.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>

class Clock;

// Shows the application's notifications on the desktop, also those that fall
// due while the application is closed. Runs in a process of its own
// (`pyrello --notification-agent`), owns the schedule file and is the one
// sender of notifications, so it hears every selection: it hands a selection
// to the running application, or starts the application with the payload as
// one fixed argument. It never runs anything a message names. A call that
// carries more than the agent keeps (see notification_agent.cpp) is refused
// with an error reply and changes nothing.
class NotificationAgent : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.pyrello.Pyrello.NotificationAgent1")

public:
    struct Options
    {
        QString scheduleFile;
        // What a selection starts while the application is not running: this
        // program, with the payload argument alone.
        QString launchProgram;
        // The longest sleep between two looks at the wall clock (the timers
        // stand still while the machine sleeps).
        int maximumSleepMs = 30'000;
    };

    NotificationAgent(Options options, const Clock &clock, QDBusConnection bus, QObject *parent = nullptr);
    ~NotificationAgent() override;

    // Takes the agent's bus name and shows what fell due meanwhile. False
    // when another agent runs or the bus cannot be reached.
    bool start();

    // Shows every entry due by now; called by the timer, and by tests with a clock that jumped.
    void showDue();

public Q_SLOTS:
    Q_SCRIPTABLE void Schedule(int id, const QString &title, const QString &body, const QString &payload,
                               const QString &channelId, qlonglong dueAtMs);
    Q_SCRIPTABLE void Show(int id, const QString &title, const QString &body, const QString &payload,
                           const QString &channelId);
    Q_SCRIPTABLE void Cancel(int id);
    Q_SCRIPTABLE QList<int> Pending();

Q_SIGNALS:
    // The bus went away: the agent has nothing left to do.
    void busLost();

private Q_SLOTS:
    void onActionInvoked(uint serverId, const QString &actionKey);
    void onNotificationClosed(uint serverId, uint reason);

private:
    struct Shown
    {
        int id;
        QString payload;
    };

    // True, with an error reply to a caller on the bus, when a part is longer than its cap.
    bool refusesParts(const ScheduledNotification &entry);
    void refuse(const QString &message);
    void notify(const ScheduledNotification &entry);
    void save();
    void rearm();
    QStringList serverCapabilities();

    Options _options;
    const Clock &_clock;
    QDBusConnection _bus;
    NotificationScheduleFile _file;
    std::vector<ScheduledNotification> _entries;
    QHash<uint, Shown> _shownByServerId;
    QHash<int, uint> _serverIdById;
    std::optional<QStringList> _capabilities;
    QTimer _wake;
    bool _started = false;
};
