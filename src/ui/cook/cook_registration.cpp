#include "ui/cook/cook_registration.h"

#include "core/clock.h"
#include "core/registry.h"
#include "data/repositories/cook_session_repository.h"
#include "data/repositories/cook_timer_repository.h"
#include "data/repositories/recipe_repository.h"
#include "data/repositories/temperature_probe_history_repository.h"
#include "data/services/notifications/cook_timer_notification_service.h"
#include "data/services/notifications/temperature_probe_alert_notification_service.h"
#include "data/services/temperature_probes/temperature_probe_provider.h"
#include "l10n/app_localizations.h"
#include "routing/route_paths.h"
#include "routing/screen_registration.h"
#include "ui/cook/cook_screen.h"

void registerCook(Registry &registry)
{
    registerScreen<CookSessionRepository, RecipeRepository, CookTimerRepository, CookTimerNotificationService,
                   TemperatureProbeAlertNotificationService, TemperatureProbeProvider, Clock>(
        registry, routes::cook, [](Registry &scope, const RouteMatch &, QWidget *parent) -> QWidget * {
            std::shared_ptr<TemperatureProbeHistoryRepository> history = scope.find<TemperatureProbeHistoryRepository>();
            CookSessionDependencies dependencies{
                scope.get<CookSessionRepository>(),
                scope.get<RecipeRepository>(),
                scope.get<CookTimerRepository>(),
                scope.get<CookTimerNotificationService>(),
                scope.get<TemperatureProbeAlertNotificationService>(),
                scope.get<TemperatureProbeProvider>(),
                history ? history : DisabledTemperatureProbeHistoryRepository::instance(),
                scope.get<Clock>(),
            };
            return new CookScreen(std::move(dependencies), AppLocale(l10n().localeName()), parent);
        });
}
