#pragma once

#include "core/async.h"
#include "core/errors.h"
#include "core/subscription.h"
#include "data/services/sync/devices/device_revocation_errors.h"
#include "data/services/sync/devices/favorites_device_revocation.h"
#include "domain/models/auth_session.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

class AccountScopeCoordinator;
struct AccountScopeChange;
class LocalDataStatus;
class DeviceIdentityRepository;
class FavoriteRepository;
class FavoriteSyncService;
class RecipeCollectionRepository;

enum class FavoriteSyncStatus {
    Disabled,
    Idle,
    Synchronizing,
    Synchronized,
    SignInRequired,
    Forbidden,
    ReauthenticationRequired,
    Failed, // a write or read failed; when the saved data is unusable, localData() says why
};

enum class FavoriteToggleResult {
    Saved,    // the flag is stored
    Failed,   // the write failed; the previous flag shows again
    Disposed, // the view model was disposed before the toggle ran
};

// The application-wide favorites: shows a toggle the moment it is made, writes
// it through the favorites store and keeps the default collection in step,
// takes part in the account-scope switches of the AccountScopeCoordinator, runs
// the favorites sync and carries the state of this installation's revocation.
//
// A switch waits for the running sync and every favorite write; before the
// stores leave a revoked account's scope this installation gets a new
// identity; after the switch the favorites are read again, filed in the
// default collection and watched. Toggles wait for a pending switch; writes of
// one recipe run in toggle order; at most one sync loop runs.
class FavoritesViewModel : public QObject, public FavoritesDeviceRevocation
{
    Q_OBJECT
public:
    FavoritesViewModel(std::shared_ptr<FavoriteRepository> favorites, std::shared_ptr<FavoriteSyncService> sync,
                       std::shared_ptr<AccountScopeCoordinator> accountScope,
                       std::shared_ptr<DeviceIdentityRepository> deviceIdentities,
                       std::shared_ptr<RecipeCollectionRepository> collections,
                       std::shared_ptr<LocalDataStatus> localData = nullptr, QObject *parent = nullptr);
    ~FavoritesViewModel() override;

    // Whether the device's saved data can be used; a failure of the favorites
    // that leaves it unusable is reported there. Never null.
    const std::shared_ptr<LocalDataStatus> &localData() const { return _localData; }

    // Joins the account-scope switches; completes when the current scope is entered.
    QCoro::Task<> initialize();

    // The favorites shown now: the store's set with the toggles in flight applied.
    const QSet<QString> &favoriteIds() const { return _favoriteIds; }
    bool isFavorite(const QString &recipeId) const { return _favoriteIds.contains(recipeId); }
    FavoriteSyncStatus status() const { return _status; }
    // The sync service is configured and no revocation of this installation is prepared.
    bool canSync() const;

    // Flips the recipe's flag at once and writes it. Never throws: a failed write
    // shows the previous flag again and sets the status to failed.
    QCoro::Task<FavoriteToggleResult> toggle(QString recipeId);

    // Joins the running sync loop or starts one; completes at once when sync
    // cannot run. Sync errors end as the status.
    QCoro::Task<> syncNow();

    // Revocation of this installation, in the order the device list calls them.
    QCoro::Task<> prepareCurrentDeviceRevocationForAccount(AuthSession owner) override;
    void confirmCurrentDeviceRemoteRevocation() override;
    void cancelPreparedCurrentDeviceRevocation() override;
    // Throw DeviceReauthenticationRecoveryFailed.
    QCoro::Task<> completeCurrentDeviceRevocationAfterSignOut() override;
    QCoro::Task<> completeCurrentDeviceRevocationAfterOwnerSwitch(AuthSession previousOwner) override;

    // Stops notifications and subscriptions; running work stops at its next test.
    void dispose();
    bool isDisposed() const { return _disposed; }

Q_SIGNALS:
    void changed();

private:
    struct WriteChain
    {
        quint64 toggle = 0;
        SharedTask<> tail; // never fails
    };

    // The steps of an account-scope switch (AccountScopeParticipant).
    QCoro::Task<> drainForScopeSwitch();
    QCoro::Task<> leaveScope(AccountScopeChange change);
    QCoro::Task<> enterScope(AccountScopeChange change);
    void scopeSettled(const AccountScopeChange &change, std::exception_ptr failure);
    bool isScopeSwitching() const;

    QCoro::Task<> runSyncLoop(quint64 epoch);
    bool isSyncRunning() const { return _syncOperation.isValid() && !_syncOperation.isDone(); }

    void applyFavoriteSnapshot(const QSet<QString> &storedIds);
    void showFavorite(const QString &recipeId, bool isFavorite);
    void subscribeToFavorites();
    void setSyncFailure(std::exception_ptr failure);
    // Failed, with a failure that leaves the saved data unusable reported to localData().
    void setLocalFailure(const Failure &failure);
    void clearRevocation();
    void notify();

    std::shared_ptr<FavoriteRepository> _favorites;
    std::shared_ptr<FavoriteSyncService> _sync;
    std::shared_ptr<AccountScopeCoordinator> _accountScope;
    std::shared_ptr<DeviceIdentityRepository> _deviceIdentities;
    std::shared_ptr<RecipeCollectionRepository> _collections;
    std::shared_ptr<LocalDataStatus> _localData;

    QSet<QString> _favoriteIds;
    FavoriteSyncStatus _status = FavoriteSyncStatus::Idle;

    QHash<QString, bool> _pendingValues;       // desired flag of each toggle being written
    QHash<QString, quint64> _inFlightToggles;  // number of the toggle being written
    QHash<QString, quint64> _latestToggles;    // number of the latest toggle
    QHash<QString, WriteChain> _writeChains;   // tail of each recipe's writes
    SharedTask<> _syncOperation;               // the sync loop (done when none runs)
    quint64 _scopeEpoch = 0; // raised by every switch that changed the stores' scope
    bool _syncRerunRequested = false;

    bool _revocationPrepared = false;
    bool _revocationConfirmed = false;
    bool _deviceIdentityRotated = false;
    std::exception_ptr _recoveryError;
    std::optional<QString> _activeAccountScopeKey;
    std::optional<QString> _revocationAccountScopeKey;

    bool _disposed = false;
    Subscription _favoritesSubscription;
    Subscription _scopeParticipation;
};
