/*
 * Runs the reminder reconciliation as a chain: wait for the first list of plans, then for the
 * first list of events, and hand both to the reminder services. The repositories offer watches
 * that go on delivering, so a shared helper turns a watch into a single awaited result. The tasks
 * keep references to the clock, the repository and the services, which must all outlive them.
 */
#include "data/services/notifications/reminder_reconciliation.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/errors.h"
#include "data/repositories/grill_event_repository.h"
#include "data/repositories/timing_plan_repository.h"
#include "data/services/notifications/grill_event_notification_service.h"
#include "data/services/notifications/timing_plan_notification_service.h"

namespace {

// The first list a watch delivers, or its first error, or a StateError once
// `giveUpWith` (when given) is destroyed. The state outlives a watch that
// delivers after it was cancelled.
template<class T>
QCoro::Task<std::vector<T>> firstListOf(
    std::function<Subscription(QObject *, std::function<void(std::vector<T>)>, std::function<void(std::exception_ptr)>)>
        watch,
    QPointer<QObject> giveUpWith = {})
{
    struct First
    {
        QObject context;
        pyrello::detail::Completion delivered;
        std::vector<T> list;
        std::exception_ptr error;
    };
    const auto first = std::make_shared<First>();
    // The callbacks hold the state weakly. A strong pointer in the connection below would let the
    // state's own context object keep it alive in a cycle.
    const std::weak_ptr<First> weak = first;
    Subscription subscription = watch(
        &first->context,
        [weak](std::vector<T> list) {
            // The first outcome wins: once a list, an error or the shutdown has completed the
            // wait, later deliveries are ignored and cannot overwrite the result.
            if (const auto state = weak.lock(); state && !state->delivered.isDone()) {
                state->list = std::move(list);
                state->delivered.complete();
            }
        },
        [weak](std::exception_ptr failure) {
            if (const auto state = weak.lock(); state && !state->delivered.isDone()) {
                state->error = std::move(failure);
                state->delivered.complete();
            }
        });
    // Null when no object was given, but also when it was destroyed before this point; then the
    // wait ends only through the watch.
    if (giveUpWith) {
        QObject::connect(giveUpWith.data(), &QObject::destroyed, &first->context, [weak] {
            if (const auto state = weak.lock(); state && !state->delivered.isDone()) {
                state->error = std::make_exception_ptr(StateError(QStringLiteral("The application is shutting down.")));
                state->delivered.complete();
            }
        });
    }
    // A watch may deliver while it is being set up. The finished signal has then already gone out,
    // and waiting for it would never end.
    if (!first->delivered.isDone()) {
        co_await qCoro(&first->delivered, &pyrello::detail::Completion::finished);
    }
    // Comes before the rethrow, so the subscription is cancelled on failure as well as on success.
    subscription.cancel();
    if (first->error) {
        std::rethrow_exception(first->error);
    }
    co_return std::move(first->list);
}

QCoro::Task<std::vector<TimingPlan>> firstPlans(TimingPlanRepository &plans)
{
    // Binds a plain pointer to the repository, unlike the shared pointer used for the events.
    return firstListOf<TimingPlan>(std::bind_front(&TimingPlanRepository::watchPlans, &plans));
}

} // namespace

QCoro::Task<> reconcileStartupReminders(AppLocale locale, const Clock &clock, TimingPlanRepository &plans,
                                        TimingPlanNotificationService &planReminders,
                                        GrillEventNotificationService &eventReminders, FirstGrillEvents firstEvents)
{
    const std::vector<TimingPlan> stored = co_await firstPlans(plans);
    // Awaited before the events are looked at, so a failure here also keeps the event reminders
    // from being reconciled.
    co_await planReminders.reconcileTimingPlans(locale, clock.nowUtc(), stored);
    if (!firstEvents) {
        co_return; // the grill event store is not there yet
    }
    std::vector<GrillEvent> events = co_await firstEvents();
    co_await eventReminders.reconcileGrillEvents(std::move(events), locale, clock.nowUtc(), stored);
}

FirstGrillEvents firstGrillEventsOf(std::shared_ptr<GrillEventRepository> events, QPointer<QObject> giveUpWith)
{
    // The returned function shares ownership of the repository, so it may be called after the
    // caller has let go of its own pointer. Each call starts a new watch and so reads the list
    // afresh.
    return [events, giveUpWith] {
        return firstListOf<GrillEvent>(std::bind_front(&GrillEventRepository::watchEvents, events), giveUpWith);
    };
}

QCoro::Task<> reconcileEventReminders(AppLocale locale, const Clock &clock, TimingPlanRepository &plans,
                                      GrillEventNotificationService &eventReminders, FirstGrillEvents firstEvents)
{
    const std::vector<TimingPlan> stored = co_await firstPlans(plans);
    // There is no check for an empty function here as there is at start-up: the caller must pass
    // one that can be called.
    std::vector<GrillEvent> events = co_await firstEvents();
    co_await eventReminders.reconcileGrillEvents(std::move(events), locale, clock.nowUtc(), stored);
}
