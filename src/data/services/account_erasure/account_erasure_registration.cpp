/*
 * Wires account erasure into the registry: a server client, a checkpoint store, a finalizer for
 * the device's data, and the coordinator that runs them in order. Each is built on its first
 * lookup, and the factories fetch what they need from the registry at that moment. The sign-in
 * gateway, the database and the notification and photo services are not registered here, so they
 * have to be available by then.
 */
#include "data/services/account_erasure/account_erasure_registration.h"

#include "core/registry.h"
#include "data/local/pyrello_database.h"
#include "data/services/account_erasure/account_erasure_coordinator.h"
#include "data/services/account_erasure/device_account_erasure_finalizer.h"
#include "data/services/account_erasure/device_erasure_cleanup.h"
#include "data/services/account_erasure/http_account_erasure_server_api.h"
#include "data/services/account_erasure/sqlite_account_erasure_checkpoint_repository.h"
#include "data/services/auth/auth_configuration.h"
#include "data/services/auth/auth_gateway.h"
#include "data/services/cook_log_photos/cook_log_photo_service.h"
#include "data/services/http/network_module_sync_transport.h"
#include "data/services/notifications/cook_timer_notification_service.h"
#include "data/services/notifications/grill_event_notification_service.h"
#include "data/services/notifications/timing_plan_notification_service.h"

namespace {

// Wraps the plain close() call in a task, the form in which both server client registrations take
// their closing step.
QCoro::Task<> closeApi(AccountErasureServerApi &api)
{
    api.close();
    co_return;
}

} // namespace

void registerAccountErasure(Registry &registry, const AuthConfiguration &configuration)
{
    if (configuration.isConfigured()) {
        // The URL is copied into the factory, which runs only at the first lookup, when the
        // caller's configuration object may be gone.
        const QUrl api = configuration.apiBaseUrl();
        registry.lazy<AccountErasureServerApi>(
            BuildWhen::FirstLookup,
            [api](Registry &r) -> std::shared_ptr<AccountErasureServerApi> {
                return std::make_shared<HttpAccountErasureServerApi>(api, *r.get<AuthGateway>(),
                                                                     std::make_unique<NetworkModuleSyncTransport>());
            },
            closeApi);
    } else {
        // Without a configuration the interface is still registered, so the coordinator's factory
        // is the same in both cases and its isConfigured() simply passes on this object's answer.
        registry.lazy<AccountErasureServerApi>(
            BuildWhen::FirstLookup,
            [](Registry &) -> std::shared_ptr<AccountErasureServerApi> {
                return std::make_shared<DisabledAccountErasureServerApi>();
            },
            closeApi);
    }
    registry.lazy<AccountErasureCheckpointRepository>(
        BuildWhen::FirstLookup, [](Registry &r) -> std::shared_ptr<AccountErasureCheckpointRepository> {
            return std::make_shared<SqliteAccountErasureCheckpointRepository>(r.get<PyrelloDatabase>());
        });
    // The row clean-ups and the file scrub share one database handle, and both artifact clean-ups
    // use the same cook timer service.
    registry.lazy<DeviceAccountErasureFinalizer>(BuildWhen::FirstLookup, [](Registry &r) {
        const auto database = r.get<PyrelloDatabase>();
        AuthGateway &credentials = *r.get<AuthGateway>();
        auto local = std::make_shared<DeviceLocalErasureCleanupService>(
            std::make_shared<SqliteDeviceLocalErasureRepository>(database),
            std::make_shared<DeviceLocalErasureArtifactCleanup>(r.get<CookTimerNotificationService>(),
                                                                r.get<TimingPlanNotificationService>(),
                                                                r.get<CookLogPhotoService>()));
        auto scope = std::make_shared<DeviceAccountScopeCleanupService>(
            std::make_shared<SqliteDeviceAccountScopeCleanupRepository>(database), credentials,
            std::make_shared<DeviceAccountScopeArtifactCleanup>(r.get<GrillEventNotificationService>(),
                                                                r.get<CookTimerNotificationService>()));
        return std::make_shared<DeviceAccountErasureFinalizer>(credentials, std::move(local), std::move(scope),
                                                               std::make_shared<DeviceErasureFileScrub>(database));
    });
    // The coordinator holds the gateway by reference, unlike its three shared handles, so the
    // gateway must outlive it.
    registry.lazy<AccountErasureCoordinator>(
        BuildWhen::FirstLookup, [](Registry &r) -> std::shared_ptr<AccountErasureCoordinator> {
            return std::make_shared<DefaultAccountErasureCoordinator>(
                *r.get<AuthGateway>(), r.get<AccountErasureServerApi>(), r.get<AccountErasureCheckpointRepository>(),
                r.get<DeviceAccountErasureFinalizer>());
        });
}
