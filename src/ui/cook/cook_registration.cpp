/*
 * Registers the cook page with the router's screens: the registry supplies the repositories and
 * services, and the factory bundles them into one CookSessionDependencies for a new CookScreen
 * owned by the given parent.
 */
#include "ui/cook/cook_registration.h"

#include "core/clock.h"
#include "core/local_data_status.h"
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
    // The types listed here and the factory's shared_ptr parameters go in the same order, so
    // adding a dependency means changing both lists alike.
    registerScreen<Optional<TemperatureProbeHistoryRepository>, CookSessionRepository, RecipeRepository,
                   CookTimerRepository, CookTimerNotificationService, TemperatureProbeAlertNotificationService,
                   TemperatureProbeProvider, Clock, Optional<LocalDataStatus>>(
        registry, routes::cook,
        [](const RouteMatch &, QWidget *parent, std::shared_ptr<TemperatureProbeHistoryRepository> history,
           std::shared_ptr<CookSessionRepository> sessions, std::shared_ptr<RecipeRepository> recipes,
           std::shared_ptr<CookTimerRepository> timers, std::shared_ptr<CookTimerNotificationService> timerAlerts,
           std::shared_ptr<TemperatureProbeAlertNotificationService> probeAlerts,
           std::shared_ptr<TemperatureProbeProvider> probes, std::shared_ptr<Clock> clock,
           std::shared_ptr<LocalDataStatus> localData) -> QWidget * {
            // The struct is filled by position, so the order here must follow its fields. A
            // missing history store arrives as null and is replaced by the disabled one, which
            // spares later code a null check; `localData` is passed on as it came.
            CookSessionDependencies dependencies{
                std::move(sessions),
                std::move(recipes),
                std::move(timers),
                std::move(timerAlerts),
                std::move(probeAlerts),
                std::move(probes),
                history ? std::move(history) : DisabledTemperatureProbeHistoryRepository::instance(),
                std::move(clock),
                std::move(localData),
            };
            // The locale is taken when the factory runs, not when the screen is registered, so a
            // language chosen in between counts.
            return new CookScreen(std::move(dependencies), AppLocale(l10n().localeName()), parent);
        });
}
