/*
 * Checks how the collection store exchanges changes with a server: queued local operations going
 * out, and pages of remote changes coming in together with a sync cursor. The two builders at the
 * top make remote changes, and the fixture signs in to an account before a test begins. Tests then
 * drive the store and read its tables directly, because tombstones, versions and queue rows do not
 * show in the store's own listings. The later tests cover the account scope, which decides whose
 * rows and cursor a call touches, including switches that are requested while other work is still
 * running.
 */
#include "collection_store_test_support.h"

#include "core/errors.h"
#include "data/local/collection_tables.h"
#include "data/local/database_errors.h"

namespace {

// Builds a collection change whose icon is left out and whose default flag is false. With the name
// left out too, a test can see what the store fills in for a new row and what it keeps on an
// existing one. Times are whole seconds in UTC, so they compare directly with the integer columns.
RemoteRecipeCollectionChange collectionChange(const QString &id, qint64 version, qint64 changedAt,
                                              std::optional<QString> name = std::nullopt, bool deleted = false)
{
    return {RecipeCollectionChangeKind::Collection, id, std::nullopt, std::move(name), std::nullopt, false,
            deleted, version, QDateTime::fromSecsSinceEpoch(changedAt, Qt::UTC)};
}

// The recipe id is optional here so that a test can build a malformed membership change, which the
// rollback test needs.
RemoteRecipeCollectionChange membershipChange(const QString &collectionId, std::optional<QString> recipeId,
                                              qint64 version, qint64 changedAt, bool deleted = false)
{
    return {RecipeCollectionChangeKind::Membership, collectionId, std::move(recipeId), std::nullopt, std::nullopt,
            false, deleted, version, QDateTime::fromSecsSinceEpoch(changedAt, Qt::UTC)};
}

// Only an account scope is synchronized, so these tests start signed in.
class CollectionSyncTest : public CollectionStoreTest
{
protected:
    void SetUp() override { runTask(store().activateAccountScope(accountA)); }

    // Reads the raw row, tombstones included, since the query does not filter on deleted_at_utc.
    // It takes the first result unchecked, so call it for a row that must exist.
    SqlRow collectionRow(const QString &scope, const QString &id)
    {
        return rows("SELECT * FROM recipe_collections WHERE account_scope = ? AND collection_id = ?", {scope, id})
            .front();
    }
};

TEST_F(CollectionSyncTest, PendingOperationsCarryTheirKindsPayloadInQueueOrder)
{
    // Signing in during SetUp has already created the default collection, so this adds no second
    // upsert. The queue then holds four entries: the default's upsert at index 0, followed by the
    // three operations on Spicy.
    runTask(store().ensureDefaultCollection());
    const RecipeCollection spicy = runTask(store().createCollection(QStringLiteral("Spicy"), RecipeCollectionIcon::Spicy));
    runTask(store().setRecipeMembership(spicy.id, QStringLiteral("r1"), true));
    runTask(store().deleteCollection(spicy.id));

    const auto operations = runTask(store().getPendingOperations(100));
    ASSERT_EQ(operations.size(), 4);
    // The operation id is generated, so it is copied from the actual value and the comparison
    // covers the remaining fields. An upsert carries the name, icon key and default flag, and
    // leaves the recipe and membership fields empty.
    EXPECT_EQ(operations[1], (PendingRecipeCollectionOperation{operations[1].operationId,
                                                               RecipeCollectionOperationKind::UpsertCollection,
                                                               spicy.id, std::nullopt, "Spicy", "spicy", false,
                                                               std::nullopt}));
    // A membership operation fills just the recipe id and the member flag, next to the collection
    // id.
    EXPECT_EQ(operations[2], (PendingRecipeCollectionOperation{operations[2].operationId,
                                                               RecipeCollectionOperationKind::SetMembership, spicy.id,
                                                               "r1", std::nullopt, std::nullopt, std::nullopt, true}));
    // A deletion needs nothing but the collection id.
    EXPECT_EQ(operations[3], (PendingRecipeCollectionOperation{operations[3].operationId,
                                                               RecipeCollectionOperationKind::DeleteCollection,
                                                               spicy.id, std::nullopt, std::nullopt, std::nullopt,
                                                               std::nullopt, std::nullopt}));
    // The argument is an upper limit: two of the four waiting operations come back.
    EXPECT_EQ(runTask(store().getPendingOperations(2)).size(), 2);

    // The same id is passed twice on purpose. The attempt count read below is 1, so a duplicate
    // within one call counts once.
    runTask(store().markOperationsAttempted({operations[0].operationId, operations[0].operationId}));
    runTask(store().acknowledgeOperations({operations[1].operationId, operations[2].operationId}));
    // An empty list is accepted and removes nothing: of four operations, the two acknowledged
    // above are gone and two remain.
    runTask(store().acknowledgeOperations({}));
    EXPECT_EQ(count("SELECT attempt_count FROM pending_recipe_collection_operations WHERE operation_id = ?",
                    {operations[0].operationId}),
              1);
    EXPECT_EQ(runTask(store().getPendingOperations(100)).size(), 2);

    // Writes a kind that the reader does not know. The read must then fail with a FormatError
    // instead of skipping the rows, or local changes would drop out of synchronization unnoticed.
    runTask(database()->customStatement("UPDATE pending_recipe_collection_operations SET kind = 'renameCollection'",
                                        {}, TableId::PendingRecipeCollectionOperations));
    expectThrows<FormatError>(store().getPendingOperations(100));
}

TEST_F(CollectionSyncTest, CollectionChangesApplyByVersion)
{
    // Unknown collection without a name or icon.
    runTask(store().applyRemoteChanges({collectionChange("c1", 4, 100)}, QStringLiteral("p1")));
    SqlRow created = collectionRow(accountA, "c1");
    EXPECT_EQ(created.text(u"name"), QStringLiteral("Kedvencek"));
    EXPECT_EQ(created.text(u"icon_key"), QStringLiteral("favorites"));
    EXPECT_EQ(created.integer(u"created_at_utc"), 100);

    // One remote change and the state the row must have afterwards. The cases share the row "c1"
    // and build on each other, so their order matters.
    struct Case
    {
        const char *what;
        RemoteRecipeCollectionChange change;
        QString name;
        qint64 version;
        std::optional<qint64> deletedAt;
    };
    // The stored version starts at 4. Version 3 is below it and is ignored, 4 is applied again, 6
    // deletes and 7 revives. The last two carry no name, so the row keeps "Renamed" from the
    // second case.
    const Case cases[] = {
        {"lower version is skipped", collectionChange("c1", 3, 200, "Old"), "Kedvencek", 4, std::nullopt},
        {"equal version is applied again", collectionChange("c1", 4, 300, "Renamed"), "Renamed", 4, std::nullopt},
        {"a deletion leaves a tombstone", collectionChange("c1", 6, 400, std::nullopt, true), "Renamed", 6, 400},
        {"a later live change revives it", collectionChange("c1", 7, 500), "Renamed", 7, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        runTask(store().applyRemoteChanges({c.change}, QStringLiteral("p")));
        const SqlRow row = collectionRow(accountA, "c1");
        EXPECT_EQ(row.text(u"name"), c.name);
        EXPECT_EQ(row.integer(u"server_version"), c.version);
        EXPECT_EQ(row.optionalInteger(u"deleted_at_utc"), c.deletedAt);
        // The creation time stays at that of the first change, whatever is applied later,
        // including a deletion and a revival.
        EXPECT_EQ(row.integer(u"created_at_utc"), 100);
    }

    // A local collection without a server version takes any change.
    const RecipeCollection quick = runTask(store().createCollection(QStringLiteral("Quick"), RecipeCollectionIcon::Quick));
    // Version 1 is enough here because the row has no server version to compare with. The change
    // brings a name but no icon, so the name is replaced and the icon chosen locally stays.
    runTask(store().applyRemoteChanges({collectionChange(quick.id, 1, 600, "Fast")}, QStringLiteral("p")));
    EXPECT_EQ(collectionRow(accountA, quick.id).text(u"name"), QStringLiteral("Fast"));
    EXPECT_EQ(collectionRow(accountA, quick.id).text(u"icon_key"), QStringLiteral("quick"));
}

TEST_F(CollectionSyncTest, DeletedCollectionsKeepTheirMembershipsAndMembershipsRevive)
{
    runTask(store().applyRemoteChanges({collectionChange("c1", 1, 100, "Friends"), membershipChange("c1", "r1", 2, 110),
                                        membershipChange("c1", "r2", 2, 110)},
                                       QStringLiteral("p1")));
    // This page deletes the collection and the membership of r1, but says nothing about r2. A
    // remote deletion does not spread to the memberships, so r2 is still returned below. A local
    // deleteCollection, in contrast, tombstones them itself.
    runTask(store().applyRemoteChanges({collectionChange("c1", 3, 200, std::nullopt, true),
                                        membershipChange("c1", "r1", 4, 210, true)},
                                       QStringLiteral("p2")));
    EXPECT_EQ(runTask(store().getRecipeIds("c1")), QSet<QString>{"r2"});

    // The tombstone of r1 has version 4, so a live change with version 3 must not bring it back.
    runTask(store().applyRemoteChanges({membershipChange("c1", "r1", 3, 300)}, QStringLiteral("p3"))); // stale
    EXPECT_EQ(runTask(store().getRecipeIds("c1")), QSet<QString>{"r2"});
    // Version 5 is above 4, so the membership revives. Its row keeps the first added time, 110,
    // while the updated time moves to that of the change, 400.
    runTask(store().applyRemoteChanges({membershipChange("c1", "r1", 5, 400)}, QStringLiteral("p4")));
    EXPECT_EQ(runTask(store().getRecipeIds("c1")), (QSet<QString>{"r1", "r2"}));
    const SqlRow item = rows("SELECT added_at_utc, updated_at_utc FROM recipe_collection_items WHERE recipe_id = 'r1'")
                            .front();
    EXPECT_EQ(item.integer(u"added_at_utc"), 110);
    EXPECT_EQ(item.integer(u"updated_at_utc"), 400);
    EXPECT_EQ(runTask(store().getSyncCursor()), QStringLiteral("p4"));
}

TEST_F(CollectionSyncTest, AFailingChangeRollsBackTheWholePageAndItsCursor)
{
    // A page without changes still stores its cursor, which gives the failing pages below a known
    // value to leave untouched.
    runTask(store().applyRemoteChanges({}, QStringLiteral("kept")));
    EXPECT_EQ(runTask(store().getSyncCursor()), QStringLiteral("kept"));

    // The valid collection comes before the membership without a recipe id, so a store that wrote
    // change by change without a transaction would leave "c1" behind.
    const auto missingRecipe = expectThrows<ArgumentError>(store().applyRemoteChanges(
        {collectionChange("c1", 1, 100), membershipChange("c1", std::nullopt, 1, 100)}, QStringLiteral("next")));
    EXPECT_EQ(missingRecipe.name(), QStringLiteral("change.recipeId"));
    // The second failure comes from the row's own limits: a name of 49 characters is one over the
    // 48 allowed. Again a valid change, "c2", stands first and must not survive.
    expectThrows<InvalidRowError>(store().applyRemoteChanges(
        {collectionChange("c2", 1, 100), collectionChange("c3", 1, 100, QString(49, QLatin1Char('n')))},
        QStringLiteral("next")));

    // The default collection from SetUp is excluded, so zero means that neither failing page left
    // a collection.
    EXPECT_EQ(count("SELECT COUNT(*) FROM recipe_collections WHERE collection_id <> ?", {kDefaultRecipeCollectionId}),
              0);
    EXPECT_EQ(runTask(store().getSyncCursor()), QStringLiteral("kept"));
}

TEST_F(CollectionSyncTest, TheAnonymousScopeTakesNoSyncWrites)
{
    runTask(store().activateAccountScope(std::nullopt));
    const auto pending = runTask(store().getPendingOperations(100));
    ASSERT_EQ(pending.size(), 1); // the anonymous default collection's upsert

    // The three calls that record the result of a sync are refused without an account. The checks
    // below show that the queue is unchanged and that the cursor "late" was not stored.
    expectThrows<StateError>(store().applyRemoteChanges({collectionChange("c1", 1, 100)}, QStringLiteral("late")));
    expectThrows<StateError>(store().markOperationsAttempted({pending[0].operationId}));
    expectThrows<StateError>(store().acknowledgeOperations({pending[0].operationId}));

    EXPECT_EQ(runTask(store().getPendingOperations(100)), pending);
    EXPECT_EQ(runTask(store().getSyncCursor()), std::nullopt);
    EXPECT_EQ(listed(), QStringList{"Kedvencek:0"});
}

TEST_F(CollectionSyncTest, SigningInAdoptsTheAnonymousCollectionsWithTheAccountsRowsWinning)
{
    // The account, from an earlier session: its default collection with r1.
    runTask(store().activateAccountScope(accountA));
    runTask(store().setRecipeMembership(kDefaultRecipeCollectionId, QStringLiteral("r1"), true));
    runTask(store().applyRemoteChanges({}, QStringLiteral("account-cursor")));
    const qint64 accountDefaultCreated = collectionRow(accountA, kDefaultRecipeCollectionId).integer(u"created_at_utc");
    runTask(store().activateAccountScope(std::nullopt));

    // Anonymous: its own default collection with r1 and r2, and Summer with r3.
    _clock->advanceSeconds(100);
    runTask(store().activateAccountScope(std::nullopt)); // the same scope: only ensures the default
    runTask(store().setRecipeMembership(kDefaultRecipeCollectionId, QStringLiteral("r1"), true));
    runTask(store().setRecipeMembership(kDefaultRecipeCollectionId, QStringLiteral("r2"), true));
    const RecipeCollection summer = runTask(store().createCollection(QStringLiteral("Summer"), RecipeCollectionIcon::Summer));
    runTask(store().setRecipeMembership(summer.id, QStringLiteral("r3"), true));
    // Both queues are recorded before the switch, because signing in moves the anonymous entries
    // to the account.
    const QStringList anonymousQueue = queue(anonymous);
    const QStringList accountQueue = queue(accountA);

    runTask(store().activateAccountScope(accountA));

    EXPECT_EQ(store().activeAccountScope(), accountA);
    // The default collection exists in both scopes and is merged: r1 from both sides counts once
    // and r2 is added, which makes 2. Summer exists just in the anonymous scope and moves over
    // with r3.
    EXPECT_EQ(listed(), (QStringList{"Kedvencek:2", "Summer:1"}));
    EXPECT_EQ(collectionRow(accountA, kDefaultRecipeCollectionId).integer(u"created_at_utc"), accountDefaultCreated);
    // Queue entries are not merged like the rows. The account's own operations stay first and the
    // anonymous ones follow in their order, even where both speak of the default collection and
    // r1.
    EXPECT_EQ(queue(accountA), accountQueue + anonymousQueue);
    // Four memberships went in, r1 twice, and three rows come out: r1 and r2 in the default
    // collection and r3 in Summer.
    EXPECT_EQ(count("SELECT COUNT(*) FROM recipe_collection_items WHERE account_scope = ?", {accountA}), 3);
    EXPECT_EQ(runTask(store().getSyncCursor()), QStringLiteral("account-cursor"));
    // The numbered parameter ?1 lets one bound value serve all three subqueries. A sum of zero
    // shows that the rows were moved, not copied, so a later sign-out does not find them again.
    EXPECT_EQ(count("SELECT (SELECT COUNT(*) FROM recipe_collections WHERE account_scope = ?1) + "
                    "(SELECT COUNT(*) FROM recipe_collection_items WHERE account_scope = ?1) + "
                    "(SELECT COUNT(*) FROM pending_recipe_collection_operations WHERE account_scope = ?1)",
                    {anonymous}),
              0);
}

TEST_F(CollectionSyncTest, SigningOutDeletesNothingAndGivesTheAnonymousScopeItsDefault)
{
    runTask(store().activateAccountScope(accountA));
    runTask(store().createCollection(QStringLiteral("Friends"), RecipeCollectionIcon::Friends));
    runTask(store().activateAccountScope(std::nullopt));

    EXPECT_EQ(listed(), QStringList{"Kedvencek:0"});
    EXPECT_EQ(queue(anonymous), QStringList{"upsertCollection default Kedvencek"});
    // The account keeps its default collection and Friends, though the anonymous listing no longer
    // shows them.
    EXPECT_EQ(count("SELECT COUNT(*) FROM recipe_collections WHERE account_scope = ?", {accountA}), 2);
}

TEST_F(CollectionSyncTest, SwitchesRunInRequestOrderAndAFailureKeepsTheScope)
{
    // The three switches are requested before one of them is awaited, so the store has to put them
    // in order itself. The middle one fails because its 201 characters exceed the limit of 200.
    QCoro::Task<> first = store().activateAccountScope(accountA);
    QCoro::Task<> failing = store().activateAccountScope(QString(201, QLatin1Char('x')));
    QCoro::Task<> last = store().activateAccountScope(accountB);

    runTask(std::move(first));
    // The error belongs to the failing request alone. The switch queued behind it must still run,
    // which the active scope below confirms.
    const auto error = expectThrows<ArgumentError>(std::move(failing));
    EXPECT_EQ(error.name(), QStringLiteral("accountScope"));
    EXPECT_EQ(error.message(), QStringLiteral("must contain 1-200 characters"));
    runTask(std::move(last));

    EXPECT_EQ(store().activeAccountScope(), accountB);
    // Each scope the chain passed through got its default collection.
    EXPECT_EQ(count("SELECT COUNT(*) FROM recipe_collections WHERE account_scope IN (?, ?)", {accountA, accountB}), 2);
}

TEST_F(CollectionSyncTest, ASignOutDuringAPullWritesTheAccountsPageUnderTheAccount)
{
    runTask(store().activateAccountScope(accountA));

    // The sync engine hands over a page; the user signs out before it is stored.
    QCoro::Task<> page = store().applyRemoteChanges(
        {collectionChange("c1", 1, 100, "Account only"), membershipChange("c1", "r1", 1, 100)},
        QStringLiteral("account-cursor"));
    QCoro::Task<> signOut = store().activateAccountScope(std::nullopt);
    runTask(std::move(page));
    runTask(std::move(signOut));

    EXPECT_EQ(listed(), QStringList{"Kedvencek:0"});
    // The cursor is read for the active scope, now the anonymous one, so the account's cursor must
    // not appear here. The metadata query below finds it under the account.
    EXPECT_EQ(runTask(store().getSyncCursor()), std::nullopt);
    EXPECT_EQ(count("SELECT COUNT(*) FROM recipe_collection_items WHERE account_scope = ?", {anonymous}), 0);
    EXPECT_EQ(collectionRow(accountA, "c1").text(u"name"), QStringLiteral("Account only"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM app_metadata WHERE account_scope = ? AND value = 'account-cursor'",
                    {accountA}),
              1);
}

} // namespace
