/*
 * Checks the storage of the items ticked off before a cook, kept separately for each recipe. Tests
 * write through setChecked and clear, then look at the result through a watch, which delivers
 * whole sets, or through the table itself. Deliveries arrive through the event loop, so tests must
 * wait for them and cannot expect them straight after a write.
 */
#include "cook_store_fixture.h"

#include "core/errors.h"
#include "data/local/cook_preflight_table.h"
#include "data/repositories/sqlite_cook_preflight_repository.h"

#include <QTest>

namespace {

class CookPreflightRepositoryTest : public CookStoreTest
{
protected:
    void SetUp() override
    {
        // The base SetUp must run first, because the repository is built from the database and
        // clock it provides.
        CookStoreTest::SetUp();
        preflight = std::make_shared<SqliteCookPreflightRepository>(database, clock);
    }

    // Watches `recipeId` until `count` sets arrived; returns them all.
    std::vector<CookPreflightItems> watchUntil(const QString &recipeId, std::size_t count)
    {
        // Sets are added to the shared member, which is not cleared here. A second call in one
        // test would therefore count earlier deliveries too.
        Subscription subscription = preflight->watchChecked(
            &context, recipeId, [this](CookPreflightItems items) { delivered.push_back(std::move(items)); },
            [](std::exception_ptr) { ADD_FAILURE() << "the watch failed"; });
        // Runs the event loop for up to five seconds. A timeout marks the test as failed but still
        // returns whatever has arrived.
        EXPECT_TRUE(QTest::qWaitFor([&] { return delivered.size() >= count; }, 5000));
        return delivered;
    }

    std::shared_ptr<SqliteCookPreflightRepository> preflight;
    QObject context;
    std::vector<CookPreflightItems> delivered;
};

TEST_F(CookPreflightRepositoryTest, CheckedItemsAreKeptPerTrimmedRecipeAndCleared)
{
    // The spaces around the id are trimmed before storing, so this item belongs to the same recipe
    // as the ones below.
    runTask(preflight->setChecked(QStringLiteral("  ") + recipeA + QStringLiteral(" "),
                                  CookPreflightItem::SafeGrillArea, true));
    runTask(preflight->setChecked(recipeA, CookPreflightItem::RawAndReadySeparated, true));
    runTask(preflight->setChecked(recipeA, CookPreflightItem::RawAndReadySeparated, true)); // again: one row
    runTask(preflight->setChecked(recipeA, CookPreflightItem::ExtinguishingReady, true));
    runTask(preflight->setChecked(recipeA, CookPreflightItem::ExtinguishingReady, false));
    runTask(preflight->setChecked(recipeB, CookPreflightItem::CleanHandsAndSurfaces, true));

    EXPECT_EQ(watchUntil(recipeA, 1).back(),
              (CookPreflightItems{CookPreflightItem::SafeGrillArea, CookPreflightItem::RawAndReadySeparated}));
    const auto stored = runTask(database->select<CookPreflightChecksTable>("WHERE recipe_id = ? ORDER BY item_key",
                                                                          {recipeA}));
    // Three different items were touched, but the one that was unticked again leaves no row.
    // Sorted by key, "raw-and-ready-separated" comes before the safe grill area.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].itemKey, QStringLiteral("raw-and-ready-separated"));
    EXPECT_TRUE(stored[0].isChecked);
    EXPECT_EQ(stored[0].updatedAtUtc, at(t0));

    // Clearing trims the id as well, here a line break at its end.
    runTask(preflight->clear(recipeA + QStringLiteral("\n")));
    runTask(preflight->clear(QStringLiteral(" "))); // blank: nothing
    EXPECT_EQ(runTask(database->select<CookPreflightChecksTable>()).size(), 1u); // the other recipe's stays
}

TEST_F(CookPreflightRepositoryTest, TheWatchFollowsEveryCommittedChange)
{
    Subscription subscription = preflight->watchChecked(
        &context, recipeA, [this](CookPreflightItems items) { delivered.push_back(std::move(items)); }, {});
    // A new watch first delivers the current state, an empty set. Waiting for it before writing
    // makes sure that the second delivery comes from the change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 1; }, 5000));
    EXPECT_TRUE(delivered.back().isEmpty());

    runTask(preflight->setChecked(recipeA, CookPreflightItem::CleanHandsAndSurfaces, true));

    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 2; }, 5000));
    EXPECT_EQ(delivered.back(), CookPreflightItems{CookPreflightItem::CleanHandsAndSurfaces});
}

TEST_F(CookPreflightRepositoryTest, ABlankRecipeIdWatchesOneEmptySetAndCannotBeChecked)
{
    // Watching a blank id is harmless and yields an empty set, so a screen without a recipe needs
    // no special case. Writing under such an id would store an item that belongs to no recipe, so
    // that is refused.
    EXPECT_EQ(watchUntil(QStringLiteral(" \t"), 1), std::vector<CookPreflightItems>{CookPreflightItems{}});

    const auto error = expectThrows<ArgumentError>(
        preflight->setChecked(QStringLiteral(" "), CookPreflightItem::SafeGrillArea, true));
    EXPECT_EQ(error.name(), QStringLiteral("recipeId"));
    EXPECT_EQ(error.message(), QStringLiteral("Must not be empty."));
}

TEST(CookPreflightItemTest, EachItemHasItsStorageKey)
{
    // The keys stand in the order of allCookPreflightItems and are looked up by position, so a new
    // item needs its key at the matching place. Stored rows contain these texts, and changing one
    // would orphan existing ticks.
    const QStringList keys{"safe-grill-area", "extinguishing-ready", "ingredients-and-tools-ready",
                           "clean-hands-and-surfaces", "raw-and-ready-separated"};
    for (std::size_t i = 0; i < allCookPreflightItems.size(); ++i) {
        EXPECT_EQ(storageKey(allCookPreflightItems[i]), keys[int(i)]);
        EXPECT_EQ(cookPreflightItemFromStorageKey(keys[int(i)]), allCookPreflightItems[i]);
    }
    // Keys are compared with case, and an unknown one gives an empty result instead of an error.
    EXPECT_FALSE(cookPreflightItemFromStorageKey(QStringLiteral("Safe-grill-area")));
}

} // namespace
