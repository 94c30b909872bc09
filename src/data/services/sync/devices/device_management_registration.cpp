/*
 * Registers the device service as a lazy entry, working or disabled as the configuration says at
 * registration. Both variants share one disposer. The working one gets an HTTP client built for it
 * alone, so closing the service does not close a client that another service uses.
 */
#include "data/services/sync/devices/device_management_registration.h"

#include "core/registry.h"
#include "data/repositories/device_identity_repository.h"
#include "data/services/auth/auth_configuration.h"
#include "data/services/auth/auth_gateway.h"
#include "data/services/http/network_module_sync_transport.h"
#include "data/services/sync/devices/device_management_service.h"
#include "data/services/sync/http/http_favorite_sync_api.h"

void registerDeviceManagement(Registry &registry, const AuthConfiguration &configuration)
{
    // Wraps the synchronous close() in a coroutine, so that the disposer returns a task.
    auto close = [](DeviceManagementService &service) -> QCoro::Task<> {
        service.close();
        co_return;
    };
    if (!configuration.isConfigured()) {
        registry.lazy<DeviceManagementService>(
            BuildWhen::FirstLookup, [](Registry &) { return std::make_shared<DisabledDeviceManagementService>(); },
            close);
        return;
    }
    // Captured by value, because the factory runs at the first lookup and must not refer back to
    // the configuration.
    const QUrl api = configuration.apiBaseUrl();
    registry.lazy<DeviceManagementService>(
        BuildWhen::FirstLookup,
        [api](Registry &r) {
            auto client = std::make_unique<HttpFavoriteSyncApi>(api, *r.get<AuthGateway>(),
                                                                std::make_unique<NetworkModuleSyncTransport>(),
                                                                HttpFavoriteSyncApi::defaultTimeout);
            return std::make_shared<LocalDeviceManagementService>(r.get<DeviceIdentityRepository>(),
                                                                  std::move(client));
        },
        close);
}
