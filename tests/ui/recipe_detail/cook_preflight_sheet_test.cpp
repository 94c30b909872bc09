/*
 * Drives the preflight checklist through a view model and through the whole sheet, then compares
 * what is shown with what the database holds. The view model tests sit directly on the SQLite
 * repository, while the sheet tests put a wrapper in between that can throw or hold a change at a
 * gate. A click goes from the row to the view model, through the wrapper and into the table, and
 * the new state comes back the other way. That path is asynchronous, so tests wait with
 * QTest::qWaitFor, which keeps the event loop running, before they read results.
 */
#include "core/async.h"
#include "data/cook/cook_store_fixture.h"
#include "data/local/cook_preflight_table.h"
#include "data/repositories/sqlite_cook_preflight_repository.h"
#include "support/gate.h"
#include "support/ui_test_setup.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/recipe_detail/view_models/cook_preflight_view_model.h"
#include "ui/recipe_detail/widgets/cook_preflight_sheet.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <stdexcept>

// The checklist sheet over the real store in a real file, opened the way the
// recipe detail opens it, and clicked as a user would.

namespace {

using Item = CookPreflightItem;

// The real store, with a clear, a read or one item's writes that can fail and
// changes that can be held.
class ControlledPreflight final : public CookPreflightRepository
{
public:
    explicit ControlledPreflight(std::shared_ptr<CookPreflightRepository> real) : _real(std::move(real)) {}

    // Read after the gate, so it can be switched on once the checks are already stored.
    bool failClear = false;
    // Read on every watchChecked call, so resetting it lets a retry on the same sheet succeed.
    bool failRead = false;
    // While empty it equals no item, so no write fails.
    std::optional<CookPreflightItem> failWriteOf;
    // Filled before the gate and before a possible failure, so held and failing changes are listed
    // too, in the order they arrived.
    QList<CookPreflightItem> changes;
    // Counts the writes the real store has finished. Held and failed ones are not included.
    int written = 0;
    // Starts open: tests that never touch it have their writes go straight through.
    Gate gate;

    Subscription watchChecked(QObject *context, QString recipeId, std::function<void(CookPreflightItems)> onChecked,
                              std::function<void(std::exception_ptr)> onError) override
    {
        // Throws from the call itself instead of reporting through onError, so the view model has
        // to turn an exception raised while subscribing into its failed state.
        if (failRead) {
            throw std::runtime_error("the checklist could not be read");
        }
        return _real->watchChecked(context, recipeId, std::move(onChecked), std::move(onError));
    }
    QCoro::Task<> setChecked(QString recipeId, CookPreflightItem item, bool checked) override
    {
        // Recorded ahead of the first suspension, which is what lets a test check the order of the
        // clicks even when one of them fails later.
        changes.append(item);
        co_await gate.passed();
        // Compared after the gate, so what counts is the value at the moment the held write is
        // released.
        if (item == failWriteOf) {
            throw std::runtime_error("the check could not be written");
        }
        auto write = _real->setChecked(recipeId, item, checked);
        co_await std::move(write);
        ++written;
    }
    QCoro::Task<> clear(QString recipeId) override
    {
        co_await gate.passed();
        if (failClear) {
            throw std::runtime_error("the checklist could not be cleared");
        }
        auto write = _real->clear(recipeId);
        co_await std::move(write);
    }

private:
    std::shared_ptr<CookPreflightRepository> _real;
};

// The items the file holds checked for the recipe.
CookPreflightItems storedChecks(PyrelloDatabase &database, const QString &recipeId = recipeA)
{
    // Rows of other recipes and rows stored as unchecked are skipped. The key lookup is
    // dereferenced directly, so the remaining rows must carry keys it recognises.
    CookPreflightItems items;
    for (const CookPreflightCheckRow &row : runTask(database.select<CookPreflightChecksTable>())) {
        if (row.recipeId == recipeId && row.isChecked) {
            items.insert(*cookPreflightItemFromStorageKey(row.itemKey));
        }
    }
    return items;
}

// The items the checklist shows checked.
CookPreflightItems shownChecks(const CookPreflightViewModel &model)
{
    // Asks item by item through isChecked, which already reflects clicks still waiting to be
    // written. checkedItems() can lag behind it until the writes have landed.
    CookPreflightItems items;
    for (const CookPreflightItem item : allCookPreflightItems) {
        if (model.isChecked(item)) {
            items.insert(item);
        }
    }
    return items;
}

// Turns a set into one sorted line, so two sets with the same items give equal text whatever their
// iteration order, and a failed comparison prints readable keys. An empty set gives an empty
// string.
std::string names(const CookPreflightItems &items)
{
    QStringList keys;
    for (const CookPreflightItem item : items) {
        keys << storageKey(item);
    }
    keys.sort();
    return keys.join(u", ").toStdString();
}

// Clicks that come faster than the store writes, on the real view model over
// the real store: every toggle after the first arrives while the first one's
// write still runs. Every click counts: the checklist shows at once what the
// clicks ask for, keeps showing it while the writes land one after another,
// and the file ends with exactly that.
class CookPreflightViewModelTest : public CookStoreTest
{
};

TEST_F(CookPreflightViewModelTest, EveryClickCountsWhileAnEarlierOneIsBeingWritten)
{
    // Each click flips its item, so the expected set is the stored one with every item clicked an
    // odd number of times switched. In the fourth case RawAndReadySeparated is clicked twice and
    // stays checked, while IngredientsAndToolsReady is clicked once and joins it, which makes
    // three items.
    const struct
    {
        const char *name;
        CookPreflightItems stored;
        QList<Item> clicks;
        CookPreflightItems expected;
    } cases[] = {
        {"two items",
         {},
         {Item::SafeGrillArea, Item::ExtinguishingReady},
         {Item::SafeGrillArea, Item::ExtinguishingReady}},
        {"one item twice", {}, {Item::SafeGrillArea, Item::SafeGrillArea}, {}},
        {"an item again after another",
         {},
         {Item::SafeGrillArea, Item::ExtinguishingReady, Item::SafeGrillArea, Item::CleanHandsAndSurfaces},
         {Item::ExtinguishingReady, Item::CleanHandsAndSurfaces}},
        {"a stored item unchecked and checked again",
         {Item::SafeGrillArea, Item::RawAndReadySeparated},
         {Item::RawAndReadySeparated, Item::IngredientsAndToolsReady, Item::RawAndReadySeparated},
         {Item::SafeGrillArea, Item::RawAndReadySeparated, Item::IngredientsAndToolsReady}},
        {"all five",
         {},
         {allCookPreflightItems.begin(), allCookPreflightItems.end()},
         {allCookPreflightItems.begin(), allCookPreflightItems.end()}},
    };
    const auto store = std::make_shared<SqliteCookPreflightRepository>(database, clock);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so checks left by the previous case have to go before this
        // one's starting state is written.
        runTask(store->clear(recipeA));
        for (const Item item : c.stored) {
            runTask(store->setChecked(recipeA, item, true));
        }
        CookPreflightViewModel model(store, recipeA);
        model.load();
        // Waits for the stored set as well as for Ready, so that the clicks start from a known
        // state.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return model.state() == LoadState::Ready && model.checkedItems() == c.stored; }, 5000));

        for (const Item item : c.clicks) {
            // Starts the toggle without waiting for it. The loop never returns to the event loop,
            // so the clicks pile up behind the first write.
            detach(model.toggle(item));
            ASSERT_EQ(model.pendingItem(), c.clicks.first()); // the first write still runs
        }
        // Checked before any waiting, which shows that the display does not depend on the writes
        // being finished.
        EXPECT_EQ(names(shownChecks(model)), names(c.expected));
        QList<CookPreflightItems> shownMeanwhile;
        // Connected after the clicks, so the list collects the states announced while the writes
        // land and not the changes made by the clicks themselves.
        QObject::connect(&model, &CookPreflightViewModel::changed, &model,
                         [&] { shownMeanwhile.append(shownChecks(model)); });
        // No pending item alone is not enough: the set confirmed by the store must also have
        // caught up with the one on display.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !model.pendingItem() && shownChecks(model) == model.checkedItems(); }, 5000));

        EXPECT_EQ(names(storedChecks(*database)), names(c.expected));
        EXPECT_EQ(names(model.checkedItems()), names(c.expected));
        // An intermediate state, such as an item dropping out until its own write lands, would
        // show up here even though the final state is right.
        for (const CookPreflightItems &shown : shownMeanwhile) {
            EXPECT_EQ(names(shown), names(c.expected));
        }
        // True for the last case alone, where the expected set has all five items. The others end
        // with two, none, two and three.
        EXPECT_EQ(model.allChecked(), c.expected.size() == allCookPreflightItems.size());
        EXPECT_EQ(model.actionFailure(), std::nullopt);
        model.dispose();
    }
}

// Gives each sheet test a visible window, a wrapped store and helpers that open the sheet and find
// its widgets by object name. The helpers reach through the sheet pointer without checking it, so
// open() has to come first.
class CookPreflightSheetTest : public CookStoreTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the repository below is built from its database and clock.
        CookStoreTest::SetUp();
        prepareUiForTest();
        real = std::make_shared<SqliteCookPreflightRepository>(database, clock);
        store = std::make_shared<ControlledPreflight>(real);
        window.resize(900, 800);
        window.show();
    }

    void TearDown() override
    {
        // The sheet is deleted before the base tears down the store beneath it. If it has already
        // closed, the pointer is null and the delete does nothing.
        delete sheet.data();
        // Runs the UI setup again so that a language or theme chosen by one test does not carry
        // over to the next.
        prepareUiForTest();
        CookStoreTest::TearDown();
    }

    // Opens the sheet as the recipe detail does; `answer` gets its result.
    void open(const QString &recipeId = recipeA)
    {
        // Without the reset, a second open() would leave the first answer in place and a wait for
        // has_value() would end at once.
        answer.reset();
        CookPreflightSheetPresenter presenter(store);
        // The lambda captures nothing and takes everything as parameters. Parameters are copied
        // into the coroutine's frame, whereas captures would be gone with the temporary lambda
        // after its first suspension.
        detachedRun = [](CookPreflightSheetPresenter presenter, QWidget *context, QString id,
                         std::optional<bool> *answer) -> QCoro::Task<> {
            *answer = co_await presenter.showCookPreflight(context, id);
        }(presenter, &window, recipeId, &answer);
        // Found without waiting, because the coroutine runs up to its first suspension within the
        // call above and has created the sheet by then.
        sheet = window.findChild<CookPreflightSheet *>(QStringLiteral("cook-preflight-sheet"));
        ASSERT_TRUE(sheet);
        // Accepts Failed as well as Ready, so the test with a failing read can use the same
        // helper.
        ASSERT_TRUE(QTest::qWaitFor([this] { return model()->state() != LoadState::Loading; }, 5000));
    }

    CookPreflightViewModel *model() const { return sheet->viewModel(); }

    // Finds a widget of the sheet by object name and type, and gives null if either does not
    // match. The plain QWidget default is enough where a test asks only about visibility.
    template<typename T = QWidget>
    T *key(const QString &name) const
    {
        return sheet->findChild<T *>(name);
    }

    ClickableWidget *row(CookPreflightItem item) const
    {
        // The object name ends in the item's storage key, so changing a key also changes the name
        // looked up here.
        return key<ClickableWidget>(QStringLiteral("cook-preflight-item-") + storageKey(item));
    }

    // Clicks the item's row and waits until its new state is shown and stored.
    void tap(CookPreflightItem item)
    {
        // Remembering the old state lets the same helper check and uncheck.
        const bool before = row(item)->isChecked();
        QTest::mouseClick(row(item), Qt::LeftButton);
        // The row changes as soon as it is clicked, so the wait also needs isSaving() to end. With
        // the gate closed or a failing write this times out, which is why such tests click the
        // rows directly.
        ASSERT_TRUE(QTest::qWaitFor([&] { return row(item)->isChecked() != before && !model()->isSaving(); }, 5000));
    }

    QString counter() const { return key<QLabel>(QStringLiteral("cook-preflight-counter"))->text(); }
    QPushButton *startButton() const { return key<QPushButton>(QStringLiteral("cook-preflight-start")); }

    QWidget window;
    std::shared_ptr<SqliteCookPreflightRepository> real;
    std::shared_ptr<ControlledPreflight> store;
    // Becomes null by itself when the sheet is destroyed, which tests use to see that it is really
    // gone.
    QPointer<CookPreflightSheet> sheet;
    // Empty while the sheet is open, then true after a successful Start and false after Cancel or
    // Escape.
    std::optional<bool> answer;
    QCoro::Task<> detachedRun;
};

TEST_F(CookPreflightSheetTest, ReopeningShowsTheItemsCheckedEarlier)
{
    open();
    tap(CookPreflightItem::SafeGrillArea);
    tap(CookPreflightItem::CleanHandsAndSurfaces);
    tap(CookPreflightItem::RawAndReadySeparated);
    QTest::mouseClick(key<QPushButton>(QStringLiteral("cook-preflight-cancel")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return answer.has_value(); }, 5000));
    EXPECT_FALSE(*answer);

    // Builds a new sheet with a new view model, so the checks it shows have come from the store
    // and not from the widgets used before.
    open();

    EXPECT_EQ(counter(), QStringLiteral("3 of 5 checked"));
    for (const CookPreflightItem item : allCookPreflightItems) {
        const bool expected = item == CookPreflightItem::SafeGrillArea ||
                              item == CookPreflightItem::CleanHandsAndSurfaces ||
                              item == CookPreflightItem::RawAndReadySeparated;
        EXPECT_EQ(row(item)->isChecked(), expected) << storageKey(item).toStdString();
    }
    EXPECT_FALSE(startButton()->isEnabled());
}

TEST_F(CookPreflightSheetTest, StartIsEnabledOnlyWithAllFiveAndLeavesTheChecklistEmpty)
{
    open();
    for (const CookPreflightItem item : allCookPreflightItems) {
        // Looked at before each tap, so Start is seen disabled with zero, one, two, three and four
        // items checked.
        EXPECT_FALSE(startButton()->isEnabled()) << storageKey(item).toStdString();
        tap(item);
    }
    EXPECT_TRUE(startButton()->isEnabled());
    EXPECT_EQ(counter(), QStringLiteral("5 of 5 checked"));

    QTest::mouseClick(startButton(), Qt::LeftButton);

    ASSERT_TRUE(QTest::qWaitFor([this] { return answer.has_value(); }, 5000));
    EXPECT_TRUE(*answer);
    // The whole table is empty, so clearing removes the rows and does not just mark them
    // unchecked.
    EXPECT_TRUE(runTask(database->select<CookPreflightChecksTable>()).empty());
}

TEST_F(CookPreflightSheetTest, AFailingClearKeepsTheSheetOpenWithItsError)
{
    open();
    for (const CookPreflightItem item : allCookPreflightItems) {
        tap(item);
    }
    store->failClear = true;
    QLabel *error = key<QLabel>(QStringLiteral("cook-preflight-save-error"));
    // isVisibleTo asks whether the label would show if the sheet did, so the result depends on the
    // label's own hidden state and not on the window being on screen.
    EXPECT_FALSE(error->isVisibleTo(sheet));

    QTest::mouseClick(startButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return error->isVisibleTo(sheet); }, 5000));

    EXPECT_EQ(error->text(),
              QStringLiteral("The check could not be saved. Cooking can start only after a complete saved checklist."));
    // The thrown text stays in the model's failure, while the label above shows a fixed message
    // for the user.
    EXPECT_EQ(model()->actionFailure(),
              (Failure{FailureKind::Unexpected, QStringLiteral("the checklist could not be cleared")}));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(startButton()->isEnabled()); // the user can try again
    // The failed clear left every row in place, so the complete checklist is still there for a
    // second attempt.
    EXPECT_EQ(runTask(database->select<CookPreflightChecksTable>()).size(), 5u);
    // The picture is written only when the variable names a folder. Scrolling to the Cancel button
    // first brings the lower end of the sheet into the image.
    if (const QString folder = qEnvironmentVariable("PYRELLO_SCREENSHOT_DIR"); !folder.isEmpty()) {
        sheet->findChild<QScrollArea *>()->ensureWidgetVisible(key(QStringLiteral("cook-preflight-cancel")));
        window.grab().save(QDir(folder).filePath(QStringLiteral("cook-preflight-save-error.png")));
    }
}

// Rows clicked while an earlier row's check is held before the store: each
// row shows its new state at once, Start waits for the writes, and the store
// gets every click in order. A write that fails shows its row's stored state
// again with the save error, and the clicks after it are still written.
TEST_F(CookPreflightSheetTest, RowsClickedWhileACheckIsSavedAllCount)
{
    open();
    // Stored before the gate closes, so this item is part of the state that the held clicks build
    // on.
    tap(CookPreflightItem::RawAndReadySeparated);
    // Drops the record of the tap above, leaving the list to hold just the five clicks that
    // follow.
    store->changes.clear();
    store->gate.close();
    store->failWriteOf = Item::IngredientsAndToolsReady;

    for (const Item item : {Item::SafeGrillArea, Item::ExtinguishingReady, Item::SafeGrillArea,
                            Item::IngredientsAndToolsReady, Item::CleanHandsAndSurfaces}) {
        QTest::mouseClick(row(item), Qt::LeftButton);
    }
    const auto checkedRows = [this] {
        CookPreflightItems items;
        for (const Item item : allCookPreflightItems) {
            if (row(item)->isChecked()) {
                items.insert(item);
            }
        }
        return names(items);
    };
    // SafeGrillArea was clicked twice and is off again. The other three clicked items plus the
    // stored RawAndReadySeparated make four.
    EXPECT_EQ(checkedRows(), names({Item::ExtinguishingReady, Item::IngredientsAndToolsReady,
                                    Item::CleanHandsAndSurfaces, Item::RawAndReadySeparated}));
    EXPECT_EQ(counter(), QStringLiteral("4 of 5 checked"));
    store->gate.open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !model()->isSaving(); }, 5000));

    // IngredientsAndToolsReady falls back to its stored unchecked state, which takes the count
    // from four to three. CleanHandsAndSurfaces, clicked after it, is kept.
    const std::string expected =
        names({Item::ExtinguishingReady, Item::CleanHandsAndSurfaces, Item::RawAndReadySeparated});
    EXPECT_EQ(checkedRows(), expected);
    EXPECT_EQ(names(storedChecks(*database)), expected);
    EXPECT_EQ(counter(), QStringLiteral("3 of 5 checked"));
    // The failing item is in the list because it was recorded before its write threw.
    EXPECT_EQ(store->changes, (QList<Item>{Item::SafeGrillArea, Item::ExtinguishingReady, Item::SafeGrillArea,
                                           Item::IngredientsAndToolsReady, Item::CleanHandsAndSurfaces}));
    EXPECT_TRUE(key(QStringLiteral("cook-preflight-save-error"))->isVisibleTo(sheet));

    store->failWriteOf.reset();
    // These two taps complete the five items. The error must be hidden after they succeed, and
    // Start becomes available.
    tap(Item::IngredientsAndToolsReady);
    tap(Item::SafeGrillArea);
    EXPECT_FALSE(key(QStringLiteral("cook-preflight-save-error"))->isVisibleTo(sheet));
    EXPECT_TRUE(startButton()->isEnabled());
}

// Rows clicked while a check is held and the sheet closed at once: the
// clicks are stored all the same, and the sheet opened again shows them.
TEST_F(CookPreflightSheetTest, RowsClickedJustBeforeCancelAreKept)
{
    open();
    store->gate.close();
    QTest::mouseClick(row(Item::SafeGrillArea), Qt::LeftButton);
    QTest::mouseClick(row(Item::ExtinguishingReady), Qt::LeftButton);
    QTest::mouseClick(key<QPushButton>(QStringLiteral("cook-preflight-cancel")), Qt::LeftButton);
    // Waits for the sheet itself to be destroyed while both writes are still held, so what follows
    // shows that they do not need it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return answer.has_value() && !sheet; }, 5000));

    store->gate.open();
    // The view model was reached through the sheet, so the wrapper's own count is what tells that
    // both writes have landed.
    ASSERT_TRUE(QTest::qWaitFor([this] { return store->written == 2; }, 5000));

    EXPECT_EQ(names(storedChecks(*database)), names({Item::SafeGrillArea, Item::ExtinguishingReady}));
    open();
    EXPECT_EQ(counter(), QStringLiteral("2 of 5 checked"));
}

TEST_F(CookPreflightSheetTest, EscapeDismissesWithFalse)
{
    open();
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return answer.has_value(); }, 5000));
    EXPECT_FALSE(*answer);
}

TEST_F(CookPreflightSheetTest, AFailedReadOffersRetry)
{
    // Set before opening because the sheet subscribes as it loads.
    store->failRead = true;
    open();
    ASSERT_EQ(model()->state(), LoadState::Failed);
    EXPECT_EQ(model()->failure(),
              (Failure{FailureKind::Unexpected, QStringLiteral("the checklist could not be read")}));
    EXPECT_TRUE(key(QStringLiteral("cook-preflight-error"))->isVisibleTo(sheet));

    // Has to be reset before the click, since Retry subscribes again and would run into the same
    // exception.
    store->failRead = false;
    QTest::mouseClick(key<QPushButton>(QStringLiteral("cook-preflight-retry")), Qt::LeftButton);

    ASSERT_TRUE(QTest::qWaitFor([this] { return model()->state() == LoadState::Ready; }, 5000));
    EXPECT_EQ(model()->failure(), std::nullopt);
    EXPECT_TRUE(key(QStringLiteral("cook-preflight-checklist"))->isVisibleTo(sheet));
}

TEST_F(CookPreflightSheetTest, SpeaksHungarian)
{
    // Chosen before the sheet is created. TearDown puts the default setup back.
    prepareUiForTest(QStringLiteral("hu"));
    open();
    tap(CookPreflightItem::IngredientsAndToolsReady);

    EXPECT_EQ(counter(), QStringLiteral("1 / 5 ellenőrizve"));
    EXPECT_EQ(startButton()->text(), QStringLiteral("Minden rendben – sütés indítása"));
    EXPECT_EQ(key<QPushButton>(QStringLiteral("cook-preflight-cancel"))->text(), QStringLiteral("Mégse"));
}

// The sheet as a user sees it, in both languages and themes: each rendering
// shows the checked rows in the primary container colour and the counter's
// text. With PYRELLO_SCREENSHOT_DIR set, the renderings are also written there.
TEST_F(CookPreflightSheetTest, RendersInBothLanguagesAndThemes)
{
    const QString folder = qEnvironmentVariable("PYRELLO_SCREENSHOT_DIR");
    for (const char *language : {"en", "hu"}) {
        for (const AppThemePreference theme : {AppThemePreference::Light, AppThemePreference::Dark}) {
            prepareUiForTest(QString::fromLatin1(language));
            ThemeManager::instance().setPreference(theme);
            ThemeManager::instance().applyToApplication();
            // Delivers events still queued from the theme change before a new sheet is built and
            // grabbed.
            QCoreApplication::sendPostedEvents();
            delete sheet.data();
            // The previous round left three items checked, and tapping them again would uncheck
            // them.
            runTask(store->clear(recipeA));
            open();
            tap(CookPreflightItem::SafeGrillArea);
            tap(CookPreflightItem::ExtinguishingReady);
            tap(CookPreflightItem::IngredientsAndToolsReady);

            const QImage image = window.grab().toImage();
            const QString name = QStringLiteral("cook-preflight-%1-%2.png")
                                     .arg(QString::fromLatin1(language), appThemePreferenceName(theme));
            if (!folder.isEmpty()) {
                image.save(QDir(folder).filePath(name));
                // And scrolled to its end, where the start and cancel buttons are.
                sheet->findChild<QScrollArea *>()->ensureWidgetVisible(
                    key<QPushButton>(QStringLiteral("cook-preflight-cancel")));
                window.grab().save(QDir(folder).filePath(QStringLiteral("end-") + name));
                // Scrolls back to the top because the image was taken there. The positions
                // computed below come from the live widgets and would no longer match it
                // otherwise.
                sheet->findChild<QScrollArea *>()->ensureVisible(0, 0);
            }
            SCOPED_TRACE(name.toStdString());
            const ColorScheme &colors = appTheme().colors;
            const QWidget *checked = row(CookPreflightItem::SafeGrillArea);
            const QWidget *unchecked = row(CookPreflightItem::RawAndReadySeparated);
            const auto fillAt = [&](const QWidget *w) {
                // Samples 8 pixels in from the right edge at half height, so a row 600 wide and 80
                // high is read at (592, 40). Widget coordinates serve directly as image pixels,
                // which holds at a device pixel ratio of 1.
                return QColor(image.pixel(w->mapTo(&window, QPoint(w->width() - 8, w->height() / 2))));
            };
            EXPECT_EQ(fillAt(checked), colors.primaryContainer);
            EXPECT_EQ(fillAt(unchecked), colors.surfaceContainerHigh);
            QLabel *label = key<QLabel>(QStringLiteral("cook-preflight-counter"));
            const QImage text = label->grab().toImage();
            int inked = 0;
            for (int y = 0; y < text.height(); ++y) {
                for (int x = 0; x < text.width(); ++x) {
                    // Takes the corner pixel as background and counts the pixels that differ from
                    // it, so the test works for either language and theme without knowing the text
                    // colour.
                    inked += QColor(text.pixel(x, y)) != QColor(text.pixel(0, 0)) ? 1 : 0;
                }
            }
            EXPECT_GT(inked, 20); // glyphs, not an empty label
            EXPECT_GE(startButton()->height(), 56);
            EXPECT_GE(checked->height(), 76);
        }
    }
}

} // namespace
