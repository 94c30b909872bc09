#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Who is sending notifications.
struct NotificationAppIdentity
{
    QString displayName;
    QString appId;
};

// One notification as the platform shows it.
struct NotificationContent
{
    int id = 0;
    QString title;
    QString body;
    QString payload;
    QString channelId;

    bool operator==(const NotificationContent &) const = default;
};

// A scheduled notification that has not fired yet. The payload stays absent
// on this platform: the reminder reconciles then cancel only what they know.
struct PendingNotification
{
    int id = 0;
    std::optional<QString> payload;
};

enum class NotificationResponseKind { NotificationSelected, ActionSelected };

struct NotificationResponse
{
    NotificationResponseKind kind = NotificationResponseKind::NotificationSelected;
    QString actionId;
    std::optional<QString> payload;
};

// How this run of the application was started.
struct NotificationLaunchDetails
{
    bool launchedByNotification = false;
    std::optional<NotificationResponse> response;
};

// The platform's local notifications. Showing or scheduling under an id that
// is pending replaces that notification; cancelling an id with nothing
// pending succeeds. Every operation fails by throwing.
class LocalNotificationFacility
{
public:
    virtual ~LocalNotificationFacility() = default;

    // Sets the facility up; `onResponse` hears every selected notification.
    virtual QCoro::Task<> initialize(NotificationAppIdentity identity,
                                     std::function<void(NotificationResponse)> onResponse) = 0;
    // Shows at once.
    virtual QCoro::Task<> show(NotificationContent content) = 0;
    // Shows at `dueAtUtc`, whether or not the application still runs then.
    virtual QCoro::Task<> scheduleAt(NotificationContent content, QDateTime dueAtUtc) = 0;
    // Removes a scheduled notification and closes a shown one.
    virtual QCoro::Task<> cancel(int id) = 0;
    // The scheduled notifications that have not fired yet.
    virtual QCoro::Task<QList<PendingNotification>> pending() = 0;
    // The notification that started this run, if one did.
    virtual QCoro::Task<std::optional<NotificationLaunchDetails>> launchDetails() = 0;
};
