/*
 * Registers the settings view model, the app-wide sign-in and the settings screen, and connects
 * device revocation to signing out. The registry holds factories that run later, so they capture
 * copies of what they need instead of references to the arguments. The screen's builder takes
 * shared services from the registry and makes a fresh set of view models around them for each
 * screen; the settings and sign-in models alone are shared with the rest of the app.
 */
#include "ui/settings/settings_registration.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/local_data_status.h"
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
#include "data/services/profile/profile_sync_step.h"
#include "data/services/sync/devices/device_management_service.h"
#include "data/services/sync/devices/favorites_device_revocation.h"
#include "routing/route_paths.h"
#include "routing/screen_registration.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/view_models/account_erasure_view_model.h"
#include "ui/settings/view_models/account_export_view_model.h"
#include "ui/settings/view_models/app_settings_view_model.h"
#include "ui/settings/view_models/auth_view_model.h"
#include "ui/settings/view_models/content_package_view_model.h"
#include "ui/settings/view_models/grill_profile_view_model.h"
#include "ui/settings/view_models/profile_view_model.h"
#include "ui/settings/view_models/sync_devices_view_model.h"
#include "ui/settings/widgets/native_account_export_file_saver.h"

namespace {

// After the server revoked this installation: when another account is signed
// in by now, only the old account's identity is renewed; otherwise a session
// is ended at the security boundary and the identity renewed after it.
QCoro::Task<> finishCurrentRevocation(std::shared_ptr<AuthGateway> gateway, std::shared_ptr<AuthViewModel> auth,
                                      std::shared_ptr<FavoritesDeviceRevocation> favorites, AuthSession owner)
{
    // The session is read now, because it may have changed since the revocation began. The
    // parameters are taken by value, so the coroutine keeps these objects alive while it is
    // suspended.
    const std::optional<AuthSession> current = gateway->currentSession();
    // Accounts are compared by scope key, so a new session of the same account still counts as the
    // owner's and is signed out below. With nobody signed in, neither branch runs.
    if (current && current->accountScopeKey() != owner.accountScopeKey()) {
        co_await favorites->completeCurrentDeviceRevocationAfterOwnerSwitch(owner);
    } else if (current) {
        // The sign-out must finish before the renewal starts, so the two are awaited in turn.
        co_await auth->signOutForSecurityBoundary();
        co_await favorites->completeCurrentDeviceRevocationAfterSignOut();
    }
}

// Binds the view model's callbacks to the shared services. Each lambda holds its own shared
// pointers, so the services live at least as long as the callbacks. The sign-out and owner-switch
// callbacks return a task for the caller to await, while confirm and cancel return nothing.
SyncDeviceRevocationCallbacks revocationCallbacks(const std::shared_ptr<AuthGateway> &gateway,
                                                  const std::shared_ptr<AuthViewModel> &auth,
                                                  const std::shared_ptr<FavoritesDeviceRevocation> &favorites)
{
    return SyncDeviceRevocationCallbacks{
        .onPrepareCurrentRevocation = [favorites](AuthSession owner) {
            return favorites->prepareCurrentDeviceRevocationForAccount(std::move(owner));
        },
        .onConfirmCurrentRevocation = [favorites] { favorites->confirmCurrentDeviceRemoteRevocation(); },
        .onCancelCurrentRevocation = [favorites] { favorites->cancelPreparedCurrentDeviceRevocation(); },
        .onSignOutAfterCurrentRevocation = [gateway, auth, favorites](AuthSession owner) {
            // This lambda is not a coroutine itself: it copies its captures into the parameters of
            // finishCurrentRevocation, so the task does not depend on the lambda staying alive.
            return finishCurrentRevocation(gateway, auth, favorites, std::move(owner));
        },
        .onCompleteAfterOwnerSwitch = [favorites](AuthSession owner) {
            return favorites->completeCurrentDeviceRevocationAfterOwnerSwitch(std::move(owner));
        },
    };
}

} // namespace

// Without a configured device service the callbacks stay empty, so the view model gets nothing
// that could renew an identity or end a session.
std::unique_ptr<SyncDevicesViewModel>
makeSyncDevicesViewModel(std::shared_ptr<DeviceManagementService> devices, std::shared_ptr<AuthGateway> gateway,
                         const std::shared_ptr<AuthViewModel> &auth,
                         const std::shared_ptr<FavoritesDeviceRevocation> &favorites)
{
    SyncDeviceRevocationCallbacks callbacks;
    if (devices->isConfigured()) {
        callbacks = revocationCallbacks(gateway, auth, favorites);
    }
    // The moves come last, since the check above still needs the device service and the callbacks
    // copy the gateway.
    return std::make_unique<SyncDevicesViewModel>(std::move(devices), std::move(gateway), std::move(callbacks));
}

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

void registerSettings(Registry &registry, AppPreferences preferences, std::optional<Failure> loadFailure)
{
    // The preferences' load is the database's opening: what it says of the
    // saved data is every screen's to show.
    const std::shared_ptr<LocalDataStatus> localData = sharedLocalDataStatus(registry);
    // Reported right here and not in the factory below, which would run only once something asks
    // for the settings.
    if (loadFailure) {
        localData->report(*loadFailure);
    }
    registry.lazy<AppSettingsViewModel>(
        BuildWhen::FirstLookup,
        [preferences, loadFailure](Registry &scope) {
            // The preferences loaded at the start are handed in as a captured copy, so the model
            // begins with them and need not wait for a load of its own. The load failure goes
            // along with them.
            return std::make_shared<AppSettingsViewModel>(scope.get<AppPreferencesRepository>(), preferences,
                                                          loadFailure, scope.get<LocalDataStatus>());
        },
        [](AppSettingsViewModel &settings) -> QCoro::Task<> {
            // Disposal comes first, then the wait for idle(), so that the clean-up does not
            // complete before the model has come to rest.
            settings.dispose();
            co_await settings.idle();
        });
    // Sign-in for the whole app: built while the registry is first shown and
    // initialised at once, which restores a stored session.
    registry.lazy<AuthViewModel>(
        BuildWhen::FirstDisplay,
        [](Registry &scope) {
            auto auth = std::make_shared<AuthViewModel>(scope.get<AuthGateway>());
            // A factory cannot await, so the initialisation runs on by itself and the model is
            // returned at once. Whoever looks it up may therefore see it before the stored session
            // is restored.
            detach(auth->initialize()); // its failures end as its status
            return auth;
        },
        [](AuthViewModel &auth) -> QCoro::Task<> {
            auth.dispose();
            // There is nothing to wait for, but the clean-up has to return a task, and co_return
            // makes this lambda a coroutine.
            co_return;
        });
    // Each card's view model over what the registry holds: without an
    // account configuration, the disabled gateway, profile client, device
    // list and export and erasure servers registered in its place.
    registerScreen<AppSettingsViewModel, GrillProfileRepository, ContentPackageRepository, Clock, UuidSource,
                   AuthViewModel, AuthGateway, UserProfileRepository, ProfileApi, ProfileSyncService,
                   ProfileSyncStep, DeviceManagementService, FavoritesDeviceRevocation, AccountExportCoordinator,
                   AccountErasureCoordinator>(
        registry, routes::settings,
        [](const RouteMatch &, QWidget *parent, std::shared_ptr<AppSettingsViewModel> settings,
           std::shared_ptr<GrillProfileRepository> grillProfiles,
           std::shared_ptr<ContentPackageRepository> contentPackage, const std::shared_ptr<Clock> &clock,
           const std::shared_ptr<UuidSource> &uuids, const std::shared_ptr<AuthViewModel> &auth,
           const std::shared_ptr<AuthGateway> &gateway, std::shared_ptr<UserProfileRepository> profiles,
           std::shared_ptr<ProfileApi> profileApi, std::shared_ptr<ProfileSyncService> profileSync,
           std::shared_ptr<ProfileSyncStep> profilePasses, std::shared_ptr<DeviceManagementService> devices,
           const std::shared_ptr<FavoritesDeviceRevocation> &favoritesRevocation,
           std::shared_ptr<AccountExportCoordinator> exportCoordinator,
           std::shared_ptr<AccountErasureCoordinator> erasure) -> QWidget * {
            // The services arrive in the order of the template arguments above, after the route
            // match and the parent. A new dependency has to be added at the same position in both
            // lists.
            SettingsViewModels models;
            models.settings = std::move(settings);
            // Copied, not moved, because the sync devices model below needs the same sign-in
            // model; the gateway, clock and identifier source are likewise passed on as copies,
            // since several models share them.
            models.auth = auth;
            models.profile = std::make_unique<ProfileViewModel>(
                ProfileViewModelDependencies{std::move(profiles), std::move(profileApi), std::move(profileSync),
                                             gateway, clock, uuids, std::move(profilePasses)});
            models.grillProfiles = std::make_unique<GrillProfileViewModel>(std::move(grillProfiles), clock, uuids);
            // Built through the helper so that the revocation callbacks act on the app's own
            // sign-in model: revoking this installation then signs out the whole app, not just
            // this screen.
            models.syncDevices = makeSyncDevicesViewModel(std::move(devices), gateway, auth, favoritesRevocation);
            models.accountExport = std::make_unique<AccountExportViewModel>(std::move(exportCoordinator));
            models.erasure = std::make_unique<AccountErasureViewModel>(std::move(erasure));
            models.contentPackage = std::make_unique<ContentPackageViewModel>(std::move(contentPackage));
            // The screen takes over the whole set of models, and the parent widget owns the
            // screen.
            return new SettingsScreen(std::move(models), parent);
        });
}
