#include "ui/planner/planner_registration.h"

#include "core/clock.h"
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

std::shared_ptr<GrillEventSyncLifecycle> plannerSyncLifecycle(Registry &scope)
{
    const auto auth = scope.find<AuthGateway>();
    if (!auth || !auth->isConfigured()) {
        return nullptr;
    }
    return scope.find<GrillEventSyncLifecycle>();
}

void registerPlanner(Registry &registry)
{
    registry.lazy<TimingPlanSheetPresenter>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<PlannerTimingPlanSheetPresenter>(TimingPlanSheetViewModel::Dependencies{
            r.get<TimingPlanRepository>(), r.get<TimingPlanNotificationService>(), r.get<Clock>()});
    });
    registerScreen<TimingPlanRepository, TimingPlanNotificationService, GrillEventRepository,
                   GrillEventNotificationService, CookLogRepository, Clock>(
        registry, routes::planner, [](Registry &scope, const RouteMatch &, QWidget *parent) -> QWidget * {
            const std::shared_ptr<GrillEventSyncLifecycle> lifecycle = plannerSyncLifecycle(scope);
            return new PlannerScreen(PlannerScreenDependencies{
                scope.get<TimingPlanRepository>(),
                scope.get<TimingPlanNotificationService>(),
                scope.get<GrillEventRepository>(),
                scope.get<GrillEventNotificationService>(),
                scope.find<GrillProfileRepository>(),
                scope.get<CookLogRepository>(),
                scope.get<Clock>(),
                lifecycle ? scope.find<GrillEventSyncRepository>() : nullptr,
                lifecycle,
            }, parent);
        });
    registerScreen<GrillEventRepository, TimingPlanRepository, GrillEventProgressRepository,
                   GrillEventNotificationService, RecipeRepository, ShoppingListRepository, Clock>(
        registry, routes::grillEventTimeline, [](Registry &scope, const RouteMatch &match, QWidget *parent) -> QWidget * {
            return new GrillEventTimelineScreen(
                GrillEventTimelineDependencies{
                    scope.get<GrillEventRepository>(),
                    scope.get<TimingPlanRepository>(),
                    scope.get<GrillEventProgressRepository>(),
                    scope.get<GrillEventNotificationService>(),
                    scope.get<RecipeRepository>(),
                    scope.get<ShoppingListRepository>(),
                    scope.get<Clock>(),
                },
                match.parameter(QStringLiteral("eventId")), parent);
        });
}
