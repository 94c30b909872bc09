/*
 * Checks the recipe card against one fixed recipe: its width-independent extent, its texts in two
 * languages, its drawing without a picture and its signals. The tests share the recipe builder and
 * find the card's inner controls by an object name made of a prefix and the recipe id, so a
 * changed id format or prefix breaks the lookups. The interface language and the picture cache's
 * counters outlive a single test, so the code restores the first and compares the second with an
 * earlier reading.
 */
#include "l10n/app_localizations.h"
#include "support/ui_test_setup.h"
#include "support/utf8.h"
#include "ui/core/ui/picture_cache.h"
#include "ui/core/ui/recipe_media_image.h"
#include "ui/core/widgets/recipe_summary_card.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

LocalizedText hu(const char *text)
{
    return LocalizedText({{QStringLiteral("hu"), s(text)}}, QStringLiteral("hu"));
}

RecipeSummary summary()
{
    // The title and subtitle exist only in Hungarian while the categories have both languages, so
    // an English interface shows a Hungarian title beside "BEEF".
    RecipeSummary recipe{
        QStringLiteral("3f0f5c1e-8a43-5b7d-9c1e-0b6a7d2e4f10"),
        QStringLiteral("zsalyas-marhasteak"),
        hu("Zsályás marhasteak"),
        hu("Vajjal és friss zsályával"),
        QStringLiteral("marha"),
        LocalizedText({{QStringLiteral("hu"), s("Marha")}, {QStringLiteral("en"), s("Beef")}}, QStringLiteral("hu")),
        {s("2 adag"), s("Előkészítés 30 perc, sütés 8 perc")},
        QStringLiteral("zsalyas-marhasteak.webp"),
        {},
        QStringLiteral("kategoria-marha.webp"),
        1,
    };
    recipe.recommendedCategoryTitles = {
        LocalizedText({{QStringLiteral("hu"), s("Szószok")}, {QStringLiteral("en"), s("Sauces")}}, QStringLiteral("hu")),
        LocalizedText({{QStringLiteral("hu"), s("Zöldség")}, {QStringLiteral("en"), s("Vegetables")}},
                      QStringLiteral("hu"))};
    return recipe;
}

TEST(RecipeSummaryCardTest, ExtentFollowsTheTextScaleWithinItsBounds)
{
    // Between the bounds the extent grows by 180 for each whole step of scale: 1.5 gives 390 + 0.5
    // * 180 = 480. Below 1.0 it stays at 390, and from 3.0 on at 750.
    const struct
    {
        qreal scale;
        int extent;
    } cases[] = {{0.8, 390}, {1.0, 390}, {1.5, 480}, {2.0, 570}, {3.0, 750}, {4.0, 750}};
    for (const auto &c : cases) {
        EXPECT_EQ(recipeSummaryCardExtent(c.scale), c.extent) << c.scale;
    }
}

TEST(RecipeSummaryCardTest, ShowsTheRecipeInTheInterfaceLanguageAndUpdatesInPlace)
{
    prepareUiForTest(QStringLiteral("en"));
    RecipeSummaryCard card(summary());
    card.resize(400, 390);
    EXPECT_EQ(card.categoryText(), s("BEEF"));
    EXPECT_EQ(card.titleText(), s("Zsályás marhasteak"));
    EXPECT_EQ(card.recommendedText(), s("Recommended with: Sauces • Vegetables"));
    EXPECT_EQ(card.findChild<QWidget *>(QStringLiteral("favorite-toggle-") + summary().id)->toolTip(),
              s("Add to favorites"));

    prepareUiForTest(QStringLiteral("hu"));
    // No setter runs between the two languages, so the living card has to pick up the switch by
    // itself.
    EXPECT_EQ(card.recommendedText(), s("Ehhez ajánljuk: Szószok • Zöldség"));
    EXPECT_EQ(card.findChild<QWidget *>(QStringLiteral("organize-recipe-") + summary().id)->toolTip(),
              s("Mentés mappába"));

    RecipeSummary changed = summary();
    changed.recommendedCategoryTitles.clear();
    changed.title = hu("Zsályás borjústeak");
    card.setSummary(changed);
    EXPECT_EQ(card.titleText(), s("Zsályás borjústeak"));
    // With no recommended categories the whole line is empty, its "Ehhez ajánljuk" lead-in
    // included.
    EXPECT_EQ(card.recommendedText(), QString());
    EXPECT_EQ(card.findChild<QWidget *>(QStringLiteral("recipe-open-") + summary().id)->accessibleName(),
              s("Zsályás borjústeak"));
    // Later tests in the same process would otherwise start in Hungarian.
    prepareUiForTest(QStringLiteral("en"));
}

TEST(RecipeSummaryCardTest, WithoutAPictureShowsTheGradientAndAsksForNoPicture)
{
    RecipeSummary recipe = summary();
    recipe.image.clear();
    RecipeSummaryCard card(recipe);
    card.resize(400, 390);
    // The cache is shared by the process, so only the difference from this reading says anything
    // about this card.
    const int requests = PictureCache::shared().statistics().requests;

    // Grabbing paints the card without showing it, which gives a request made while painting the
    // chance to be counted.
    card.grab();

    EXPECT_EQ(card.image()->shown(), RecipeMediaImage::Shown::Fallback);
    EXPECT_EQ(PictureCache::shared().statistics().requests, requests);
}

TEST(RecipeSummaryCardTest, SignalsItsThreeRequestsWithTheRecipeId)
{
    RecipeSummaryCard card(summary());
    card.resize(400, 390);
    QSignalSpy open(&card, &RecipeSummaryCard::openRequested);
    QSignalSpy toggle(&card, &RecipeSummaryCard::favoriteToggleRequested);
    QSignalSpy organize(&card, &RecipeSummaryCard::organizeRequested);
    const QString id = summary().id;

    QTest::mouseClick(card.findChild<QWidget *>(QStringLiteral("recipe-open-") + id), Qt::LeftButton);
    QTest::mouseClick(card.findChild<QWidget *>(QStringLiteral("favorite-toggle-") + id), Qt::LeftButton);
    QTest::mouseClick(card.findChild<QWidget *>(QStringLiteral("organize-recipe-") + id), Qt::LeftButton);
    // The second click shows that a repeated request is signalled again rather than swallowed.
    QTest::mouseClick(card.findChild<QWidget *>(QStringLiteral("organize-recipe-") + id), Qt::LeftButton);

    EXPECT_EQ(open.count(), 1);
    EXPECT_EQ(toggle.count(), 1);
    EXPECT_EQ(organize.count(), 2);
    EXPECT_EQ(open.at(0).at(0).toString(), id);
    EXPECT_FALSE(card.isFavorite()); // the owner decides
}

} // namespace
