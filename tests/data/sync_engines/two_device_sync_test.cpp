/*
 * Plays two installations of one account against the same loopback server. Each has its own
 * database, so whatever one learns of the other has passed through the server, and the order in
 * which the tests call pass() decides whose change arrives first. One test covers plain exchange
 * and an edit on both sides. The other swaps in a transport that holds back the answer to a push,
 * to place a local save between the server's work and the app's knowledge of it.
 */
#include "data/repositories/sqlite_favorite_repository.h"
#include "data/repositories/sqlite_grill_event_repository.h"
#include "data/repositories/sqlite_recipe_collection_repository.h"
#include "data/services/sync/favorite_sync_coordinator.h"
#include "data/services/sync/grill_event_sync_coordinator.h"
#include "data/services/sync/http/http_favorite_sync_api.h"
#include "data/services/sync/http/http_grill_event_sync_api.h"
#include "data/services/sync/http/http_recipe_collection_sync_api.h"
#include "data/services/http/sync_request_discipline.h"
#include "data/services/sync/recipe_collection_sync_coordinator.h"

#include "support/gate.h"

#include "sync_engine_fixture.h"

#include <QTest>

#include <list>

namespace {

// Hands each answer on as it arrives, except that of a grill event push, which
// waits at the gate: the push has reached the server, its answer not the app.
class HeldPushTransport final : public SyncHttpTransport
{
public:
    // Keeps references to the gate and the flag, so both must live for as long as requests are
    // sent through this transport.
    HeldPushTransport(std::unique_ptr<SyncHttpTransport> inner, Gate &gate, bool &pushed)
        : _inner(std::move(inner))
        , _gate(gate)
        , _pushed(pushed)
    {
    }

    QCoro::Task<SyncHttpResponse> send(SyncHttpRequest request) override
    {
        // Read before the request is moved on to the inner transport, after which its URL can no
        // longer be relied on.
        const bool push = request.url.path().endsWith(u"/grill-events/push");
        SyncHttpResponse response = co_await _inner->send(std::move(request));
        if (push) {
            // Set after the server has answered and before the wait, so a test that sees the flag
            // knows the push is done there and still unknown here.
            _pushed = true;
            // Lets later pushes straight through once the gate has been opened.
            co_await _gate.passed();
        }
        co_return response;
    }
    void close() override { _inner->close(); }

private:
    std::unique_ptr<SyncHttpTransport> _inner;
    Gate &_gate;
    bool &_pushed;
};

// Two installations of one account, each with its own database file, stores
// and three engines; a pass runs the three engines one after another.
class TwoDeviceSyncTest : public SyncEngineTest
{
protected:
    // Members are destroyed in reverse order, so the engines go before the stores they work on.
    struct Device
    {
        std::shared_ptr<PyrelloDatabase> db;
        std::shared_ptr<SqliteFavoriteRepository> favorites;
        std::shared_ptr<SqliteRecipeCollectionRepository> collections;
        std::shared_ptr<SqliteGrillEventRepository> events;
        std::unique_ptr<FavoriteSyncCoordinator> favoriteSync;
        std::unique_ptr<RecipeCollectionSyncCoordinator> collectionSync;
        std::unique_ptr<GrillEventSyncCoordinator> eventSync;
    };

    void TearDown() override
    {
        // The engines are disposed while the databases are open; the base class closes those
        // afterwards.
        for (Device &device : devices) {
            runTask(device.favoriteSync->dispose());
            runTask(device.collectionSync->dispose());
            runTask(device.eventSync->dispose());
        }
        SyncEngineTest::TearDown();
    }

    Device &install(const QString &name)
    {
        Device device;
        device.db = openDatabase(name);
        // The same recipe ids on each installation, so an event pulled from the other one refers
        // to recipes that have plans here too.
        addTimingPlans(*device.db, recipes);
        device.favorites = std::make_shared<SqliteFavoriteRepository>(device.db, clock, ids);
        device.collections = std::make_shared<SqliteRecipeCollectionRepository>(device.db, clock, ids);
        device.events = std::make_shared<SqliteGrillEventRepository>(device.db, clock, ids);
        // Each store is switched to the account on its own, before any test data is written.
        runTask(device.favorites->activateAccountScope(scope));
        runTask(device.collections->activateAccountScope(scope));
        runTask(device.events->activateAccountScope(scope));
        const QString platform = currentSyncPlatform();
        device.favoriteSync = std::make_unique<FavoriteSyncCoordinator>(
            device.favorites, std::make_unique<HttpFavoriteSyncApi>(server.baseUrl(), gateway, transport()), ids,
            platform);
        // This engine and the next take the favorite repository as well, as the source of the
        // installation's device id.
        device.collectionSync = std::make_unique<RecipeCollectionSyncCoordinator>(
            device.collections, device.favorites,
            std::make_unique<HttpRecipeCollectionSyncApi>(server.baseUrl(), gateway, transport()), ids, platform);
        device.eventSync = std::make_unique<GrillEventSyncCoordinator>(
            device.events, device.favorites,
            std::make_unique<HttpGrillEventSyncApi>(server.baseUrl(), gateway, transport()), ids, platform);
        devices.push_back(std::move(device));
        return devices.back();
    }

    // Returns the result of the event engine alone. An exception from one of the first two ends
    // the pass before the events are synchronized.
    GrillEventSyncResult pass(Device &device)
    {
        runTask(device.favoriteSync->synchronize());
        runTask(device.collectionSync->synchronize(scope));
        return runTask(device.eventSync->synchronize(scope));
    }

    GrillEvent createGardenParty(Device &device)
    {
        SqliteGrillEventRepository::NewEvent made{.name = QStringLiteral("Garden party"),
                                                  .servingAtUtc = serving,
                                                  .cookingCapacity = 2,
                                                  .recipeIds = recipes};
        return runTask(device.events->create(std::move(made)));
    }

    // Turns the watch into a single read: subscribes, runs the event loop until the first list
    // arrives or 5 seconds have passed, and drops the subscription on return.
    static std::vector<GrillEventConflict> conflictsOf(Device &device)
    {
        // Empty until something is delivered, so an empty list of conflicts still counts as an
        // answer. It is declared before the subscription, whose callback writes to it by
        // reference, and so outlives it.
        std::optional<std::vector<GrillEventConflict>> delivered;
        QObject context;
        auto subscription = device.events->watchConflicts(
            &context, [&](std::vector<GrillEventConflict> list) { delivered = std::move(list); }, {});
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(QTest::qWaitFor([&] { return delivered.has_value(); }, 5000));
        return delivered.value_or(std::vector<GrillEventConflict>{});
    }

    const QString scope = QStringLiteral("account-alice");
    const QStringList recipes{newUuid(), newUuid()};
    std::list<Device> devices; // stable references
};

TEST_F(TwoDeviceSyncTest, WhatOneInstallationMakesReachesTheOtherAndABothSidedEditIsOneConflict)
{
    Device &a = install(QStringLiteral("a"));
    Device &b = install(QStringLiteral("b"));
    runTask(a.favorites->setFavorite(recipes[0], true));
    const RecipeCollection folder =
        runTask(a.collections->createCollection(QStringLiteral("Weekend"), RecipeCollectionIcon::Friends));
    runTask(a.collections->addRecipesToCollection(folder.id, recipes));
    const GrillEvent event = createGardenParty(a);

    // A goes first, so its changes are on the server when B pulls.
    EXPECT_EQ(pass(a).kind, GrillEventSyncResultKind::Synchronized);
    EXPECT_EQ(pass(b).kind, GrillEventSyncResultKind::Synchronized);

    EXPECT_EQ(runTask(b.favorites->getFavoriteRecipeIds()), QSet<QString>{recipes[0]});
    EXPECT_EQ(runTask(b.collections->getRecipeIds(folder.id)), QSet<QString>(recipes.begin(), recipes.end()));
    const std::optional<GrillEvent> received = runTask(b.events->load(event.eventId()));
    ASSERT_TRUE(received);
    EXPECT_EQ(received->name(), QStringLiteral("Garden party"));
    EXPECT_EQ(received->recipeIds(), runTask(a.events->load(event.eventId()))->recipeIds());

    // Both edit the event before either syncs again.
    clock->advanceSeconds(60);
    // A edits the event as it created it, B the copy it received, so neither save knows of the
    // other.
    runTask(a.events->save(event.copyWith({.name = QStringLiteral("Party at A"), .updatedAtUtc = clock->nowUtc()})));
    runTask(b.events->save(received->copyWith({.name = QStringLiteral("Party at B"), .updatedAtUtc = clock->nowUtc()})));

    // A's edit reaches the server first and is accepted. B's then meets a version it has not seen,
    // so the conflict arises on B.
    EXPECT_EQ(pass(a).kind, GrillEventSyncResultKind::Synchronized);
    const GrillEventSyncResult second = pass(b);

    EXPECT_EQ(second.kind, GrillEventSyncResultKind::Conflict);
    const std::vector<GrillEventConflict> conflicts = conflictsOf(b);
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].eventId, event.eventId());
    ASSERT_TRUE(conflicts[0].local && conflicts[0].remote);
    EXPECT_EQ(conflicts[0].local->name(), QStringLiteral("Party at B"));
    EXPECT_EQ(conflicts[0].remote->name(), QStringLiteral("Party at A"));
    // The installation whose edit was accepted has nothing to resolve.
    EXPECT_TRUE(conflictsOf(a).empty());
}

// An event saved again while its deletion is on the way: once the server has
// answered the deletion, the saved event goes out again and comes back to
// life on the server and on the other installation.
TEST_F(TwoDeviceSyncTest, AnEventSavedAgainWhileItsDeletionIsOnTheWayLivesOnEverywhere)
{
    Device &a = install(QStringLiteral("a"));
    Device &b = install(QStringLiteral("b"));
    const GrillEvent event = createGardenParty(a);
    EXPECT_EQ(pass(a).kind, GrillEventSyncResultKind::Synchronized);
    EXPECT_EQ(pass(b).kind, GrillEventSyncResultKind::Synchronized);
    // B must hold the event before the deletion; otherwise the check at the end could be met by a
    // first delivery instead of a return to life.
    ASSERT_TRUE(runTask(b.events->load(event.eventId())));

    Gate gate;
    bool pushed = false;
    // The first engine is disposed before its replacement takes over the same stores, so two
    // engines do not work on one queue.
    runTask(a.eventSync->dispose());
    a.eventSync = std::make_unique<GrillEventSyncCoordinator>(
        a.events, a.favorites,
        std::make_unique<HttpGrillEventSyncApi>(server.baseUrl(), gateway,
                                                std::make_unique<HeldPushTransport>(transport(), gate, pushed)),
        ids, currentSyncPlatform());
    runTask(a.events->deleteEvent(event.eventId()));
    // Closed before the run starts, or the answer to the deletion could slip through.
    gate.close();
    // Started but not awaited, since it is to hang at the gate while the test goes on.
    auto deleting = a.eventSync->synchronize(scope);
    // From here on the server has dealt with the deletion and A does not know it yet; the save
    // below falls into that gap.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pushed; }, 30000));
    clock->advanceSeconds(60);
    // Saves from the copy taken before the deletion, so the event is written again under its old
    // id.
    runTask(a.events->save(event.copyWith({.name = QStringLiteral("Garden party again"), .updatedAtUtc = clock->nowUtc()})));
    gate.open();
    try {
        runTask(std::move(deleting));
    } catch (const GrillEventSyncProtocolException &) {
        // The pass may stop before pulling, so that the next one sends the save first.
    }

    // A has to go first again: its pass makes sure that the save is on the server before B pulls.
    EXPECT_EQ(pass(a).kind, GrillEventSyncResultKind::Synchronized);
    EXPECT_EQ(pass(b).kind, GrillEventSyncResultKind::Synchronized);

    // The new name matters as much as the event's presence: the old name would mean that the
    // deletion was undone but the save lost.
    for (Device *device : {&a, &b}) {
        const std::optional<GrillEvent> held = runTask(device->events->load(event.eventId()));
        ASSERT_TRUE(held);
        EXPECT_EQ(held->name(), QStringLiteral("Garden party again"));
    }
    // Deletion and save come from the same installation, so neither side has anything to resolve.
    EXPECT_TRUE(conflictsOf(a).empty());
    EXPECT_TRUE(conflictsOf(b).empty());
}

} // namespace
