#include "app/notification_launch_routing.h"

#include "core/async.h"
#include "data/repositories/cook_session_repository.h"
#include "data/repositories/cook_timer_repository.h"
#include "data/repositories/timing_plan_repository.h"
#include "data/services/notifications/notification_launch_intent_service.h"
#include "routing/grill_event_timeline_location.h"
#include "routing/recipe_detail_location.h"
#include "routing/route_paths.h"

#include <QPointer>

#include <algorithm>

NotificationLaunchRouting::NotificationLaunchRouting(NotificationLaunchIntentService &intents,
                                                     NotificationLaunchTargets targets,
                                                     std::function<void(const QString &)> go, QObject *parent)
    : QObject(parent)
    , _intents(intents)
    , _targets(std::move(targets))
    , _go(std::move(go))
{
}

NotificationLaunchRouting::~NotificationLaunchRouting() = default;

void NotificationLaunchRouting::start()
{
    // Listening comes first: the launching notification is published while
    // the initialization runs, and nothing is kept for later listeners.
    _subscription = _intents.watchNotificationLaunchIntents().listen(
        this, [this](const LocalNotificationLaunchIntent &intent) { detach(handle(intent)); });
    // A launching notification that cannot be read opens nothing, silently.
    detach(_intents.initializeNotificationLaunchIntents(), [](std::exception_ptr) {});
}

QCoro::Task<> NotificationLaunchRouting::handle(LocalNotificationLaunchIntent intent)
{
    const quint64 token = ++_token;
    QPointer<NotificationLaunchRouting> self(this);
    std::optional<QString> location;
    try {
        location = co_await locationOf(std::move(intent), token);
    } catch (...) {
        co_return; // a failed lookup opens nothing
    }
    if (self && location && isCurrent(token)) {
        _go(*location);
    }
}

QCoro::Task<std::optional<QString>> NotificationLaunchRouting::locationOf(LocalNotificationLaunchIntent intent,
                                                                          quint64 token)
{
    QPointer<NotificationLaunchRouting> self(this);
    const auto current = [&] { return self && isCurrent(token); };

    if (const auto *probe = std::get_if<ProbeTargetNotificationLaunchIntent>(&intent)) {
        if (!_targets.cookSessions) {
            co_return std::nullopt;
        }
        const auto session = co_await _targets.cookSessions->loadActiveSession();
        if (current() && session && session->sessionId() == probe->sessionId) {
            co_return routes::cook;
        }
    } else if (const auto *timer = std::get_if<CookTimerNotificationLaunchIntent>(&intent)) {
        if (!_targets.cookSessions || !_targets.cookTimers) {
            co_return std::nullopt;
        }
        const auto session = co_await _targets.cookSessions->loadActiveSession();
        if (!current() || !session) {
            co_return std::nullopt;
        }
        const QString sessionId = session->sessionId();
        const auto timers = co_await _targets.cookTimers->loadForSession(sessionId);
        const bool owned = std::any_of(timers.begin(), timers.end(), [&](const CookTimer &t) {
            return t.timerId() == timer->timerId && t.sessionId() == sessionId;
        });
        if (!current() || !owned) {
            co_return std::nullopt;
        }
        // The cook may have been replaced while its timers were read.
        const auto again = co_await _targets.cookSessions->loadActiveSession();
        if (current() && again && again->sessionId() == sessionId) {
            co_return routes::cook;
        }
    } else if (const auto *plan = std::get_if<TimingPlanNotificationLaunchIntent>(&intent)) {
        if (!_targets.timingPlans) {
            co_return std::nullopt;
        }
        const auto stored = co_await _targets.timingPlans->load(plan->recipeId);
        if (current() && stored && stored->recipeId() == plan->recipeId && stored->reminderEnabled()) {
            co_return recipeDetailLocation(plan->recipeId);
        }
    } else if (const auto *event = std::get_if<GrillEventNotificationLaunchIntent>(&intent)) {
        if (!_targets.loadGrillEvent) {
            co_return std::nullopt;
        }
        const auto stored = co_await _targets.loadGrillEvent(event->eventId);
        if (current() && stored && stored->eventId() == event->eventId && stored->reminderEnabled()) {
            co_return grillEventTimelineLocation(event->eventId);
        }
    }
    co_return std::nullopt;
}
