/*
 * Tests FavoriteSyncCoordinator over a real database and HTTP client against the test server:
 * registering the device, pushing the queued operations in batches, then pulling changes by
 * cursor. A test calls install() first, which builds the database, store and coordinator for one
 * installation, then queues work through the store and runs synchronize(). The request log, the
 * queue table and the stored cursor show what the run did. Server faults make single steps fail,
 * to check what is kept for the next run.
 */
#include "data/repositories/sqlite_favorite_repository.h"
#include "data/services/sync/favorite_sync_coordinator.h"
#include "data/services/sync/http/http_favorite_sync_api.h"
#include "data/services/http/sync_request_discipline.h"

#include "sync_engine_fixture.h"

#include <QRegularExpression>
#include <QSet>

namespace {

class FavoriteSyncTest : public SyncEngineTest
{
protected:
    void TearDown() override
    {
        // Uses the coordinator without a null check, so each test has to call install() before it
        // ends.
        runTask(coordinator->dispose());
        SyncEngineTest::TearDown();
    }

    // The store and engine of one installation over a database file of its own.
    void install(const QString &name)
    {
        // A test may install more than once; the earlier engine is disposed of before its store
        // and database are replaced.
        if (coordinator) {
            runTask(coordinator->dispose());
        }
        db = openDatabase(name);
        // The store and the coordinator share one id source, so their generated ids come from a
        // single sequence.
        store = std::make_shared<SqliteFavoriteRepository>(db, clock, ids);
        coordinator = std::make_unique<FavoriteSyncCoordinator>(
            store, std::make_unique<HttpFavoriteSyncApi>(server.baseUrl(), gateway, transport()), ids,
            currentSyncPlatform());
    }

    void favor(int count, bool isFavorite = true)
    {
        // Each index names a different recipe, so a count of 250 queues 250 separate operations,
        // recipe-0 to recipe-249.
        for (int i = 0; i < count; ++i) {
            runTask(store->setFavorite(QStringLiteral("recipe-%1").arg(i), isFavorite));
        }
    }

    // The queue as "operation id/attempts", oldest first.
    QStringList queue()
    {
        // Read straight from the table, so the attempt counts are visible. An operation that
        // failed once appears as its id followed by "/1".
        QStringList entries;
        for (const SqlRow &row : rows(*db, "SELECT operation_id, attempt_count FROM pending_favorite_operations "
                                                  "ORDER BY local_sequence")) {
            entries << row.text(u"operation_id") + QLatin1Char('/') + QString::number(row.integer(u"attempt_count"));
        }
        return entries;
    }

    std::shared_ptr<PyrelloDatabase> db;
    std::shared_ptr<SqliteFavoriteRepository> store;
    std::unique_ptr<FavoriteSyncCoordinator> coordinator;
};

TEST_F(FavoriteSyncTest, QueuePushesInBoundedBatchesUnderFreshBatchIdsAndThenPulls)
{
    struct Case
    {
        int pending;
        QList<qsizetype> batches;
        int leftQueued;
    };
    // A batch holds at most 100 operations and a run sends at most ten batches. So 250 gives 100,
    // 100 and 50, an exact 100 gives no empty second batch, and 1050 sends 1000 and leaves 50
    // queued.
    const Case cases[] = {{250, {100, 100, 50}, 0},
                          {100, {100}, 0},
                          {1050, {100, 100, 100, 100, 100, 100, 100, 100, 100, 100}, 50}};
    // Accepts lower-case version 4 UUIDs: the third group starts with 4 and the fourth with 8, 9,
    // a or b.
    const QRegularExpression lowerUuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    int installation = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pending);
        resetServer();
        // A new name for each case gives it an empty database, so the 50 operations left by one
        // case cannot reach another.
        install(QStringLiteral("device-%1").arg(++installation));
        favor(c.pending);

        const FavoriteSyncReport report = runTask(coordinator->synchronize());

        // For 1050 pending and 50 left this is 1000. The same number is pulled, because the run's
        // own pushes are the changes on the server.
        const int pushed = c.pending - c.leftQueued;
        EXPECT_EQ(report, (FavoriteSyncReport{.pushed = pushed, .pulled = pushed, .disabled = false}));
        QList<qsizetype> sizes;
        QSet<QString> batchIds;
        for (const QJsonObject &body : pushBodies()) {
            sizes << body.value(u"operations").toArray().size();
            batchIds << body.value(u"batchId").toString();
            EXPECT_TRUE(lowerUuid.match(body.value(u"batchId").toString()).hasMatch());
        }
        EXPECT_EQ(sizes, c.batches);
        // The ids are collected in a set, so a batch id used twice would make it smaller than the
        // number of batches.
        EXPECT_EQ(batchIds.size(), c.batches.size());
        EXPECT_EQ(queue().size(), c.leftQueued);
        const QList<LoggedSyncRequest> log = apiRequests();
        ASSERT_FALSE(log.isEmpty());
        // The first request is the registration, under the identifier the store holds.
        EXPECT_EQ(log.front().path, QStringLiteral("/api/v1/sync/devices/") + runTask(store->getOrCreateDeviceId()));
        EXPECT_EQ(log.back().method, u"GET"); // the pull ran after the pushes
    }
}

TEST_F(FavoriteSyncTest, RegistrationRefusedForAnotherAccountsIdRotatesTheIdOnceAndPullsFromTheStart)
{
    install(QStringLiteral("device"));
    favor(1);
    runTask(coordinator->synchronize()); // a cursor is stored now
    const QString first = runTask(store->getOrCreateDeviceId());
    // Clears the request log and the faults but keeps the favorites already pushed, which is why
    // the next run can still pull one.
    server.reset();
    // Refuses a single registration, so the second attempt, made with the new id, goes through.
    server.addFault(R"({"method":"PUT","path":"/api/v1/sync/devices/","times":1,"respond":{"status":409,"json":{"detail":"Taken."}}})");

    const FavoriteSyncReport report = runTask(coordinator->synchronize());

    const QString second = runTask(store->getOrCreateDeviceId());
    EXPECT_NE(second, first);
    // Nothing is pushed, as the first run emptied the queue. The one pulled change is the recipe
    // this installation pushed itself, read again from the start.
    EXPECT_EQ(report, (FavoriteSyncReport{.pushed = 0, .pulled = 1, .disabled = false}));
    QList<LoggedSyncRequest> log = apiRequests();
    ASSERT_EQ(road(), (QStringList{QStringLiteral("PUT devices"), QStringLiteral("PUT devices"), QStringLiteral("GET changes")}));
    EXPECT_TRUE(log[0].path.endsWith(first));
    EXPECT_TRUE(log[1].path.endsWith(second));
    // The query holds no cursor although one had been stored, so changing the id also discards the
    // old position.
    EXPECT_EQ(log[2].query, QStringLiteral("deviceId=%1&limit=200").arg(second));

    // Refused twice: one rotation only, and the run ends with the refusal.
    server.reset();
    // Two refusals cover the first attempt and the one after the rotation.
    server.addFault(R"({"method":"PUT","path":"/api/v1/sync/devices/","times":2,"respond":{"status":409,"json":{"detail":"Taken."}}})");

    expectThrows<FavoriteSyncConflict>(coordinator->synchronize());

    const QString third = runTask(store->getOrCreateDeviceId());
    log = apiRequests();
    ASSERT_EQ(road(), (QStringList{QStringLiteral("PUT devices"), QStringLiteral("PUT devices")}));
    EXPECT_TRUE(log[0].path.endsWith(second));
    EXPECT_TRUE(log[1].path.endsWith(third));
    // The rotated id stays stored although the run failed, so a later run starts with it.
    EXPECT_NE(third, second);
}

TEST_F(FavoriteSyncTest, AnswerNotMatchingTheBatchAcknowledgesNothingAndTheSameOperationsGoAgainLater)
{
    install(QStringLiteral("device"));
    favor(3);
    QStringList operationIds;
    // Noted before the first run, to compare with what is queued and sent after the failures.
    for (const PendingFavoriteOperation &operation : runTask(store->getPendingOperations(10))) {
        operationIds << operation.operationId;
    }
    struct Case
    {
        const char *fault;
        QString message;
    };
    // The first answer has the right number of results in the wrong order, the second lacks one;
    // each has its own message.
    const Case cases[] = {
        {R"({"method":"POST","path":"/api/v1/sync/favorites/push","reverseResults":true})",
         QStringLiteral("Push response does not match the ordered request.")},
        {R"({"method":"POST","path":"/api/v1/sync/favorites/push","dropLastResult":true})",
         QStringLiteral("Push response does not acknowledge every operation.")},
    };
    int attempts = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        server.reset();
        server.addFault(c.fault);

        const auto error = expectThrows<FavoriteSyncProtocolException>(coordinator->synchronize());

        // Each failed run adds one attempt to all three operations, so the queue ends in "/1"
        // after the first case and "/2" after the second.
        ++attempts;
        EXPECT_EQ(error.message(), c.message);
        EXPECT_EQ(road(), (QStringList{QStringLiteral("PUT devices"), QStringLiteral("POST push")})); // no pull
        const QString a = QStringLiteral("/%1").arg(attempts);
        EXPECT_EQ(queue(), (QStringList{operationIds[0] + a, operationIds[1] + a, operationIds[2] + a}));
    }

    // Removes the fault, so this run gets a proper answer.
    server.reset();
    const FavoriteSyncReport report = runTask(coordinator->synchronize());

    EXPECT_EQ(report.pushed, 3);
    EXPECT_TRUE(queue().isEmpty());
    QStringList sent;
    for (const QJsonValue &operation : pushBodies().value(0).value(u"operations").toArray()) {
        sent << operation.toObject().value(u"operationId").toString();
    }
    // The retry sends the stored operation ids in their old order instead of making new ones.
    EXPECT_EQ(sent, operationIds);
}

TEST_F(FavoriteSyncTest, PageRepeatingItsCursorWhileReportingMoreIsRefusedBeforeAnythingOfItIsApplied)
{
    install(QStringLiteral("device"));
    // A second device of the same account, which makes changes that the coordinator has to pull.
    HttpFavoriteSyncApi other(server.baseUrl(), gateway, transport());
    const QString otherDevice = ids->next();
    runTask(other.registerDevice(otherDevice, currentSyncPlatform()));
    const auto pushFromOther = [&](const QString &recipeId) {
        const QList<PendingFavoriteOperation> operations{{ids->next(), recipeId, true}};
        runTask(other.pushFavorites(ids->next(), otherDevice, operations));
    };
    // The first change is pulled normally, so a cursor is stored before the faulty page arrives.
    pushFromOther(QStringLiteral("brisket"));
    runTask(coordinator->synchronize());
    const std::optional<QString> cursor = runTask(store->getSyncCursor());
    // Fatal on a mismatch, because the cursor is dereferenced further down.
    ASSERT_TRUE(cursor);
    pushFromOther(QStringLiteral("ribs"));
    server.addFault(R"({"method":"GET","path":"/api/v1/sync/favorites/changes","repeatCursor":true})");

    const auto error = expectThrows<FavoriteSyncProtocolException>(coordinator->synchronize());

    EXPECT_EQ(error.message(), u"The sync cursor did not advance while more pages were reported.");
    // "ribs" was waiting on the server and must not appear. Together with the unchanged cursor
    // this shows that the refused page left no trace, so it can be fetched again.
    EXPECT_EQ(runTask(store->getFavoriteRecipeIds()), QSet<QString>{QStringLiteral("brisket")});
    EXPECT_EQ(runTask(store->getSyncCursor()), cursor);

    // The last page may keep the cursor: it is applied.
    const QJsonObject lastPage{
        {QStringLiteral("changes"), QJsonArray{QJsonObject{{QStringLiteral("recipeId"), QStringLiteral("wings")},
                                               {QStringLiteral("favorite"), true},
                                               {QStringLiteral("version"), 7},
                                               {QStringLiteral("changedAt"), QStringLiteral("2026-01-02T03:04:05Z")}}}},
        {QStringLiteral("nextCursor"), *cursor},
        {QStringLiteral("hasMore"), false}};
    // Serves the page as a ready answer: it repeats the stored cursor, as the refused page did,
    // but reports no more pages, so the pull cannot loop.
    const QJsonObject fault{{QStringLiteral("method"), QStringLiteral("GET")},
                            {QStringLiteral("path"), QStringLiteral("/api/v1/sync/favorites/changes")},
                            {QStringLiteral("respond"), QJsonObject{{QStringLiteral("status"), 200}, {QStringLiteral("json"), lastPage}}}};
    server.addFault(QJsonDocument(fault).toJson(QJsonDocument::Compact));

    const FavoriteSyncReport report = runTask(coordinator->synchronize());

    // Just "wings" is counted, since the ready answer does not contain "ribs".
    EXPECT_EQ(report.pulled, 1);
    EXPECT_TRUE(runTask(store->getFavoriteRecipeIds()).contains(QStringLiteral("wings")));
}

TEST_F(FavoriteSyncTest, CallsDuringARunJoinItAndALaterCallStartsAnother)
{
    install(QStringLiteral("device"));
    favor(2);

    // Both calls are made before either task is awaited, so the second finds the first still
    // running.
    auto first = coordinator->synchronize();
    auto second = coordinator->synchronize();
    const FavoriteSyncReport a = runTask(std::move(first));
    const FavoriteSyncReport b = runTask(std::move(second));

    EXPECT_EQ(a, b);
    // One registration, one push and one pull for two calls; separate runs would have doubled the
    // registration and the pull.
    EXPECT_EQ(road(), (QStringList{QStringLiteral("PUT devices"), QStringLiteral("POST push"), QStringLiteral("GET changes")}));
    server.reset();
    runTask(coordinator->synchronize());
    // No push this time, because the joined run emptied the queue. The registration is sent again
    // with each run.
    EXPECT_EQ(road(), (QStringList{QStringLiteral("PUT devices"), QStringLiteral("GET changes")}));
}

} // namespace
