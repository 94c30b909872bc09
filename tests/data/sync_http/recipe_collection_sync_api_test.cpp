/*
 * Drives the recipe collection sync client against a loopback server and checks both sides of the
 * traffic: the exact requests it sends, and how it reads or refuses the answers. Calls are
 * coroutine tasks, finished with runTask when they should succeed and with failureOf when they
 * should throw; the server's request log then shows what really went out. A fault has to be added
 * before the call it should affect. Tests that want a genuine answer register the device first,
 * while a canned answer needs only a well-formed device id.
 */
#include "data/services/sync/http/http_recipe_collection_sync_api.h"
#include "data/services/http/sync_request_discipline.h"

#include "sync_api_fixture.h"

namespace {

// Both clients share one server and one gateway, so a fault or a token change made in a test
// affects whichever client is called next. The token is set in SetUp, after the clients are
// constructed, so they have to pick it up at call time.
class RecipeCollectionSyncApiTest : public SyncApiTest
{
protected:
    // The server and gateway are base class members, so they exist before this initializer asks
    // for the base URL and are destroyed after the clients.
    HttpRecipeCollectionSyncApi api{server.baseUrl(), gateway, transport()};
    // Gives up after 400 ms, which lets the timeout cases finish quickly. Calls that should
    // succeed go through the client without this short limit.
    HttpRecipeCollectionSyncApi quickApi{server.baseUrl(), gateway, transport(), shortTimeout};
};

const QString collectionsChangesPath = QStringLiteral("/api/v1/sync/recipe-collections/changes");

TEST_F(RecipeCollectionSyncApiTest, PushedCollectionsReachAnotherDeviceWithAbsentKeysLeftOut)
{
    const QString phone = newUuid();
    const QString laptop = newUuid();
    const QString batch = newUuid();
    const QString collection = newUuid();
    const QString recipe = newUuid();
    // The two nullopt fields are recipeId and isMember. They mean nothing for an upsert and must
    // be missing from its JSON, not sent as null.
    const PendingRecipeCollectionOperation upsert{newUuid(), RecipeCollectionOperationKind::UpsertCollection,
                                                  collection, std::nullopt, QStringLiteral("Weekend"),
                                                  QStringLiteral("flame"), false, std::nullopt};
    const PendingRecipeCollectionOperation member{newUuid(), RecipeCollectionOperationKind::SetMembership, collection,
                                                  recipe, std::nullopt, std::nullopt, std::nullopt, true};
    runTask(api.registerDevice(phone, currentSyncPlatform()));
    runTask(api.registerDevice(laptop, currentSyncPlatform()));

    // The upsert comes before the membership that refers to the same collection. The results, the
    // pulled changes and the request body are all compared in this order.
    const QList<RecipeCollectionPushResult> results = runTask(api.push(batch, phone, {upsert, member}));
    const RecipeCollectionChangePage page = runTask(api.pull(std::nullopt, laptop));
    // Pulling again from the returned cursor must give an empty page, which shows that the cursor
    // lies past both changes.
    const RecipeCollectionChangePage after = runTask(api.pull(page.nextCursor, laptop));

    EXPECT_EQ(results, (QList<RecipeCollectionPushResult>{
                           {upsert.operationId, RecipeCollectionOperationKind::UpsertCollection, collection, {}},
                           {member.operationId, RecipeCollectionOperationKind::SetMembership, collection, recipe}}));
    ASSERT_EQ(page.changes.size(), 2);
    EXPECT_EQ(page.changes[0].kind, RecipeCollectionChangeKind::Collection);
    EXPECT_EQ(page.changes[0].name, u"Weekend");
    EXPECT_EQ(page.changes[0].iconKey, u"flame");
    EXPECT_EQ(page.changes[0].recipeId, std::nullopt);
    EXPECT_FALSE(page.changes[0].deleted);
    EXPECT_EQ(page.changes[1].kind, RecipeCollectionChangeKind::Membership);
    EXPECT_EQ(page.changes[1].recipeId, recipe);
    EXPECT_FALSE(page.changes[1].deleted);
    EXPECT_TRUE(after.changes.isEmpty());

    const QList<LoggedSyncRequest> log = apiRequests();
    // Two registrations, one push and two pulls. The indexes below depend on this order: 1 is the
    // laptop's registration, 2 the push and 3 the first pull.
    ASSERT_EQ(log.size(), 5);
    // Registration does write an absent display name as null, unlike the push below. The literal
    // platform means this expectation holds on Linux only.
    EXPECT_EQ(log[1].body, QByteArray(R"({"platform":"linux","displayName":null})"));
    // Compared byte for byte, so key order and spacing count too. The arguments are filled in a
    // single pass, and %4 occurs twice because both operations name the same collection.
    EXPECT_EQ(log[2].body,
              QStringLiteral(R"({"deviceId":"%1","batchId":"%2","operations":[)"
                             R"({"operationId":"%3","kind":"upsertCollection","collectionId":"%4","name":"Weekend",)"
                             R"("iconKey":"flame","isDefault":false},)"
                             R"({"operationId":"%5","kind":"setMembership","collectionId":"%4","recipeId":"%6",)"
                             R"("isMember":true}]})")
                  .arg(phone, batch, upsert.operationId, collection, member.operationId, recipe)
                  .toUtf8());
    // Without a cursor the query has no cursor key at all, and the page limit is 200.
    EXPECT_EQ(log[3].query, QStringLiteral("deviceId=%1&limit=200").arg(laptop));
}

TEST_F(RecipeCollectionSyncApiTest, IdentifiersThatAreNotUuidsSendNothing)
{
    const QString good = newUuid();
    const QString bad = QStringLiteral("not-a-uuid");
    const auto operation = [&](QString operationId, QString collectionId, std::optional<QString> recipeId) {
        return PendingRecipeCollectionOperation{std::move(operationId), RecipeCollectionOperationKind::SetMembership,
                                                std::move(collectionId), std::move(recipeId), std::nullopt,
                                                std::nullopt, std::nullopt, true};
    };
    // Task is move-only, so the cases are collected in a vector by push_back of temporaries, and
    // the loop takes them by reference to move each call out.
    struct Case
    {
        QCoro::Task<> call;
        QString message;
    };
    // Wraps the call to drop its result, so that push, pull and registration all fit the one
    // Task<> type in Case. The parameters are taken by value because they must live in the
    // coroutine frame; the captures belong to the lambda object, which outlives the tasks. A task
    // starts running at once and keeps its exception until failureOf awaits it.
    const auto push = [&](QString batchId, QString deviceId,
                          PendingRecipeCollectionOperation op) -> QCoro::Task<> {
        QList<PendingRecipeCollectionOperation> operations{std::move(op)};
        co_await api.push(std::move(batchId), std::move(deviceId), std::move(operations));
    };
    const auto pull = [&](QString deviceId) -> QCoro::Task<> { co_await api.pull(std::nullopt, std::move(deviceId)); };
    std::vector<Case> cases;
    cases.push_back({pull(bad), QStringLiteral("deviceId must be a UUID.")});
    // The nil UUID has the right shape but is still refused, with the same message as malformed
    // text.
    cases.push_back({api.registerDevice(QStringLiteral("00000000-0000-0000-0000-000000000000"), QStringLiteral("linux")),
                     QStringLiteral("deviceId must be a UUID.")});
    // From here on exactly one identifier is bad in each case, so the message must name that one.
    // The batch id comes first and the device id second.
    cases.push_back({push(good, bad, operation(good, good, good)), QStringLiteral("deviceId must be a UUID.")});
    cases.push_back({push(bad, good, operation(good, good, good)), QStringLiteral("batchId must be a UUID.")});
    cases.push_back({push(good, good, operation(bad, good, good)), QStringLiteral("operationId must be a UUID.")});
    cases.push_back({push(good, good, operation(good, bad, good)), QStringLiteral("collectionId must be a UUID.")});
    cases.push_back({push(good, good, operation(good, good, bad)), QStringLiteral("recipeId must be a UUID.")});
    for (Case &c : cases) {
        const SyncFailure failure = failureOf(std::move(c.call));
        EXPECT_EQ(failure.type, typeid(FavoriteSyncProtocolException));
        EXPECT_EQ(failure.message, c.message);
    }
    // Looks at the whole log, not just the main listener, so a request to any origin would fail
    // the test.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(RecipeCollectionSyncApiTest, ReadsChangesStrictly)
{
    const QString collection = newUuid();
    const QString recipe = newUuid();
    // One change with `extra` members added after "collectionId"; %1 is replaced.
    const auto pageWith = [&](const QString &kind, const QString &extra, const QString &version) {
        // The body is a JSON string inside the fault's JSON, so its quotes stay escaped as \" in
        // the raw literal. Text passed as extra needs the same escaping and must begin with a
        // comma, because it is pasted directly after the collectionId value.
        return QStringLiteral(R"({"method":"GET","path":"%1","respond":{"status":200,"body":"{\"changes\":[)"
                              R"({\"kind\":\"%2\",\"collectionId\":\"%3\"%4,\"deleted\":false,\"version\":%5,)"
                              R"(\"changedAt\":\"2026-05-01T10:00:00Z\"}],\"nextCursor\":\"n\",\"hasMore\":true}"}})")
            .arg(collectionsChangesPath, kind, collection, extra, version)
            .toUtf8();
    };
    struct Case
    {
        QString kind;
        QString extra;
        QString message; // empty: accepted
        QString version = QStringLiteral("3");
    };
    // Null is accepted for an optional member, but a wrong type is not: "yes" and 1 are no
    // booleans. An empty name is refused like a non-string. A recipeId of 5 and one of "recipe-1"
    // fail with different messages, for type and for format. The isMember row carries a valid
    // recipeId so that only isMember can be at fault. Kinds are case-sensitive, so "Collection" is
    // unknown.
    const Case cases[] = {
        {QStringLiteral("collection"), QStringLiteral(R"(,\"isDefault\":null,\"name\":\"A\")"), {}},
        {QStringLiteral("collection"), QStringLiteral(R"(,\"isDefault\":\"yes\")"),
         QStringLiteral("isDefault must be a boolean or null.")},
        {QStringLiteral("collection"), QStringLiteral(R"(,\"name\":\"\")"),
         QStringLiteral("name must be a string or null.")},
        {QStringLiteral("membership"), QStringLiteral(R"(,\"recipeId\":5)"),
         QStringLiteral("recipeId must be a UUID or null.")},
        {QStringLiteral("membership"), QStringLiteral(R"(,\"recipeId\":\"recipe-1\")"),
         QStringLiteral("recipeId must be a UUID.")},
        {QStringLiteral("membership"), QStringLiteral(R"(,\"recipeId\":\"%1\",\"isMember\":1)").arg(recipe),
         QStringLiteral("isMember must be a boolean or null.")},
        {QStringLiteral("Collection"), QString(), QStringLiteral("kind must be a supported recipe collection change.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.extra.toStdString());
        server.addFault(pageWith(c.kind, c.extra, c.version));
        if (c.message.isEmpty()) {
            // A fresh, unregistered device is enough, since the canned answer stands in for the
            // server's own.
            const RecipeCollectionChangePage page = runTask(api.pull(std::nullopt, newUuid()));
            ASSERT_EQ(page.changes.size(), 1);
            EXPECT_FALSE(page.changes[0].isDefault);
            EXPECT_EQ(page.changes[0].version, 3);
            EXPECT_TRUE(page.hasMore);
        } else {
            const SyncFailure failure = failureOf(api.pull(std::nullopt, newUuid()));
            EXPECT_EQ(failure.type, typeid(FavoriteSyncProtocolException));
            EXPECT_EQ(failure.message, c.message);
        }
    }
}

TEST_F(RecipeCollectionSyncApiTest, TransportAndStatusFailuresUseTheCollectionTexts)
{
    const QString device = newUuid();
    runTask(api.registerDevice(device, currentSyncPlatform()));
    // 1048576 bytes, exactly 1 MiB, is the largest answer accepted; the table below refuses
    // 1048577. The padded page must still parse as an empty one.
    server.addFault(QStringLiteral(R"({"path":"%1","padTo":1048576})").arg(collectionsChangesPath).toUtf8());
    EXPECT_TRUE(runTask(api.pull(std::nullopt, device)).changes.isEmpty());
    // With an empty detail the title is used, trimmed to "Missing"; without either, the text names
    // the HTTP status. 404 and 503 count as unavailable, 429, 500 and 307 as protocol errors, and
    // the redirect is reported instead of followed. A 3000 ms wait for the head exceeds the 400 ms
    // limit. Dripping a byte every 150 ms never pauses that long, so the limit has to cover the
    // whole response. Failures without an HTTP error status carry none.
    expectFaultFailures(server, collectionsChangesPath, {
        {R"({"path":"%1","respond":{"status":404,"json":{"detail":"","title":" Missing "}}})",
         typeid(FavoriteSyncUnavailable), "Missing", 404},
        {R"({"path":"%1","respond":{"status":429,"json":{}}})", typeid(FavoriteSyncProtocolException),
         "Recipe collection sync failed with HTTP 429.", 429},
        {R"({"path":"%1","respond":{"status":503,"body":"busy"}})", typeid(FavoriteSyncUnavailable),
         "Recipe collection sync failed with HTTP 503.", 503},
        {R"({"path":"%1","respond":{"status":500,"body":"oops"}})", typeid(FavoriteSyncProtocolException),
         "Recipe collection sync failed with HTTP 500.", 500},
        {R"({"path":"%1","padTo":1048577})", typeid(FavoriteSyncProtocolException),
         "Recipe collection sync response is too large.", std::nullopt},
        {R"({"path":"%1","headDelayMs":3000})", typeid(FavoriteSyncUnavailable), "Recipe collection sync timed out: ",
         std::nullopt, true},
        {R"({"path":"%1","dripBytes":1,"dripIntervalMs":150})", typeid(FavoriteSyncUnavailable),
         "Recipe collection sync response timed out: ", std::nullopt, true},
        {R"({"path":"%1","closeAfterBytes":2})", typeid(FavoriteSyncUnavailable),
         "Recipe collection sync response failed: ", std::nullopt, true},
        {R"({"path":"%1","redirectTo":"other","status":307})", typeid(FavoriteSyncProtocolException),
         "Recipe collection sync failed with HTTP 307.", 307},
    },
                        [&] { return quickApi.pull(std::nullopt, device); });
    // Only a missing or empty token counts as none here: blanks are sent (and refused by the server).
    gateway.setAccessToken(QStringLiteral("  "));
    EXPECT_EQ(failureOf(api.pull(std::nullopt, device)).status, 401);
    gateway.setAccessToken(QString());
    // Empties the request log, so the last check speaks only for the signed-out pull.
    server.reset();
    EXPECT_EQ(failureOf(api.pull(std::nullopt, device)).message, u"Sign-in is required.");
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(RecipeCollectionSyncApiTest, SendingFailuresCarryTheCollectionPrefix)
{
    // Constructing the client with a missing module must not throw, as this happens outside
    // failureOf. The error appears on the first call, as an unavailable failure with the
    // collection prefix.
    HttpRecipeCollectionSyncApi moduleless(
        server.baseUrl(), gateway, std::make_unique<NetworkModuleSyncTransport>(QStringLiteral("/nonexistent/module.so")));

    const SyncFailure failure = failureOf(moduleless.pull(std::nullopt, newUuid()));

    EXPECT_EQ(failure.type, typeid(FavoriteSyncUnavailable));
    EXPECT_TRUE(failure.message.startsWith(u"Recipe collection sync failed: The network module could not be loaded"))
        << failure.message.toStdString();
}

TEST_F(RecipeCollectionSyncApiTest, RegistrationAnswerMustEchoTheSameText)
{
    const QString device = newUuid();
    // newUuid gives lower-case text, so the answer holds the same UUID in different letters. The
    // client compares text, not UUID values, and must refuse it.
    server.addFault(R"({"method":"PUT","path":"/api/v1/sync/devices/","upperCaseDeviceId":true})");

    const SyncFailure failure = failureOf(api.registerDevice(device, currentSyncPlatform()));

    EXPECT_EQ(failure.type, typeid(FavoriteSyncProtocolException));
    EXPECT_EQ(failure.message, u"Device registration returned a different deviceId.");
}

} // namespace
