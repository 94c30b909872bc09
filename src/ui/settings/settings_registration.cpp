#include "ui/settings/settings_registration.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/registry.h"
#include "data/repositories/app_preferences_repository.h"
#include "data/repositories/content_package_repository.h"
#include "data/repositories/grill_profile_repository.h"
#include "data/repositories/user_profile_repository.h"
#include "data/services/account_erasure/account_erasure_coordinator.h"
#include "data/services/account_export/account_export_coordinator.h"
#include "data/services/auth/auth_gateway.h"
#include "data/services/profile/profile_api.h"
#include "data/services/profile/profile_sync_service.h"
#include "data/services/sync/devices/device_management_service.h"
#include "data/services/sync/devices/favorites_device_revocation.h"
#include "routing/route_paths.h"
#include "routing/screen_registration.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/view_models/app_settings_view_model.h"
#include "ui/settings/view_models/auth_view_model.h"
#include "ui/settings/widgets/native_account_export_file_saver.h"

void registerAccountExportFileSaver(Registry &registry)
{
    // A saver registered before the start (an embedder's own, such as a
    // test's writing into a folder of its own) stands in for the dialog.
    if (registry.contains<AccountExportFileSaver>()) {
        return;
    }
    registry.lazy<AccountExportFileSaver>(BuildWhen::FirstLookup,
                                          [](Registry &) { return std::make_shared<NativeAccountExportFileSaver>(); });
}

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
    // Sign-in for the whole app: built while the registry is first shown and
    // initialised at once, which restores a stored session.
    registry.lazy<AuthViewModel>(
        BuildWhen::FirstDisplay,
        [](Registry &scope) {
            auto auth = std::make_shared<AuthViewModel>(scope.get<AuthGateway>());
            detach(auth->initialize()); // its failures end as its status
            return auth;
        },
        [](AuthViewModel &auth) -> QCoro::Task<> {
            auth.dispose();
            co_return;
        });
    registerScreen<AppSettingsViewModel, AuthViewModel>(
        registry, routes::settings, [](Registry &scope, const RouteMatch &, QWidget *parent) -> QWidget * {
            // The profile card joins when the profile store, client and sync
            // service are all registered; the erasure card with the coordinator.
            return new SettingsScreen(SettingsScreenDependencies{
                scope.get<AppSettingsViewModel>(), scope.find<GrillProfileRepository>(),
                scope.find<ContentPackageRepository>(), scope.get<Clock>(), scope.get<UuidSource>(),
                scope.get<AuthViewModel>(), scope.find<AuthGateway>(), scope.find<UserProfileRepository>(),
                scope.find<ProfileApi>(), scope.find<ProfileSyncService>(), scope.find<DeviceManagementService>(),
                scope.find<FavoritesDeviceRevocation>(), scope.find<AccountExportCoordinator>(),
                scope.find<AccountErasureCoordinator>()},
                                      parent);
        });
}
