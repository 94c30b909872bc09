#include "data/services/sync/devices/device_management_service.h"

#include "data/repositories/device_identity_repository.h"
#include "data/services/sync/http/http_favorite_sync_api.h"

QCoro::Task<SyncDeviceInventory> DisabledDeviceManagementService::loadDevices(QString)
{
    throw DeviceManagementNotConfigured();
    co_return SyncDeviceInventory{};
}

QCoro::Task<SyncDeviceRevocationResult> DisabledDeviceManagementService::revokeDevice(QString, SyncDevice)
{
    throw DeviceManagementNotConfigured();
    co_return SyncDeviceRevocationResult{};
}

LocalDeviceManagementService::LocalDeviceManagementService(std::shared_ptr<DeviceIdentityRepository> identities,
                                                           std::unique_ptr<HttpFavoriteSyncApi> api)
    : _identities(std::move(identities))
    , _api(std::move(api))
{
}

LocalDeviceManagementService::~LocalDeviceManagementService() = default;

QCoro::Task<SyncDeviceInventory> LocalDeviceManagementService::loadDevices(QString accountScopeKey)
{
    const QString current = co_await _identities->getOrCreateDeviceIdForAccountScope(std::move(accountScopeKey));
    QList<SyncDevice> devices = co_await _api->listDevices();
    co_return SyncDeviceInventory{std::move(devices), current};
}

QCoro::Task<SyncDeviceRevocationResult> LocalDeviceManagementService::revokeDevice(QString accountScopeKey,
                                                                                     SyncDevice device)
{
    const QString current = co_await _identities->getOrCreateDeviceIdForAccountScope(std::move(accountScopeKey));
    SyncDeviceRevocationResult result{.isCurrentInstallation = device.deviceId == current};
    try {
        co_await _api->revokeDevice(device.deviceId);
    } catch (const FavoriteSyncDeviceRevoked &) {
        result.wasAlreadyRevoked = true;
    }
    co_return result;
}

void LocalDeviceManagementService::close()
{
    _api->close();
}
