/*
 * Exercises the local side of the SQLite collection store: creating, listing and deleting
 * collections, and adding or removing recipes. Tests start in the anonymous scope, and those that
 * need an account activate it themselves. A user action changes rows and also adds operations to a
 * queue, so most tests compare the listing with the queue or with the raw tables. Deletions leave
 * tombstones with a time, which is why the clock is moved forward by hand between steps.
 */
#include "collection_store_test_support.h"

#include "core/errors.h"
#include "data/local/collection_tables.h"

namespace {

TEST_F(CollectionStoreTest, TheDefaultCollectionIsCreatedOnceAndListedFirst)
{
    // Summer is made first and a minute earlier, so neither creation order nor time can be what
    // puts the default collection at the top of the list.
    const RecipeCollection summer = runTask(store().createCollection(QStringLiteral("Summer"), RecipeCollectionIcon::Summer));
    _clock->advanceSeconds(60);
    runTask(store().ensureDefaultCollection());
    // The second call finds the collection in place. It adds neither a row nor an operation.
    runTask(store().ensureDefaultCollection());

    const QList<RecipeCollection> collections = runTask(store().getCollections());
    ASSERT_EQ(collections.size(), 2);
    EXPECT_EQ(collections[0], (RecipeCollection{kDefaultRecipeCollectionId, "Kedvencek",
                                                RecipeCollectionIcon::Favorites, true, 0}));
    EXPECT_EQ(collections[1], summer);
    // The queue keeps the order of the writes, Summer first, although the listing puts the default
    // collection first.
    EXPECT_EQ(queue(anonymous),
              (QStringList{"upsertCollection " + summer.id + " Summer", "upsertCollection default Kedvencek"}));
}

TEST_F(CollectionStoreTest, NamesAreNormalizedAndLimitedTo48Units)
{
    // A name as typed and the form in which it is stored. An empty optional means that the name
    // must be refused.
    struct Case
    {
        QString name;
        std::optional<QString> stored;
    };
    // Runs of white space, including tabs, line breaks and the no-break space, shrink to one
    // space, and the ends are trimmed. The length is measured afterwards: 47 letters, one space
    // and "c" make 49, which is one too many, while 48 letters just fit. The last name has nothing
    // left, since the byte order mark counts as space too.
    const Case cases[] = {
        {QStringLiteral("  Grill \t night\n\u00a0 out "), QStringLiteral("Grill night out")},
        {QString(48, QLatin1Char('a')), QString(48, QLatin1Char('a'))},
        {QStringLiteral("  ") + QString(47, QLatin1Char('b')) + QStringLiteral("  \t c"), std::nullopt}, // 49 after
        {QStringLiteral(" \t\r\n\ufeff"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        if (c.stored) {
            const RecipeCollection created = runTask(store().createCollection(c.name, RecipeCollectionIcon::Quick));
            EXPECT_EQ(created.name, *c.stored);
            // The returned object and the stored row are checked apart, so normalizing just one of
            // them would be noticed.
            EXPECT_EQ(rows("SELECT name FROM recipe_collections WHERE collection_id = ?", {created.id})
                          .front()
                          .text(u"name"),
                      *c.stored);
        } else {
            const auto error = expectThrows<ArgumentError>(store().createCollection(c.name, RecipeCollectionIcon::Quick));
            EXPECT_EQ(error.name(), QStringLiteral("name"));
            EXPECT_EQ(error.message(), QStringLiteral("must contain 1-48 characters"));
        }
    }
    // Two names were accepted and queued one upsert each. The refused names must leave nothing in
    // the queue.
    EXPECT_EQ(count("SELECT COUNT(*) FROM pending_recipe_collection_operations"), 2);
}

TEST_F(CollectionStoreTest, TheDefaultCollectionSurvivesEveryDeleteAttempt)
{
    runTask(store().activateAccountScope(accountA));
    // A second default by flag, as another installation might have made it.
    runTask(store().applyRemoteChanges({{RecipeCollectionChangeKind::Collection, "server-default", std::nullopt,
                                         QStringLiteral("Other"), std::nullopt, true, false, 1, at(1)}},
                                       QStringLiteral("c")));
    const qint64 queued = count("SELECT COUNT(*) FROM pending_recipe_collection_operations");

    // The fixed id is refused as a bad argument with a message of its own and an empty argument
    // name.
    const auto byId = expectThrows<ArgumentError>(store().deleteCollection(kDefaultRecipeCollectionId));
    EXPECT_EQ(byId.name(), QString());
    EXPECT_EQ(byId.message(), QStringLiteral("The default collection cannot be deleted."));
    // A collection that is a default by flag gets the same answer as one that does not exist, so
    // callers cannot tell the two apart by the error.
    for (const QString &id : {QStringLiteral("server-default"), QStringLiteral("missing")}) {
        const auto error = expectThrows<StateError>(store().deleteCollection(id));
        EXPECT_EQ(error.message(), QStringLiteral("Collection not found."));
    }

    // Both defaults are still live, the fixed one and "server-default", and the refused calls
    // queued nothing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM recipe_collections WHERE deleted_at_utc IS NULL"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM pending_recipe_collection_operations"), queued);
}

TEST_F(CollectionStoreTest, DeletingTombstonesTheCollectionAndItsMemberships)
{
    const RecipeCollection camping = runTask(store().createCollection(QStringLiteral("Camping"), RecipeCollectionIcon::Camping));
    runTask(store().ensureDefaultCollection());
    runTask(store().setRecipeMembership(camping.id, QStringLiteral("r1"), true));
    runTask(store().setRecipeMembership(kDefaultRecipeCollectionId, QStringLiteral("r1"), true));
    // The clock starts at 1'700'000'000, so the deletion below is stamped 1'700'000'090. That
    // proves the tombstone carries the time of the deletion, not of the earlier adding.
    _clock->advanceSeconds(90);

    runTask(store().deleteCollection(camping.id));

    EXPECT_EQ(listed(), QStringList{"Kedvencek:1"});
    // The recipe was in two collections. Deleting one must leave its membership in the other
    // alone.
    EXPECT_EQ(runTask(store().getCollectionIdsForRecipe(QStringLiteral("r1"))), QSet<QString>{kDefaultRecipeCollectionId});
    EXPECT_TRUE(runTask(store().getRecipeIds(camping.id)).isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM recipe_collection_items WHERE collection_id = ? AND deleted_at_utc = ?",
                    {camping.id, 1'700'000'090}),
              1);
    EXPECT_EQ(queue(anonymous).last(), "deleteCollection " + camping.id);
    // A tombstoned collection counts as missing for later calls: it can be neither deleted again
    // nor given recipes.
    const auto again = expectThrows<StateError>(store().deleteCollection(camping.id));
    EXPECT_EQ(again.message(), QStringLiteral("Collection not found."));
    const auto add = expectThrows<StateError>(store().setRecipeMembership(camping.id, QStringLiteral("r2"), true));
    EXPECT_EQ(add.message(), QStringLiteral("Collection not found."));
}

TEST_F(CollectionStoreTest, MembershipsTombstoneComeBackAndQueueOnlyRealChanges)
{
    runTask(store().activateAccountScope(accountA)); // attempts are counted for an account only
    const QString id = kDefaultRecipeCollectionId;
    runTask(store().setRecipeMembership(id, QStringLiteral("r1"), true));
    _clock->advanceSeconds(10);
    // The waiting operation already says the same thing, so no second one is queued.
    runTask(store().setRecipeMembership(id, QStringLiteral("r1"), true)); // already a member, already queued
    // Removing a recipe that was not added writes no row and queues nothing. A tombstone here
    // would make the unfiltered row query below ambiguous.
    runTask(store().setRecipeMembership(id, QStringLiteral("r2"), false)); // not a member
    runTask(store().setRecipeMembership(id, QStringLiteral("r1"), false));
    EXPECT_EQ(listed(), QStringList{"Kedvencek:0"});
    _clock->advanceSeconds(10);
    // The tombstoned row is revived instead of replaced. It keeps its first added time, gets
    // 1'700'000'020 as its updated time after two steps of 10 seconds, and loses its deletion
    // time.
    runTask(store().setRecipeMembership(id, QStringLiteral("r1"), true));

    EXPECT_EQ(queue(accountA),
              (QStringList{"upsertCollection default Kedvencek", "setMembership default r1 in",
                           "setMembership default r1 out", "setMembership default r1 in"}));
    const SqlRow item = rows("SELECT added_at_utc, updated_at_utc, deleted_at_utc FROM recipe_collection_items").front();
    EXPECT_EQ(item.integer(u"added_at_utc"), 1'700'000'000); // the first time it was added
    EXPECT_EQ(item.integer(u"updated_at_utc"), 1'700'000'020);
    EXPECT_EQ(item.optionalInteger(u"deleted_at_utc"), std::nullopt);
    EXPECT_EQ(listed(), QStringList{"Kedvencek:1"});

    // Once the queued change was attempted, the same change is queued again.
    const auto pending = runTask(store().getPendingOperations(100));
    // An attempted operation may already have left the device, so it no longer stands in for a new
    // request. The repeated add that was dropped earlier is now queued, and four entries become
    // five.
    runTask(store().markOperationsAttempted({pending.last().operationId}));
    runTask(store().setRecipeMembership(id, QStringLiteral("r1"), true));
    EXPECT_EQ(queue(accountA).size(), 5);
}

TEST_F(CollectionStoreTest, AddingManyRecipesAtOnceWritesAllOrNothing)
{
    runTask(store().ensureDefaultCollection());
    const QString id = kDefaultRecipeCollectionId;
    // Prepares the different starting states for the bulk call: r1 is a member, r2 is a tombstone
    // and r3 has no row yet.
    runTask(store().setRecipeMembership(id, QStringLiteral("r1"), true));
    runTask(store().setRecipeMembership(id, QStringLiteral("r2"), true));
    runTask(store().setRecipeMembership(id, QStringLiteral("r2"), false));

    // The bulk call gives r3 twice. Just r2 and r3 are real changes, so two operations join the
    // four already queued: r1 is skipped and the repeated r3 counts once.
    runTask(store().addRecipesToCollection(id, {"r1", "r2", "r3", "r3"}));

    EXPECT_EQ(runTask(store().getRecipeIds(id)), (QSet<QString>{"r1", "r2", "r3"}));
    EXPECT_EQ(queue(anonymous),
              (QStringList{"upsertCollection default Kedvencek", "setMembership default r1 in",
                           "setMembership default r2 in", "setMembership default r2 out",
                           "setMembership default r2 in", "setMembership default r3 in"}));

    const qint64 items = count("SELECT COUNT(*) FROM recipe_collection_items");
    // The unknown collection fails the call, and the unchanged row count shows that no membership
    // for r4 was left behind.
    const auto error = expectThrows<StateError>(store().addRecipesToCollection(QStringLiteral("missing"), {"r4"}));
    EXPECT_EQ(error.message(), QStringLiteral("Collection not found."));
    EXPECT_EQ(count("SELECT COUNT(*) FROM recipe_collection_items"), items);
}

TEST_F(CollectionStoreTest, RemovingARecipeEverywhereLeavesOtherRecipesAlone)
{
    runTask(store().ensureDefaultCollection());
    const RecipeCollection family = runTask(store().createCollection(QStringLiteral("Family"), RecipeCollectionIcon::Family));
    for (const QString &collection : {kDefaultRecipeCollectionId, family.id}) {
        runTask(store().setRecipeMembership(collection, QStringLiteral("r1"), true));
        runTask(store().setRecipeMembership(collection, QStringLiteral("r2"), true));
    }

    runTask(store().removeRecipeFromAllCollections(QStringLiteral("r1")));

    EXPECT_TRUE(runTask(store().getCollectionIdsForRecipe(QStringLiteral("r1"))).isEmpty());
    EXPECT_EQ(runTask(store().getRecipeIds(family.id)), QSet<QString>{"r2"});
    EXPECT_EQ(listed(), (QStringList{"Kedvencek:1", "Family:1"}));
    // One removal is queued for each of the two collections that held r1, so the server learns of
    // both.
    EXPECT_EQ(count("SELECT COUNT(*) FROM pending_recipe_collection_operations WHERE is_member = 0"), 2);
}

TEST_F(CollectionStoreTest, UnknownIconKeysReadAsFavoritesAndWatchedIdsNeedAValidId)
{
    // The row is inserted directly because createCollection takes an icon value and could not
    // write an unknown key. "Summer" with a capital letter does not match a key, so it is read as
    // Favorites instead of failing the whole listing.
    runTask(database()->insert(RecipeCollectionsCompanion{.accountScope = anonymous,
                                                          .collectionId = QStringLiteral("c1"),
                                                          .name = QStringLiteral("Imported"),
                                                          .iconKey = QStringLiteral("Summer"),
                                                          .createdAtUtc = at(1),
                                                          .updatedAtUtc = at(1)}));
    EXPECT_EQ(runTask(store().getCollections()).back().icon, RecipeCollectionIcon::Favorites);
    // Unknown keys quietly become Favorites, so a misspelt key for another icon would not raise an
    // error. Going from icon to name and back brings such a mistake to light.
    for (const RecipeCollectionIcon icon : allRecipeCollectionIcons) {
        EXPECT_EQ(parseRecipeCollectionIcon(recipeCollectionIconName(icon)), icon);
    }

    for (const QString &bad : {QString(), QStringLiteral("  "), QString(201, QLatin1Char('c'))}) {
        // A bad id is refused within the call itself, not through the error callback, so a plain
        // try block is used here. Two spaces are refused like an empty id, and 201 characters are
        // one over the limit.
        try {
            (void)store().watchRecipeIds(bad, nullptr, {}, {});
            ADD_FAILURE() << "accepted " << bad.size() << " characters";
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.name(), QStringLiteral("collectionId"));
            EXPECT_EQ(error.message(), QStringLiteral("must contain 1-200 characters"));
        }
    }
}

} // namespace
