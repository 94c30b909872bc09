#include "data/services/notifications/reminder_reconciliation.h"

#include "core/async.h"
#include "core/clock.h"
#include "data/repositories/timing_plan_repository.h"
#include "data/services/notifications/grill_event_notification_service.h"
#include "data/services/notifications/timing_plan_notification_service.h"

namespace {

// The first list the plan store delivers, or its first error.
QCoro::Task<std::vector<TimingPlan>> firstPlans(TimingPlanRepository &plans)
{
    QObject context;
    pyrello::detail::Completion delivered;
    std::optional<std::vector<TimingPlan>> value;
    std::exception_ptr error;
    Subscription watch = plans.watchPlans(
        &context,
        [&](std::vector<TimingPlan> list) {
            if (!delivered.isDone()) {
                value = std::move(list);
                delivered.complete();
            }
        },
        [&](std::exception_ptr failure) {
            if (!delivered.isDone()) {
                error = failure;
                delivered.complete();
            }
        });
    if (!delivered.isDone()) {
        co_await qCoro(&delivered, &pyrello::detail::Completion::finished);
    }
    watch.cancel();
    if (error) {
        std::rethrow_exception(error);
    }
    co_return std::move(*value);
}

} // namespace

QCoro::Task<> reconcileStartupReminders(AppLocale locale, const Clock &clock, TimingPlanRepository &plans,
                                        TimingPlanNotificationService &planReminders,
                                        GrillEventNotificationService &eventReminders, FirstGrillEvents firstEvents)
{
    const std::vector<TimingPlan> stored = co_await firstPlans(plans);
    co_await planReminders.reconcileTimingPlans(locale, clock.nowUtc(), stored);
    if (!firstEvents) {
        co_return; // the grill event store is not there yet
    }
    std::vector<GrillEvent> events = co_await firstEvents();
    co_await eventReminders.reconcileGrillEvents(std::move(events), locale, clock.nowUtc(), stored);
}
