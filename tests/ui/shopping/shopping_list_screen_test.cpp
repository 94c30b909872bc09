/*
 * Checks the shopping list at two levels: the view model over a fake store whose answers the test
 * releases by hand, and the whole screen over SQLite in a temporary directory. Screen tests act by
 * mouse, keyboard or straight on the repository, then wait until the stored change has come back
 * as entries and cards. Widgets are found by object name; the names of a line's card and controls
 * end in its normalized key, so renaming a line changes them too. The screen is a child of the
 * fixture's window and has to be gone before the database closes. The last test puts the screen on
 * the fake store to hold and fail a write.
 */
#include "core/clock.h"
#include "data/local/pyrello_database.h"
#include "data/local/shopping_list_table.h"
#include "data/repositories/sqlite_shopping_list_repository.h"
#include "support/fake_shopping_list.h"
#include "support/task_helpers.h"
#include "support/ui_test_setup.h"
#include "support/utf8.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/core/widgets/press_guard.h"
#include "ui/core/widgets/shopping_check_mark.h"
#include "ui/recipe_detail/recipe_detail_actions.h"
#include "ui/shopping/shopping_list_screen.h"
#include "ui/shopping/view_models/shopping_list_view_model.h"
#include "ui/shopping/widgets/manual_shopping_item_dialog.h"
#include "ui/shopping/widgets/shopping_entry_card.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Key and text are the same string here, so callers pass text that is already in its normalized
// form.
ShoppingListEntry entry(const QString &key, bool checked, bool manual)
{
    return ShoppingListEntry{.normalizedKey = key, .rawText = key, .isChecked = checked, .isManual = manual, .sources = {}};
}

// The view model over a fake store whose writes wait at a gate.
class ShoppingListViewModelTest : public ::testing::Test
{
protected:
    std::shared_ptr<FakeShoppingList> store = std::make_shared<FakeShoppingList>();
    ShoppingListViewModel model{store};
};

TEST_F(ShoppingListViewModelTest, OneWriteRunsAtATime)
{
    model.load();
    store->deliver({entry(s("só"), false, false), entry(s("faszén"), false, true)});
    // From here a write waits inside the store, which keeps the model busy for the calls below.
    store->gate.close();

    auto toggle = model.toggle(entry(s("só"), false, false));
    EXPECT_EQ(model.busyKey(), s("só"));
    // Each of these is refused at once, without waiting for the gate. The add and the edit report
    // the refusal as Failed, the same result a write error gives the add further down.
    EXPECT_FALSE(runTask(model.remove(entry(s("faszén"), false, true))));
    EXPECT_FALSE(runTask(model.clearChecked()));
    EXPECT_FALSE(runTask(model.clearAll()));
    EXPECT_EQ(runTask(model.addManualItem(s("Tojás"))), ShoppingListAddResult::Failed);
    EXPECT_EQ(runTask(model.editManualItem(entry(s("faszén"), false, true), s("Szén"))), ShoppingListEditResult::Failed);
    store->gate.open();
    EXPECT_TRUE(runTask(std::move(toggle)));

    // One entry: the refused calls never got as far as the store. The 1 is the state asked for,
    // the opposite of the entry's.
    EXPECT_EQ(store->calls, QStringList{s("setChecked só 1")});
    EXPECT_FALSE(model.isBusy());
}

TEST_F(ShoppingListViewModelTest, ResultsOfManualItemsAndFailedWrites)
{
    model.load();
    // The no-break space and U+FEFF count as blanks too, so nothing is left after trimming.
    EXPECT_EQ(runTask(model.addManualItem(s(" \u00a0\ufeff "))), ShoppingListAddResult::Invalid);
    // One character more than the 500 that the dialog's counter allows.
    EXPECT_EQ(runTask(model.addManualItem(QString(501, QLatin1Char('x')))), ShoppingListAddResult::Invalid);
    EXPECT_EQ(runTask(model.addManualItem(s("  Papír   törlő "))), ShoppingListAddResult::Added);
    store->manualResult = false;
    EXPECT_EQ(runTask(model.addManualItem(s("Papírtörlő"))), ShoppingListAddResult::AlreadyExists);
    EXPECT_EQ(runTask(model.editManualItem(entry(s("papír törlő"), false, true), s("Szén"))),
              ShoppingListEditResult::AlreadyExists);
    // A recipe's line cannot be edited by hand. The result is Failed although the store is still
    // set to answer with a duplicate, so the refusal does not come from that answer.
    EXPECT_EQ(runTask(model.editManualItem(entry(s("só"), false, false), s("Só"))), ShoppingListEditResult::Failed);
    store->failWrites = true;
    EXPECT_EQ(runTask(model.addManualItem(s("Tojás"))), ShoppingListAddResult::Failed);
    EXPECT_FALSE(runTask(model.toggle(entry(s("só"), true, false))));
    EXPECT_FALSE(model.isBusy());
    // As the first call, it also shows that the two invalid texts never reached the store.
    EXPECT_EQ(store->calls.first(), s("addManualItem Papír törlő")); // the display form reaches the store
    EXPECT_EQ(store->calls.last(), s("setChecked só 0"));
}

TEST_F(ShoppingListViewModelTest, AFailedReadEmptiesTheListUntilARetry)
{
    model.load();
    store->deliver({entry(s("só"), true, false)});
    EXPECT_EQ(model.checkedCount(), 1);
    store->fail();
    EXPECT_EQ(model.loadState(), LoadState::Failed);
    EXPECT_EQ(model.failure(), (Failure{FailureKind::Unexpected, s("the list could not be read")}));
    EXPECT_TRUE(model.entries().isEmpty());

    // The old failure goes as soon as the retry starts, not when its answer comes.
    model.load();
    EXPECT_EQ(model.loadState(), LoadState::Loading);
    EXPECT_EQ(model.failure(), std::nullopt);
    store->deliver({});
    EXPECT_EQ(model.loadState(), LoadState::Ready);
    EXPECT_EQ(store->watchCount, 2);
}

// The screen over the real store in a temporary file.
class ShoppingListScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareUiForTest();
        ASSERT_TRUE(_dir.isValid());
        database = std::make_shared<PyrelloDatabase>(_dir.filePath(QStringLiteral("pyrello.sqlite")));
        store = std::make_shared<SqliteShoppingListRepository>(database, clock);
        window.resize(900, 800);
        window.show();
    }

    void TearDown() override
    {
        // The screen reads from the store, so it goes before the database closes. A test may have
        // deleted it already; the QPointer is then null and the delete does nothing.
        delete screen;
        runTask(database->close());
    }

    // Rows a test stores before this call are in the first list shown. The read is asynchronous,
    // so the wait for Ready has to come before a check of the lines.
    void open()
    {
        screen = new ShoppingListScreen(store, &window);
        screen->resize(window.size());
        screen->show();
        waitUntil([&] { return screen->viewModel()->loadState() == LoadState::Ready; });
    }

    // Runs the event loop until the condition holds, for 5 seconds at most. ASSERT_TRUE returns
    // from this helper alone, so after a time-out the test still goes on to its next line.
    static void waitUntil(const std::function<bool()> &condition)
    {
        ASSERT_TRUE(QTest::qWaitFor(condition, 5000));
    }

    // Searches the whole tree under the window, dialogs included, and gives null for a missing
    // name. Look a card up again after a change to its line, as the card may have been replaced.
    template<typename T = QWidget>
    T *find(const QString &name)
    {
        return window.findChild<T *>(name);
    }

    ManualShoppingItemDialog *dialog() { return window.findChild<ManualShoppingItemDialog *>(); }

    // Faszén added by hand and a recipe's Só, Bors and Méz, on the open screen.
    void openOnFourLines()
    {
        // With this order of adding, the list starts as faszén, só, bors, méz.
        ASSERT_TRUE(runTask(store->addManualItem(s("Faszén"))));
        runTask(store->addRecipes({recipe(QStringLiteral("a"), {s("Só"), s("Bors"), s("Méz")})}));
        open();
    }

    // The keys of the lines shown, top to bottom.
    QStringList keysShown() const
    {
        QStringList keys;
        for (const ShoppingListEntry &line : screen->viewModel()->entries()) {
            keys << line.normalizedKey;
        }
        return keys;
    }

    void typeAndSubmit(const QString &text)
    {
        waitUntil([&] { return dialog() && dialog()->isVisible(); });
        find<QPlainTextEdit>(QStringLiteral("shopping-manual-input"))->setPlainText(text);
        // Return submits the dialog here instead of starting a new line in the field.
        QTest::keyClick(find<QPlainTextEdit>(QStringLiteral("shopping-manual-input")), Qt::Key_Return);
    }

    static RecipeDetail recipe(const QString &id, QStringList ingredients)
    {
        // With a Hungarian and an English title, the text on a card shows which language was
        // picked: the tests expect Pork neck.
        const LocalizedText title({{QStringLiteral("hu"), QStringLiteral("Tarja")}, {QStringLiteral("en"), QStringLiteral("Pork neck")}},
                                  QStringLiteral("hu"));
        return RecipeDetail{id, title, title, title, {}, std::move(ingredients), {}, {}, QStringLiteral("hu"),
                            QStringLiteral("reviewed"), {}, {}, std::nullopt, {}, {}};
    }

    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
    std::shared_ptr<PyrelloDatabase> database;
    std::shared_ptr<SqliteShoppingListRepository> store;
    QWidget window;
    QPointer<ShoppingListScreen> screen;

private:
    // Being the last member it is destroyed first, so TearDown() has to close the database before
    // this removes its files.
    QTemporaryDir _dir;
};

TEST_F(ShoppingListScreenTest, AnEmptyListTakesAManualItemFromTheAddButton)
{
    open();
    EXPECT_TRUE(find(QStringLiteral("shopping-empty"))->isVisible());
    auto *add = find<QPushButton>(QStringLiteral("shopping-add-manual"));
    ASSERT_TRUE(add->isVisible());

    QTest::mouseClick(add, Qt::LeftButton);
    // The outer blanks go and the key is lower case, hence the faszén in the names below.
    typeAndSubmit(s("  Faszén  "));

    waitUntil([&] { return find(QStringLiteral("shopping-entry-faszén")) != nullptr; });
    EXPECT_FALSE(find(QStringLiteral("shopping-edit-faszén"))->isHidden());
    EXPECT_EQ(find<QLabel>(QStringLiteral("shopping-progress"))->text(), s("0 of 1 done"));
    waitUntil([&] { return MessageBar::current(&window) != nullptr; });
    EXPECT_EQ(MessageBar::current(&window)->text(), s("The item was added to your shopping list."));
}

TEST_F(ShoppingListScreenTest, ABlanksOnlyItemKeepsTheDialogOpenWithItsText)
{
    open();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("shopping-add-manual")), Qt::LeftButton);
    typeAndSubmit(s(" \t  "));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("shopping-confirm-add-manual")), Qt::LeftButton);

    ASSERT_TRUE(dialog());
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_EQ(dialog()->text(), s(" \t  "));
    EXPECT_TRUE(find(QStringLiteral("shopping-manual-error"))->isVisible());
    // The dialog's texts, its counter included, read as written.
    for (const QLabel *label : dialog()->findChildren<QLabel *>()) {
        // QLabel guesses the format by default and would show text that looks like markup as rich
        // text.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
    QTest::mouseClick(find<QPushButton>(QStringLiteral("shopping-cancel-manual")), Qt::LeftButton);
    EXPECT_TRUE(runTask(database->select<ShoppingListItemsTable>()).empty());
}

TEST_F(ShoppingListScreenTest, ALongPasteOfFlamesIsStoredWithWholeFlamesOnly)
{
    open();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("shopping-add-manual")), Qt::LeftButton);
    waitUntil([&] { return dialog() && dialog()->isVisible(); });
    // A flame takes two UTF-16 units. With the single a in front, 249 of them make 1 + 2 * 249 =
    // 499 units, and the one unit left under the limit of 500 would cut the next flame in half.
    QGuiApplication::clipboard()->setText(QStringLiteral("a") + s("🔥").repeated(5000));
    auto *field = find<QPlainTextEdit>(QStringLiteral("shopping-manual-input"));

    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(find<QLabel>(QStringLiteral("shopping-manual-counter"))->text(), QStringLiteral("499/500"));
    QTest::keyClick(field, Qt::Key_Return);

    waitUntil([&] { return runTask(database->select<ShoppingListItemsTable>()).size() == 1; });
    const QString stored = runTask(database->select<ShoppingListItemsTable>()).front().rawText;
    EXPECT_EQ(stored, QStringLiteral("a") + s("🔥").repeated(249));
    // Half a surrogate pair has no valid UTF-8 form and would typically come back as this
    // character.
    EXPECT_FALSE(stored.contains(QChar::ReplacementCharacter));
}

TEST_F(ShoppingListScreenTest, DeleteCompletedWaitsForAFullyCheckedLine)
{
    // Só and só share one key, so these three rows make two lines.
    runTask(store->addRecipes({recipe(QStringLiteral("a"), {s("Só"), s("Bors")}), recipe(QStringLiteral("b"), {s("só")})}));
    // One of the two rows of "só" is checked: the line is not done yet.
    runTask(database->update(ShoppingListItemsCompanion{.isChecked = true}, "WHERE recipe_id = 'a' AND normalized_key = ?",
                             {s("só")}));
    open();
    auto *clearChecked = find<QPushButton>(QStringLiteral("shopping-clear-checked"));
    // Recipe a's checked row could be deleted by now, but the button goes by whole lines.
    EXPECT_FALSE(clearChecked->isEnabled());
    EXPECT_EQ(ShoppingEntryCard::sourceText(find<ShoppingEntryCard>(QStringLiteral("shopping-entry-só"))->entry()),
              s("From 2 recipes"));

    QTest::mouseClick(find(QStringLiteral("shopping-toggle-bors")), Qt::LeftButton);
    waitUntil([&] { return clearChecked->isEnabled(); });
    EXPECT_EQ(find<QLabel>(QStringLiteral("shopping-progress"))->text(), s("1 of 2 done"));

    QTest::mouseClick(clearChecked, Qt::LeftButton);
    waitUntil([&] { return find(QStringLiteral("shopping-entry-bors")) == nullptr; });
    // The checked row of "só" went with it; the open one stays.
    EXPECT_EQ(runTask(database->select<ShoppingListItemsTable>()).size(), 1u);

    // Clearing the whole list asks first.
    QTest::mouseClick(find<QPushButton>(QStringLiteral("shopping-clear-all")), Qt::LeftButton);
    waitUntil([&] { return find(QStringLiteral("shopping-confirm-clear-all")) != nullptr; });
    QTest::mouseClick(find<QPushButton>(QStringLiteral("shopping-confirm-clear-all")), Qt::LeftButton);
    waitUntil([&] { return find(QStringLiteral("shopping-empty"))->isVisible(); });
}

// A line that moves up into the place of one just removed, or of one a check
// sent to the end, takes no press for a moment: the second click of a double
// click on Delete or on the check lands on it, aimed at the line before.
TEST_F(ShoppingListScreenTest, ALineThatMovedUpUnderThePointerTakesNoPressForAMoment)
{
    using namespace std::chrono_literals;
    // The press guard reads this variable instead of the real time, so the hold ends when the test
    // moves it, however slow the machine is.
    std::chrono::milliseconds pressClock{0};
    press_guard::setClock([&] { return pressClock; });
    // The guard's clock refers to a local variable, so it has to be put back on each way out, a
    // failed assertion included.
    const auto systemClock = qScopeGuard([] { press_guard::setClock({}); });
    openOnFourLines();
    // A press that got through would start a write and make the model busy, so an idle model after
    // the click means it was ignored.
    const auto pressWhileHeld = [&](const QStringList &controls, const QStringList &keys) {
        for (const QString &control : controls) {
            QTest::mouseClick(find(control), Qt::LeftButton);
            QCoreApplication::processEvents();
            EXPECT_FALSE(screen->viewModel()->isBusy()) << control.toStdString() << " took the press";
        }
        EXPECT_EQ(keysShown(), keys);
    };

    QTest::mouseClick(find(s("shopping-delete-só")), Qt::LeftButton);
    // Waiting for the write to end matters: a busy model refuses changes anyway, and the presses
    // below would then prove nothing about the hold.
    waitUntil([&] {
        return keysShown() == QStringList{s("faszén"), s("bors"), s("méz")} && !screen->viewModel()->isBusy();
    });
    // Both lines moved up when só went. The clock still stands at 0, so both are held.
    pressWhileHeld({s("shopping-delete-bors"), s("shopping-toggle-bors"), s("shopping-delete-méz")},
                   {s("faszén"), s("bors"), s("méz")});

    // The line above, which stayed, takes the press at once; a check sends it
    // to the end and the lines below it move up.
    QTest::mouseClick(find(s("shopping-toggle-faszén")), Qt::LeftButton);
    waitUntil([&] {
        return keysShown() == QStringList{s("bors"), s("méz"), s("faszén")} && !screen->viewModel()->isBusy();
    });
    EXPECT_TRUE(screen->viewModel()->entries().last().isChecked);
    pressWhileHeld({s("shopping-toggle-bors"), s("shopping-delete-méz")}, {s("bors"), s("méz"), s("faszén")});
    EXPECT_TRUE(screen->viewModel()->entries().last().isChecked);
    EXPECT_FALSE(screen->viewModel()->entries().first().isChecked);

    // A moment later they take presses again.
    pressClock += 1s;
    // The clock is now 1000 ms past the moves, longer than the hold.
    QTest::mouseClick(find(s("shopping-delete-bors")), Qt::LeftButton);
    waitUntil([&] { return keysShown() == QStringList{s("méz"), s("faszén")} && !screen->viewModel()->isBusy(); });
}

TEST_F(ShoppingListScreenTest, ARecipeAddedFromItsDetailPageIsOnTheList)
{
    RecipeDetailServices services;
    services.shoppingList = store;
    // The last two ingredients fall together under the key só, so three ingredients give two new
    // items.
    runTask(addToShoppingList(&window, services, recipe(QStringLiteral("tarja"), {s("1 kg tarja"), s("Só"), s("só ")})));
    EXPECT_EQ(MessageBar::current(&window)->text(), s("2 new items were added to the shopping list."));

    open();
    auto *salt = find<ShoppingEntryCard>(QStringLiteral("shopping-entry-só"));
    ASSERT_TRUE(salt);
    // With a single source the card names the recipe; with two it gives their number, as in the
    // test of Delete completed.
    EXPECT_EQ(ShoppingEntryCard::sourceText(salt->entry()), s("From: Pork neck"));
    EXPECT_TRUE(find(QStringLiteral("shopping-entry-1 kg tarja")));
}

TEST_F(ShoppingListScreenTest, CardsStayStackedInTheStoresOrderAsLinesGrowAndMove)
{
    runTask(store->addRecipes({recipe(QStringLiteral("a"), {s("Só"), s("Bors"), s("Méz")})}));
    ASSERT_TRUE(runTask(store->addManualItem(s("Faszén"))));
    open();
    // Each card under the one before it, in the order of the list, none overlapping.
    const auto expectStacked = [&] {
        const ShoppingListEntries &entries = screen->viewModel()->entries();
        QWidget *previous = nullptr;
        for (const ShoppingListEntry &entry : entries) {
            QWidget *card = find(QStringLiteral("shopping-entry-") + entry.normalizedKey);
            ASSERT_TRUE(card) << entry.normalizedKey.toStdString();
            EXPECT_GE(card->height(), card->heightForWidth(card->width())) << entry.normalizedKey.toStdString();
            if (previous) {
                // QRect::bottom() is the last row inside the card, so greater means at least the
                // next row down.
                EXPECT_GT(card->y(), previous->geometry().bottom()) << entry.normalizedKey.toStdString();
            }
            previous = card;
        }
    };
    expectStacked();
    QWidget *charcoal = find(QStringLiteral("shopping-entry-faszén"));
    const int shortHeight = charcoal->height();

    // A line that now wraps over several rows takes more room; the line after it moves down.
    const QString longText = QStringList(12, s("faszén brikett")).join(QLatin1Char(' '));
    // Already lower case with single blanks, so the key equals the text, 179 characters, and names
    // the new card.
    ASSERT_TRUE(runTask(store->renameManualItem(s("faszén"), longText)));
    waitUntil([&] { return find(QStringLiteral("shopping-entry-") + longText) != nullptr; });
    QWidget *grown = find(QStringLiteral("shopping-entry-") + longText);
    waitUntil([&] { return grown->height() > shortHeight; });
    expectStacked();

    // A checked line moves to the end of the list.
    QTest::mouseClick(find(QStringLiteral("shopping-toggle-só")), Qt::LeftButton);
    waitUntil([&] { return screen->viewModel()->entries().last().normalizedKey == s("só"); });
    QApplication::processEvents();
    expectStacked();
}

// A change to one line changes that line's card only: every other line keeps
// its card (the same widget, so what it shows and where the keyboard is stay
// put), and the cards stand in the store's new order.
TEST_F(ShoppingListScreenTest, AChangeToOneLineKeepsTheOtherCardsAndTheStoresOrder)
{
    struct Case
    {
        const char *name;
        std::function<void()> change;
        QString changedKey;    // the line whose card may be new or show new content
        QStringList orderAfter; // the keys, top to bottom
        QString focusedToggle;  // the check control that keeps the keyboard, if any
    };
    const QStringList start{s("faszén"), s("só"), s("bors"), s("méz")};
    const std::vector<Case> cases{
        {"a check sends the line to the end",
         [this] {
             QWidget *toggle = find(s("shopping-toggle-bors"));
             // Space goes to the control with the focus; the line then moves, and the keyboard
             // must still be on its check.
             toggle->setFocus(Qt::TabFocusReason);
             QTest::keyClick(toggle, Qt::Key_Space);
         },
         s("bors"), {s("faszén"), s("só"), s("méz"), s("bors")}, s("shopping-toggle-bors")},
        {"a renamed item keeps its place",
         [this] { runTask(store->renameManualItem(s("faszén"), s("Brikett"))); },
         s("brikett"), {s("brikett"), s("só"), s("bors"), s("méz")}, {}},
        {"a deleted line leaves a gap the next lines close",
         [this] { QTest::mouseClick(find(s("shopping-delete-só")), Qt::LeftButton); },
         QString(), {s("faszén"), s("bors"), s("méz")}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        runTask(store->clearAll());
        openOnFourLines();
        ASSERT_EQ(keysShown(), start);
        // Held for comparison alone: the change may delete one of these cards, so the pointers
        // must not be followed.
        QHash<QString, QWidget *> cardBefore;
        for (const QString &key : start) {
            cardBefore.insert(key, find(QStringLiteral("shopping-entry-") + key));
        }

        c.change();
        waitUntil([&] { return keysShown() == c.orderAfter && !screen->viewModel()->isBusy(); });
        QCoreApplication::processEvents();

        QWidget *previous = nullptr;
        for (const QString &key : c.orderAfter) {
            QWidget *card = find(QStringLiteral("shopping-entry-") + key);
            ASSERT_TRUE(card) << key.toStdString();
            // The changed line may get a new card. A deleted line is not in orderAfter and so is
            // not looked up.
            if (key != c.changedKey) {
                EXPECT_EQ(card, cardBefore.value(key)) << key.toStdString() << " has a new card";
            }
            if (previous) {
                // bottom() + 1 is the first free row under the card, so the gap has to be exactly
                // spaceS. Room left over from a deleted line would fail here.
                EXPECT_EQ(card->y(), previous->geometry().bottom() + 1 + appTheme().metrics.spaceS)
                    << key.toStdString() << " does not stand right under the line before it";
            }
            previous = card;
        }
        if (!c.focusedToggle.isEmpty()) {
            EXPECT_EQ(QApplication::focusWidget(), find(c.focusedToggle)) << "the keyboard left the line";
        }
        delete screen;
    }
}

// The round check of a line answers the keyboard and the pointer as the
// other controls do: Tab draws the focus ring round it, and hovering lays the
// state layer behind its mark.
TEST_F(ShoppingListScreenTest, TheCheckShowsAFocusRingFromTabAndAStateLayerOnHover)
{
    ASSERT_TRUE(runTask(store->addManualItem(s("Faszén"))));
    open();
    // The application has no focus widget unless one of its windows is active.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget *card = find(s("shopping-entry-faszén"));
    QWidget *check = find(s("shopping-toggle-faszén"));
    const QRect mark = check->findChild<ShoppingCheckMark *>()->geometry();
    // The control as its card shows it, and the ring of it round the mark.
    const auto drawn = [&] { return card->grab(check->geometry()).toImage().convertToFormat(QImage::Format_RGB32); };
    // Counts pixels in the ring between the mark and the edge of the control: more than half a
    // pixel outside the mark's radius and inside half the control's width. Adding 0.5 measures
    // from the middle of a pixel.
    const auto aroundTheMark = [&](const QImage &image, const std::function<bool(QPoint)> &counts) {
        const QPointF centre = QRectF(mark).center();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const qreal distance = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y());
                if (distance > mark.width() / 2.0 + 0.5 && distance < check->width() / 2.0 && counts(QPoint(x, y))) {
                    ++count;
                }
            }
        }
        return count;
    };
    const auto distance = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    const QColor primary = appTheme().colors.primary;
    const QImage idle = drawn();

    // The number of Tab stops before the check is not fixed here, so the loop ends at the check or
    // after 40 presses.
    for (int i = 0; i < 40 && QApplication::focusWidget() != check; ++i) {
        QTest::keyClick(&window, Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), check);
    const QImage focused = drawn();
    // A distance under 40 lets softened edge pixels count as primary. The bound below, 3 times the
    // width, is close to the control's circumference of about 3.14 times the width, so a few
    // scattered pixels are not enough; subtracting the idle count leaves out pixels that had this
    // colour before.
    const auto ringPixels = [&](const QImage &image) {
        return aroundTheMark(image, [&](QPoint p) { return distance(image.pixelColor(p), primary) < 40; });
    };
    // A ring of primary runs all round the control.
    EXPECT_GE(ringPixels(focused) - ringPixels(idle), 3 * check->width());

    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), check);
    EXPECT_EQ(drawn(), idle) << "the ring stayed after focus left";
    QTest::mouseMove(check, check->rect().center());
    ASSERT_TRUE(check->underMouse());
    const QImage hovered = drawn();
    // Compared with the idle picture and not with primary, as hovering has to change the ring's
    // colour, not to a given one; a difference of up to 6 does not count.
    const int changed =
        aroundTheMark(hovered, [&](QPoint p) { return distance(hovered.pixelColor(p), idle.pixelColor(p)) > 6; });
    // A condition that is true everywhere gives the size of the ring, the base for the three
    // quarters.
    const int all = aroundTheMark(hovered, [](QPoint) { return true; });
    EXPECT_GE(changed, all * 3 / 4);
}

// The floating add button leaves every line of a long list reachable: at the
// end of the page the last line stands clear of it, at any window width.
class ShoppingListAddButtonTest : public ShoppingListScreenTest, public ::testing::WithParamInterface<QSize>
{
};

TEST_P(ShoppingListAddButtonTest, TheLastLineStandsClearOfTheAddButtonAtTheEndOfThePage)
{
    window.resize(GetParam());
    open();
    // Lines come in one by one while the list shows, as a person adds them.
    for (int i = 1; i <= 14; ++i) {
        // Long enough to wrap in a narrow window.
        ASSERT_TRUE(runTask(store->addManualItem(
            QStringLiteral("%1 kg lump charcoal, the big bag of oak from the hardware store by the station").arg(i))));
        // Each line has to be on the list before the next is added; otherwise the screen could
        // take several in one step.
        waitUntil([&] { return screen->viewModel()->entries().size() == i; });
    }
    // The page settles: every layout it asked for is done.
    for (int round = 0; round < 8; ++round) {
        // A layout can post further events, so one pass may not be enough; eight are run, with no
        // condition to wait for.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    auto *page = find<QScrollArea>(QStringLiteral("shopping-list-scroll"));
    ASSERT_TRUE(page);
    // Without something to scroll, the end of the page would show nothing about the button.
    ASSERT_GT(page->verticalScrollBar()->maximum(), 0);

    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());

    const QString lastKey = screen->viewModel()->entries().last().normalizedKey;
    const auto onScreen = [](const QWidget *widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); };
    const QRect add = onScreen(find(QStringLiteral("shopping-add-manual")));
    for (const QString &control : {QStringLiteral("shopping-entry-"), QStringLiteral("shopping-delete-"),
                                   QStringLiteral("shopping-edit-")}) {
        const QRect rect = onScreen(find(control + lastKey));
        EXPECT_FALSE(rect.intersects(add)) << control.toStdString();
        // A click where the person sees the control reaches it.
        const QPoint centre = rect.center();
        QWidget *under = window.childAt(window.mapFromGlobal(centre));
        // childAt() gives the innermost widget, which may be a label inside the control, so a
        // descendant counts too.
        EXPECT_TRUE(under && (under == find(control + lastKey) || find(control + lastKey)->isAncestorOf(under)))
            << control.toStdString();
    }
    // The room below the last line holds the button and its margin.
    EXPECT_GE(onScreen(page->viewport()).bottom() - onScreen(find(QStringLiteral("shopping-entry-") + lastKey)).bottom(),
              add.height() + (onScreen(page->viewport()).bottom() - add.bottom()));
}

// The width is the name of each instance, so two sizes of equal width would clash.
INSTANTIATE_TEST_SUITE_P(Widths, ShoppingListAddButtonTest, ::testing::Values(QSize(700, 860), QSize(1280, 860)),
                         [](const auto &info) { return std::to_string(info.param.width()); });

} // namespace

TEST_F(ShoppingListScreenTest, ACheckWhoseWriteFailsStillShowsTheLinesState)
{
    // The fake store takes the place of the fixture's, so open() is not used and the list comes
    // from deliver().
    auto failing = std::make_shared<FakeShoppingList>();
    failing->failWrites = true;
    // Holds the write, so the control can be looked at while it is still running.
    failing->gate.close();
    screen = new ShoppingListScreen(failing, &window);
    screen->resize(window.size());
    screen->show();
    failing->deliver({entry(s("só"), false, false)});
    waitUntil([&] { return find(s("shopping-toggle-só")) != nullptr; });
    auto *check = find<ClickableWidget>(s("shopping-toggle-só"));
    ASSERT_TRUE(check);

    QTest::mouseClick(check, Qt::LeftButton);
    // The click asks for 1 while the control must go on showing unchecked: it follows the line,
    // not the press.
    EXPECT_EQ(failing->calls, QStringList{s("setChecked só 1")});
    // While the write runs and after it failed, the control says what the line is.
    EXPECT_FALSE(check->isChecked());
    failing->gate.open();
    waitUntil([&] { return !screen->viewModel()->isBusy(); });
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(check)->state().checked);

    // A write that lands changes the line, and the control with it.
    failing->deliver({entry(s("só"), true, false)});
    // No wait is needed: the control has followed the line by the time deliver() returns.
    EXPECT_TRUE(check->isChecked());
}
