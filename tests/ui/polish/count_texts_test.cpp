// A number joined to a noun reads in the singular for one, in both
// languages; Hungarian keeps the singular after every number.

#include "l10n/app_localizations.h"
#include "ui/collection/texts/collection_texts.h"
#include "ui/core/widgets/probe_history_chart.h"
#include "ui/library/texts/library_texts.h"
#include "ui/planner/texts/planner_texts.h"
#include "ui/recipe_detail/texts/recipe_detail_texts.h"
#include "ui/settings/texts/grill_profile_texts.h"
#include "ui/shopping/widgets/shopping_entry_card.h"

#include "support/ui_test_setup.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Calls functions that turn a count into text with 1 and 2, in English and then in Hungarian, and
// compares the results with literal strings. Each row of the table at the end becomes one
// parameter of the fixture, and its name becomes the test's suffix. The language is shared state
// that prepareUiForTest sets, so it has to be switched before a text function is called, and the
// fixture puts English back afterwards.
struct CountTextCase
{
    const char *name;
    std::function<QString(int)> text; // the text for a count, in the current language
    // The expected texts are UTF-8 bytes, which the test decodes with fromUtf8 so that accented
    // letters and the middle dot compare correctly.
    const char *englishOne;
    const char *englishTwo;
    const char *hungarianOne;
    const char *hungarianTwo;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CountTextCase; without it a parameter is printed as raw bytes.
void PrintTo(const CountTextCase &c, std::ostream *out)
{
    *out << c.name;
}

// A manual line that `recipes` recipes also list.
QString manualLineAlsoFrom(int recipes)
{
    ShoppingListEntry entry{QStringLiteral("salt"), QStringLiteral("Salt"), false, true, {}};
    for (int i = 0; i < recipes; ++i) {
        // The sources are identical, yet two of them must read "2 recipes": the expected count is
        // of entries, not of distinct titles.
        entry.sources.append(ShoppingListSource{LocalizedText({{QStringLiteral("en"), QStringLiteral("Ribs")}},
                                                              QStringLiteral("en"))});
    }
    return ShoppingEntryCard::sourceText(entry);
}

class CountTextTest : public ::testing::TestWithParam<CountTextCase>
{
protected:
    // Runs after a failed expectation too, so Hungarian does not leak into the next test.
    void TearDown() override { prepareUiForTest(QStringLiteral("en")); }
};

TEST_P(CountTextTest, OneTakesTheSingularInBothLanguages)
{
    const CountTextCase &c = GetParam();
    prepareUiForTest(QStringLiteral("en"));
    EXPECT_EQ(c.text(1), QString::fromUtf8(c.englishOne));
    EXPECT_EQ(c.text(2), QString::fromUtf8(c.englishTwo));
    prepareUiForTest(QStringLiteral("hu"));
    EXPECT_EQ(c.text(1), QString::fromUtf8(c.hungarianOne));
    EXPECT_EQ(c.text(2), QString::fromUtf8(c.hungarianTwo));
}

// Row names must be unique and free of spaces and punctuation, as GoogleTest builds test names
// from them. In LibraryResults the count is the second argument, so 2 gives "1 of 2 recipes": the
// noun follows the total.
INSTANTIATE_TEST_SUITE_P(
    Texts, CountTextTest,
    ::testing::Values(
        CountTextCase{"FolderRecipes", [](int n) { return texts::collection::recipeCount(n); }, "1 recipe",
                      "2 recipes", "1 recept", "2 recept"},
        CountTextCase{"LibraryResults", [](int n) { return texts::library::resultCount(1, n); }, "1 of 1 recipe",
                      "1 of 2 recipes", "1 / 1 recept", "1 / 2 recept"},
        CountTextCase{"AddedToShopping", [](int n) { return texts::recipe_detail::shoppingAdded(n); },
                      "1 new item was added to the shopping list.", "2 new items were added to the shopping list.",
                      "1 új tétel került a bevásárlólistára.", "2 új tétel került a bevásárlólistára."},
        CountTextCase{"ManualLineAlsoFromRecipes", manualLineAlsoFrom, "Added by you · also from 1 recipe",
                      "Added by you · also from 2 recipes", "Kézzel hozzáadva · még 1 receptből",
                      "Kézzel hozzáadva · még 2 receptből"},
        CountTextCase{"HeatCurveSamples", [](int n) { return heatCurveSamplesText(n); }, "1 sample", "2 samples",
                      "1 minta", "2 minta"},
        CountTextCase{"EventGrillZones", [](int n) { return texts::grill_event_editor::zoneCount(n); }, "1 zone",
                      "2 zones", "1 zóna", "2 zóna"},
        CountTextCase{"SavedGrillZones", [](int n) { return texts::grill_profile::zoneCount(n); }, "1 zone",
                      "2 zones", "1 zóna", "2 zóna"},
        CountTextCase{"PrepStations", [](int n) { return texts::grill_event_editor::stationCount(n); },
                      "1 prep station", "2 prep stations", "1 előkészítőhely", "2 előkészítőhely"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
