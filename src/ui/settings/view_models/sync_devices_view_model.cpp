/*
 * Loads the devices of the signed-in account and revokes one on request, publishing the results
 * through its fields and one changed signal. Session values enter through setOwner, which as a
 * rule moves the generation and then starts loadForOwner; after its wait the load stores nothing
 * unless its generation is still the current one. revoke leaves the work to the free coroutine
 * runRevocation, which holds its own copies and returns an outcome without touching the view
 * model, and then applies that outcome under the same generation check. Sessions are followed from
 * initialize on, until dispose.
 */
#include "ui/settings/view_models/sync_devices_view_model.h"

#include "core/settle.h"
#include "data/services/auth/auth_gateway.h"
#include "data/services/sync/devices/device_revocation_errors.h"
#include "data/services/sync/http/favorite_sync_errors.h"

#include <QCryptographicHash>

namespace {

// Invoking an empty std::function throws, which runRevocation would take for a failed step, hence
// the check. The reference parameters hold because the caller awaits this at once and its own
// frame keeps both alive.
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
    // An exception_ptr can be told apart by type only by throwing it again. Whatever is not a
    // FavoriteSyncException falls through to the final return.
    try {
        std::rethrow_exception(error);
    } catch (const FavoriteSyncException &failure) {
        switch (failure.kind()) {
        case SyncErrorKind::Unauthenticated:
            return SyncDevicesStatus::SignInRequired;
        case SyncErrorKind::Forbidden:
            return SyncDevicesStatus::Forbidden;
        case SyncErrorKind::DeviceRevoked:
            return SyncDevicesStatus::ReauthenticationRequired;
        case SyncErrorKind::Unavailable:
            return SyncDevicesStatus::Unavailable;
        case SyncErrorKind::Conflict:
        case SyncErrorKind::Protocol:
            return SyncDevicesStatus::Failed;
        }
    } catch (...) {
    }
    return SyncDevicesStatus::Failed;
}

// How the steps of one revocation ended.
struct RevocationOutcome
{
    std::optional<SyncDeviceRevocationResult> result; // none when a step failed
    SyncDeviceActionFailure failure = SyncDeviceActionFailure::None;
    std::exception_ptr escaping; // cancelling the favorites' pause failed
};

// Revokes `item` for `owner` with the favorites' pause and the sign-out
// around it. Runs to its end even when the view model goes meanwhile, and
// reports every failure in the outcome.
QCoro::Task<RevocationOutcome> runRevocation(std::shared_ptr<DeviceManagementService> service,
                                             std::shared_ptr<AuthGateway> gateway,
                                             SyncDeviceRevocationCallbacks callbacks, AuthSession owner,
                                             SyncDeviceListItem item)
{
    // Asks the gateway afresh at each call, since the session can change during every wait between
    // the steps. Being signed out does not count as another account.
    const auto anotherAccountSignedIn = [gateway, owner] {
        const std::optional<AuthSession> current = gateway->currentSession();
        return current && current->accountScopeKey() != owner.accountScopeKey();
    };

    RevocationOutcome outcome;
    bool prepared = false;
    // Set only once revokeDevice has returned, so a throw from it leaves this false and the
    // failure path knows that the server's revocation was not confirmed.
    bool remoteDone = false;
    std::exception_ptr error;
    try {
        // The row's own mark decides here, as the service has not answered yet. The pause comes
        // before the request.
        if (item.isCurrent && !anotherAccountSignedIn()) {
            co_await callWithOwner(callbacks.onPrepareCurrentRevocation, owner);
            prepared = true;
        }
        const SyncDeviceRevocationResult result = co_await service->revokeDevice(owner.accountScopeKey(), item.device);
        remoteDone = true;
        // From here the service's answer counts, not the row's mark. A row not marked as current
        // that turns out to be this installation gets its pause late, below; a marked one that
        // turns out not to be has it cancelled.
        if (result.isCurrentInstallation) {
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
        outcome.result = result;
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) {
        co_return outcome;
    }

    // The pause of this installation's favorites sync is cancelled only
    // where the device is known to stay registered.
    const bool cancelsPause = item.isCurrent && !remoteDone;
    // Any other failure after the server's revocation leaves the secure sign-out unfinished.
    outcome.failure = remoteDone ? SyncDeviceActionFailure::SecureSignOutIncomplete : SyncDeviceActionFailure::Failed;
    // The inner try sorts the error and the outer one catches a throw from the cancel callback,
    // which the inner handlers cannot catch for one another. An error of another type keeps the
    // failure set above and leaves the pause in place.
    try {
        try {
            std::rethrow_exception(error);
        } catch (const DeviceReauthenticationRecoveryFailed &) {
            outcome.failure = SyncDeviceActionFailure::LocalIdentityRepairRequired;
        } catch (const FavoriteSyncException &syncFailure) {
            bool cancelPause = cancelsPause;
            switch (syncFailure.kind()) {
            case SyncErrorKind::Unauthenticated:
                outcome.failure = SyncDeviceActionFailure::SignInRequired;
                break;
            case SyncErrorKind::Forbidden:
                outcome.failure = SyncDeviceActionFailure::Forbidden;
                break;
            // A 404 on this installation's row gives NotFound and cancels the pause. A 503 gives
            // Unavailable and keeps it, as the revocation may still have taken effect.
            case SyncErrorKind::Unavailable: {
                const bool notFound = syncFailure.statusCode() == 404;
                outcome.failure = notFound ? SyncDeviceActionFailure::NotFound : SyncDeviceActionFailure::Unavailable;
                cancelPause = cancelsPause && notFound;
                break;
            }
            // These kinds keep the failure chosen before the try: SecureSignOutIncomplete after
            // the server's revocation, Failed before it.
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
        outcome.escaping = std::current_exception();
    }
    co_return outcome;
}

} // namespace

// The key has 64 characters whatever the length of the identifier, and stays the same across loads
// because it depends on nothing else in the row.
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
        _status = SyncDevicesStatus::Disabled;
        notify();
        co_return;
    }
    // A second call would otherwise leave two connections, each passing on every session.
    // Connecting before the current session is read leaves no gap in which a change could be
    // missed.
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
    // A new session value for the same account replaces only the session: list, generation and a
    // running load or revocation go on.
    if (session && _owner && session->accountScopeKey() == _owner->accountScopeKey()) {
        _owner = std::move(session);
        return;
    }
    // The sign-out that ends this installation's revocation leaves that
    // revocation current, and a failed identity repair stays on screen.
    const bool keepAction = !session && (_isRevokingCurrentInstallation ||
                                         _failure == SyncDeviceActionFailure::LocalIdentityRepairRequired);
    _owner = std::move(session);
    // If a revocation starts at generation 4 and its own sign-out leaves 4 in place, revoke can
    // still store its notice. Another account's session makes it 5, and the outcome is dropped.
    if (!keepAction) {
        ++_generation;
    }
    _devices.clear();
    if (!keepAction) {
        _revokingItem.reset();
        _notice = SyncDeviceActionNotice::None;
        _failure = SyncDeviceActionFailure::None;
    }
    // Must come last: the load emits changed before its first wait, so listeners would otherwise
    // see the former owner's rows or messages.
    _load = SharedTask<>(loadForOwner(_owner, _generation));
}

QCoro::Task<> SyncDevicesViewModel::retry()
{
    if (_status == SyncDevicesStatus::Disabled || _disposed) {
        co_return;
    }
    // Keeps the generation, so a revocation under way can still report its result.
    _load = SharedTask<>(loadForOwner(_owner, _generation));
    co_await _load.get();
}

QCoro::Task<> SyncDevicesViewModel::loadForOwner(std::optional<AuthSession> session, quint64 generation)
{
    if (!session) {
        _status = SyncDevicesStatus::SignedOut;
        notify();
        co_return;
    }
    _status = SyncDevicesStatus::Loading;
    _devices.clear();
    notify();

    // The local copy keeps the service alive through the wait even if the view model is destroyed.
    const std::shared_ptr<DeviceManagementService> service = _service;
    auto loading = co_await settle(this, service->loadDevices(session->accountScopeKey()));
    // gone() has to be tested first, because the generation check reads members of a view model
    // that may no longer exist.
    if (loading.gone() || !isCurrentGeneration(generation)) {
        co_return;
    }
    if (loading.failed()) {
        _status = loadFailureStatus(loading.error());
    } else {
        const SyncDeviceInventory inventory = loading.take();
        for (const SyncDevice &device : inventory.devices) {
            _devices.append(SyncDeviceListItem{device, device.deviceId == inventory.currentDeviceId});
        }
        _status = _devices.isEmpty() ? SyncDevicesStatus::Empty : SyncDevicesStatus::Loaded;
    }
    notify();
}

QCoro::Task<> SyncDevicesViewModel::revoke(SyncDeviceListItem item)
{
    // Rows are compared as a whole, so one whose data has changed since an earlier load is
    // ignored. An owner change does not clear _isRevoking, so a new owner waits for the running
    // revocation too.
    if (!_owner || _isRevoking || !_devices.contains(item)) {
        co_return;
    }
    // Copied before the wait, during which setOwner can replace both.
    const quint64 generation = _generation;
    const AuthSession owner = *_owner;
    _revokingItem = item;
    _isRevoking = true;
    // Read by setOwner to recognise the sign-out that this revocation itself brings about.
    _isRevokingCurrentInstallation = item.isCurrent;
    _notice = SyncDeviceActionNotice::None;
    _failure = SyncDeviceActionFailure::None;
    notify();

    // Everything the steps need stays alive when the view model goes.
    auto revoking = co_await settle(this, runRevocation(_service, _gateway, _callbacks, owner, item));
    const RevocationOutcome outcome = revoking.take(); // the steps report every failure in the outcome
    if (revoking.gone()) {
        // With the view model gone no member may be touched; only the failed cancelling is still
        // passed to the caller.
        if (outcome.escaping) {
            std::rethrow_exception(outcome.escaping);
        }
        co_return;
    }
    if (isCurrentGeneration(generation)) {
        if (outcome.result) {
            _devices.removeAll(item);
            // After this installation's sign-out there is no owner, and the emptied list would
            // otherwise be reported as Empty.
            _status = !_owner ? SyncDevicesStatus::SignedOut
                              : (_devices.isEmpty() ? SyncDevicesStatus::Empty : SyncDevicesStatus::Loaded);
            // When both flags are set, the notice for this installation wins over AlreadyRevoked.
            _notice = outcome.result->isCurrentInstallation ? SyncDeviceActionNotice::CurrentInstallationRevoked
                      : outcome.result->wasAlreadyRevoked   ? SyncDeviceActionNotice::AlreadyRevoked
                                                            : SyncDeviceActionNotice::Revoked;
        } else {
            _failure = outcome.failure;
        }
    }
    // Reset whatever the generation; a revocation overtaken by an owner change would otherwise
    // block all later ones.
    _isRevoking = false;
    _isRevokingCurrentInstallation = false;
    if (!_disposed) {
        if (generation == _generation) {
            _revokingItem.reset();
        }
        notify();
    }
    // Thrown last, so the fields are settled and listeners told before the caller sees the
    // exception.
    if (outcome.escaping) {
        std::rethrow_exception(outcome.escaping);
    }
}

void SyncDevicesViewModel::clearActionMessage()
{
    _notice = SyncDeviceActionNotice::None;
    _failure = SyncDeviceActionFailure::None;
    notify();
}

// May run twice, as the destructor calls it again. A running load or revocation is not stopped;
// the flag makes the generation check fail, so its result is dropped.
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
