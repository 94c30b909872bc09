#pragma once

#include "data/services/notifications/local_notification_facility.h"
#include "data/services/notifications/notification_schedule_file.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class NotificationResponseReceiver;

// The desktop's notifications through the notification agent on the session
// bus: the agent shows them, keeps the schedule while the application is
// closed and hands selections back to the application. The facility starts
// the agent when none runs and keeps its login start-up entry in place.
class DbusNotificationFacility final : public LocalNotificationFacility
{
public:
    struct Options
    {
        // The agent's command line: program first.
        QStringList agentCommand;
        // The schedule the agent keeps, cleared directly when no agent can be reached.
        QString scheduleFile;
        // Where the login start-up entry of the agent goes; none when empty.
        QString autostartFile;
        // The payload this run was started with (--notification-payload=...).
        std::optional<QString> launchPayload;
        int agentStartTimeoutMs = 5'000;
    };

    // The production options: this executable as the agent, the schedule under
    // the data folder and the entry in the user's autostart folder.
    static Options defaultOptions(std::optional<QString> launchPayload);

    // `connectBus` gives the session bus; it is asked on first use, so that
    // building the facility does not wait for the bus.
    explicit DbusNotificationFacility(Options options,
                                      std::function<QDBusConnection()> connectBus = &QDBusConnection::sessionBus);
    ~DbusNotificationFacility() override;

    QCoro::Task<> initialize(NotificationAppIdentity identity,
                             std::function<void(NotificationResponse)> onResponse) override;
    QCoro::Task<> show(NotificationContent content) override;
    QCoro::Task<> scheduleAt(NotificationContent content, QDateTime dueAtUtc) override;
    // Clears the schedule even with no agent to ask.
    QCoro::Task<> cancel(int id) override;
    QCoro::Task<QList<PendingNotification>> pending() override;
    QCoro::Task<std::optional<NotificationLaunchDetails>> launchDetails() override;

private:
    QCoro::Task<> ensureAgent();
    QCoro::Task<QDBusMessage> callAgent(QString method, QList<QVariant> arguments);

    QDBusConnection &bus();

    Options _options;
    std::function<QDBusConnection()> _connectBus;
    std::optional<QDBusConnection> _bus;
    std::unique_ptr<NotificationResponseReceiver> _receiver;
    bool _agentReached = false;
};

// The desktop entry that starts `command` at login.
QString notificationAgentAutostartEntry(const QStringList &command);
// Writes that entry to `path` unless it is there already.
void installNotificationAgentAutostart(const QString &path, const QStringList &command);
