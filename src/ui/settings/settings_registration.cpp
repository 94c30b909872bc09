#include "ui/settings/settings_registration.h"

#include "core/clock.h"
#include "core/registry.h"
#include "data/repositories/app_preferences_repository.h"
#include "data/repositories/content_package_repository.h"
#include "data/repositories/grill_profile_repository.h"
#include "routing/route_paths.h"
#include "routing/screen_registration.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/view_models/app_settings_view_model.h"

void registerSettings(Registry &registry, AppPreferences preferences, std::exception_ptr loadFailure)
{
    registry.lazy<AppSettingsViewModel>(
        BuildWhen::FirstLookup,
        [preferences, loadFailure](Registry &scope) {
            return std::make_shared<AppSettingsViewModel>(scope.get<AppPreferencesRepository>(), preferences,
                                                          loadFailure);
        },
        [](AppSettingsViewModel &settings) -> QCoro::Task<> {
            settings.dispose();
            auto saved = settings.idle();
            co_await std::move(saved);
        });
    registerScreen<AppSettingsViewModel>(registry, routes::settings, [](Registry &scope, const RouteMatch &) -> QWidget * {
        return new SettingsScreen(SettingsScreenDependencies{scope.get<AppSettingsViewModel>(),
                                                             scope.find<GrillProfileRepository>(),
                                                             scope.find<ContentPackageRepository>(),
                                                             scope.get<Clock>(), scope.get<UuidSource>()});
    });
}
