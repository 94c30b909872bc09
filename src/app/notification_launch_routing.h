#pragma once

#include "core/subscription.h"
#include "data/services/notifications/local_notification_launch_intent.h"
#include "domain/models/grill_event.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class CookSessionRepository;
class CookTimerRepository;
class NotificationLaunchIntentService;
class TimingPlanRepository;

// What a selected notification may open, each looked up when it arrives.
// Null stores (and no grill-event loader) open nothing of their kind.
struct NotificationLaunchTargets
{
    CookSessionRepository *cookSessions = nullptr;
    CookTimerRepository *cookTimers = nullptr;
    TimingPlanRepository *timingPlans = nullptr;
    // The grill event of an id in the store's current account scope, or none.
    std::function<QCoro::Task<std::optional<GrillEvent>>(QString)> loadGrillEvent;
};

// Turns selected notifications into navigation: the cook while that cook (and
// for a timer, that timer) still runs, the recipe of a plan or the timeline of
// an event while it exists with its reminder on. Anything else leaves the app
// where it is. A newer selection supersedes one still being looked up.
class NotificationLaunchRouting : public QObject
{
    Q_OBJECT
public:
    NotificationLaunchRouting(NotificationLaunchIntentService &intents, NotificationLaunchTargets targets,
                              std::function<void(const QString &location)> go, QObject *parent = nullptr);
    ~NotificationLaunchRouting() override;

    // Listens first, then asks for the notification that started the app; a
    // failure of that request is ignored.
    void start();

    // Where `intent` leads once every check holds; ends without navigating
    // when a check fails, a lookup fails or a newer intent arrived.
    QCoro::Task<> handle(LocalNotificationLaunchIntent intent);

private:
    QCoro::Task<std::optional<QString>> locationOf(LocalNotificationLaunchIntent intent, quint64 token);
    bool isCurrent(quint64 token) const { return token == _token; }

    NotificationLaunchIntentService &_intents;
    NotificationLaunchTargets _targets;
    std::function<void(const QString &)> _go;
    Subscription _subscription;
    quint64 _token = 0;
};
