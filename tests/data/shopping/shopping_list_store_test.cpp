/*
 * Tests the shopping list store from text normalization up to open watches. A line's key decides
 * which rows belong together: rows are stored per recipe and key, while a watch delivers one entry
 * per key with the recipes as its sources. The fixture therefore looks from two sides, with rows()
 * reading the table and entries() taking what a new watch delivers. Time comes from a manual clock
 * that moves only when a test advances it, so stored times can be compared exactly.
 */
#include "core/clock.h"
#include "core/errors.h"
#include "data/local/pyrello_database.h"
#include "data/local/shopping_list_table.h"
#include "data/repositories/sqlite_shopping_list_repository.h"
#include "support/task_helpers.h"
#include "support/utf8.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(ShoppingListKey, DisplayFormAndKey)
{
    const struct
    {
        QString text;
        QString display;
        QString key;
    } cases[] = {
        {s("  Vöröshagyma  "), s("Vöröshagyma"), s("vöröshagyma")},
        {s("2 db\u00a0\u00a0Vöröshagyma"), s("2 db Vöröshagyma"), s("2 db vöröshagyma")},
        {s("\t1 ek\tSÓ\n"), s("1 ek SÓ"), s("1 ek só")},
        {s("\ufeffPaprika \ufeff por"), s("Paprika por"), s("paprika por")},
        {s("a \u2003\u3000 b\u2028c"), s("a b c"), s("a b c")},
        {s("MiXeD CaSe"), s("MiXeD CaSe"), s("mixed case")},
        {s(" \u00a0\t\ufeff "), QString(), QString()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(shoppingListDisplayText(c.text), c.display) << c.text.toStdString();
        EXPECT_EQ(normalizeShoppingListKey(c.text), c.key) << c.text.toStdString();
    }
}

// The store over a real database file in a fresh folder and a manual clock.
class ShoppingListStoreTest : public ::testing::Test
{
protected:
    static constexpr qint64 t0 = 1'800'000'000;

    void SetUp() override
    {
        ASSERT_TRUE(_dir.isValid());
        database = std::make_shared<PyrelloDatabase>(_dir.filePath(QStringLiteral("pyrello.sqlite")));
        store = std::make_shared<SqliteShoppingListRepository>(database, clock);
    }

    // Members are destroyed in reverse order, the folder first, so the file is closed here while
    // its folder still exists.
    void TearDown() override { runTask(database->close()); }

    // The English title is the Hungarian one plus " (en)", so a test can tell which language was
    // resolved. Only id, title and ingredients differ between recipes.
    static RecipeDetail recipe(const QString &id, const QString &title, QStringList ingredients)
    {
        const LocalizedText dash({{QStringLiteral("hu"), QStringLiteral("-")}}, QStringLiteral("hu"));
        // The values are matched by position, so a change in the order of RecipeDetail's fields
        // has to be followed here.
        RecipeDetail detail{id, LocalizedText({{QStringLiteral("hu"), title},
                                               {QStringLiteral("en"), title + QStringLiteral(" (en)")}},
                                              QStringLiteral("hu")),
                            dash, dash, {}, std::move(ingredients), {}, {}, QStringLiteral("hu"),
                            QStringLiteral("reviewed"), {}, {}, std::nullopt, {}, {}};
        return detail;
    }

    // The list as the watch delivers it now.
    ShoppingListEntries entries()
    {
        std::optional<ShoppingListEntries> delivered;
        std::exception_ptr failure;
        // Declared after the two locals its callbacks write to, so it is destroyed before them.
        Subscription subscription = store->watchEntries(
            &context, [&](ShoppingListEntries list) { delivered = std::move(list); },
            [&](std::exception_ptr error) { failure = error; });
        // Runs the event loop until a list or a failure arrives. After 5 seconds the expectation
        // fails, and the empty list returned below is then no real result.
        EXPECT_TRUE(QTest::qWaitFor([&] { return delivered || failure; }, 5000));
        if (failure) {
            std::rethrow_exception(failure);
        }
        return delivered.value_or(ShoppingListEntries{});
    }

    std::vector<ShoppingListItemRow> rows()
    {
        // Rowid order is the order of insertion, which lets tests name a row by its index even
        // after it was renamed or checked.
        return runTask(database->select<ShoppingListItemsTable>("ORDER BY rowid"));
    }

    static QStringList texts(const ShoppingListEntries &list)
    {
        QStringList result;
        for (const ShoppingListEntry &entry : list) {
            result.append(entry.rawText + (entry.isChecked ? QStringLiteral(" [x]") : QString()));
        }
        return result;
    }

    // Item ids are the SHA-256, in hex, of an owner, a NUL and the key. The NUL keeps the two
    // parts apart: without it "ab" with "c" would hash like "a" with "bc".
    static QString sha(const QString &text)
    {
        return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime::fromSecsSinceEpoch(t0, Qt::UTC));
    std::shared_ptr<PyrelloDatabase> database;
    std::shared_ptr<SqliteShoppingListRepository> store;
    QObject context;

private:
    QTemporaryDir _dir;
};

const QString tarja = QStringLiteral("tarja");
const QString kolbasz = QStringLiteral("kolbasz");

TEST_F(ShoppingListStoreTest, ARecipeAddsEachKeyOnceAndAgainNothingKeepingChecks)
{
    // Five lines make three rows: the first and third share the key "1 kg tarja", and the fourth
    // is blank.
    const RecipeDetail pork = recipe(tarja, s("Tarja"),
                                     {s("1 kg  Tarja"), s("2 db vöröshagyma"), s("1 KG TARJA "), s(" \u00a0"),
                                      s("Só")});

    EXPECT_EQ(runTask(store->addRecipe(pork)), 3);
    runTask(store->setChecked(s("2 DB  vöröshagyma"), true));
    // Had the second add replaced the rows, their added time below would be t0 + 60.
    clock->advanceSeconds(60);
    EXPECT_EQ(runTask(store->addRecipe(pork)), 0);

    const auto stored = rows();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].itemId, sha(tarja + QChar(u'\0') + s("1 kg tarja")));
    EXPECT_EQ(stored[0].rawText, s("1 kg Tarja")); // the earlier of two lines of one key
    // The raw string needs the delimiter x because the text itself contains a parenthesis followed
    // by a quote, which would end a plain one.
    EXPECT_EQ(stored[0].recipeTitleJson, s(R"x({"hu":"Tarja","en":"Tarja (en)"})x"));
    EXPECT_EQ(stored[0].recipeTitleFallbackLanguageCode, s("hu"));
    EXPECT_EQ(stored[0].addedAtUtc, fromUnixSeconds(t0));
    EXPECT_TRUE(stored[1].isChecked);
    // Checked entries come after the open ones, so the second stored line is delivered last.
    EXPECT_EQ(texts(entries()), (QStringList{s("1 kg Tarja"), s("Só"), s("2 db vöröshagyma [x]")}));

    // A recipe without a usable line opens no transaction and adds nothing.
    EXPECT_EQ(runTask(store->addRecipes({recipe(kolbasz, s("Kolbász"), {s(" "), s("\ufeff")})})), 0);
}

TEST_F(ShoppingListStoreTest, ASharedLineIsOneEntryCheckedOnlyWhenEveryRowIs)
{
    runTask(store->addRecipes({recipe(tarja, s("Tarja"), {s("Só"), s("Faszén")}),
                               recipe(kolbasz, s("Kolbász"), {s("só"), s("Mustár")})}));

    auto list = entries();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].rawText, s("Só"));
    ASSERT_EQ(list[0].sources.size(), 2);
    EXPECT_EQ(list[0].sources[1].recipeTitle.resolve(AppLocale::fromTag(QStringLiteral("en"))), s("Kolbász (en)"));

    runTask(store->setChecked(s("só"), true));
    // Both rows of the line were checked by the one call, so the entry is checked and moves from
    // index 0 to the end.
    EXPECT_TRUE(entries()[2].isChecked);

    // Another recipe's row of the line comes in unchecked: the entry is open again, at that row's place.
    clock->advanceSeconds(5);
    EXPECT_EQ(runTask(store->addRecipe(recipe(QStringLiteral("csirke"), s("Csirke"), {s("SÓ"), s("Citrom")}))), 2);
    // The line now has two checked rows and an open one. Its text is the open row's "SÓ", and it
    // stands after "Mustár" because that row was added 5 seconds later.
    EXPECT_EQ(texts(entries()), (QStringList{s("Faszén"), s("Mustár"), s("SÓ"), s("Citrom")}));

    // Clearing the checked rows leaves the line with its open recipe only.
    runTask(store->clearChecked());
    list = entries();
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[2].sources.size(), 1);
    // Of six rows the two checked ones went.
    EXPECT_EQ(rows().size(), 4u);

    runTask(store->deleteEntry(s(" faszén ")));
    // A blank text has an empty key and must match no row, rather than clear the list.
    runTask(store->deleteEntry(s("  "))); // nothing
    EXPECT_EQ(texts(entries()), (QStringList{s("Mustár"), s("SÓ"), s("Citrom")}));
    runTask(store->clearAll());
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(ShoppingListStoreTest, ManualItemsJoinRecipeLinesAndRenameAlone)
{
    runTask(store->addRecipe(recipe(tarja, s("Tarja"), {s("Faszén")})));
    // The recipe's row with this key is no obstacle: only another manual row makes an add a
    // duplicate.
    EXPECT_TRUE(runTask(store->addManualItem(s("  faszén "))));
    EXPECT_FALSE(runTask(store->addManualItem(s("FASZÉN")))); // its key exists
    EXPECT_FALSE(runTask(store->addManualItem(s(" \t "))));
    EXPECT_FALSE(runTask(store->addManualItem(QString(501, QLatin1Char('x')))));
    EXPECT_TRUE(runTask(store->addManualItem(s("Papírtörlő"))));

    auto list = entries();
    ASSERT_EQ(list.size(), 2);
    EXPECT_TRUE(list[0].isManual);
    EXPECT_EQ(list[0].sources.size(), 1);
    const auto manual = rows()[1];
    // The id is hashed with "manual", while the recipe id column holds "__manual__"; the two must
    // not be swapped.
    EXPECT_EQ(manual.itemId, sha(s("manual") + QChar(u'\0') + s("faszén")));
    EXPECT_EQ(manual.recipeId, s("__manual__"));
    EXPECT_EQ(manual.recipeTitleJson, s(R"({"hu":"Kézi tétel","en":"Manual item"})"));

    // Renaming moves only the manual row; it keeps its check mark and added time.
    runTask(store->setChecked(s("faszén"), true));
    clock->advanceSeconds(30);
    EXPECT_TRUE(runTask(store->renameManualItem(s("Faszén"), s("Brikett"))));
    const auto renamed = rows()[1];
    EXPECT_EQ(renamed.itemId, sha(s("manual") + QChar(u'\0') + s("brikett")));
    EXPECT_TRUE(renamed.isChecked);
    EXPECT_EQ(renamed.addedAtUtc, fromUnixSeconds(t0));
    EXPECT_EQ(renamed.updatedAtUtc, fromUnixSeconds(t0 + 30));
    EXPECT_EQ(texts(entries()), (QStringList{s("Papírtörlő"), s("Faszén [x]"), s("Brikett [x]")}));

    // A case-only rename keeps the row; onto another manual item or from a missing key it is refused.
    EXPECT_TRUE(runTask(store->renameManualItem(s("brikett"), s("BRIKETT  nagy"))));
    // Old and new text share the key "brikett nagy", so the item id stays and only the text
    // changes. The test for a taken key must not count the row being renamed.
    EXPECT_TRUE(runTask(store->renameManualItem(s("brikett nagy"), s("Brikett Nagy"))));
    EXPECT_EQ(rows()[1].itemId, sha(s("manual") + QChar(u'\0') + s("brikett nagy")));
    EXPECT_EQ(rows()[1].rawText, s("Brikett Nagy"));
    EXPECT_FALSE(runTask(store->renameManualItem(s("brikett nagy"), s("papírtörlő"))));
    EXPECT_FALSE(runTask(store->renameManualItem(s("faszén"), s("Szén")))); // only a recipe row has it
    EXPECT_FALSE(runTask(store->renameManualItem(s(" "), s("Szén"))));
    EXPECT_EQ(rows().size(), 3u);
}

TEST_F(ShoppingListStoreTest, ALineOverTheLimitRollsBackTheWholeAdd)
{
    runTask(store->addRecipe(recipe(tarja, s("Tarja"), {s("Só")})));
    const QString longLine = QString(501, QLatin1Char('y'));

    // The long line is the very last one, after the good lines of both recipes, so a commit per
    // recipe or per line would show up in the row count.
    EXPECT_THROW(runTask(store->addRecipes({recipe(kolbasz, s("Kolbász"), {s("Mustár")}),
                                            recipe(QStringLiteral("csirke"), s("Csirke"), {s("Citrom"), longLine})})),
                 std::exception);

    EXPECT_EQ(rows().size(), 1u);
    // Exactly 500 characters still fit, and the store goes on working after the rollback.
    EXPECT_EQ(runTask(store->addRecipe(recipe(kolbasz, s("Kolbász"), {QString(500, QLatin1Char('y'))}))), 1);
}

// A watch that stays open across writes, of the store's own and of others,
// always ends up with the list a store reading the file afresh delivers.
TEST_F(ShoppingListStoreTest, AnOpenWatchAgreesWithTheFileAfterEveryWrite)
{
    std::optional<ShoppingListEntries> watched;
    Subscription subscription = store->watchEntries(
        &context, [&](ShoppingListEntries list) { watched = std::move(list); },
        [](std::exception_ptr error) { std::rethrow_exception(error); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return watched.has_value(); }, 5000));

    // A new repository for each call has no state from earlier writes, so its first list can serve
    // as the expected one.
    const auto fresh = [this] {
        SqliteShoppingListRepository reader(database, clock);
        std::optional<ShoppingListEntries> delivered;
        Subscription once = reader.watchEntries(
            &context, [&](ShoppingListEntries list) { delivered = std::move(list); }, {});
        EXPECT_TRUE(QTest::qWaitFor([&] { return delivered.has_value(); }, 5000));
        return delivered.value_or(ShoppingListEntries{});
    };
    // Two different outsiders: this one opens the same file a second time, while the store below
    // shares the fixture's database object but is a separate repository.
    PyrelloDatabase otherOpener(database->filePath());
    SqliteShoppingListRepository otherStore(database, clock);
    // Returns the task without waiting for it, so a step can place it before or after a write of
    // the store. The key is compared as stored and must already be in normalized form.
    const auto raw = [this](const char *key, bool checked) {
        return database->update(ShoppingListItemsCompanion{.isChecked = checked}, "WHERE normalized_key = ?",
                                {QString::fromUtf8(key)});
    };

    // The steps build on each other: each starts from the list the one before it left, so moving
    // or removing one changes what later ones test. The name is printed when a step fails.
    const struct
    {
        const char *step;
        std::function<void()> write;
    } steps[] = {
        {"two recipes in one second",
         [&] {
             // Five rows but four entries, as both recipes have the salt line. All rows get the
             // same added time, so time alone cannot order them.
             runTask(store->addRecipes({recipe(tarja, s("Tarja"), {s("Só"), s("Faszén"), s("Bors")}),
                                        recipe(kolbasz, s("Kolbász"), {s("só"), s("Mustár")})}));
         }},
        {"a manual item a second later", [&] { clock->advanceSeconds(1), runTask(store->addManualItem(s("Sör"))); }},
        {"a line checked goes to the end", [&] { runTask(store->setChecked(s("faszén"), true)); }},
        {"a shared line checked", [&] { runTask(store->setChecked(s("só"), true)); }},
        {"unchecked, it is back in its place", [&] { runTask(store->setChecked(s("faszén"), false)); }},
        {"another recipe's row reopens a checked line",
         [&] {
             clock->advanceSeconds(1);
             runTask(store->addRecipe(recipe(QStringLiteral("csirke"), s("Csirke"), {s("SÓ"), s("Citrom")})));
         }},
        {"a recipe added again adds nothing", [&] { runTask(store->addRecipe(recipe(tarja, s("Tarja"), {s("Só")}))); }},
        {"the manual item renamed", [&] { runTask(store->renameManualItem(s("sör"), s("Világos sör"))); }},
        {"renamed onto a recipe line", [&] { runTask(store->renameManualItem(s("világos sör"), s("Mustár"))); }},
        {"a line deleted", [&] { runTask(store->deleteEntry(s("bors"))); }},
        {"written past the store", [&] { runTask(raw("citrom", true)); }},
        {"written past the store just before the store writes",
         [&] {
             // Both tasks are made before either is waited for, and they touch different lines:
             // the watch has to show the outside change as well as the store's own.
             auto past = raw("mustár", true);
             auto own = store->setChecked(s("citrom"), false);
             runTask(std::move(past));
             runTask(std::move(own));
         }},
        {"written past the store just after it writes",
         [&] {
             // The two writes set the same line to opposite values. A watch that trusted the
             // store's own result would go on showing it checked.
             auto own = store->setChecked(s("faszén"), true);
             auto past = raw("faszén", false);
             runTask(std::move(own));
             runTask(std::move(past));
         }},
        {"written through another opener of the file",
         [&] {
             // Changes the text but not the key, so the line keeps its place and only its wording
             // tells whether the watch noticed.
             runTask(otherOpener.update(ShoppingListItemsCompanion{.rawText = s("Citrom (bio)")},
                                        "WHERE normalized_key = ?", {s("citrom")}));
         }},
        {"written by another store", [&] { runTask(otherStore.setChecked(s("mustár"), false)); }},
        {"checked again in the same second", [&] { runTask(store->setChecked(s("mustár"), true)); }},
        {"completed lines cleared", [&] { runTask(store->clearChecked()); }},
        {"a later manual item", [&] { clock->advanceSeconds(1), runTask(store->addManualItem(s("Jég"))); }},
        {"everything cleared", [&] { runTask(store->clearAll()); }},
        {"a recipe after the clearing", [&] { runTask(store->addRecipe(recipe(kolbasz, s("Kolbász"), {s("Só")}))); }},
    };
    for (const auto &step : steps) {
        step.write();
        const ShoppingListEntries expected = fresh();
        // The open watch may deliver after the write has finished, or deliver an in-between list
        // first, so the test waits for equality instead of comparing the next list.
        EXPECT_TRUE(QTest::qWaitFor([&] { return watched == expected; }, 5000)) << step.step;
        // Compares the texts once more, so that a failure prints the lines that differ.
        EXPECT_EQ(texts(*watched), texts(expected)) << step.step;
    }
    // TearDown closes only the fixture's database, so this second opener is closed here.
    runTask(otherOpener.close());
}

TEST_F(ShoppingListStoreTest, AnUnreadableStoredTitleFailsTheWatchAndDeletesNothing)
{
    runTask(store->addRecipe(recipe(tarja, s("Tarja"), {s("Só")})));
    // "{}" is valid JSON but holds no title in any language. It is written past the store, and the
    // condition matches every row.
    runTask(database->update(ShoppingListItemsCompanion{.recipeTitleJson = QStringLiteral("{}")}, "WHERE 1 = 1"));

    try {
        // Rethrows the failure the watch reported, which is how the error reaches the handler
        // below.
        entries();
        ADD_FAILURE() << "the watch delivered a list";
    } catch (const FormatError &error) {
        EXPECT_EQ(error.message(), s("Stored shopping-list title is invalid."));
    }
    // Reads the table directly, without resolving titles, so the row can be counted although the
    // watch failed on it.
    EXPECT_EQ(rows().size(), 1u);
}

} // namespace
