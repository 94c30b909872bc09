/*
 * Adds a grill event's recipes to the shopping list through the service and compares the number of
 * written lines with a count worked out from the catalog itself. The fixture takes three recipe
 * ids from the bundled catalog, and the list writes to a database file in a temporary folder. The
 * test first adds an event with an unknown recipe and looks for leftover rows, then adds the good
 * event twice. That order matters: the expected count holds only while the table is empty.
 */
#include "core/clock.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_shopping_list_repository.h"
#include "data/services/grill_events/grill_event_shopping_service.h"
#include "data/stores/local_recipe_repository.h"
#include "support/task_helpers.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The shipped catalog and the shopping list over a real file.
class GrillEventShoppingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_dir.isValid());
        database = std::make_shared<PyrelloDatabase>(_dir.filePath(QStringLiteral("pyrello.sqlite")));
        list = std::make_shared<SqliteShoppingListRepository>(database, clock);
        const QList<RecipeSummary> summaries = runTask(catalog->fetchRecipeSummaries());
        // The loop below reads indexes 0 to 2, so a shorter catalog has to stop here.
        ASSERT_GE(summaries.size(), 3);
        for (int i = 0; i < 3; ++i) {
            recipeIds.append(summaries[i].id);
        }
    }

    // The folder is declared last and is therefore destroyed first, so the database must be closed
    // before that.
    void TearDown() override { runTask(database->close()); }

    static GrillEvent event(QStringList recipes)
    {
        const QDateTime created = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        return GrillEvent(GrillEvent::Fields{.eventId = QStringLiteral("e1"),
                                             .name = QStringLiteral("Party"),
                                             .servingAtUtc = created.addDays(1),
                                             .recipeIds = std::move(recipes),
                                             .createdAtUtc = created,
                                             .updatedAtUtc = created});
    }

    // The distinct line keys of each recipe, summed: what a first add writes.
    int distinctLines()
    {
        int lines = 0;
        for (const QString &id : recipeIds) {
            // A new set for each recipe: a key that two recipes share counts twice, because the
            // list keeps a row per recipe. Keys {a, b} and {a} make 3 lines, not 2.
            QSet<QString> keys;
            const RecipeDetail recipe = *runTask(catalog->fetchRecipeById(id));
            for (const QString &line : recipe.ingredients) {
                if (const QString key = normalizeShoppingListKey(line); !key.isEmpty()) {
                    keys.insert(key);
                }
            }
            lines += int(keys.size());
        }
        return lines;
    }

    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
    std::shared_ptr<LocalRecipeRepository> catalog = LocalRecipeRepository::bundled();
    std::shared_ptr<PyrelloDatabase> database;
    std::shared_ptr<SqliteShoppingListRepository> list;
    QStringList recipeIds;

private:
    QTemporaryDir _dir;
};

TEST_F(GrillEventShoppingTest, AnEventAddsEveryRecipeOnceOrNothingWhenOneIsGone)
{
    GrillEventShoppingService service(catalog, list);

    QStringList withMissing = recipeIds;
    // At index 1 the unknown id has a good recipe before it, so a service that wrote while still
    // looking up recipes would leave rows behind.
    withMissing.insert(1, QStringLiteral("00000000-0000-4000-8000-000000000000"));
    try {
        runTask(service.addEvent(event(withMissing)));
        ADD_FAILURE() << "an event with a missing recipe was added";
    } catch (const GrillEventShoppingIncompleteException &error) {
        EXPECT_STREQ(error.what(), "GrillEventShoppingIncompleteException: an event recipe is unavailable");
    }
    EXPECT_EQ(runTask(database->customSelect("SELECT COUNT(*) FROM shopping_list_items")).front().at(0).toInteger(), 0);

    const int expected = distinctLines();
    // With 0 expected lines the first add would look the same as the repeated one.
    ASSERT_GT(expected, 0);
    EXPECT_EQ(runTask(service.addEvent(event(recipeIds))).addedLines, expected);
    EXPECT_EQ(runTask(service.addEvent(event(recipeIds))).addedLines, 0);
}

} // namespace
