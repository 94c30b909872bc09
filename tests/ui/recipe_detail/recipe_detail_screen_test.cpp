/*
 * Opens the recipe page on its own, without a router, over CatalogRecipes and checks which
 * sections, texts and controls it shows. A test first adjusts `recipes` or `cardActions`, then
 * calls open(), which waits until loading has ended in a recipe, an error or "not found". Widgets
 * are looked up by object name through shown(), so a hidden one counts as missing. Some tests go
 * on to change the locale, the theme or the width of the open page and look the widgets up again.
 */
#include "recipe_detail_test_support.h"
#include "support/utf8.h"

#include "l10n/app_localizations.h"
#include "support/task_helpers.h"
#include "support/ui_test_setup.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/ui/recipe_card_actions.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/recipe_guidance_mark.h"
#include "ui/recipe_detail/recipe_detail_screen.h"
#include "ui/recipe_detail/view_models/recipe_detail_view_model.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class RecipeDetailScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareUiForTest();
    }
    // The locale and the theme live in application-wide singletons that tests here change, so the
    // setup runs once more to keep them from reaching the next test.
    void TearDown() override { prepareUiForTest(); }

    // `recipes` and `cardActions` have to be set up before this call, because the page takes them
    // and loads its recipe in here. The caller owns the page and has to check which state it
    // reached.
    std::unique_ptr<RecipeDetailScreen> open(const QString &recipeId, int width = 1000)
    {
        auto screen = std::make_unique<RecipeDetailScreen>(recipeId, RecipeDetailDependencies{recipes, cardActions, {}});
        screen->resize(width, 800);
        screen->show();
        waitUntilLoaded(*screen);
        return screen;
    }

    static void waitUntilLoaded(RecipeDetailScreen &screen)
    {
        // Waits for the end of loading and not for a recipe, so a failed read or an unknown recipe
        // ends the loop as well.
        for (int i = 0; i < 100 && screen.viewModel()->state() == LoadState::Loading; ++i) {
            QSignalSpy changed(screen.viewModel(), &RecipeDetailViewModel::changed);
            changed.wait(1000);
        }
        // Lets events still queued after the last change run before a test looks at the widgets.
        QCoreApplication::processEvents();
    }

    // The widget named `key` when it is shown on the screen, else null.
    template<typename T = QWidget>
    static T *shown(const QWidget &screen, const QString &key)
    {
        // isVisibleTo() also notices a hidden ancestor below the screen, and the window comparison
        // leaves out widgets that sit in a window of their own. A widget of another type than T
        // gives null too.
        T *widget = screen.findChild<T *>(key);
        return widget && widget->isVisibleTo(&screen) && widget->window() == screen.window() ? widget : nullptr;
    }

    static QString text(const QWidget &screen, const QString &key)
    {
        auto *label = shown<QLabel>(screen, key);
        // A missing label gives a readable placeholder, so a comparison fails with the key in its
        // output instead of crashing on null.
        return label ? label->text() : QStringLiteral("<missing %1>").arg(key);
    }

    // Shared with the page, so a test can alter the recipe, make reads fail and count them.
    std::shared_ptr<CatalogRecipes> recipes = std::make_shared<CatalogRecipes>();
    std::shared_ptr<RecipeCardActions> cardActions; // none: no favorites

};

TEST_F(RecipeDetailScreenTest, CatalogRecipeShowsItsSectionsInEnglish)
{
    auto screen = open(firstRecipeId);
    const RecipeDetail recipe = *screen->viewModel()->recipe();
    // The metadata loop below indexes five entries, so any other count has to stop the test here.
    ASSERT_EQ(recipe.meta.size(), 5);

    EXPECT_EQ(screen->findChild<RecipeDetailViewModel *>(QStringLiteral("recipe-detail-model-") + firstRecipeId),
              screen->viewModel());
    // The title is compared with its Hungarian text although the interface is English, while the
    // category is expected in English and in capitals.
    EXPECT_EQ(text(*screen, "recipe-detail-heading"), recipe.title.resolve(AppLocale(QStringLiteral("hu"))));
    EXPECT_EQ(toolTipAsShown(*shown<QLabel>(*screen, "recipe-detail-title")), text(*screen, "recipe-detail-heading"));
    EXPECT_EQ(text(*screen, "recipe-detail-category"),
              recipe.categoryTitle.resolve(AppLocale(QStringLiteral("en"))).toUpper());
    // Both buttons are shown even though this fixture passes no card actions.
    EXPECT_TRUE(shown(*screen, "recipe-detail-favorite"));
    EXPECT_TRUE(shown(*screen, "recipe-detail-save-to-folder"));

    auto *start = shown<QPushButton>(*screen, "recipe-detail-start-cook");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->text(), s("Start cooking"));
    EXPECT_TRUE(start->isEnabled());
    EXPECT_EQ(shown<QPushButton>(*screen, "recipe-detail-plan-timing")->text(), s("Plan serving time"));
    EXPECT_EQ(shown<QPushButton>(*screen, "recipe-detail-add-shopping")->text(),
              s("Add ingredients to shopping list"));

    const QList<ClickableWidget *> recommended =
        screen->findChildren<ClickableWidget *>(QStringLiteral("recipe-detail-recommended-chip"));
    EXPECT_EQ(recommended.size(), recipe.recommendedCategoryTitles.size());
    // Tags that do nothing on a click: neither reached nor announced as
    // controls (their contrast is held by the screens' contrast audit).
    for (ClickableWidget *chip : recommended) {
        EXPECT_EQ(chip->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(chip->testAttribute(Qt::WA_TransparentForMouseEvents));
        QAccessibleInterface *announced = QAccessible::queryAccessibleInterface(chip);
        ASSERT_NE(announced, nullptr);
        EXPECT_EQ(announced->role(), QAccessible::StaticText);
    }
    EXPECT_TRUE(shown(*screen, "recipe-detail-equipment"));
    // Counted over the whole page: one mark for each piece of equipment and one for each coach
    // tip, so 2 pieces and 3 tips would need 5 marks.
    EXPECT_EQ(screen->findChildren<RecipeGuidanceMark *>().size(), recipe.equipment.size() + recipe.coachTips.size());
    EXPECT_TRUE(shown(*screen, "recipe-detail-coach"));
    EXPECT_FALSE(shown(*screen, "recipe-detail-guidance-draft"));
    EXPECT_FALSE(shown(*screen, "recipe-detail-review-notice"));

    // Built-in titles are Hungarian only: the English interface says so.
    EXPECT_EQ(text(*screen, "recipe-detail-language-notice-text"),
              s("This recipe's source content is in HU; no reviewed translation is available in the current "
                "interface language yet."));

    // Metadata blocks are labelled by position; the fourth and later alike.
    const QStringList labels{s("Yield/servings – original text"), s("Stated time – original text"),
                             s("Equipment/method – original text"), s("Additional metadata – original text"),
                             s("Additional metadata – original text")};
    for (int i = 0; i < 5; ++i) {
        QWidget *block = shown(*screen, QStringLiteral("recipe-detail-metadata-%1").arg(i));
        ASSERT_TRUE(block) << i;
        EXPECT_EQ(block->findChild<QLabel *>(QStringLiteral("recipe-detail-metadata-label"))->text(), labels[i]);
        EXPECT_EQ(block->findChild<QLabel *>(QStringLiteral("recipe-detail-metadata-value"))->text(), recipe.meta[i]);
    }

    EXPECT_EQ(screen->findChildren<QLabel *>(QStringLiteral("recipe-detail-ingredient")).size(),
              recipe.ingredients.size());
    // Steps are numbered from 1, so the last one carries the step count itself and the next number
    // must not exist.
    EXPECT_TRUE(shown(*screen, QStringLiteral("recipe-detail-step-%1").arg(recipe.steps.size())));
    EXPECT_FALSE(shown(*screen, QStringLiteral("recipe-detail-step-%1").arg(recipe.steps.size() + 1)));

    // Recipe text is shown as plain text and can be selected.
    for (const QLabel *label : screen->findChildren<QLabel *>()) {
        // Labels without text have nothing to interpret as markup, so their format does not
        // matter.
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        }
    }
    EXPECT_TRUE(shown<QLabel>(*screen, "recipe-detail-step-text")->textInteractionFlags() &
                Qt::TextSelectableByMouse);

    // The content column stays at most 900 wide, centred.
    QWidget *column = shown(*screen, "recipe-detail-column");
    ASSERT_TRUE(column);
    // Wide enough for the column to exceed 900 if nothing limited it.
    screen->resize(1400, 800);
    QCoreApplication::processEvents();
    EXPECT_LE(column->width(), 900);
    // Two pixels of slack cover the rounding when odd widths are halved.
    EXPECT_NEAR(column->geometry().center().x(), column->parentWidget()->width() / 2, 2);
}

TEST_F(RecipeDetailScreenTest, HungarianInterfaceShowsNoLanguageNoticeAndRelabelsInPlace)
{
    // The locale is set before the page is built, so the first texts are Hungarian from the start.
    prepareUiForTest(QStringLiteral("hu"));
    auto screen = open(firstRecipeId);
    EXPECT_FALSE(shown(*screen, "recipe-detail-language-notice"));
    EXPECT_EQ(shown<QPushButton>(*screen, "recipe-detail-start-cook")->text(), s("Sütés indítása"));
    // The actions are named for assistive technology as they read.
    const auto actionNames = [&] {
        QStringList names;
        for (const char *key : {"recipe-detail-start-cook", "recipe-detail-plan-timing", "recipe-detail-add-shopping"}) {
            auto *action = shown<QPushButton>(*screen, QString::fromLatin1(key));
            names << (action ? action->accessibleName() : QStringLiteral("(not shown)"));
        }
        return names.join(QStringLiteral(" | ")).toStdString();
    };
    EXPECT_EQ(actionNames(), "Sütés indítása | Tálalás megtervezése | Hozzávalók a bevásárlólistára");

    Localization::instance().setLocale(AppLocale(QStringLiteral("en")));
    // The page stays the same object, so its labels change only once the events posted by the
    // switch have been delivered.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown(*screen, "recipe-detail-language-notice"));
    EXPECT_EQ(shown<QPushButton>(*screen, "recipe-detail-start-cook")->text(), s("Start cooking"));
    EXPECT_EQ(actionNames(), "Start cooking | Plan serving time | Add ingredients to shopping list");
}

// One variation of the catalog recipe: `edit` changes it as it is read, `present` and `absent`
// name the widgets that must and must not be shown afterwards.
struct EditCase
{
    const char *name;
    std::function<void(RecipeDetail &)> edit;
    QStringList present;
    QStringList absent;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it, a
// failure would show the raw bytes of the struct.
void PrintTo(const EditCase &c, std::ostream *os)
{
    *os << c.name;
}

// Joins the screen fixture, for open() and shown(), with the parameter interface, for GetParam().
class RecipeDetailEditedRecipeTest : public RecipeDetailScreenTest, public ::testing::WithParamInterface<EditCase>
{
};

TEST_P(RecipeDetailEditedRecipeTest, ShowsOnlyTheSectionsItsContentCalls)
{
    recipes->edit = GetParam().edit;
    auto screen = open(firstRecipeId);
    // On an error page the `absent` checks would pass for the wrong reason, so the recipe must
    // have loaded.
    ASSERT_EQ(screen->viewModel()->state(), LoadState::Ready);
    for (const QString &key : GetParam().present) {
        EXPECT_TRUE(shown(*screen, key)) << key.toStdString();
    }
    for (const QString &key : GetParam().absent) {
        EXPECT_FALSE(shown(*screen, key)) << key.toStdString();
    }
    // "Plan serving time" is always there.
    EXPECT_TRUE(shown(*screen, "recipe-detail-plan-timing"));
}

// The last argument builds each test's name from EditCase::name, so the names have to be unique
// and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Recipes, RecipeDetailEditedRecipeTest,
    ::testing::Values(
        EditCase{"noSteps", [](RecipeDetail &r) { r.steps.clear(); r.coachTips.clear(); },
                 {QStringLiteral("recipe-detail-start-cook")},
                 {QStringLiteral("recipe-detail-method"), QStringLiteral("recipe-detail-coach")}},
        EditCase{"noIngredients", [](RecipeDetail &r) { r.ingredients.clear(); }, {},
                 {QStringLiteral("recipe-detail-add-shopping"), QStringLiteral("recipe-detail-ingredients")}},
        EditCase{"noGuidanceNoMetaNoRecommendations",
                 [](RecipeDetail &r) {
                     // Everything optional is emptied at once, and each section has to disappear
                     // altogether, heading included.
                     r.equipment.clear();
                     r.coachTips.clear();
                     // No status at all must hide the draft notice; the "guidanceDraft" case sets
                     // one that shows it.
                     r.guidanceReviewStatus.reset();
                     r.meta.clear();
                     r.recommendedCategoryTitles.clear();
                 },
                 {},
                 {QStringLiteral("recipe-detail-equipment"), QStringLiteral("recipe-detail-coach"),
                  QStringLiteral("recipe-detail-guidance-draft"), QStringLiteral("recipe-detail-metadata"),
                  QStringLiteral("recipe-detail-recommended")}},
        EditCase{"guidanceDraft", [](RecipeDetail &r) { r.guidanceReviewStatus = QStringLiteral("needs_review"); },
                 {QStringLiteral("recipe-detail-guidance-draft")}, {}},
        EditCase{"reviewedWithWarnings", [](RecipeDetail &r) { r.warnings = {QStringLiteral("ocr_uncertain")}; },
                 {QStringLiteral("recipe-detail-review-notice"), QStringLiteral("recipe-detail-review-warnings")},
                 {}},
        EditCase{"awaitingReviewWithoutWarnings",
                 [](RecipeDetail &r) { r.reviewStatus = QStringLiteral("needs_review"); },
                 {QStringLiteral("recipe-detail-review-notice")}, {QStringLiteral("recipe-detail-review-warnings")}},
        EditCase{"englishTitles",
                 [](RecipeDetail &r) {
                     // The title keeps its Hungarian text and gains an English one, which is
                     // enough for the English interface to drop the language notice.
                     r.title = LocalizedText({{QStringLiteral("hu"), QStringLiteral("Cím")},
                                              {QStringLiteral("en"), QStringLiteral("Title")}},
                                             QStringLiteral("hu"));
                     // Only English text here, although "hu" is given as the second argument: the
                     // notice depends on the texts that exist.
                     r.subtitle = LocalizedText({{QStringLiteral("en"), QStringLiteral("Subtitle")}},
                                                QStringLiteral("hu"));
                 },
                 {}, {QStringLiteral("recipe-detail-language-notice")}}),
    [](const ::testing::TestParamInfo<EditCase> &info) { return std::string(info.param.name); });

// The button stays visible without steps, as the "noSteps" case checks, so here only its disabled
// state is left to test.
TEST_F(RecipeDetailScreenTest, StartIsDisabledWithoutSteps)
{
    recipes->edit = [](RecipeDetail &r) {
        r.steps.clear();
        r.coachTips.clear();
    };
    auto screen = open(firstRecipeId);
    EXPECT_FALSE(shown<QPushButton>(*screen, "recipe-detail-start-cook")->isEnabled());
}

TEST_F(RecipeDetailScreenTest, ReviewNoticeTexts)
{
    // A warning alone brings up the review notice, even with the catalog recipe's own review
    // status unchanged.
    recipes->edit = [](RecipeDetail &r) { r.warnings = {QStringLiteral("ocr_uncertain")}; };
    auto screen = open(firstRecipeId);
    EXPECT_EQ(text(*screen, "recipe-detail-review-notice-text"),
              s("This legacy recipe is still awaiting editorial review. Quantities, times, equipment and steps are "
                "unchanged, unnormalized source text; do not treat them as automatic timers or food-safety "
                "guidance."));
    EXPECT_EQ(text(*screen, "recipe-detail-review-warnings"),
              s("The source import reported content warnings that still require editorial review."));

    // A theme switch builds the content again in the new colours.
    ThemeManager::instance().setPreference(AppThemePreference::Dark);
    // The content is rebuilt through queued events, so they have to run before the new colours can
    // be read.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Looked up again because the rebuild replaces the labels; a pointer taken before the switch
    // could dangle. The colour is compared with its alpha part, in the form #AARRGGBB.
    EXPECT_TRUE(shown<QLabel>(*screen, "recipe-detail-review-notice-text")
                    ->styleSheet()
                    .contains(AppTheme::dark().colors.onErrorContainer.name(QColor::HexArgb)));
}

// The same id in capitals counts as malformed. The read counter staying at 0 proves that the page
// decided this from the id alone.
TEST_F(RecipeDetailScreenTest, MalformedIdIsNotFoundWithoutARead)
{
    auto screen = open(firstRecipeId.toUpper());
    EXPECT_EQ(recipes->reads, 0);
    EXPECT_TRUE(shown(*screen, "recipe-detail-not-found"));
    EXPECT_EQ(text(*screen, "recipe-detail-not-found-title"), s("Recipe not found"));
    EXPECT_EQ(shown<QPushButton>(*screen, "recipe-detail-not-found-button")->text(), s("Back to the recipe library"));
    // With no recipe to name, the app bar falls back to a general title, and the buttons that need
    // a recipe are hidden.
    EXPECT_EQ(toolTipAsShown(*shown<QLabel>(*screen, "recipe-detail-title")), s("Recipe"));
    EXPECT_FALSE(shown(*screen, "recipe-detail-favorite"));
    EXPECT_FALSE(shown(*screen, "recipe-detail-save-to-folder"));
}

TEST_F(RecipeDetailScreenTest, FailedReadOffersRetry)
{
    // Only the first read fails, so the retry succeeds without any further change to the fake.
    recipes->failuresLeft = 1;
    auto screen = open(firstRecipeId);
    EXPECT_TRUE(shown(*screen, "recipe-detail-error"));
    EXPECT_EQ(text(*screen, "recipe-detail-error-title"), s("The recipe could not be loaded"));

    QTest::mouseClick(shown<QPushButton>(*screen, "recipe-detail-error-button"), Qt::LeftButton);
    // Relies on the click having put the state back to Loading; otherwise the wait would end at
    // once and the next check would still see the error.
    waitUntilLoaded(*screen);
    EXPECT_EQ(screen->viewModel()->state(), LoadState::Ready);
    EXPECT_TRUE(shown(*screen, "recipe-detail-start-cook"));
    EXPECT_FALSE(shown(*screen, "recipe-detail-error"));
}

// Card actions that only record what they were asked to do.
class RecordingCardActions final : public RecipeCardActions
{
public:
    QStringList calls;

    // Answers false whatever was clicked, so the toggle's tooltip keeps offering to add the
    // recipe.
    bool isFavorite(const QString &) const override { return false; }
    void toggleFavorite(QWidget *, const QString &recipeId) override { calls.append(QStringLiteral("favorite:") + recipeId); }
    void organize(QWidget *, const QString &recipeId) override { calls.append(QStringLiteral("folder:") + recipeId); }
};

TEST_F(RecipeDetailScreenTest, AppBarButtonsRunTheirActionsForTheRecipe)
{
    const auto recording = std::make_shared<RecordingCardActions>();
    // Assigned before open(), because the page receives its card actions when it is constructed.
    cardActions = recording;
    auto screen = open(firstRecipeId);
    // A reference to the recorder's own list, so it also shows the clicks made after this line.
    const QStringList &calls = recording->calls;
    QTest::mouseClick(shown(*screen, "recipe-detail-favorite"), Qt::LeftButton);
    QTest::mouseClick(shown(*screen, "recipe-detail-save-to-folder"), Qt::LeftButton);
    // One comparison covers the order of the calls, the recipe they were for, and that each click
    // ran its action exactly once.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("favorite:") + firstRecipeId, QStringLiteral("folder:") + firstRecipeId}));
    EXPECT_EQ(shown(*screen, "recipe-detail-favorite")->toolTip(), s("Add to favorites"));
}

} // namespace
