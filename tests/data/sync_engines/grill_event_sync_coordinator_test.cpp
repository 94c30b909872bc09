/*
 * Runs the grill event sync engine over a real database file and HTTP against the loopback server.
 * The tests queue local changes through the store, call synchronize for a scope, and then compare
 * the returned result, the order of the logged requests and the rows left in the pending table.
 * Store, device repository and the raw SQL in queue() share one database, so a test sees exactly
 * what the engine left behind. The cases cover a queue too long for one run, a batch the server
 * refuses, and overlapping calls.
 */
#include "data/repositories/sqlite_favorite_repository.h"
#include "data/repositories/sqlite_grill_event_repository.h"
#include "data/services/sync/grill_event_sync_coordinator.h"
#include "data/services/sync/http/http_grill_event_sync_api.h"
#include "data/services/http/sync_request_discipline.h"

#include "sync_engine_fixture.h"

namespace {

// The engine of one installation over a real database file holding timing
// plans for two recipes.
class GrillEventSyncTest : public SyncEngineTest
{
protected:
    void SetUp() override
    {
        SyncEngineTest::SetUp();
        db = openDatabase(QStringLiteral("device"));
        // The events made by create() refer to these same two recipes, so their plans must be in
        // the file first.
        addTimingPlans(*db, recipes);
        store = std::make_shared<SqliteGrillEventRepository>(db, clock, ids);
        // Serves the engine as the source of its device id for a scope; the last test reads the
        // same ids back through it.
        devices = std::make_shared<SqliteFavoriteRepository>(db, clock, ids);
        coordinator = std::make_unique<GrillEventSyncCoordinator>(
            store, devices, std::make_unique<HttpGrillEventSyncApi>(server.baseUrl(), gateway, transport()), ids,
            currentSyncPlatform());
    }

    void TearDown() override
    {
        // The engine goes first, because the base class then closes the database it works on.
        runTask(coordinator->dispose());
        SyncEngineTest::TearDown();
    }

    // Saves one event after another, so the list has the same order as the queue and an index
    // tells which batch an event falls into.
    QList<GrillEvent> create(int count)
    {
        QList<GrillEvent> created;
        for (int i = 0; i < count; ++i) {
            SqliteGrillEventRepository::NewEvent event{.name = QStringLiteral("Party %1").arg(i),
                                                       .servingAtUtc = serving,
                                                       .cookingCapacity = 2,
                                                       .recipeIds = recipes};
            created << runTask(store->create(std::move(event)));
        }
        return created;
    }

    // The queue as "<event id> res<0/1>", oldest first.
    QStringList queue()
    {
        QStringList entries;
        for (const SqlRow &row : rows(*db, "SELECT event_id, requires_resolution FROM pending_grill_event_operations "
                                           "ORDER BY local_sequence")) {
            entries << row.text(u"event_id") + QStringLiteral(" res") + QString::number(row.integer(u"requires_resolution"));
        }
        return entries;
    }

    const QString scope = QStringLiteral("anonymous");
    const QStringList recipes{newUuid(), newUuid()};
    std::shared_ptr<PyrelloDatabase> db;
    std::shared_ptr<SqliteGrillEventRepository> store;
    std::shared_ptr<SqliteFavoriteRepository> devices;
    std::unique_ptr<GrillEventSyncCoordinator> coordinator;
};

TEST_F(GrillEventSyncTest, QueueLongerThanOneRunEndsWithTheSafetyErrorAndNoPull)
{
    // A run pushes at most 10 batches of 100 operations, so 1050 queued events are 50 too many.
    create(1050);

    const auto error = expectThrows<GrillEventSyncProtocolException>(coordinator->synchronize(scope));

    EXPECT_EQ(error.message(), QStringLiteral("Grill event push exceeded the safety batch limit."));
    const QStringList steps = road();
    EXPECT_EQ(steps.count(QStringLiteral("POST push")), 10);
    EXPECT_FALSE(steps.contains(QStringLiteral("GET changes")));
    // The 1000 operations acknowledged before the error stay acknowledged: 1050 - 1000 = 50.
    EXPECT_EQ(queue().size(), 50);

    // The next run pushes the rest and pulls everything.
    const GrillEventSyncResult result = runTask(coordinator->synchronize(scope));

    // 50 pushed, 1050 pulled: the pull also brings back this installation's own events, the 1000
    // from the failed run included.
    EXPECT_EQ(result, (GrillEventSyncResult{GrillEventSyncResultKind::Synchronized, 50, 1050}));
    EXPECT_TRUE(queue().isEmpty());
}

TEST_F(GrillEventSyncTest, RefusedBatchIsSetAsideAndThePullStartsFromTheBeginning)
{
    create(1);
    // Without this run the missing cursor checked at the end would prove nothing, as there would
    // have been none to discard.
    runTask(coordinator->synchronize(scope)); // a cursor is stored now
    const QList<GrillEvent> events = create(150);
    // Another installation of the account changes one event of the second batch first.
    HttpGrillEventSyncApi other(server.baseUrl(), gateway, transport());
    const QString otherDevice = ids->next();
    runTask(other.registerDevice(otherDevice, currentSyncPlatform()));
    // Index 120 lies in the second batch, 100 to 149, so the first batch of 100 is still accepted.
    const GrillEvent theirs = events[120].copyWith({.name = QStringLiteral("Their party")});
    // The other device uploads the event under the same id while this installation's own upload is
    // still queued, which is what makes the server refuse that one.
    const QList<PendingGrillEventOperation> operations{
        {ids->next(), GrillEventOperationKind::UpsertEvent, theirs.eventId(), 0, theirs}};
    runTask(other.push(ids->next(), otherDevice, operations));
    // Clears the request log but keeps the data, so road() shows just the run under test.
    server.reset();

    const GrillEventSyncResult result = runTask(coordinator->synchronize(scope));

    // 100 pushed is the first batch alone. 102 pulled is the very first event, those 100 and the
    // other device's version of event 120.
    EXPECT_EQ(result, (GrillEventSyncResult{GrillEventSyncResultKind::Conflict, 100, 102}));
    const QList<LoggedSyncRequest> log = apiRequests();
    ASSERT_EQ(road(), (QStringList{QStringLiteral("PUT devices"), QStringLiteral("POST push"),
                                   QStringLiteral("POST push"), QStringLiteral("GET changes")}));
    EXPECT_FALSE(log[3].query.contains(QStringLiteral("cursor="))); // from the beginning
    QStringList setAside;
    // One refused event sets aside its whole batch: the other 49 are marked as well and keep their
    // order.
    for (qsizetype i = 100; i < events.size(); ++i) {
        setAside << events[i].eventId() + QStringLiteral(" res1");
    }
    EXPECT_EQ(queue(), setAside);
}

TEST_F(GrillEventSyncTest, CallForAnotherScopeWaitsForTheRunningOneAndCallsForTheSameScopeJoin)
{
    create(1);
    const QString account = QStringLiteral("account:alice");

    // The three calls are started before the first is awaited, so the later two find a run in
    // progress.
    auto running = coordinator->synchronize(scope);
    auto joining = coordinator->synchronize(scope);
    auto waiting = coordinator->synchronize(account);
    const GrillEventSyncResult first = runTask(std::move(running));
    const GrillEventSyncResult joined = runTask(std::move(joining));
    runTask(std::move(waiting));

    EXPECT_EQ(first, joined);
    EXPECT_EQ(first.pushed, 1);
    const QList<LoggedSyncRequest> log = apiRequests();
    const QString anonymousDevice = runTask(devices->getOrCreateDeviceIdForAccountScope(scope));
    const QString accountDevice = runTask(devices->getOrCreateDeviceIdForAccountScope(account));
    QStringList deviceOrder;
    // A registration carries the device id as the last segment of its path; requests with another
    // method give an empty string and are skipped.
    for (const LoggedSyncRequest &request : log) {
        const QString device = request.method == u"PUT" ? request.path.section(QLatin1Char('/'), -1)
                                                        : QString();
        if (!device.isEmpty()) {
            deviceOrder << (device == anonymousDevice ? QStringLiteral("anonymous") : QStringLiteral("account"));
        }
    }
    // One run per scope, the second only after the first ended (its pull came before).
    EXPECT_EQ(deviceOrder, (QStringList{QStringLiteral("anonymous"), QStringLiteral("account")}));
    // The event belongs to the anonymous scope, so the account's run has nothing to push and goes
    // from registration straight to the pull.
    EXPECT_EQ(road(), (QStringList{QStringLiteral("PUT devices"), QStringLiteral("POST push"),
                                   QStringLiteral("GET changes"), QStringLiteral("PUT devices"),
                                   QStringLiteral("GET changes")}));
    // If the scopes shared an id, the labels in deviceOrder could not tell the two runs apart.
    EXPECT_NE(anonymousDevice, accountDevice);
}

} // namespace
