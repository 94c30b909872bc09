/*
 * Guards a chain of awaited synchronisations with one account check, which reads the gateway's
 * session anew at each call. A mismatch leaves the coroutine as an exception, so the later steps
 * never start, while what earlier steps did is not undone here.
 */
#include "data/services/account_export/account_export_sync_preflight.h"

#include "data/services/auth/auth_gateway.h"
#include "data/services/profile/profile_sync_service.h"
#include "data/services/sync/favorite_sync_service.h"
#include "data/services/sync/grill_event_sync_service.h"
#include "data/services/sync/recipe_collection_sync_service.h"

void checkAccountExportAccount(const AuthGateway &gateway, const QString &accountScopeKey)
{
    const std::optional<AuthSession> session = gateway.currentSession();
    // Being signed out counts as a change too: without a session the same exception is thrown.
    if (!session || session->accountScopeKey() != accountScopeKey) {
        throw AccountExportAccountChanged();
    }
}

AccountExportSyncPreflight::AccountExportSyncPreflight(std::shared_ptr<AuthGateway> gateway,
                                                       std::shared_ptr<FavoriteSyncService> favorites,
                                                       std::shared_ptr<RecipeCollectionSyncService> collections,
                                                       std::shared_ptr<ProfileSyncService> profile,
                                                       std::shared_ptr<GrillEventSyncService> grillEvents)
    : _gateway(std::move(gateway))
    , _favorites(std::move(favorites))
    , _collections(std::move(collections))
    , _profile(std::move(profile))
    , _grillEvents(std::move(grillEvents))
{
}

// The key is taken by value so that the coroutine frame holds its own copy across every
// suspension.
QCoro::Task<> AccountExportSyncPreflight::run(QString accountScopeKey)
{
    // Owned handles: the run outlives nothing it needs.
    const std::shared_ptr<AuthGateway> gateway = _gateway;
    // Copied before the first co_await, so no later step reads a member and the preflight object
    // may be destroyed while the run is suspended.
    const std::shared_ptr<FavoriteSyncService> favorites = _favorites;
    const std::shared_ptr<RecipeCollectionSyncService> collections = _collections;
    const std::shared_ptr<ProfileSyncService> profile = _profile;
    const std::shared_ptr<GrillEventSyncService> grillEvents = _grillEvents;

    checkAccountExportAccount(*gateway, accountScopeKey);
    // This call is given no key, unlike the other three, so here only the checks around it tie it
    // to the account.
    co_await favorites->synchronize();
    checkAccountExportAccount(*gateway, accountScopeKey);
    co_await collections->synchronize(accountScopeKey);
    checkAccountExportAccount(*gateway, accountScopeKey);
    co_await profile->synchronize(accountScopeKey);
    checkAccountExportAccount(*gateway, accountScopeKey);
    co_await grillEvents->synchronize(accountScopeKey);
    // Catches a switch during the last await, which would otherwise let the run finish normally
    // for the old account.
    checkAccountExportAccount(*gateway, accountScopeKey);
}
