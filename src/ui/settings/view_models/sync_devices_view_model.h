#pragma once

#include "core/async.h"
#include "data/services/sync/devices/device_management_service.h"
#include "domain/models/auth_session.h"

#include <QList>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class AuthGateway;

enum class SyncDevicesStatus {
    Disabled,
    SignedOut,
    Loading,
    Loaded,
    Empty,
    SignInRequired,
    ReauthenticationRequired,
    Forbidden,
    Unavailable,
    Failed,
};

enum class SyncDeviceActionNotice { None, Revoked, AlreadyRevoked, CurrentInstallationRevoked };

enum class SyncDeviceActionFailure {
    None,
    SignInRequired,
    Forbidden,
    NotFound,
    Unavailable,
    LocalIdentityRepairRequired,
    SecureSignOutIncomplete,
    Failed,
};

// One row of the device list.
struct SyncDeviceListItem
{
    SyncDevice device;
    bool isCurrent = false; // this installation's identifier

    // Lower-case hexadecimal SHA-256 of the device identifier.
    QString semanticKey() const;

    bool operator==(const SyncDeviceListItem &) const = default;
};

// The steps of revoking this installation that belong to the favorites and
// to sign-in; an empty one does nothing (and completes at once).
struct SyncDeviceRevocationCallbacks
{
    // Pauses the favorites sync of the owner's account.
    std::function<QCoro::Task<>(AuthSession owner)> onPrepareCurrentRevocation;
    std::function<void()> onConfirmCurrentRevocation;
    std::function<void()> onCancelCurrentRevocation;
    // Signs out for the security boundary and replaces the identity.
    std::function<QCoro::Task<>(AuthSession owner)> onSignOutAfterCurrentRevocation;
    // Replaces the owner's identity when another account is already signed in.
    std::function<QCoro::Task<>(AuthSession owner)> onCompleteAfterOwnerSwitch;
};

// The signed-in account's active installations and the detaching of one.
// Follows the gateway's session: each owner change drops what an older owner's
// load or revocation would still report (the generation). Revoking this
// installation pauses the favorites sync first and signs out afterwards; a
// failure before the server answered cancels the pause only where the device
// is known to stay (sign-in, permission, 404), never after a time-out.
class SyncDevicesViewModel : public QObject
{
    Q_OBJECT
public:
    SyncDevicesViewModel(std::shared_ptr<DeviceManagementService> service, std::shared_ptr<AuthGateway> gateway,
                         SyncDeviceRevocationCallbacks callbacks = {}, QObject *parent = nullptr);
    ~SyncDevicesViewModel() override;

    SyncDevicesStatus status() const { return _status; }
    const QList<SyncDeviceListItem> &devices() const { return _devices; }
    const std::optional<SyncDeviceListItem> &revokingItem() const { return _revokingItem; }
    SyncDeviceActionNotice notice() const { return _notice; }
    SyncDeviceActionFailure failure() const { return _failure; }
    const std::optional<AuthSession> &owner() const { return _owner; }
    quint64 generation() const { return _generation; }
    bool isRevoking() const { return _isRevoking; }
    bool isRevokingCurrentInstallation() const { return _isRevokingCurrentInstallation; }
    bool isDisposed() const { return _disposed; }

    // Follows the session and loads the owner's list (completes with that
    // load); status disabled when the service or the gateway is not configured.
    QCoro::Task<> initialize();
    // Loads the current owner's list again. Never throws.
    QCoro::Task<> retry();
    // Detaches a listed device; ignored without an owner, while another runs
    // or for an item not listed. Throws only when cancelling the favorites
    // pause fails; every other failure ends in failure().
    QCoro::Task<> revoke(SyncDeviceListItem item);
    // The load started by the latest owner change, if any, to its end.
    QCoro::Task<> idle() const;
    void clearActionMessage();
    void dispose();

Q_SIGNALS:
    void changed();

private:
    void setOwner(std::optional<AuthSession> session);
    QCoro::Task<> loadForOwner(std::optional<AuthSession> session, quint64 generation);
    bool isCurrentGeneration(quint64 generation) const { return !_disposed && generation == _generation; }
    void notify();

    std::shared_ptr<DeviceManagementService> _service;
    std::shared_ptr<AuthGateway> _gateway;
    SyncDeviceRevocationCallbacks _callbacks;
    QMetaObject::Connection _subscription;
    SharedTask<> _load;

    SyncDevicesStatus _status = SyncDevicesStatus::Loading;
    QList<SyncDeviceListItem> _devices;
    std::optional<SyncDeviceListItem> _revokingItem;
    SyncDeviceActionNotice _notice = SyncDeviceActionNotice::None;
    SyncDeviceActionFailure _failure = SyncDeviceActionFailure::None;
    std::optional<AuthSession> _owner;
    quint64 _generation = 0;
    bool _isRevoking = false;
    bool _isRevokingCurrentInstallation = false;
    bool _disposed = false;
};
