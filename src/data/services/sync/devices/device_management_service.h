#pragma once

#include "core/errors.h"
#include "domain/models/sync_device.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>

class DeviceIdentityRepository;
class HttpFavoriteSyncApi;

// The account's active installations and this installation's identifier in the scope.
struct SyncDeviceInventory
{
    QList<SyncDevice> devices; // the server's order, the latest update first
    QString currentDeviceId;
};

struct SyncDeviceRevocationResult
{
    bool isCurrentInstallation = false; // the revoked identifier is this installation's
    bool wasAlreadyRevoked = false;     // the server answered that it was revoked before
};

// The device list or a revocation asked of a build without sign-in.
class DeviceManagementNotConfigured : public PyrelloError
{
public:
    DeviceManagementNotConfigured()
        : PyrelloError(QStringLiteral("DeviceManagementNotConfigured"))
    {
    }
};

// Lists and revokes the installations of a signed-in account. Failures are the
// HTTP client's FavoriteSyncException family and the store's errors.
class DeviceManagementService
{
public:
    virtual ~DeviceManagementService() = default;

    virtual bool isConfigured() const = 0;
    virtual QCoro::Task<SyncDeviceInventory> loadDevices(QString accountScopeKey) = 0;
    virtual QCoro::Task<SyncDeviceRevocationResult> revokeDevice(QString accountScopeKey, SyncDevice device) = 0;
    // Releases what the service holds (the registry's disposal).
    virtual void close() = 0;
};

// The twin of a build without an identity provider: every call fails at once.
class DisabledDeviceManagementService final : public DeviceManagementService
{
public:
    bool isConfigured() const override { return false; }
    QCoro::Task<SyncDeviceInventory> loadDevices(QString accountScopeKey) override;
    QCoro::Task<SyncDeviceRevocationResult> revokeDevice(QString accountScopeKey, SyncDevice device) override;
    void close() override {}
};

// Over the scope's device identity and a device client of its own, closed by close().
class LocalDeviceManagementService final : public DeviceManagementService
{
public:
    LocalDeviceManagementService(std::shared_ptr<DeviceIdentityRepository> identities,
                                 std::unique_ptr<HttpFavoriteSyncApi> api);
    ~LocalDeviceManagementService() override;

    bool isConfigured() const override { return true; }
    // The scope's identifier (created when missing), then the server's list.
    QCoro::Task<SyncDeviceInventory> loadDevices(QString accountScopeKey) override;
    // A 410 answer counts as already revoked; every other failure passes on.
    QCoro::Task<SyncDeviceRevocationResult> revokeDevice(QString accountScopeKey, SyncDevice device) override;
    void close() override;

private:
    std::shared_ptr<DeviceIdentityRepository> _identities;
    std::unique_ptr<HttpFavoriteSyncApi> _api;
};
