/*
 * Keeps the shown set of favorite recipes in step with the local store, the cloud sync and the
 * signed-in account. A toggle changes the shown set at once, queues its write behind earlier
 * writes of the same recipe and, if no newer toggle took over, starts a sync. Account switches
 * arrive through the callbacks given to the coordinator: running work is drained, the old scope is
 * left, the new one is entered, and the settled step decides whether to sync. An epoch per scope
 * and a number per toggle expose late results. A prepared revocation of this installation blocks
 * new sync requests until it is cleared.
 */
#include "ui/collection/view_models/favorites_view_model.h"

#include "core/local_data_status.h"
#include "core/settle.h"
#include "data/repositories/device_identity_repository.h"
#include "data/repositories/favorite_repository.h"
#include "data/repositories/recipe_collection_repository.h"
#include "data/services/account_scope/account_scope_coordinator.h"
#include "data/services/sync/favorite_sync_service.h"
#include "data/services/sync/http/favorite_sync_errors.h"
#include "domain/models/recipe_collection.h"

#include <vector>

namespace {

// Makes a chain tail that cannot fail, so one failed write does not fail the later writes queued
// behind it. The failure is not lost: toggle() awaits the original shared task and sees it there.
QCoro::Task<> swallowFailure(SharedTask<> task)
{
    try {
        co_await task.get();
    } catch (...) {
    }
}

// One toggle's write, after the previous write of the same recipe.
QCoro::Task<> writeFavorite(std::shared_ptr<FavoriteRepository> favorites,
                            std::shared_ptr<RecipeCollectionRepository> collections, SharedTask<> previous,
                            QString recipeId, bool isFavorite)
{
    // A recipe with no write under way has a default tail, which holds no task to wait for.
    if (previous.isValid()) {
        co_await previous.get(); // never fails
    }
    // The favorite is stored before its folder membership. If filing a new favorite fails after
    // this, enterScope() files it again at the next scope entry.
    co_await favorites->setFavorite(recipeId, isFavorite);
    if (isFavorite) {
        co_await collections->ensureDefaultCollection();
        co_await collections->setRecipeMembership(kDefaultRecipeCollectionId, recipeId, true);
    } else {
        co_await collections->removeRecipeFromAllCollections(recipeId);
    }
}

// Files every favorite in the default collection (one transaction; nothing is
// queued for a membership whose change is still queued).
QCoro::Task<> fileFavoritesInDefaultCollection(std::shared_ptr<RecipeCollectionRepository> collections,
                                               QSet<QString> ids)
{
    co_await collections->ensureDefaultCollection();
    QStringList ordered(ids.cbegin(), ids.cend());
    // QSet has no defined iteration order; sorting makes the same favorites go in the same order
    // each time.
    ordered.sort();
    co_await collections->addRecipesToCollection(kDefaultRecipeCollectionId, ordered);
}

// One sync pass, then the favorites the store holds after it.
QCoro::Task<QSet<QString>> favoritesAfterSync(std::shared_ptr<FavoriteSyncService> sync,
                                              std::shared_ptr<FavoriteRepository> favorites)
{
    // A failed pass throws here and skips the read, so runSyncLoop() keeps the set it already
    // shows.
    co_await sync->synchronize();
    co_return co_await favorites->getFavoriteRecipeIds();
}

// Signs the account scope out and waits until the switch is over.
QCoro::Task<> switchToSignedOut(std::shared_ptr<AccountScopeCoordinator> accountScope)
{
    co_await accountScope->requestScope(std::nullopt);
    co_await accountScope->settled();
}

} // namespace

// A null localData is replaced by a status of its own, so the other methods can use _localData
// without a check.
FavoritesViewModel::FavoritesViewModel(std::shared_ptr<FavoriteRepository> favorites,
                                       std::shared_ptr<FavoriteSyncService> sync,
                                       std::shared_ptr<AccountScopeCoordinator> accountScope,
                                       std::shared_ptr<DeviceIdentityRepository> deviceIdentities,
                                       std::shared_ptr<RecipeCollectionRepository> collections,
                                       std::shared_ptr<LocalDataStatus> localData, QObject *parent)
    : QObject(parent)
    , _favorites(std::move(favorites))
    , _sync(std::move(sync))
    , _accountScope(std::move(accountScope))
    , _deviceIdentities(std::move(deviceIdentities))
    , _collections(std::move(collections))
    , _localData(localData ? std::move(localData) : std::make_shared<LocalDataStatus>())
{
}

FavoritesViewModel::~FavoritesViewModel()
{
    dispose();
}

bool FavoritesViewModel::canSync() const
{
    return _sync->isConfigured() && !_revocationPrepared;
}

void FavoritesViewModel::notify()
{
    if (!_disposed) {
        Q_EMIT changed();
    }
}

QCoro::Task<> FavoritesViewModel::initialize()
{
    _status = _sync->isConfigured() ? FavoriteSyncStatus::Idle : FavoriteSyncStatus::Disabled;
    notify();
    AccountScopeParticipant participant;
    participant.context = this;
    participant.drain = [this] { return drainForScopeSwitch(); };
    participant.leave = [this](AccountScopeChange change) { return leaveScope(std::move(change)); };
    participant.enter = [this](AccountScopeChange change) { return enterScope(std::move(change)); };
    participant.settled = [this](const AccountScopeChange &change, std::exception_ptr failure) {
        scopeSettled(change, std::move(failure));
    };
    // The callbacks are all set before joining, because the coordinator may use them from then on.
    // They capture this, and dispose() ends the participation through the handle kept here.
    _scopeParticipation = _accountScope->join(std::move(participant));
    co_await _accountScope->settled();
}

// Does not wait for running work: coroutines check _disposed after their waits, and notify() falls
// silent. The destructor calls it again after an explicit dispose, so it has to tolerate a second
// call.
void FavoritesViewModel::dispose()
{
    _disposed = true;
    _favoritesSubscription.cancel();
    _scopeParticipation.cancel();
}

// Account-scope switches ----------------------------------------------------------

bool FavoritesViewModel::isScopeSwitching() const
{
    return _accountScope->isSwitching();
}

QCoro::Task<> FavoritesViewModel::drainForScopeSwitch()
{
    // One tail per recipe is enough, since a tail ends only after the earlier writes in its chain.
    std::vector<SharedTask<>> running{_syncOperation};
    for (const WriteChain &chain : std::as_const(_writeChains)) {
        running.push_back(chain.tail);
    }
    return awaitAllQuietly(std::move(running));
}

QCoro::Task<> FavoritesViewModel::leaveScope(AccountScopeChange change)
{
    // An unconfirmed revocation belongs to one account. Prepared for account A, it is dropped on a
    // switch to signed-in account B, but survives a sign-out or a return to A.
    if (change.session && _revocationPrepared && !_revocationConfirmed && _revocationAccountScopeKey
        && *_revocationAccountScopeKey != *change.scope) {
        cancelPreparedCurrentDeviceRevocation();
    }

    _favoritesSubscription.cancel();
    // With the numbers gone, a toggle that is still waiting no longer finds its own and leaves the
    // pending state alone. Numbering starts again at 1 in the next scope.
    _pendingValues.clear();
    _inFlightToggles.clear();
    _latestToggles.clear();
    _writeChains.clear();

    // A revoked installation gets a new identity before the store leaves the
    // revoked account's scope.
    if (_revocationPrepared && _revocationConfirmed && !change.session && !_deviceIdentityRotated) {
        // Only a sign-out gets here; a direct change to another account is handled by
        // completeCurrentDeviceRevocationAfterOwnerSwitch(). Without a recorded account key, the
        // favorites repository does the rotation.
        QCoro::Task<QString> rotation =
            _revocationAccountScopeKey
                ? _deviceIdentities->rotateDeviceIdentityForAccountScope(*_revocationAccountScopeKey)
                : _favorites->rotateDeviceIdentity();
        auto rotated = co_await settle(this, std::move(rotation));
        if (rotated.gone()) {
            co_return;
        }
        if (rotated.failed()) {
            // Kept for completeCurrentDeviceRevocationAfterSignOut(), which passes it on as the
            // cause. The rethrow leaves _deviceIdentityRotated false, so the recovery does not
            // count as done.
            _recoveryError = rotated.error();
            rotated.rethrowFailure();
        }
        _deviceIdentityRotated = true;
        _recoveryError = nullptr;
    }
}

QCoro::Task<> FavoritesViewModel::enterScope(AccountScopeChange change)
{
    _activeAccountScopeKey = change.scope;
    // Reads begun in the earlier scope still carry the old number, so toggle() and runSyncLoop()
    // do not show their sets.
    ++_scopeEpoch;
    if (!_localData->isUsable()) {
        // Nothing can be read or filed: no write of the default folder waits
        // on a file another program holds.
        _favoriteIds.clear();
        notify();
        co_return;
    }

    auto favorites = _favorites;
    auto read = co_await settle(this, favorites->getFavoriteRecipeIds());
    const QSet<QString> ids = read.take();
    if (read.gone()) {
        co_return;
    }
    _favoriteIds = ids;
    // Every favorite sits in the default collection.
    auto filed = co_await settle(this, fileFavoritesInDefaultCollection(_collections, ids));
    // A failed filing ends the entry with an error before the store is watched.
    filed.rethrowFailure();
    if (filed.gone() || _disposed) {
        co_return;
    }
    subscribeToFavorites();
    notify();
}

void FavoritesViewModel::scopeSettled(const AccountScopeChange &change, std::exception_ptr failure)
{
    if (_disposed) {
        return;
    }
    if (failure) {
        setLocalFailure(failureOf(failure));
        notify();
        return;
    }
    if (!_sync->isConfigured()) {
        return;
    }
    // Clearing here lets the same call go on to syncNow() below. If the identity was not rotated,
    // the revocation stays and the status asks for reauthentication instead.
    if (_revocationPrepared && change.session && _deviceIdentityRotated) {
        clearRevocation(); // the recovery after a revocation is over
    }
    if (!change.session) {
        _status = FavoriteSyncStatus::SignInRequired;
        notify();
    } else if (!_revocationPrepared) {
        detach(syncNow());
    } else {
        _status = FavoriteSyncStatus::ReauthenticationRequired;
        notify();
    }
}

void FavoritesViewModel::subscribeToFavorites()
{
    // Stored sets pass through applyFavoriteSnapshot(), so they cannot undo a toggle still being
    // written. A failing watch changes the status but leaves the shown set as it was.
    _favoritesSubscription = _favorites->watchFavoriteRecipeIds(
        this, [this](QSet<QString> ids) { applyFavoriteSnapshot(ids); },
        [this](std::exception_ptr failure) {
            setLocalFailure(failureOf(failure));
            notify();
        });
}

// Toggles -------------------------------------------------------------------------

void FavoritesViewModel::applyFavoriteSnapshot(const QSet<QString> &storedIds)
{
    // Values still being written win over the stored ones: stored {a, b} with b pending as false
    // and c as true shows {a, c}.
    QSet<QString> ids = storedIds;
    for (auto it = _pendingValues.cbegin(); it != _pendingValues.cend(); ++it) {
        if (it.value()) {
            ids.insert(it.key());
        } else {
            ids.remove(it.key());
        }
    }
    _favoriteIds = ids;
    notify();
}

// Changes the shown set without announcing it; the caller has to call notify() afterwards.
void FavoritesViewModel::showFavorite(const QString &recipeId, bool isFavorite)
{
    QSet<QString> ids = _favoriteIds;
    if (isFavorite) {
        ids.insert(recipeId);
    } else {
        ids.remove(recipeId);
    }
    _favoriteIds = ids;
}

QCoro::Task<FavoriteToggleResult> FavoritesViewModel::toggle(QString recipeId)
{
    // Waiting for the switch makes both the value to flip and the store written to belong to the
    // new scope. A failed switch makes the toggle throw.
    if (isScopeSwitching()) {
        auto switched = co_await settle(this, _accountScope->settled());
        switched.rethrowFailure();
        if (switched.gone()) {
            co_return FavoriteToggleResult::Disposed;
        }
    }
    if (_disposed) {
        co_return FavoriteToggleResult::Disposed;
    }
    // Flips what is shown, pending values included: two quick taps on a recipe that is no favorite
    // ask for true as toggle 1, then false as toggle 2.
    const bool desired = !_favoriteIds.contains(recipeId);
    const quint64 epoch = _scopeEpoch;
    const quint64 toggle = _latestToggles.value(recipeId, 0) + 1;
    _latestToggles.insert(recipeId, toggle);
    _inFlightToggles.insert(recipeId, toggle);
    _pendingValues.insert(recipeId, desired);
    showFavorite(recipeId, desired);
    notify();

    // No wait may come between reading the old tail and storing the new one, or another toggle of
    // the recipe could queue behind the same tail and the two writes would lose their order.
    SharedTask<> write(writeFavorite(_favorites, _collections, _writeChains.value(recipeId).tail, recipeId, desired));
    _writeChains.insert(recipeId, WriteChain{toggle, SharedTask<>(swallowFailure(write))});

    auto written = co_await settle(this, write.get());
    const bool succeeded = !written.failed();
    // The caller still learns how the write ended, but only from local values.
    if (written.gone()) {
        co_return succeeded ? FavoriteToggleResult::Saved : FavoriteToggleResult::Failed;
    }
    // False once a newer toggle of the recipe has taken the entry. If toggle 1 fails while toggle
    // 2 is running, the value shown for toggle 2 is not rolled back. A missing entry reads as 0,
    // which no toggle uses.
    const bool stillInFlight = _inFlightToggles.value(recipeId) == toggle;
    if (!succeeded) {
        if (stillInFlight) {
            _pendingValues.remove(recipeId);
            showFavorite(recipeId, !desired);
        }
        setLocalFailure(written.failure());
        notify();
    }
    if (stillInFlight) {
        _inFlightToggles.remove(recipeId);
        _pendingValues.remove(recipeId);
        if (_writeChains.value(recipeId).toggle == toggle) {
            _writeChains.remove(recipeId);
        }
    }
    if (!succeeded) {
        co_return FavoriteToggleResult::Failed;
    }
    // A newer toggle is still being written; the reread and the sync are left to it.
    if (_inFlightToggles.contains(recipeId)) {
        co_return FavoriteToggleResult::Saved;
    }
    auto reread = co_await settle(this, _favorites->getFavoriteRecipeIds());
    // On a failed read the watched set still brings the store's state.
    if (reread.gone() || reread.failed() || _disposed) {
        co_return FavoriteToggleResult::Saved;
    }
    const QSet<QString> stored = reread.take();
    // The epoch is needed besides the number, because toggle 1 of the old scope and toggle 1 of
    // the new one would look alike.
    if (epoch == _scopeEpoch && !isScopeSwitching() && _latestToggles.value(recipeId) == toggle) {
        applyFavoriteSnapshot(stored);
        detach(syncNow());
    }
    co_return FavoriteToggleResult::Saved;
}

// Sync ------------------------------------------------------------------------------

QCoro::Task<> FavoritesViewModel::syncNow()
{
    if (!_sync->isConfigured() || _revocationPrepared || isScopeSwitching() || _disposed) {
        co_return;
    }
    // A request during a pass joins the running loop and asks it for one more round, so a change
    // stored after the pass began is still covered. Several requests during one pass add a single
    // round.
    if (isSyncRunning()) {
        _syncRerunRequested = true;
        SharedTask<> running = _syncOperation;
        co_await running.get();
        co_return;
    }
    SharedTask<> loop(runSyncLoop(_scopeEpoch));
    // Kept so that later requests, a scope switch and the revocation can wait for this loop.
    _syncOperation = loop;
    co_await loop.get();
}

void FavoritesViewModel::setLocalFailure(const Failure &failure)
{
    _localData->report(failure);
    _status = FavoriteSyncStatus::Failed;
}

void FavoritesViewModel::setSyncFailure(std::exception_ptr failure)
{
    // Failed is set first as the fallback; the kinds below replace it where they know better.
    // Unavailable, Conflict, Protocol and any other exception keep it.
    setLocalFailure(failureOf(failure));
    try {
        std::rethrow_exception(failure);
    } catch (const FavoriteSyncException &error) {
        switch (error.kind()) {
        case SyncErrorKind::Unauthenticated:
            _status = FavoriteSyncStatus::SignInRequired;
            break;
        case SyncErrorKind::Forbidden:
            _status = FavoriteSyncStatus::Forbidden;
            break;
        case SyncErrorKind::DeviceRevoked:
            // The server revoked this installation: sync stays blocked until
            // the recovery after sign-out or an owner switch.
            _revocationPrepared = true;
            // The report comes from the server, so no separate confirmation is awaited, and
            // cancelPreparedCurrentDeviceRevocation() can no longer undo it.
            _revocationConfirmed = true;
            _deviceIdentityRotated = false;
            _revocationAccountScopeKey = _activeAccountScopeKey;
            _status = FavoriteSyncStatus::ReauthenticationRequired;
            break;
        case SyncErrorKind::Unavailable:
        case SyncErrorKind::Conflict:
        case SyncErrorKind::Protocol:
            break;
        }
    } catch (...) {
    }
}

QCoro::Task<> FavoritesViewModel::runSyncLoop(quint64 epoch)
{
    auto sync = _sync;
    auto favorites = _favorites;
    for (;;) {
        // Reset before the pass starts, so that only requests arriving during it lead to another
        // round.
        _syncRerunRequested = false;
        _status = FavoriteSyncStatus::Synchronizing;
        notify();
        auto synced = co_await settle(this, favoritesAfterSync(sync, favorites));
        if (synced.gone()) {
            co_return;
        }
        if (synced.failed()) {
            setSyncFailure(synced.error());
        } else {
            const QSet<QString> stored = synced.take();
            if (epoch == _scopeEpoch && !isScopeSwitching() && !_disposed) {
                applyFavoriteSnapshot(stored);
            }
            // A revocation may have been prepared while the pass ran; its status must not be
            // replaced by Synchronized.
            _status = _revocationPrepared ? FavoriteSyncStatus::ReauthenticationRequired
                                          : FavoriteSyncStatus::Synchronized;
        }
        notify();
        // A further round needs a request. A failed pass is not repeated on its own, but a request
        // made during it is still honoured.
        if (!_syncRerunRequested || _revocationPrepared || isScopeSwitching() || epoch != _scopeEpoch
            || _disposed) {
            co_return;
        }
    }
}

// Revocation of this installation ---------------------------------------------------

void FavoritesViewModel::clearRevocation()
{
    _revocationPrepared = false;
    _revocationConfirmed = false;
    _deviceIdentityRotated = false;
    _recoveryError = nullptr;
    _revocationAccountScopeKey.reset();
}

QCoro::Task<> FavoritesViewModel::prepareCurrentDeviceRevocationForAccount(AuthSession owner)
{
    if (_disposed || !_sync->isConfigured()) {
        co_return;
    }
    const QString ownerKey = owner.accountScopeKey();
    // Has to run before the key is overwritten below: an earlier confirmation counts only for the
    // same owner. Confirmed for A, it survives preparing A again and is dropped when preparing B.
    _revocationConfirmed = _revocationConfirmed && _revocationAccountScopeKey == ownerKey;
    _revocationPrepared = true;
    _deviceIdentityRotated = false;
    _recoveryError = nullptr;
    _revocationAccountScopeKey = ownerKey;
    _syncRerunRequested = false;
    _status = FavoriteSyncStatus::ReauthenticationRequired;
    notify();
    // The dropped rerun request makes the current pass the last one, and the caller resumes only
    // after it has ended.
    if (isSyncRunning()) {
        SharedTask<> running = _syncOperation;
        co_await running.get();
    }
}

void FavoritesViewModel::confirmCurrentDeviceRemoteRevocation()
{
    if (_disposed || !_revocationPrepared) {
        return;
    }
    _revocationConfirmed = true;
    _status = FavoriteSyncStatus::ReauthenticationRequired;
    notify();
}

void FavoritesViewModel::cancelPreparedCurrentDeviceRevocation()
{
    if (_disposed || !_revocationPrepared || _revocationConfirmed) {
        return;
    }
    clearRevocation();
    // The status is restored, but no sync is started here.
    _status = _accountScope->session() ? FavoriteSyncStatus::Idle : FavoriteSyncStatus::SignInRequired;
    notify();
}

QCoro::Task<> FavoritesViewModel::completeCurrentDeviceRevocationAfterSignOut()
{
    if (_disposed || !_revocationPrepared || !_revocationConfirmed) {
        throw DeviceReauthenticationRecoveryFailed();
    }
    // The switch rotates the revoked scope's identity before it leaves it.
    auto switched = co_await settle(this, switchToSignedOut(_accountScope));
    switched.rethrowFailure();
    if (switched.gone()) {
        throw DeviceReauthenticationRecoveryFailed();
    }
    // leaveScope() does the rotation. If the switch ended without it, the error stored there goes
    // along as the cause.
    if (!_deviceIdentityRotated) {
        throw DeviceReauthenticationRecoveryFailed(_recoveryError);
    }
}

QCoro::Task<> FavoritesViewModel::completeCurrentDeviceRevocationAfterOwnerSwitch(AuthSession previousOwner)
{
    const std::optional<AuthSession> current = _accountScope->session();
    const QString ownerKey = previousOwner.accountScopeKey();
    // Another account must already be signed in: with no session, or with the previous owner still
    // active, there is no owner switch to complete.
    if (_disposed || !current || current->accountScopeKey() == ownerKey) {
        throw DeviceReauthenticationRecoveryFailed();
    }
    auto rotated = co_await settle(this, _deviceIdentities->rotateDeviceIdentityForAccountScope(ownerKey));
    if (rotated.failed()) {
        throw DeviceReauthenticationRecoveryFailed(rotated.error());
    }
    if (rotated.gone()) {
        co_return;
    }
    // A revocation recorded for a different account stays in force. Clearing comes before
    // syncNow(), which returns at once while one is prepared.
    if (_revocationAccountScopeKey == ownerKey) {
        clearRevocation();
        _status = FavoriteSyncStatus::Idle;
        notify();
        if (_sync->isConfigured()) {
            detach(syncNow());
        }
    }
}
