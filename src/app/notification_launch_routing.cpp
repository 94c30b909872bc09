/*
 * Decides where a selected notification leads and navigates there if it still applies. Each intent
 * from the subscription runs through its own detached lookup, so several can be under way at once.
 * A shared counter marks the newest, and the checks after each wait let only that one navigate.
 * The stores are read afresh for each intent, so what counts is their state now and not when the
 * notification was scheduled.
 */
#include "app/notification_launch_routing.h"

#include "core/async.h"
#include "core/settle.h"
#include "data/repositories/cook_session_repository.h"
#include "data/repositories/cook_timer_repository.h"
#include "data/repositories/timing_plan_repository.h"
#include "data/services/notifications/notification_launch_intent_service.h"
#include "routing/grill_event_timeline_location.h"
#include "routing/recipe_detail_location.h"
#include "routing/route_paths.h"

#include <algorithm>

// The service is held by reference and the stores as plain pointers, so their owner has to keep
// them alive as long as this object.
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
    // Taking a number makes older lookups stale. If the first intent holds 1 and a second arrives
    // while it waits, `_token` becomes 2 and isCurrent(1) is false from then on.
    const quint64 token = ++_token;
    auto found = co_await settle(this, locationOf(std::move(intent), token));
    if (found.gone() || found.failed()) {
        co_return; // a failed lookup opens nothing
    }
    const std::optional<QString> location = found.take();
    if (location && isCurrent(token)) {
        _go(*location);
    }
}

// The pointers from get_if() point into `intent`, which is taken by value so that it lives in the
// coroutine across its waits. After each wait gone() is asked before any member is read again.
QCoro::Task<std::optional<QString>> NotificationLaunchRouting::locationOf(LocalNotificationLaunchIntent intent,
                                                                          quint64 token)
{
    if (const auto *probe = std::get_if<ProbeTargetNotificationLaunchIntent>(&intent)) {
        if (!_targets.cookSessions) {
            co_return std::nullopt;
        }
        auto loaded = co_await settle(this, _targets.cookSessions->loadActiveSession());
        if (loaded.gone()) {
            co_return std::nullopt;
        }
        const auto session = loaded.take();
        // A notification of an earlier cook has another session id and leads nowhere, even while a
        // new cook runs.
        if (isCurrent(token) && session && session->sessionId() == probe->sessionId) {
            co_return routes::cook;
        }
    } else if (const auto *timer = std::get_if<CookTimerNotificationLaunchIntent>(&intent)) {
        if (!_targets.cookSessions || !_targets.cookTimers) {
            co_return std::nullopt;
        }
        auto loaded = co_await settle(this, _targets.cookSessions->loadActiveSession());
        if (loaded.gone()) {
            co_return std::nullopt;
        }
        const auto session = loaded.take();
        if (!isCurrent(token) || !session) {
            co_return std::nullopt;
        }
        const QString sessionId = session->sessionId();
        auto read = co_await settle(this, _targets.cookTimers->loadForSession(sessionId));
        if (read.gone()) {
            co_return std::nullopt;
        }
        const auto timers = read.take();
        // Both ids have to match; an empty list of timers gives false.
        const bool owned = std::any_of(timers.begin(), timers.end(), [&](const CookTimer &t) {
            return t.timerId() == timer->timerId && t.sessionId() == sessionId;
        });
        if (!isCurrent(token) || !owned) {
            co_return std::nullopt;
        }
        // The cook may have been replaced while its timers were read.
        auto reloaded = co_await settle(this, _targets.cookSessions->loadActiveSession());
        if (reloaded.gone()) {
            co_return std::nullopt;
        }
        const auto again = reloaded.take();
        // If the first read gave session A and B has replaced it by now, the ids differ and
        // nothing opens.
        if (isCurrent(token) && again && again->sessionId() == sessionId) {
            co_return routes::cook;
        }
    } else if (const auto *plan = std::get_if<TimingPlanNotificationLaunchIntent>(&intent)) {
        if (!_targets.timingPlans) {
            co_return std::nullopt;
        }
        auto loaded = co_await settle(this, _targets.timingPlans->load(plan->recipeId));
        if (loaded.gone()) {
            co_return std::nullopt;
        }
        const auto stored = loaded.take();
        // A plan whose reminder was switched off after its notification appeared no longer opens
        // its recipe.
        if (isCurrent(token) && stored && stored->recipeId() == plan->recipeId && stored->reminderEnabled()) {
            co_return recipeDetailLocation(plan->recipeId);
        }
    } else if (const auto *event = std::get_if<GrillEventNotificationLaunchIntent>(&intent)) {
        if (!_targets.loadGrillEvent) {
            co_return std::nullopt;
        }
        // The loader gives the event or none; the id and the reminder are still checked below, as
        // for a plan.
        auto loaded = co_await settle(this, _targets.loadGrillEvent(event->eventId));
        if (loaded.gone()) {
            co_return std::nullopt;
        }
        const auto stored = loaded.take();
        if (isCurrent(token) && stored && stored->eventId() == event->eventId && stored->reminderEnabled()) {
            co_return grillEventTimelineLocation(event->eventId);
        }
    }
    // Reached when a check in one of the branches fails, or when no branch fits the intent;
    // handle() then leaves the app where it is.
    co_return std::nullopt;
}
