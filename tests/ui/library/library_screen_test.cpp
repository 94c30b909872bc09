/*
 * Drives the library screen as a user would: each test opens it over a recipe repository, types,
 * clicks or scrolls, and compares the widgets with the view model or with a result worked out by
 * hand. The fixture shows the screen, which starts the loading, and waits for it to finish before
 * a test looks at anything. Card actions go to an in-memory fake, so tests can seed favorites and
 * read back what was called. Most tests use the bundled catalog of 117 recipes; the error test
 * feeds a cut-off catalog that is repaired midway.
 */
#include "data/stores/local_recipe_repository.h"
#include "l10n/app_localizations.h"
#include "support/task_helpers.h"
#include "support/ui_test_setup.h"
#include "support/utf8.h"
#include "support/wheel_turn.h"
#include "ui/core/ui/picture_cache.h"
#include "ui/core/ui/recipe_card_actions.h"
#include "ui/core/ui/recipe_media_image.h"
#include "ui/core/widgets/recipe_card_grid.h"
#include "ui/core/widgets/chip.h"
#include "ui/core/widgets/recipe_summary_card.h"
#include "ui/core/widgets/state_message.h"
#include "ui/library/library_screen.h"
#include "ui/library/view_models/library_view_model.h"
#include "ui/library/widgets/library_empty_results.h"
#include "ui/library/widgets/library_filter_bar.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Favorites kept in memory; toggling flips the flag and tells the screen.
class FakeCardActions : public RecipeCardActions
{
public:
    // The ids that count as favorites. A test may fill it before the screen exists, so that cards
    // read their flag from it when built.
    QSet<QString> favorites;
    // Ids in call order, one entry for each call, so a button that fires twice shows up as two
    // entries.
    QStringList toggled;
    QStringList organized;

    bool isFavorite(const QString &recipeId) const override { return favorites.contains(recipeId); }
    void toggleFavorite(QWidget *, const QString &recipeId) override
    {
        toggled.append(recipeId);
        // remove() returns false when the id was not in the set, so one lookup decides the
        // direction: from {} a toggle of "a" gives {"a"}, and the next gives {} again.
        if (!favorites.remove(recipeId)) {
            favorites.insert(recipeId);
        }
        // Emitted after the set has changed, so a listener that asks isFavorite() from its handler
        // gets the new flag.
        Q_EMIT favoritesChanged();
    }
    void organize(QWidget *, const QString &recipeId) override { organized.append(recipeId); }
};

// Holds the fake actions and the helpers for finding widgets and reading results. GoogleTest makes
// a new fixture object for each test, so favorites and call logs start empty.
class LibraryScreenTest : public ::testing::Test
{
protected:
    void SetUp() override { prepareUiForTest(); }

    // The screen over `repository`, laid out at `width` and loaded.
    std::unique_ptr<LibraryScreen> makeScreen(std::shared_ptr<RecipeRepository> repository, int width = 1280)
    {
        // The screen gets a plain pointer to the fixture's member. It stays valid because the
        // screen is a local of the test body and goes before the fixture does.
        auto screen = std::make_unique<LibraryScreen>(std::move(repository), &actions);
        screen->resize(width, 800);
        // Showing the screen is what starts the loading, so this must come before the wait.
        screen->show();
        waitUntilLoaded(*screen);
        return screen;
    }

    // Returns nothing because ASSERT_FALSE leaves the function with a bare return. A failed
    // assertion ends this helper but not the test that called it.
    static void waitUntilLoaded(LibraryScreen &screen)
    {
        // Each round ends at the next change or after one second. A change that leaves the model
        // loading just costs another round, and 200 rounds bound the wait at about 200 seconds.
        for (int i = 0; i < 200 && screen.viewModel()->isLoading(); ++i) {
            QSignalSpy changed(screen.viewModel(), &LibraryViewModel::changed);
            changed.wait(1000);
        }
        ASSERT_FALSE(screen.viewModel()->isLoading());
        // Lets events posted during loading, such as layout requests, run before the test measures
        // anything.
        QCoreApplication::processEvents();
    }

    // Searches all descendants by type and object name. A miss records a failure that names the
    // key and still returns null; the test is not stopped here.
    template<typename T>
    static T *child(const QWidget &screen, const QString &key)
    {
        T *found = screen.findChild<T *>(key);
        EXPECT_TRUE(found) << key.toStdString();
        return found;
    }

    // Ids of the cards that pass the filter, in grid order. "Visible" here means not filtered out:
    // cards below the scrolled area are included.
    static QStringList visibleIds(const LibraryScreen &screen)
    {
        // The first card of the list is on screen; cards further down show as
        // they come near the visible part (CardsShowAsTheyComeIntoReach).
        QStringList ids;
        for (const RecipeSummaryCard *card : screen.grid()->visibleCards()) {
            ids.append(card->summary().id);
        }
        // front() needs a non-empty list, and a query without matches is a valid case.
        if (!screen.grid()->visibleCards().isEmpty()) {
            EXPECT_TRUE(screen.grid()->visibleCards().front()->isVisibleTo(&screen));
        }
        return ids;
    }

    // The same ids as the view model holds them; comparing both lists shows that the grid follows
    // the model in content and order.
    static QStringList viewModelIds(const LibraryScreen &screen)
    {
        QStringList ids;
        for (const RecipeSummary &summary : screen.viewModel()->recipes()) {
            ids.append(summary.id);
        }
        return ids;
    }

    // Rebuilds the text a query is matched against, so tests can work out expected matches without
    // the screen's filter. It goes through the view model's own normalization, because typed words
    // are compared in that form.
    static QString folded(const RecipeSummary &summary)
    {
        QStringList parts{summary.title.resolve(AppLocale(QStringLiteral("hu"))),
                          summary.subtitle.resolve(AppLocale(QStringLiteral("hu")))};
        // Takes the category title in each language it has, while title and subtitle are resolved
        // for Hungarian alone.
        for (const auto &entry : summary.categoryTitle.values()) {
            parts.append(entry.second);
        }
        parts.append(summary.meta);
        return LibraryViewModel::normalizeSearchText(parts.join(u' '));
    }

    // Replaces the query rather than adding to it. The keys arrive one by one, so the filter also
    // sees the partial words; an empty text sends no keys and leaves just the clearing.
    static void type(LibraryScreen &screen, const QString &text)
    {
        QLineEdit *field = child<QLineEdit>(screen, QStringLiteral("recipe-search-field"));
        field->clear();
        QTest::keyClicks(field, text);
    }

    // Must outlive the screens, which keep a pointer to it.
    FakeCardActions actions;
};

TEST_F(LibraryScreenTest, TypingFiltersTheGridAndTheCount)
{
    auto screen = makeScreen(LocalRecipeRepository::bundled());
    auto *count = child<QLabel>(*screen, QStringLiteral("library-result-count"));
    EXPECT_EQ(screen->grid()->visibleCards().size(), 117);
    EXPECT_EQ(count->text(), s("117 of 117 recipes"));
    EXPECT_EQ(count->textFormat(), Qt::PlainText);

    type(*screen, s("csirke"));

    const QStringList shown = visibleIds(*screen);
    EXPECT_EQ(shown, viewModelIds(*screen));
    // The two bounds rule out results that would prove nothing: with no cards the loop below
    // checks nothing, and with 117 the query has filtered nothing.
    EXPECT_GT(shown.size(), 0);
    EXPECT_LT(shown.size(), 117);
    for (const RecipeSummaryCard *card : screen->grid()->visibleCards()) {
        EXPECT_TRUE(folded(card->summary()).contains(s("csirke"))) << card->titleText().toStdString();
    }
    EXPECT_EQ(count->text(), QStringLiteral("%1 of 117 recipes").arg(shown.size()));
    EXPECT_TRUE(child<QPushButton>(*screen, QStringLiteral("clear-library-filters"))->isVisibleTo(screen.get()));
    EXPECT_TRUE(child<QWidget>(*screen, QStringLiteral("clear-recipe-search"))->isVisibleTo(screen.get()));

    // Switches the language while the screen is open: the label must translate itself in place and
    // keep the filtered count.
    prepareUiForTest(QStringLiteral("hu"));
    EXPECT_EQ(count->text(), QStringLiteral("%1 / 117 recept").arg(shown.size()));
}

TEST_F(LibraryScreenTest, AChipAndAQueryNarrowTogether)
{
    auto screen = makeScreen(LocalRecipeRepository::bundled());
    // A copy taken before any filter is set, so it keeps the whole catalog while the model's list
    // narrows.
    const QList<RecipeSummary> all = screen->viewModel()->recipes();
    // A category and a word of one of its titles that the category narrows
    // and that narrows the category.
    auto matching = [&](const QString &word, const std::optional<QString> &category) {
        // An empty word is contained in every text and a missing category admits every recipe, so
        // either condition can be switched off. Ids keep catalog order, which lets them be
        // compared directly with the grid.
        QStringList ids;
        for (const RecipeSummary &summary : all) {
            if ((!category || summary.categoryId == *category) && folded(summary).contains(word)) {
                ids.append(summary.id);
            }
        }
        return ids;
    };
    QString category;
    QString word;
    for (const RecipeSummary &summary : all) {
        const qsizetype inCategory = matching(QString(), summary.categoryId).size();
        for (const QString &candidate : folded(summary).split(u' ')) {
            const qsizetype narrowed = matching(candidate, summary.categoryId).size();
            // Both filters must remove something, or the test could pass with one of them ignored.
            // With 10 recipes in the category, 4 of them holding the word and 7 holding it
            // overall, 4 < 10 and 4 < 7 hold. The count is at least 1, since the word comes from a
            // recipe of that category.
            if (candidate.size() >= 3 && narrowed < inCategory && narrowed < matching(candidate, std::nullopt).size()) {
                category = summary.categoryId;
                word = candidate;
                break;
            }
        }
        // The inner break leaves just the loop over words; a non-empty word marks that a pair was
        // found.
        if (!word.isEmpty()) {
            break;
        }
    }
    ASSERT_FALSE(word.isEmpty());

    QTest::mouseClick(child<QWidget>(*screen, QStringLiteral("category-chip-") + category), Qt::LeftButton);
    EXPECT_EQ(visibleIds(*screen), matching(QString(), category));
    type(*screen, word);

    EXPECT_EQ(visibleIds(*screen), matching(word, category));
    EXPECT_EQ(child<QLabel>(*screen, QStringLiteral("library-result-count"))->text(),
              QStringLiteral("%1 of 117 recipes").arg(matching(word, category).size()));
    EXPECT_TRUE(child<ClickableWidget>(*screen, QStringLiteral("category-chip-") + category)->isChecked());
    EXPECT_FALSE(child<ClickableWidget>(*screen, QStringLiteral("category-chip-all"))->isChecked());

    // "All categories" in the drop-down deselects the chip and widens to the word alone.
    auto *dropDown = child<QComboBox>(*screen, QStringLiteral("library-category-dropdown"));
    // activated is the signal for a choice made by the user. Setting the index from code would not
    // emit it, so the test emits it for the first entry.
    Q_EMIT dropDown->activated(0);
    EXPECT_FALSE(child<ClickableWidget>(*screen, QStringLiteral("category-chip-") + category)->isChecked());
    EXPECT_EQ(visibleIds(*screen), matching(word, std::nullopt));
}

TEST_F(LibraryScreenTest, CardsAreBuiltOnceAndPicturesDecodedOnce)
{
    auto screen = makeScreen(LocalRecipeRepository::bundled());
    QSet<RecipeSummaryCard *> built;
    for (RecipeSummaryCard *card : screen->grid()->visibleCards()) {
        built.insert(card);
        card->grab(); // paints it, which asks for its picture
    }
    PictureCache &cache = PictureCache::shared();
    // Decoding goes on in the background, so the baseline count is read once the cache has nothing
    // left to do.
    while (cache.isBusy()) {
        QSignalSpy(&cache, &PictureCache::idle).wait(5000);
    }
    const int decodes = cache.statistics().decodes;

    // The last query is empty so that the full list is back when the cards are compared with the
    // first set.
    for (const char *query : {"csirke", "", "hus", "zzz", "sult hus", ""}) {
        type(*screen, s(query));
        for (RecipeSummaryCard *card : screen->grid()->visibleCards()) {
            card->grab();
        }
    }

    EXPECT_EQ(screen->grid()->builtCardCount(), 117);
    const auto &visible = screen->grid()->visibleCards();
    // Compares pointers, not ids: a card rebuilt for the same recipe would have the same id but be
    // another object.
    EXPECT_EQ(QSet<RecipeSummaryCard *>(visible.cbegin(), visible.cend()), built);
    EXPECT_FALSE(cache.isBusy());
    EXPECT_EQ(cache.statistics().decodes, decodes);
}

TEST_F(LibraryScreenTest, CardsAreBuiltOnlyAsTheyComeIntoReachAndKnowTheirFavoriteFlag)
{
    const QList<RecipeSummary> all = runTask(LocalRecipeRepository::bundled()->fetchRecipeSummaries());
    ASSERT_EQ(all.size(), 117);
    // Set before the screen exists, while the card of the last recipe is not yet built, so the
    // flag must be picked up when the card is made.
    actions.favorites = {all.back().id};
    auto screen = makeScreen(LocalRecipeRepository::bundled());
    RecipeCardGrid *grid = screen->grid();
    // Uses shownCount() rather than visibleCards(), which hands out a card for each of the 117
    // recipes and so would defeat a test of late building.
    EXPECT_EQ(grid->shownCount(), 117);
    EXPECT_GT(grid->builtCardCount(), 0);
    EXPECT_LT(grid->builtCardCount(), 40); // the first screens' worth, not the whole list
    EXPECT_EQ(grid->card(all.back().id), nullptr);

    auto *scroll = child<QScrollArea>(*screen, QStringLiteral("library-recipe-scroll"));
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());

    // No events run between the scroll and this lookup, so the card has to be built within the
    // scroll bar's value change.
    const RecipeSummaryCard *last = grid->card(all.back().id);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->isVisibleTo(screen.get()));
    EXPECT_TRUE(last->isFavorite());
    // QRect::bottom() is top + height - 1, hence the + 1: a card at 900 with height 300 has bottom
    // 1199 and ends at 1200. The grid must end exactly there, with no space left over.
    EXPECT_EQ(last->geometry().bottom() + 1, grid->height());
}

TEST_F(LibraryScreenTest, AScreenSwitchedInOverAReadCatalogFillsAtOnceAndKeepsPainting)
{
    // The catalog read already: the screen fills while the stacked widget
    // switches to it (with its updates held), and the grid paints afterwards.
    const auto repository = LocalRecipeRepository::bundled();
    runTask(repository->fetchCatalog());
    QStackedWidget stack;
    // The first page added becomes the current one, so the library screen stays hidden until the
    // switch.
    stack.addWidget(new QWidget);
    stack.resize(1280, 800);
    stack.show();
    // addWidget() makes the stack its parent, and the stack deletes it.
    auto *screen = new LibraryScreen(repository, &actions);
    stack.addWidget(screen);
    EXPECT_TRUE(screen->viewModel()->recipes().isEmpty()); // nothing loads before it shows

    stack.setCurrentWidget(screen);

    // Checked without running events in between: with the catalog already read, the list must be
    // filled during the switch itself.
    EXPECT_EQ(screen->viewModel()->recipes().size(), 117);
    RecipeCardGrid *grid = screen->grid();
    EXPECT_TRUE(grid->isVisible());
    // Disabling updates on a widget also disables them for its children. A grid or card left in
    // that state would not paint.
    EXPECT_TRUE(grid->updatesEnabled());
    ASSERT_GT(grid->builtCardCount(), 0);
    EXPECT_TRUE(grid->cardAt(0)->updatesEnabled());
}

TEST_F(LibraryScreenTest, CardsShowAsTheyComeIntoReach)
{
    auto screen = makeScreen(LocalRecipeRepository::bundled());
    const auto &cards = screen->grid()->visibleCards();
    ASSERT_EQ(cards.size(), 117);
    EXPECT_TRUE(cards.front()->isVisibleTo(screen.get()));
    EXPECT_FALSE(cards.back()->isVisibleTo(screen.get())); // far below: not styled or painted yet
    // Gives posted events their chance to run, so the far card is found unstyled because nothing
    // styled it, not because the check came too early.
    QCoreApplication::processEvents();
    EXPECT_FALSE(cards.back()->testAttribute(Qt::WA_WState_Polished));
    EXPECT_FALSE(cards.back()->image()->testAttribute(Qt::WA_WState_Polished));

    auto *scroll = child<QScrollArea>(*screen, QStringLiteral("library-recipe-scroll"));
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());

    EXPECT_TRUE(cards.back()->isVisibleTo(screen.get()));
    for (const QWidget *part : cards.back()->findChildren<QWidget *>()) {
        EXPECT_TRUE(part->testAttribute(Qt::WA_WState_Polished)) << part->objectName().toStdString();
    }
    // The viewport's rectangle in grid coordinates, to match the cards' geometry. If its corner
    // lies 5000 pixels below the grid's top, the rectangle starts at y = 5000; a card that is
    // partly inside counts as well.
    const QRect visible(screen->grid()->mapFrom(scroll->viewport(), QPoint(0, 0)), scroll->viewport()->size());
    for (const RecipeSummaryCard *card : cards) {
        if (card->geometry().intersects(visible)) {
            EXPECT_TRUE(card->isVisibleTo(screen.get())) << card->summary().id.toStdString();
        }
    }
}

// The error and the empty result are made only for a library that shows them.
TEST_F(LibraryScreenTest, ALibraryThatFindsItsRecipesHoldsNoErrorOrEmptyState)
{
    auto screen = makeScreen(LocalRecipeRepository::bundled());
    type(*screen, s("csirke"));

    // Calls findChild directly, because child() would record a failure for the missing widget that
    // is expected here.
    EXPECT_EQ(screen->findChild<StateMessage *>(), nullptr);
    EXPECT_EQ(screen->findChild<LibraryEmptyResults *>(), nullptr);
}

// The chapter list is made when first opened (a list kept for every visit
// weighs on memory), and then elides long chapter names at their end.
TEST_F(LibraryScreenTest, TheChapterListIsMadeWhenFirstOpenedAndElidesLongNames)
{
    auto screen = makeScreen(LocalRecipeRepository::bundled());
    auto *dropDown = child<QComboBox>(*screen, QStringLiteral("library-category-dropdown"));
    const auto popups = [dropDown] {
        int count = 0;
        // The list of a combo box lives in a container that is its direct child and also a window
        // of its own, so counting such children tells whether it was made.
        for (const QWidget *w : dropDown->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            count += w->isWindow() ? 1 : 0;
        }
        return count;
    };
    // Must come before any call to view(), which would create the container itself.
    EXPECT_EQ(popups(), 0);

    dropDown->showPopup();
    EXPECT_EQ(popups(), 1);
    EXPECT_EQ(dropDown->view()->textElideMode(), Qt::ElideRight);
    dropDown->hidePopup();
}

TEST_F(LibraryScreenTest, NothingFoundOffersToClearTheFiltersAndClearingEmptiesTheField)
{
    auto screen = makeScreen(LocalRecipeRepository::bundled());

    type(*screen, s("qqqq nincs ilyen"));

    auto *empty = child<LibraryEmptyResults>(*screen, QStringLiteral("library-empty-results"));
    EXPECT_TRUE(empty->isVisibleTo(screen.get()));
    EXPECT_FALSE(screen->grid()->isVisibleTo(screen.get()));
    EXPECT_EQ(child<QLabel>(*screen, QStringLiteral("library-result-count"))->text(), s("0 of 117 recipes"));
    auto *clear = child<QPushButton>(*screen, QStringLiteral("empty-clear-library-filters"));
    ASSERT_TRUE(clear->isVisibleTo(screen.get()));

    QTest::mouseClick(clear, Qt::LeftButton);

    EXPECT_EQ(child<QLineEdit>(*screen, QStringLiteral("recipe-search-field"))->text(), QString());
    EXPECT_FALSE(empty->isVisibleTo(screen.get()));
    EXPECT_EQ(screen->grid()->visibleCards().size(), 117);
    EXPECT_FALSE(child<QPushButton>(*screen, QStringLiteral("clear-library-filters"))->isVisibleTo(screen.get()));
}

TEST_F(LibraryScreenTest, CardButtonsGoToTheirOwners)
{
    auto screen = makeScreen(LocalRecipeRepository::bundled());
    // The second card, so that a button wired to the first card's recipe would give the wrong id.
    const RecipeSummaryCard *card = screen->grid()->visibleCards().at(1);
    const QString id = card->summary().id;
    QSignalSpy opened(screen.get(), &LibraryScreen::recipeOpenRequested);
    QSignalSpy planned(screen.get(), &LibraryScreen::planCookRequested);

    QTest::mouseClick(child<QWidget>(*screen, QStringLiteral("recipe-open-") + id), Qt::LeftButton);
    QTest::mouseClick(child<QWidget>(*screen, QStringLiteral("favorite-toggle-") + id), Qt::LeftButton);
    QTest::mouseClick(child<QWidget>(*screen, QStringLiteral("organize-recipe-") + id), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(*screen, QStringLiteral("library-plan-cook")), Qt::LeftButton);

    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), id);
    EXPECT_EQ(planned.count(), 1);
    EXPECT_EQ(actions.toggled, QStringList{id});
    EXPECT_EQ(actions.organized, QStringList{id});
    // The click reaches the fake, which flips the flag and emits favoritesChanged; the card
    // already on screen must take up the new state, and the first card must stay as it was.
    EXPECT_TRUE(card->isFavorite());
    EXPECT_EQ(child<QWidget>(*screen, QStringLiteral("favorite-toggle-") + id)->toolTip(), s("Remove from favorites"));
    EXPECT_FALSE(screen->grid()->visibleCards().at(0)->isFavorite());
}

TEST_F(LibraryScreenTest, TheSearchFieldAndTheDropDownShareARowFrom720Pixels)
{
    auto screen = makeScreen(LocalRecipeRepository::bundled());
    LibraryFilterBar *bar = screen->filterBar();

    // The bar is resized directly and checked at once, before its parent's layout can set the
    // width again. 719 and 720 are the two sides of the limit.
    bar->resize(719, bar->height());
    EXPECT_TRUE(bar->isStacked());
    bar->resize(720, bar->height());
    EXPECT_FALSE(bar->isStacked());
}

// A frame painted as soon as the recipes arrive shows the page after its own
// layout pass (the requests posted to the column holding the filter bar and
// to the widgets around it) and before anything the widgets inside post
// later. The cards are where the settled page has them, with the pictures
// decoded, and no chip is squeezed below its label.
TEST_F(LibraryScreenTest, ThePageLaidOutWhenTheRecipesArriveIsTheSettledPage)
{
    for (const int width : {600, 1000, 1400}) {
        SCOPED_TRACE(width);
        // Built by hand instead of with makeScreen(), because the handler below has to be
        // connected before the screen is shown and loading begins.
        LibraryScreen screen(LocalRecipeRepository::bundled(), &actions);
        screen.resize(width, 800);
        LibraryFilterBar *bar = screen.filterBar();
        struct Frame
        {
            int firstCardTop = -1;
            QStringList squeezedChips;
        };
        auto frame = [&] {
            Frame seen;
            seen.firstCardTop = screen.grid()->cardAt(0)->mapTo(&screen, QPoint()).y();
            for (const Chip *chip : bar->findChildren<Chip *>()) {
                // A chip narrower than its size hint has no room for its whole label.
                if (chip->width() < chip->sizeHint().width()) {
                    seen.squeezedChips.append(chip->objectName());
                }
            }
            return seen;
        };
        std::optional<Frame> first;
        // After the screen's own handler, which was connected first.
        QObject::connect(screen.viewModel(), &LibraryViewModel::changed, &screen, [&] {
            // Keeps the first useful frame: changes that come before the recipes, or while the
            // grid is hidden, have no card position to measure.
            if (first || screen.viewModel()->recipes().isEmpty() || !screen.grid()->isVisible()) {
                return;
            }
            for (QWidget *widget = bar->parentWidget(); widget; widget = widget->parentWidget()) {
                // Delivers just the layout requests of this one widget. Those of the bar and the
                // widgets inside it stay queued, as they would for a frame painted now.
                QCoreApplication::sendPostedEvents(widget, QEvent::LayoutRequest);
            }
            first = frame();
        });

        screen.show();
        waitUntilLoaded(screen);
        PictureCache &cache = PictureCache::shared();
        while (cache.isBusy()) {
            QSignalSpy(&cache, &PictureCache::idle).wait(5000);
        }
        QCoreApplication::processEvents();

        ASSERT_TRUE(first.has_value());
        EXPECT_TRUE(first->squeezedChips.isEmpty()) << first->squeezedChips.join(u' ').toStdString();
        const Frame settled = frame();
        EXPECT_TRUE(settled.squeezedChips.isEmpty()) << settled.squeezedChips.join(u' ').toStdString();
        // Equal positions mean the cards do not jump after the first frame.
        EXPECT_EQ(first->firstCardTop, settled.firstCardTop);
    }
}

TEST_F(LibraryScreenTest, TheChipStripScrollsSidewaysWithASidewaysWheelOrWithShift)
{
    auto screen = makeScreen(LocalRecipeRepository::bundled(), 700);
    auto *strip = child<QScrollArea>(*screen, QStringLiteral("library-category-chips"));
    auto *page = child<QScrollArea>(*screen, QStringLiteral("library-recipe-scroll"));
    // The chips overflow the strip once it is laid out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->horizontalScrollBar()->maximum() > 0; }, 5000));
    for (const auto &[delta, modifiers] : {std::pair{QPoint(-120, 0), Qt::KeyboardModifiers()},
                                           std::pair{QPoint(0, -120), Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        // Back to the start, so the second case cannot pass on the movement left by the first.
        strip->horizontalScrollBar()->setValue(0);
        // The page scrolls vertically under the same pointer; its position must not change, or the
        // strip has let the wheel through.
        const int pageBefore = page->verticalScrollBar()->value();

        // Turned over a chip rather than the strip, since that is what lies under the pointer; the
        // event has to find its way from there.
        turnWheelOver(child<QWidget>(*screen, QStringLiteral("category-chip-all")), delta, modifiers);

        EXPECT_GT(strip->horizontalScrollBar()->value(), 0) << delta.x() << "," << delta.y();
        EXPECT_EQ(page->verticalScrollBar()->value(), pageBefore) << delta.x() << "," << delta.y();
    }
}

// The small test catalog, damaged until `repaired` is set.
std::shared_ptr<RecipeRepository> brokenUntilRepaired(std::shared_ptr<bool> repaired, std::shared_ptr<int> reads)
{
    auto fixture = [](const char *name) {
        QFile file(QStringLiteral(PYRELLO_TEST_FIXTURES "/catalog/") + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    const QByteArray catalog = fixture("legacy_recipes.hu.json");
    const QByteArray manifest = fixture("legacy_recipes.hu.manifest.json");
    // Captures by value because the loader runs after this function has returned. The shared
    // pointers still reach the test's own flag and counter, and the name is passed by value so
    // that the coroutine keeps its own copy.
    AssetLoader loader = [=](QString name) -> QCoro::Task<QByteArray> {
        if (name != BundledContentService::catalogAssetName) {
            co_return manifest;
        }
        // Counts reads of the catalog alone; requests for the manifest return earlier.
        ++*reads;
        // The flag is looked at on each read, so a repair takes effect at the next retry. Until
        // then half of the bytes are missing, which leaves the JSON unfinished.
        co_return *repaired ? catalog : catalog.left(catalog.size() / 2);
    };
    return std::make_shared<LocalRecipeRepository>(BundledContentService(loader), BundledContentMapper({2, 5}));
}

TEST_F(LibraryScreenTest, ABrokenBundleShowsTheErrorWithRetry)
{
    auto repaired = std::make_shared<bool>(false);
    auto reads = std::make_shared<int>(0);
    auto screen = makeScreen(brokenUntilRepaired(repaired, reads));

    auto *error = child<StateMessage>(*screen, QStringLiteral("library-error"));
    EXPECT_TRUE(error->isVisibleTo(screen.get()));
    EXPECT_EQ(error->titleLabel()->text(), s("The recipes could not be loaded."));
    EXPECT_FALSE(screen->filterBar()->isVisibleTo(screen.get()));
    EXPECT_FALSE(screen->grid()->isVisibleTo(screen.get()));
    EXPECT_EQ(screen->grid()->builtCardCount(), 0);

    // A retry that fails must bring the same message back, with a button that still works.
    QTest::mouseClick(error->actionButton(), Qt::LeftButton); // still broken
    waitUntilLoaded(*screen);
    EXPECT_TRUE(error->isVisibleTo(screen.get()));
    *repaired = true;
    QTest::mouseClick(error->actionButton(), Qt::LeftButton);
    waitUntilLoaded(*screen);

    // One read on opening, one for the failed retry and one for the successful retry: a failed
    // read is not kept, and no retry reads twice.
    EXPECT_EQ(*reads, 3);
    EXPECT_FALSE(error->isVisibleTo(screen.get()));
    EXPECT_TRUE(screen->filterBar()->isVisibleTo(screen.get()));
    EXPECT_EQ(screen->grid()->visibleCards().size(), 5);
    EXPECT_EQ(child<QLabel>(*screen, QStringLiteral("library-result-count"))->text(), s("5 of 5 recipes"));
}

} // namespace
