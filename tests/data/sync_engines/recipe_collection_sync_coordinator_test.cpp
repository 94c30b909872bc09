/*
 * Checks the recipe collection engine over HTTP against the loopback server, with one or two
 * installations of the same account. install() builds a store, a device repository and an engine
 * over a database file of their own, so installations can exchange data only through the server.
 * One test follows a folder from one installation to the other; the other makes the server refuse
 * or garble an answer and checks that device id and queue stay as they were.
 */
#include "data/repositories/sqlite_favorite_repository.h"
#include "data/repositories/sqlite_recipe_collection_repository.h"
#include "data/services/sync/http/http_recipe_collection_sync_api.h"
#include "data/services/http/sync_request_discipline.h"
#include "data/services/sync/recipe_collection_sync_coordinator.h"

#include "sync_engine_fixture.h"

#include <list>

namespace {

class RecipeCollectionSyncTest : public SyncEngineTest
{
protected:
    // The collections store and engine of one installation, signed in to the account.
    struct Installation
    {
        std::shared_ptr<SqliteRecipeCollectionRepository> store;
        std::shared_ptr<SqliteFavoriteRepository> devices;
        std::unique_ptr<RecipeCollectionSyncCoordinator> engine;
    };

    void TearDown() override
    {
        for (Installation &installation : installations) {
            runTask(installation.engine->dispose());
        }
        SyncEngineTest::TearDown();
    }

    // Activates the account scope before the test can create a collection, so local changes are
    // made under the scope that is synchronized later.
    Installation &install(const QString &name)
    {
        const auto db = openDatabase(name);
        Installation installation;
        installation.store = std::make_shared<SqliteRecipeCollectionRepository>(db, clock, ids);
        installation.devices = std::make_shared<SqliteFavoriteRepository>(db, clock, ids);
        runTask(installation.store->activateAccountScope(scope));
        installation.engine = std::make_unique<RecipeCollectionSyncCoordinator>(
            installation.store, installation.devices,
            std::make_unique<HttpRecipeCollectionSyncApi>(server.baseUrl(), gateway, transport()), ids,
            currentSyncPlatform());
        installations.push_back(std::move(installation));
        // The laptop's reference stays valid when the phone is installed after it, because a list
        // does not move its elements.
        return installations.back();
    }

    const QString scope = QStringLiteral("account-alice");
    std::list<Installation> installations; // stable references
};

TEST_F(RecipeCollectionSyncTest, FolderWithItsRecipesReachesTheAccountsOtherInstallation)
{
    Installation &laptop = install(QStringLiteral("laptop"));
    Installation &phone = install(QStringLiteral("phone"));
    const RecipeCollection weekend =
        runTask(laptop.store->createCollection(QStringLiteral("Weekend"), RecipeCollectionIcon::Camping));
    const QSet<QString> recipes{newUuid(), newUuid()};
    for (const QString &recipe : recipes) {
        runTask(laptop.store->setRecipeMembership(weekend.id, recipe, true));
    }

    // The laptop has to push before the phone pulls; in the other order the phone would find
    // nothing.
    runTask(laptop.engine->synchronize(scope));
    runTask(phone.engine->synchronize(scope));

    EXPECT_TRUE(runTask(laptop.store->getPendingOperations(100)).isEmpty());
    // Looks the folder up by its id, so further collections in the phone's store would not disturb
    // the check.
    bool found = false;
    for (const RecipeCollection &collection : runTask(phone.store->getCollections())) {
        if (collection.id == weekend.id) {
            found = true;
            EXPECT_EQ(collection.name, QStringLiteral("Weekend"));
            EXPECT_EQ(collection.icon, RecipeCollectionIcon::Camping);
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(runTask(phone.store->getRecipeIds(weekend.id)), recipes);
}

TEST_F(RecipeCollectionSyncTest, RefusalsEndTheRunWithoutRotationOrAcknowledgement)
{
    Installation &laptop = install(QStringLiteral("laptop"));
    const RecipeCollection weekend =
        runTask(laptop.store->createCollection(QStringLiteral("Weekend"), RecipeCollectionIcon::Camping));
    runTask(laptop.store->setRecipeMembership(weekend.id, newUuid(), true));
    const QString device = runTask(laptop.devices->getOrCreateDeviceIdForAccountScope(scope));
    const qsizetype queued = runTask(laptop.store->getPendingOperations(100)).size();
    // The folder and its membership must both be queued: reversing the results of a single
    // operation would change nothing, and the second half would test nothing.
    ASSERT_GE(queued, 2);

    // A 409 on registration must end the run before the push, and the device id must not be
    // exchanged for a new one to get around it.
    server.addFault(R"({"method":"PUT","path":"/api/v1/sync/devices/","respond":{"status":409,"json":{"detail":"Taken."}}})");
    expectThrows<FavoriteSyncConflict>(laptop.engine->synchronize(scope));
    EXPECT_EQ(road(), QStringList{QStringLiteral("PUT devices")});
    EXPECT_EQ(runTask(laptop.devices->getOrCreateDeviceIdForAccountScope(scope)), device);

    // Removes the 409 as well as the log, so the next run gets past registration.
    server.reset();
    // The results come back in the opposite order, so they no longer line up with the operations
    // that were sent.
    server.addFault(R"({"method":"POST","path":"/api/v1/sync/recipe-collections/push","reverseResults":true})");
    const auto error = expectThrows<FavoriteSyncProtocolException>(laptop.engine->synchronize(scope));
    EXPECT_EQ(error.message(), QStringLiteral("Recipe collection push response does not match the request."));
    // The answer is rejected as a whole: no operation is acknowledged, and the next run can send
    // them again.
    EXPECT_EQ(runTask(laptop.store->getPendingOperations(100)).size(), queued);
    EXPECT_EQ(road(), (QStringList{QStringLiteral("PUT devices"), QStringLiteral("POST push")}));
}

} // namespace
