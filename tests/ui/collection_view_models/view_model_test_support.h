#pragma once

#include "data/repositories/sqlite_favorite_repository.h"
#include "data/repositories/sqlite_recipe_collection_repository.h"
#include "data/services/account_scope/account_scope_coordinator.h"
#include "data/services/auth/auth_gateway.h"
#include "data/services/sync/favorite_sync_service.h"
#include "data/services/sync/http/favorite_sync_errors.h"
#include "data/services/sync/recipe_collection_sync_service.h"

#include "data/favorites/scoped_store_test_support.h"

#include <QCoro/QCoroSignal>
#include <QObject>

#include "support/fake_auth_gateway.h"
#include "support/fake_favorite_sync_service.h"
#include "support/fake_recipe_collection_sync_service.h"
#include "support/gate.h"

#include <deque>
#include <functional>
#include <memory>

// Real stores over a database file, fake sign-in and sync.
class ViewModelTest : public ScopedStoreTest
{
protected:
    // New stores over the same file, as after a restart.
    void makeStores()
    {
        _favorites = std::make_shared<SqliteFavoriteRepository>(database(), _clock, _ids);
        _collections = std::make_shared<SqliteRecipeCollectionRepository>(database(), _clock, _ids);
        _accountScope.reset();
    }

    // A started coordinator over both stores that follows `auth`.
    std::shared_ptr<AccountScopeCoordinator> coordinatorFor(std::shared_ptr<AuthGateway> auth)
    {
        auto coordinator = std::make_shared<AccountScopeCoordinator>(
            std::move(auth), std::vector<std::shared_ptr<AccountScopedStore>>{_favorites, _collections});
        coordinator->start();
        return coordinator;
    }

    // The coordinator over the current stores that follows the fake gateway.
    std::shared_ptr<AccountScopeCoordinator> accountScope()
    {
        if (!_accountScope) {
            _accountScope = coordinatorFor(_auth);
        }
        return _accountScope;
    }

    // Lets queued database work and what it delivers run until `condition`
    // holds (a bounded number of round trips, no sleeping).
    bool settleUntil(const std::function<bool()> &condition)
    {
        for (int round = 0; round < 200 && !condition(); ++round) {
            runTask(database()->read([](SqlExecutor &) { return 0; }));
        }
        return condition();
    }

    void settle()
    {
        for (int round = 0; round < 5; ++round) {
            runTask(database()->read([](SqlExecutor &) { return 0; }));
        }
    }

    std::shared_ptr<SqliteFavoriteRepository> _favorites;
    std::shared_ptr<SqliteRecipeCollectionRepository> _collections;
    std::shared_ptr<FakeAuthGateway> _auth = std::make_shared<FakeAuthGateway>();
    std::shared_ptr<AccountScopeCoordinator> _accountScope;
    std::shared_ptr<FakeFavoriteSyncService> _favoriteSync = std::make_shared<FakeFavoriteSyncService>();
    std::shared_ptr<FakeRecipeCollectionSyncService> _collectionSync =
        std::make_shared<FakeRecipeCollectionSyncService>();
};
