#include "ui/settings/view_models/sync_devices_view_model.h"

#include "data/services/auth/auth_gateway.h"
#include "data/services/sync/devices/device_revocation_errors.h"
#include "data/services/sync/http/favorite_sync_errors.h"

#include <QCryptographicHash>
#include <QPointer>

namespace {

QCoro::Task<> callWithOwner(const std::function<QCoro::Task<>(AuthSession)> &callback, const AuthSession &owner)
{
    if (callback) {
        co_await callback(owner);
    }
}

void call(const std::function<void()> &callback)
{
    if (callback) {
        callback();
    }
}

// The device endpoints report through the favorites family.
SyncDevicesStatus loadFailureStatus(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const FavoriteSyncException &failure) {
        switch (failure.kind()) {
        case SyncErrorKind::Unauthenticated:
            return SyncDevicesStatus::signInRequired;
        case SyncErrorKind::Forbidden:
            return SyncDevicesStatus::forbidden;
        case SyncErrorKind::DeviceRevoked:
            return SyncDevicesStatus::reauthenticationRequired;
        case SyncErrorKind::Unavailable:
            return SyncDevicesStatus::unavailable;
        case SyncErrorKind::Conflict:
        case SyncErrorKind::Protocol:
            return SyncDevicesStatus::failed;
        }
    } catch (...) {
    }
    return SyncDevicesStatus::failed;
}

} // namespace

QString SyncDeviceListItem::semanticKey() const
{
    return QString::fromLatin1(
        QCryptographicHash::hash(device.deviceId.toUtf8(), QCryptographicHash::Sha256).toHex());
}

SyncDevicesViewModel::SyncDevicesViewModel(std::shared_ptr<DeviceManagementService> service,
                                           std::shared_ptr<AuthGateway> gateway,
                                           SyncDeviceRevocationCallbacks callbacks, QObject *parent)
    : QObject(parent)
    , _service(std::move(service))
    , _gateway(std::move(gateway))
    , _callbacks(std::move(callbacks))
{
}

SyncDevicesViewModel::~SyncDevicesViewModel()
{
    dispose();
}

QCoro::Task<> SyncDevicesViewModel::initialize()
{
    if (!_service->isConfigured() || !_gateway->isConfigured()) {
        _status = SyncDevicesStatus::disabled;
        notify();
        co_return;
    }
    disconnect(_subscription);
    _subscription = connect(_gateway.get(), &AuthGateway::sessionChanged, this,
                            [this](const std::optional<AuthSession> &session) { setOwner(session); });
    setOwner(_gateway->currentSession());
    co_await idle();
}

QCoro::Task<> SyncDevicesViewModel::idle() const
{
    if (_load.isValid()) {
        co_await _load.get();
    }
}

void SyncDevicesViewModel::setOwner(std::optional<AuthSession> session)
{
    if (_disposed) {
        return;
    }
    if (session && _owner && session->accountScopeKey() == _owner->accountScopeKey()) {
        _owner = std::move(session);
        return;
    }
    // The sign-out that ends this installation's revocation leaves that
    // revocation current, and a failed identity repair stays on screen.
    const bool keepAction = !session && (_isRevokingCurrentInstallation ||
                                         _failure == SyncDeviceActionFailure::localIdentityRepairRequired);
    _owner = std::move(session);
    if (!keepAction) {
        ++_generation;
    }
    _devices.clear();
    if (!keepAction) {
        _revokingItem.reset();
        _notice = SyncDeviceActionNotice::none;
        _failure = SyncDeviceActionFailure::none;
    }
    _load = SharedTask<>(loadForOwner(_owner, _generation));
}

QCoro::Task<> SyncDevicesViewModel::retry()
{
    if (_status == SyncDevicesStatus::disabled || _disposed) {
        co_return;
    }
    _load = SharedTask<>(loadForOwner(_owner, _generation));
    co_await _load.get();
}

QCoro::Task<> SyncDevicesViewModel::loadForOwner(std::optional<AuthSession> session, quint64 generation)
{
    if (!session) {
        _status = SyncDevicesStatus::signedOut;
        notify();
        co_return;
    }
    _status = SyncDevicesStatus::loading;
    _devices.clear();
    notify();

    const QPointer<SyncDevicesViewModel> self(this);
    const std::shared_ptr<DeviceManagementService> service = _service;
    std::optional<SyncDeviceInventory> inventory;
    std::exception_ptr error;
    try {
        inventory = co_await service->loadDevices(session->accountScopeKey());
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || !isCurrentGeneration(generation)) {
        co_return;
    }
    if (error) {
        _status = loadFailureStatus(error);
    } else {
        for (const SyncDevice &device : inventory->devices) {
            _devices.append(SyncDeviceListItem{device, device.deviceId == inventory->currentDeviceId});
        }
        _status = _devices.isEmpty() ? SyncDevicesStatus::empty : SyncDevicesStatus::loaded;
    }
    notify();
}

QCoro::Task<> SyncDevicesViewModel::revoke(SyncDeviceListItem item)
{
    if (!_owner || _isRevoking || !_devices.contains(item)) {
        co_return;
    }
    const quint64 generation = _generation;
    const AuthSession owner = *_owner;
    _revokingItem = item;
    _isRevoking = true;
    _isRevokingCurrentInstallation = item.isCurrent;
    _notice = SyncDeviceActionNotice::none;
    _failure = SyncDeviceActionFailure::none;
    notify();

    // Everything the steps need stays alive when the view model goes.
    const QPointer<SyncDevicesViewModel> self(this);
    const std::shared_ptr<DeviceManagementService> service = _service;
    const std::shared_ptr<AuthGateway> gateway = _gateway;
    const SyncDeviceRevocationCallbacks callbacks = _callbacks;
    const auto anotherAccountSignedIn = [gateway, owner] {
        const std::optional<AuthSession> current = gateway->currentSession();
        return current && current->accountScopeKey() != owner.accountScopeKey();
    };

    bool prepared = false;
    bool remoteDone = false;
    std::optional<SyncDeviceRevocationResult> result;
    std::exception_ptr error;
    try {
        if (item.isCurrent && !anotherAccountSignedIn()) {
            co_await callWithOwner(callbacks.onPrepareCurrentRevocation, owner);
            prepared = true;
        }
        result = co_await service->revokeDevice(owner.accountScopeKey(), item.device);
        remoteDone = true;
        if (result->isCurrentInstallation) {
            if (anotherAccountSignedIn()) {
                co_await callWithOwner(callbacks.onCompleteAfterOwnerSwitch, owner);
            } else {
                if (!prepared) {
                    co_await callWithOwner(callbacks.onPrepareCurrentRevocation, owner);
                }
                call(callbacks.onConfirmCurrentRevocation);
                co_await callWithOwner(callbacks.onSignOutAfterCurrentRevocation, owner);
            }
        } else if (item.isCurrent) {
            call(callbacks.onCancelCurrentRevocation);
        }
    } catch (...) {
        error = std::current_exception();
    }

    const auto publishes = [&] { return self && self->isCurrentGeneration(generation); };
    std::exception_ptr escaping;
    if (!error) {
        if (publishes()) {
            _devices.removeAll(item);
            _status = !_owner ? SyncDevicesStatus::signedOut
                              : (_devices.isEmpty() ? SyncDevicesStatus::empty : SyncDevicesStatus::loaded);
            _notice = result->isCurrentInstallation ? SyncDeviceActionNotice::currentInstallationRevoked
                      : result->wasAlreadyRevoked   ? SyncDeviceActionNotice::alreadyRevoked
                                                    : SyncDeviceActionNotice::revoked;
        }
    } else {
        // The pause of this installation's favorites sync is cancelled only
        // where the device is known to stay registered.
        const bool cancelsPause = item.isCurrent && !remoteDone;
        // Any other failure after the server's revocation leaves the secure sign-out unfinished.
        SyncDeviceActionFailure failure =
            remoteDone ? SyncDeviceActionFailure::secureSignOutIncomplete : SyncDeviceActionFailure::failed;
        try {
            try {
                std::rethrow_exception(error);
            } catch (const DeviceReauthenticationRecoveryFailed &) {
                failure = SyncDeviceActionFailure::localIdentityRepairRequired;
            } catch (const FavoriteSyncException &syncFailure) {
                bool cancelPause = cancelsPause;
                switch (syncFailure.kind()) {
                case SyncErrorKind::Unauthenticated:
                    failure = SyncDeviceActionFailure::signInRequired;
                    break;
                case SyncErrorKind::Forbidden:
                    failure = SyncDeviceActionFailure::forbidden;
                    break;
                case SyncErrorKind::Unavailable: {
                    const bool notFound = syncFailure.statusCode() == 404;
                    failure = notFound ? SyncDeviceActionFailure::notFound : SyncDeviceActionFailure::unavailable;
                    cancelPause = cancelsPause && notFound;
                    break;
                }
                case SyncErrorKind::Conflict:
                case SyncErrorKind::DeviceRevoked:
                case SyncErrorKind::Protocol:
                    cancelPause = false;
                    break;
                }
                if (cancelPause) {
                    call(callbacks.onCancelCurrentRevocation);
                }
            } catch (...) {
            }
        } catch (...) {
            escaping = std::current_exception();
        }
        if (publishes()) {
            _failure = failure;
        }
    }

    if (self) {
        _isRevoking = false;
        _isRevokingCurrentInstallation = false;
        if (!_disposed) {
            if (generation == _generation) {
                _revokingItem.reset();
            }
            notify();
        }
    }
    if (escaping) {
        std::rethrow_exception(escaping);
    }
}

void SyncDevicesViewModel::clearActionMessage()
{
    _notice = SyncDeviceActionNotice::none;
    _failure = SyncDeviceActionFailure::none;
    notify();
}

void SyncDevicesViewModel::dispose()
{
    if (_disposed) {
        return;
    }
    _disposed = true;
    disconnect(_subscription);
}

void SyncDevicesViewModel::notify()
{
    if (!_disposed) {
        Q_EMIT changed();
    }
}
