/*
 * Builds the sync controller from what the registry holds and gives the registry its dispose() as
 * teardown. Two parts may be absent: without a sync service the disabled one steps in, and without
 * notifications or timing plans the reminder hook stays empty.
 */
#include "data/services/sync/grill_event_sync_lifecycle_registration.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/registry.h"
#include "data/repositories/grill_event_progress_repository.h"
#include "data/repositories/grill_event_repository.h"
#include "data/repositories/timing_plan_repository.h"
#include "data/services/account_scope/account_scope_coordinator.h"
#include "data/services/notifications/grill_event_notification_service.h"
#include "data/services/notifications/reminder_reconciliation.h"
#include "data/services/sync/grill_event_sync_lifecycle_controller.h"
#include "data/services/sync/grill_event_sync_service.h"
#include "l10n/app_localizations.h"

void registerGrillEventSyncLifecycle(Registry &registry)
{
    // Built while the registry is first shown, so it follows the session (and
    // switches the day progress) from the start, not from its first lookup.
    registry.lazy<GrillEventSyncLifecycleController>(
        BuildWhen::FirstDisplay,
        [](Registry &r) {
            // May come back empty; the controller uses its service without a null check, so the
            // disabled one must fill the gap.
            std::shared_ptr<GrillEventSyncService> sync = r.find<GrillEventSyncService>();
            if (!sync) {
                sync = std::make_shared<DisabledGrillEventSyncService>();
            }
            GrillEventSyncLifecycleDependencies deps{
                r.get<AccountScopeCoordinator>(), r.get<AccountScopedGrillEventProgressRepository>(), sync, {}};
            const auto reminders = r.find<GrillEventNotificationService>();
            const auto plans = r.find<TimingPlanRepository>();
            // Reconciling needs both. With either absent the function stays empty, which runSync()
            // tests before calling it.
            if (reminders && plans) {
                // The captures hold the services whose references go into the task, so the closure
                // must outlive that task. The locale is read anew at each call, so a changed
                // language counts from the next run.
                deps.reconcileEventReminders = [clock = r.get<Clock>(), plans, reminders,
                                                events = firstGrillEventsOf(r.get<GrillEventRepository>())] {
                    return reconcileEventReminders(AppLocale(l10n().localeName()), *clock, *plans, *reminders, events);
                };
            }
            auto controller = std::make_shared<GrillEventSyncLifecycleController>(std::move(deps));
            // Its failures show in its status.
            detach(controller->initialize(), [](std::exception_ptr) {});
            return controller;
        },
        [](GrillEventSyncLifecycleController &controller) { return controller.dispose(); });
    // A lookup by the interface reaches this same controller, not a second one.
    registry.alias<GrillEventSyncLifecycle, GrillEventSyncLifecycleController>();
}
