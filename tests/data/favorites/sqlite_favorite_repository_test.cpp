/*
 * Runs the favorites repository against a real database file, a manual clock and sequential ids. A
 * local toggle writes a state row and usually a queue entry, which a sync reads, marks as
 * attempted and acknowledges; changes from the server arrive with a version and a cursor. All of
 * it is kept per account scope, and the scope activated last decides which rows the calls without
 * a scope argument reach. The tests drive the repository's methods and then often read the tables
 * directly with SQL, so they depend on table and column names too. Steps run strictly one after
 * another, except where a test holds back a task.
 */
#include "data/repositories/sqlite_favorite_repository.h"

#include "core/errors.h"
#include "data/local/favorite_tables.h"
#include "scoped_store_test_support.h"


namespace {

// One favorite_states row as the checks need it. `serverVersion` is empty for a recipe the server
// has not reported yet, and `updatedAt` is in seconds since the epoch.
struct StoredFavoriteState
{
    bool isFavorite;
    std::optional<qint64> serverVersion;
    qint64 updatedAt;
};

class FavoriteStoreTest : public ScopedStoreTest
{
protected:
    // Built on first use and then reused, because the active scope lives in the repository: a new
    // instance for each call would lose what activateAccountScope set.
    SqliteFavoriteRepository &store()
    {
        if (!_store) {
            _store = std::make_unique<SqliteFavoriteRepository>(database(), _clock, _ids);
        }
        return *_store;
    }

    std::optional<StoredFavoriteState> state(const QString &scope, const QString &recipeId);

    std::optional<QString> metadata(const QString &scope, const QString &key)
    {
        const SqlRows found =
            rows("SELECT value FROM app_metadata WHERE account_scope = ? AND key = ?", {scope, key});
        // A missing row gives nullopt, which keeps it apart from a row that holds an empty value.
        return found.empty() ? std::nullopt : std::optional(found.front().text(u"value"));
    }

    std::unique_ptr<SqliteFavoriteRepository> _store;
};

std::optional<StoredFavoriteState> FavoriteStoreTest::state(const QString &scope, const QString &recipeId)
{
    const SqlRows found = rows("SELECT is_favorite, server_version, updated_at_utc FROM favorite_states "
                               "WHERE account_scope = ? AND recipe_id = ?",
                               {scope, recipeId});
    if (found.empty()) {
        return std::nullopt;
    }
    return StoredFavoriteState{found.front().boolean(u"is_favorite"), found.front().optionalInteger(u"server_version"),
                               found.front().integer(u"updated_at_utc")};
}

// The scope a new repository starts in and returns to when nullopt is activated.
const QString anonymous = QStringLiteral("anonymous");

TEST_F(FavoriteStoreTest, TogglesStoreTheStateAndQueueEveryChangeInOrder)
{
    runTask(store().setFavorite(QStringLiteral("r1"), true));
    runTask(store().setFavorite(QStringLiteral("r2"), true));
    // Only the last toggle happens 30 seconds later, so 1'700'000'030 below can come from no other
    // write.
    _clock->advanceSeconds(30);
    runTask(store().setFavorite(QStringLiteral("r1"), false));

    EXPECT_EQ(favoriteQueue(anonymous), (QStringList{"r1:1", "r2:1", "r1:0"}));
    EXPECT_EQ(runTask(store().getFavoriteRecipeIds()), QSet<QString>{"r2"});
    const auto r1 = state(anonymous, QStringLiteral("r1"));
    ASSERT_TRUE(r1);
    EXPECT_FALSE(r1->isFavorite); // the row stays, turned off
    EXPECT_EQ(r1->updatedAt, 1'700'000'030);
    const auto pending = runTask(store().getPendingOperations(100));
    ASSERT_EQ(pending.size(), 3);
    // The operation id is taken from the result itself, so this compares only the recipe and the
    // flag. The next check covers that ids differ between operations.
    EXPECT_EQ(pending[2], (PendingFavoriteOperation{pending[2].operationId, "r1", false}));
    EXPECT_NE(pending[0].operationId, pending[2].operationId);
    // The argument caps the batch: 3 operations are queued and 2 come back.
    EXPECT_EQ(runTask(store().getPendingOperations(2)).size(), 2);
}

TEST_F(FavoriteStoreTest, AnUnchangedFlagIsQueuedAgainOnlyAfterTheQueuedChangeWasAttempted)
{
    runTask(store().setFavorite(QStringLiteral("r1"), true));
    _clock->advanceSeconds(5);
    // Setting the same flag while its entry is still unattempted adds no second entry, yet the
    // state row takes the new time.
    runTask(store().setFavorite(QStringLiteral("r1"), true));
    EXPECT_EQ(favoriteQueue(anonymous), QStringList{"r1:1"});
    EXPECT_EQ(state(anonymous, QStringLiteral("r1"))->updatedAt, 1'700'000'005);

    const auto pending = runTask(store().getPendingOperations(100));
    // After an attempt the old entry no longer stands in for a new change, so the same flag is
    // queued once more beside it.
    runTask(store().markOperationsAttempted({pending[0].operationId}));
    runTask(store().setFavorite(QStringLiteral("r1"), true));
    EXPECT_EQ(favoriteQueue(anonymous), (QStringList{"r1:1", "r1:1"}));
}

TEST_F(FavoriteStoreTest, IdentifiersAndScopesFollowTheIdentifierRule)
{
    struct Case
    {
        QString value;
        bool accepted;
    };
    // The limits are 1 and 128 characters, tried at 128 and 129. Text made only of whitespace
    // counts as empty, the no-break space included, while spaces around other text are accepted.
    const Case cases[] = {{QString(), false},
                          {QStringLiteral(" \t\u00a0"), false},
                          {QString(129, QLatin1Char('x')), false},
                          {QString(128, QLatin1Char('x')), true},
                          {QStringLiteral(" padded "), true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        if (c.accepted) {
            runTask(store().setFavorite(c.value, true));
        } else {
            const auto error = expectThrows<ArgumentError>(store().setFavorite(c.value, true));
            EXPECT_EQ(error.name(), QStringLiteral("recipeId"));
            EXPECT_EQ(error.message(), QStringLiteral("must contain 1-128 characters"));
            const auto scopeError = expectThrows<ArgumentError>(store().activateAccountScope(c.value));
            EXPECT_EQ(scopeError.name(), QStringLiteral("accountScope"));
        }
    }
    // None of the refused scopes became active, and only the two accepted identifiers left a row.
    EXPECT_EQ(store().activeAccountScope(), anonymous);
    EXPECT_EQ(count("SELECT COUNT(*) FROM favorite_states"), 2);
}

TEST_F(FavoriteStoreTest, AttemptsAndAcknowledgementsTouchOnlyTheListedOperationsOfTheActiveScope)
{
    runTask(store().setFavorite(QStringLiteral("r1"), true));
    runTask(store().setFavorite(QStringLiteral("r2"), true));
    // Kept to compare with the ids after the move into the account.
    const auto anonymousOps = runTask(store().getPendingOperations(100));
    runTask(store().activateAccountScope(accountA)); // moves both into the account
    runTask(store().setFavorite(QStringLiteral("r3"), true));
    const auto ops = runTask(store().getPendingOperations(100));
    ASSERT_EQ(ops.size(), 3);

    // The first operation is listed twice and one id does not exist. The sum of 2 shows one
    // attempt each for the first and third: duplicates count once within a call and unknown ids
    // are ignored. The empty list that follows changes nothing.
    runTask(store().markOperationsAttempted({ops[0].operationId, ops[0].operationId, ops[2].operationId, "unknown"}));
    runTask(store().markOperationsAttempted({}));
    EXPECT_EQ(count("SELECT SUM(attempt_count) FROM pending_favorite_operations"), 2);
    EXPECT_EQ(count("SELECT attempt_count FROM pending_favorite_operations WHERE operation_id = ?",
                    {ops[0].operationId}),
              1);

    // Acknowledging removes the entry; naming it twice takes away nothing more than r2's.
    runTask(store().acknowledgeOperations({ops[1].operationId, ops[1].operationId}));
    EXPECT_EQ(favoriteQueue(accountA), (QStringList{"r1:1", "r3:1"}));

    // Signed out, the account's operations are out of reach.
    runTask(store().activateAccountScope(std::nullopt));
    // The id is a real one, but its row belongs to accountA. Operations are matched by scope as
    // well as by id, so neither call reaches it.
    runTask(store().markOperationsAttempted({ops[0].operationId}));
    runTask(store().acknowledgeOperations({ops[0].operationId}));
    EXPECT_EQ(favoriteQueue(accountA), (QStringList{"r1:1", "r3:1"}));
    EXPECT_EQ(count("SELECT attempt_count FROM pending_favorite_operations WHERE operation_id = ?",
                    {ops[0].operationId}),
              1);
    EXPECT_EQ(anonymousOps[0].operationId, ops[0].operationId); // moved ops keep their ids
}

TEST_F(FavoriteStoreTest, RemoteChangesApplyByVersionAndYieldToQueuedLocalChanges)
{
    // Sets the ground for the cases: "stored" is known at server version 5 with nothing queued,
    // and "local" has a queued change and no server version.
    runTask(store().applyRemoteChanges({{"stored", true, 5, at(1'600'000'000)}}, QStringLiteral("c1")));
    runTask(store().setFavorite(QStringLiteral("local"), true));

    struct Case
    {
        const char *name;
        RemoteFavoriteChange change;
        StoredFavoriteState expected;
    };
    // The cases build on each other and must stay in this order: "stored" goes from version 5
    // through an equal 5 to 9. For "local" the server's version 2 is recorded, but the flag and
    // the time remain those of the queued change.
    const Case cases[] = {
        {"lower version is skipped", {"stored", false, 4, at(1'600'000'100)}, {true, 5, 1'600'000'000}},
        {"equal version is applied again", {"stored", false, 5, at(1'600'000'200)}, {false, 5, 1'600'000'200}},
        {"higher version is applied", {"stored", true, 9, at(1'600'000'300)}, {true, 9, 1'600'000'300}},
        {"queued local change keeps its flag", {"local", false, 2, at(1'600'000'400)}, {true, 2, 1'700'000'000}},
        {"new recipe is inserted", {"new", true, 1, at(1'600'000'500)}, {true, 1, 1'600'000'500}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        runTask(store().applyRemoteChanges({c.change}, QStringLiteral("next")));
        const auto stored = state(anonymous, c.change.recipeId);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->isFavorite, c.expected.isFavorite);
        EXPECT_EQ(stored->serverVersion, c.expected.serverVersion);
        EXPECT_EQ(stored->updatedAt, c.expected.updatedAt);
    }

    // Once acknowledged, the next server change wins.
    const auto pending = runTask(store().getPendingOperations(100));
    // "local" was the only local toggle so far, so the first pending operation is its own. With it
    // gone, nothing shields the flag from version 3.
    runTask(store().acknowledgeOperations({pending[0].operationId}));
    runTask(store().applyRemoteChanges({{"local", false, 3, at(1'600'000'600)}}, QStringLiteral("next")));
    EXPECT_FALSE(state(anonymous, QStringLiteral("local"))->isFavorite);
    // A local toggle keeps the server version.
    runTask(store().setFavorite(QStringLiteral("stored"), false));
    // The version 9 from the last server change must survive, or an older server change could pass
    // for a newer one.
    EXPECT_EQ(state(anonymous, QStringLiteral("stored"))->serverVersion, 9);
}

TEST_F(FavoriteStoreTest, RemoteChangesStoreTheirCursorAllOrNothing)
{
    // A page without changes still moves the cursor forward.
    runTask(store().applyRemoteChanges({}, QStringLiteral("cursor-1")));
    EXPECT_EQ(runTask(store().getSyncCursor()), QStringLiteral("cursor-1"));

    const auto blank = expectThrows<ArgumentError>(store().applyRemoteChanges({{"r1", true, 1, at(1)}}, " \t"));
    EXPECT_EQ(blank.name(), QStringLiteral("cursor"));
    EXPECT_EQ(blank.message(), QStringLiteral("must not be empty"));

    // The valid change for r1 comes first in the list, so the count of 0 below shows that a bad
    // entry later on keeps the earlier one from being stored as well.
    const auto badId = expectThrows<ArgumentError>(store().applyRemoteChanges(
        {{"r1", true, 1, at(1)}, {QString(), true, 1, at(1)}}, QStringLiteral("cursor-2")));
    EXPECT_EQ(badId.name(), QStringLiteral("change.recipeId"));

    EXPECT_EQ(count("SELECT COUNT(*) FROM favorite_states"), 0);
    EXPECT_EQ(runTask(store().getSyncCursor()), QStringLiteral("cursor-1"));
}

TEST_F(FavoriteStoreTest, DeviceIdentityIsCreatedOnceAndRotationDropsOnlyTheFavoritesCursor)
{
    // The variant with a scope argument works on accountA while the anonymous scope is still the
    // active one.
    const QString first = runTask(store().getOrCreateDeviceIdForAccountScope(accountA));
    EXPECT_EQ(runTask(store().getOrCreateDeviceIdForAccountScope(accountA)), first);
    EXPECT_NE(runTask(store().getOrCreateDeviceId()), first); // the anonymous scope has its own

    runTask(store().activateAccountScope(accountA));
    runTask(store().applyRemoteChanges({}, QStringLiteral("favorites-cursor")));
    // Written straight into the table as another feature's cursor, to show that the rotation does
    // not clear the whole scope.
    runTask(database()->insert(AppMetadataCompanion{
        .accountScope = accountA, .key = QStringLiteral("recipe_collections_sync_cursor"), .value = "kept"}));

    const QString rotated = runTask(store().rotateDeviceIdentity());
    EXPECT_NE(rotated, first);
    EXPECT_EQ(runTask(store().getOrCreateDeviceId()), rotated);
    // The favorites cursor goes with the old device id, so the next pull under the new id starts
    // from the beginning.
    EXPECT_EQ(runTask(store().getSyncCursor()), std::nullopt);
    EXPECT_EQ(metadata(accountA, QStringLiteral("recipe_collections_sync_cursor")), QStringLiteral("kept"));

    const auto error = expectThrows<ArgumentError>(store().rotateDeviceIdentityForAccountScope(QString()));
    EXPECT_EQ(error.name(), QStringLiteral("accountScope"));
}

TEST_F(FavoriteStoreTest, SigningInMovesTheAnonymousFavoritesIntoTheAccount)
{
    // The account, from an earlier session: r1 off (server version 3), r3 on.
    runTask(store().activateAccountScope(accountA));
    // Remote changes queue nothing, so the account's own queue is empty before the sign-in.
    runTask(store().applyRemoteChanges({{"r1", false, 3, at(1'600'000'000)}, {"r3", true, 4, at(1'600'000'000)}},
                                       QStringLiteral("account-cursor")));
    runTask(store().activateAccountScope(std::nullopt));

    // Anonymous: r2 on and off again (both queued), r1 on with its change
    // already acknowledged, and a device id.
    _clock->advanceSeconds(10);
    runTask(store().setFavorite(QStringLiteral("r2"), true));
    runTask(store().setFavorite(QStringLiteral("r2"), false));
    runTask(store().setFavorite(QStringLiteral("r1"), true));
    // The queue is r2 on, r2 off, r1 on, so index 2 is r1's operation. Removing it leaves r1
    // switched on with no queue entry to carry that to the account.
    runTask(store().acknowledgeOperations({runTask(store().getPendingOperations(100)).at(2).operationId}));
    const QString deviceId = runTask(store().getOrCreateDeviceId());

    runTask(store().activateAccountScope(accountA));

    EXPECT_EQ(store().activeAccountScope(), accountA);
    // r1 comes from the anonymous scope and r3 from the account; r2 ended switched off and is not
    // listed.
    EXPECT_EQ(runTask(store().getFavoriteRecipeIds()), (QSet<QString>{"r1", "r3"}));
    const auto r1 = state(accountA, QStringLiteral("r1"));
    EXPECT_TRUE(r1->isFavorite); // the anonymous state wins …
    EXPECT_EQ(r1->serverVersion, 3); // … and the account's version stays
    EXPECT_EQ(r1->updatedAt, 1'700'000'010);
    EXPECT_EQ(state(accountA, QStringLiteral("r2"))->serverVersion, std::nullopt);
    // The anonymous queue keeps its place ahead of the change queued for r1.
    EXPECT_EQ(favoriteQueue(accountA), (QStringList{"r2:1", "r2:0", "r1:1"}));
    // The account had no device id and takes over the anonymous one; its own cursor stays as it
    // was.
    EXPECT_EQ(metadata(accountA, QStringLiteral("device_id")), deviceId);
    EXPECT_EQ(metadata(accountA, QStringLiteral("favorites_sync_cursor")), QStringLiteral("account-cursor"));
    // States, queue and metadata are moved, not copied: no row of the three tables remains in the
    // anonymous scope.
    EXPECT_EQ(count("SELECT (SELECT COUNT(*) FROM favorite_states WHERE account_scope = ?1) + "
                    "(SELECT COUNT(*) FROM pending_favorite_operations WHERE account_scope = ?1) + "
                    "(SELECT COUNT(*) FROM app_metadata WHERE account_scope = ?1)",
                    {anonymous}),
              0);

    // Signing out shows nothing and keeps the account; signing in again brings
    // it back without queueing anything new.
    runTask(store().activateAccountScope(std::nullopt));
    EXPECT_TRUE(runTask(store().getFavoriteRecipeIds()).isEmpty());
    runTask(store().activateAccountScope(accountA));
    EXPECT_EQ(runTask(store().getFavoriteRecipeIds()), (QSet<QString>{"r1", "r3"}));
    EXPECT_EQ(favoriteQueue(accountA), (QStringList{"r2:1", "r2:0", "r1:1"}));
}

TEST_F(FavoriteStoreTest, SigningInKeepsAnAccountDeviceIdAndFinishesWritesStartedBefore)
{
    const QString accountDevice = runTask(store().getOrCreateDeviceIdForAccountScope(accountA));
    // Now both scopes have a device id, and the account's must win.
    runTask(store().getOrCreateDeviceId());

    // Started before the switch: written in the anonymous scope, then adopted.
    QCoro::Task<> write = store().setFavorite(QStringLiteral("r9"), true);
    // The write has begun but nobody has waited for it. The switch has to let it finish first, or
    // r9 would land in the anonymous scope after that scope was emptied.
    runTask(store().activateAccountScope(accountA));
    runTask(std::move(write));

    EXPECT_EQ(metadata(accountA, QStringLiteral("device_id")), accountDevice);
    EXPECT_EQ(runTask(store().getFavoriteRecipeIds()), QSet<QString>{"r9"});
    EXPECT_EQ(favoriteQueue(accountA), QStringList{"r9:1"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM favorite_states WHERE account_scope = ?", {anonymous}), 0);
}

TEST_F(FavoriteStoreTest, TheWatchedSetFollowsCommittedChangesOfItsScope)
{
    // Declared before the subscription, like `seen`, so both outlive it and no delivery can reach
    // a destroyed object.
    QObject context;
    std::vector<QSet<QString>> seen;
    Subscription subscription =
        store().watchFavoriteRecipeIds(&context, [&](QSet<QString> ids) { seen.push_back(ids); }, {});
    runTask(store().setFavorite(QStringLiteral("r1"), true));
    runTask(store().setFavorite(QStringLiteral("r2"), true));
    runTask(database()->read([](SqlExecutor &) { return 0; })); // let the watch catch up

    ASSERT_FALSE(seen.empty());
    // The first delivery is the set as it was before the toggles. Only the first and last are
    // checked, so the test does not depend on how many come between.
    EXPECT_TRUE(seen.front().isEmpty());
    EXPECT_EQ(seen.back(), (QSet<QString>{"r1", "r2"}));
}

} // namespace
