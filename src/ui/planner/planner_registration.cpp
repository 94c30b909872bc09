/*
 * Registers the planner's timing plan sheet presenter and two screens, the planner itself and the
 * timeline of one grill event. Each screen registration lists the services it needs as template
 * arguments and a factory lambda that receives them in the same order and passes them on to the
 * screen's dependency struct. Event sync reaches the planner only when sign-in is configured, a
 * rule kept in plannerSyncLifecycle().
 */
#include "ui/planner/planner_registration.h"

#include "core/clock.h"
#include "core/local_data_status.h"
#include "core/registry.h"
#include "data/repositories/cook_log_repository.h"
#include "data/repositories/grill_event_progress_repository.h"
#include "data/repositories/grill_event_repository.h"
#include "data/repositories/grill_profile_repository.h"
#include "data/repositories/recipe_repository.h"
#include "data/repositories/shopping_list_repository.h"
#include "data/repositories/timing_plan_repository.h"
#include "data/services/auth/auth_gateway.h"
#include "data/services/notifications/grill_event_notification_service.h"
#include "data/services/notifications/timing_plan_notification_service.h"
#include "data/services/sync/grill_event_sync_lifecycle.h"
#include "routing/route_paths.h"
#include "routing/screen_registration.h"
#include "ui/planner/grill_event_timeline_screen.h"
#include "ui/planner/planner_screen.h"
#include "ui/planner/widgets/timing_plan_sheet.h"

// Returns the lifecycle only when an auth gateway exists and is configured, otherwise null. The
// result can also be null because the lifecycle passed in was null, so callers must test it either
// way.
std::shared_ptr<GrillEventSyncLifecycle> plannerSyncLifecycle(const std::shared_ptr<AuthGateway> &auth,
                                                              std::shared_ptr<GrillEventSyncLifecycle> lifecycle)
{
    if (!auth || !auth->isConfigured()) {
        return nullptr;
    }
    return lifecycle;
}

// Applies the same rule to services looked up in a registry; a null gateway or lifecycle is
// covered by the other overload.
std::shared_ptr<GrillEventSyncLifecycle> plannerSyncLifecycle(Registry &scope)
{
    return plannerSyncLifecycle(scope.find<AuthGateway>(), scope.find<GrillEventSyncLifecycle>());
}

void registerPlanner(Registry &registry)
{
    // The presenter's services are fetched inside the lambda, when the presenter is built, so they
    // need not be registered before registerPlanner() runs.
    registry.lazy<TimingPlanSheetPresenter>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<PlannerTimingPlanSheetPresenter>(TimingPlanSheetViewModel::Dependencies{
            r.get<TimingPlanRepository>(), r.get<TimingPlanNotificationService>(), r.get<Clock>()});
    });
    // The template arguments and the lambda's parameters after the route match and parent must
    // stay in the same order. Services marked Optional may arrive as null, which is why auth is
    // tested before use.
    registerScreen<Optional<AuthGateway>, Optional<GrillEventSyncLifecycle>, TimingPlanRepository,
                   TimingPlanNotificationService, GrillEventRepository, GrillEventNotificationService,
                   Optional<GrillProfileRepository>, CookLogRepository, Clock, Optional<GrillEventSyncRepository>,
                   Optional<LocalDataStatus>>(
        registry, routes::planner,
        [](const RouteMatch &, QWidget *parent, const std::shared_ptr<AuthGateway> &auth,
           std::shared_ptr<GrillEventSyncLifecycle> syncLifecycle, std::shared_ptr<TimingPlanRepository> plans,
           std::shared_ptr<TimingPlanNotificationService> planReminders, std::shared_ptr<GrillEventRepository> events,
           std::shared_ptr<GrillEventNotificationService> eventReminders,
           std::shared_ptr<GrillProfileRepository> grills, std::shared_ptr<CookLogRepository> cookLogs,
           std::shared_ptr<Clock> clock, std::shared_ptr<GrillEventSyncRepository> eventSync,
           std::shared_ptr<LocalDataStatus> localData) -> QWidget * {
            std::shared_ptr<GrillEventSyncLifecycle> lifecycle = plannerSyncLifecycle(auth, std::move(syncLifecycle));
            // The initialisers are positional and a braced list is evaluated left to right. The
            // sync repository's entry therefore tests lifecycle before the next entry moves it
            // away; swapping the two would make the test see null and drop the repository. Without
            // a lifecycle the repository is withheld as well, so the screen never gets the
            // repository alone.
            return new PlannerScreen(PlannerScreenDependencies{
                std::move(plans),
                std::move(planReminders),
                std::move(events),
                std::move(eventReminders),
                std::move(grills),
                std::move(cookLogs),
                std::move(clock),
                lifecycle ? std::move(eventSync) : nullptr,
                std::move(lifecycle),
                std::move(localData),
            }, parent);
        });
    // Apart from the local data status, the timeline's services are all required, unlike the
    // planner's optional sync and grill profiles.
    registerScreen<GrillEventRepository, TimingPlanRepository, GrillEventProgressRepository,
                   GrillEventNotificationService, RecipeRepository, ShoppingListRepository, Clock,
                   Optional<LocalDataStatus>>(
        registry, routes::grillEventTimeline,
        [](const RouteMatch &match, QWidget *parent, std::shared_ptr<GrillEventRepository> events,
           std::shared_ptr<TimingPlanRepository> plans, std::shared_ptr<GrillEventProgressRepository> progress,
           std::shared_ptr<GrillEventNotificationService> eventReminders, std::shared_ptr<RecipeRepository> recipes,
           std::shared_ptr<ShoppingListRepository> shoppingList, std::shared_ptr<Clock> clock,
           std::shared_ptr<LocalDataStatus> localData) -> QWidget * {
            // The event to show comes from the route's "eventId" parameter, so that name must
            // match the one in the route pattern. The dependencies are filled by position, in the
            // order the struct declares them.
            return new GrillEventTimelineScreen(
                GrillEventTimelineDependencies{
                    std::move(events),
                    std::move(plans),
                    std::move(progress),
                    std::move(eventReminders),
                    std::move(recipes),
                    std::move(shoppingList),
                    std::move(clock),
                    std::move(localData),
                },
                match.parameter(QStringLiteral("eventId")), parent);
        });
}
