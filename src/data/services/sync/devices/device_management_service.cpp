/*
 * Lists an account's installations and revokes them, measured against this installation's own
 * identifier. Both working methods first get that identifier from the store and then ask the
 * server through the client the service owns. Loading may register this installation and fetch the
 * list a second time, while revoking reports an earlier revocation as a result instead of a
 * failure. The disabled twin throws from both requests.
 */
#include "data/services/sync/devices/device_management_service.h"

#include "data/repositories/device_identity_repository.h"
#include "data/services/sync/http/favorite_sync_errors.h"
#include "data/services/sync/http/http_favorite_sync_api.h"
#include "data/services/http/sync_request_discipline.h"

#include <algorithm>

QCoro::Task<SyncDeviceInventory> DisabledDeviceManagementService::loadDevices(QString)
{
    throw DeviceManagementNotConfigured();
    // Not reached, but needed to make this a coroutine, so that the exception travels in the task.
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
    const bool listed = std::any_of(devices.cbegin(), devices.cend(),
                                    [&current](const SyncDevice &device) { return device.deviceId == current; });
    if (listed) {
        co_return SyncDeviceInventory{std::move(devices), current};
    }
    // Not registered yet (the first sync of this scope has not answered):
    // register it now, so that the list holds this installation.
    bool refused = false;
    try {
        co_await _api->registerDevice(current, currentSyncPlatform());
    } catch (const FavoriteSyncException &error) {
        switch (error.kind()) {
        case SyncErrorKind::Conflict:      // another account's: the next sync replaces it
        case SyncErrorKind::DeviceRevoked: // revoked: not an active device, so rightly not listed
            refused = true;
            break;
        case SyncErrorKind::Unauthenticated:
        case SyncErrorKind::Forbidden:
        case SyncErrorKind::Unavailable:
        case SyncErrorKind::Protocol:
            // Passed on unchanged: the caller then gets no inventory, although the first list was
            // fetched.
            throw;
        }
    }
    // A refused registration adds no device, so the first list is returned without another
    // request. The current identifier is then missing from the devices, and callers must allow for
    // that.
    if (refused) {
        co_return SyncDeviceInventory{std::move(devices), current};
    }
    // The first list was fetched before the registration. If it held two devices, this one is
    // expected to hold three, with this installation among them.
    QList<SyncDevice> registered = co_await _api->listDevices();
    co_return SyncDeviceInventory{std::move(registered), current};
}

QCoro::Task<SyncDeviceRevocationResult> LocalDeviceManagementService::revokeDevice(QString accountScopeKey,
                                                                                     SyncDevice device)
{
    const QString current = co_await _identities->getOrCreateDeviceIdForAccountScope(std::move(accountScopeKey));
    // Revoking this installation itself is not refused here; the flag lets the caller react to it.
    SyncDeviceRevocationResult result{.isCurrentInstallation = device.deviceId == current};
    try {
        co_await _api->revokeDevice(device.deviceId);
    } catch (const FavoriteSyncDeviceRevoked &) {
        // The device is revoked either way, so this counts as success. Both flags are set when
        // this installation was itself revoked earlier.
        result.wasAlreadyRevoked = true;
    }
    co_return result;
}

void LocalDeviceManagementService::close()
{
    // Only closes the client; the object lives on until the service is destroyed.
    _api->close();
}
