/*
 * Opens an editor from a screen backed by SQLite repositories and checks that the focus is on the
 * opening button again once the dialog or editor has closed and the page has settled. Both tests
 * focus that button, play their steps through `playInsideLoop` and describe the settled page in
 * its end condition. Saving can rebuild part of the page, so the end conditions look widgets up by
 * name on every tick instead of keeping pointers.
 */
#include "core/clock.h"
#include "data/cook_log/cook_log_store_fixture.h"
#include "data/repositories/sqlite_cook_log_photo_repository.h"
#include "data/repositories/temperature_probe_history_repository.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_shopping_list_repository.h"
#include "input_in_loop.h"
#include "support/task_helpers.h"
#include "support/ui_test_setup.h"
#include "support/utf8.h"
#include "ui/shopping/shopping_list_screen.h"
#include "ui/cook_log/cook_log_detail_screen.h"
#include "ui/shopping/view_models/shopping_list_view_model.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace input_in_loop;

// A real screen over a real store: after its dialog closes, the focus is on
// the control that opened it, so the next Space does that again.
class ShoppingFocusTest : public ::testing::Test
{
protected:
    // The order matters: the store needs the open database, and the screen needs the store and a
    // window that is already active.
    void SetUp() override
    {
        prepareUiForTest();
        ASSERT_TRUE(dir.isValid());
        database = std::make_shared<PyrelloDatabase>(dir.filePath(s("pyrello.sqlite")));
        store = std::make_shared<SqliteShoppingListRepository>(database, clock);
        window.resize(900, 800);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        screen = new ShoppingListScreen(store, &window);
        screen->resize(window.size());
        screen->show();
        // The list loads after the screen is built; starting earlier would mix the first load with
        // the changes the test makes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->viewModel()->loadState() == LoadState::Ready; }));
    }

    // The screen goes first, while the store it works on still has an open database. Deleting it
    // also takes it out of `window`, which is destroyed later as a member.
    void TearDown() override
    {
        delete screen;
        runTask(database->close());
    }

    // Declared first and so destroyed last, after the database whose file lies in it.
    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(QDateTime(QDate(2030, 6, 14), QTime(9, 0), Qt::UTC));
    std::shared_ptr<PyrelloDatabase> database;
    std::shared_ptr<SqliteShoppingListRepository> store;
    QWidget window;
    ShoppingListScreen *screen = nullptr;
};

// Both runs share one screen, so the Escape run starts with the Salt entry already in the list.
TEST_F(ShoppingFocusTest, AddingAnItemFromTheKeyboardLeavesTheFocusOnTheAddButton)
{
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "added with Return" : "dismissed with Escape");
        const QString item = confirm ? s("Salt") : s("Pepper");
        // Looked up again for each run, as adding an item may have replaced the button.
        QWidget *add = shown(s("shopping-add-manual"));
        ASSERT_NE(add, nullptr);
        add->setFocus(Qt::TabFocusReason);
        const QString stuck = playInsideLoop(
            {
                {"the add button has the focus", [&] { return add->hasFocus(); }, pressKey(Qt::Key_Space)},
                {"the item field takes the focus", focusedOn(s("shopping-manual-input")), typeText(item)},
                {"the item is typed", always(), pressKey(confirm ? Qt::Key_Return : Qt::Key_Escape)},
            },
            [&] {
                // An added item is recognised by its entry, where "Salt" gives the name
                // "shopping-entry-salt"; a dismissed one only by the input field being gone.
                const bool settled = confirm ? shown(s("shopping-entry-") + item.toLower()) != nullptr
                                             : shown(s("shopping-manual-input")) == nullptr;
                // Waits for the view model to finish as well, because a focus seen while it is
                // still busy could be lost again in the next update.
                return settled && !screen->viewModel()->isBusy() && shown(s("shopping-add-manual"))
                       && shown(s("shopping-add-manual"))->hasFocus();
            });
        const QWidget *focused = QApplication::focusWidget();
        EXPECT_TRUE(stuck.isEmpty()) << stuck.toStdString() << "; focus on "
                                     << (focused ? focused->objectName().toStdString() : "nothing");
    }
}

class CookLogFocusTest : public CookLogStoreTest
{
};

// Saving the notes builds the page again; the focus then goes to the new
// edit button, not to the page's first control.
TEST_F(CookLogFocusTest, SavingTheNotesLeavesTheFocusOnTheEditButton)
{
    prepareUiForTest();
    // Has to be stored before the screen is built, which loads the entry by this id.
    addEntry(s("log-1"));
    QWidget window;
    window.resize(1100, 900);
    auto *screen = new CookLogDetailScreen(
        s("log-1"),
        CookLogDetailDependencies{log, std::make_shared<SqliteCookLogPhotoRepository>(database), nullptr,
                                  DisabledTemperatureProbeHistoryRepository::instance()},
        &window);
    screen->resize(window.size());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The edit button shows up only once the entry has loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(s("cook-log-edit-reflection")) != nullptr; }));
    shown(s("cook-log-edit-reflection"))->setFocus(Qt::TabFocusReason);

    const QString stuck = playInsideLoop(
        {
            {"the edit button has the focus", focusedOn(s("cook-log-edit-reflection")), pressKey(Qt::Key_Space)},
            {"the notes field takes the focus", focusedOn(s("cook-log-notes-field")), typeText(s("More smoke"))},
            {"the notes are typed", always(), clickOn(s("cook-log-save-reflection"))},
        },
        [&] {
            // A fresh lookup finds the button of the rebuilt page; a pointer taken before saving
            // could refer to a deleted widget.
            QWidget *edit = shown(s("cook-log-edit-reflection"));
            return !shown(s("cook-log-reflection-editor")) && edit && edit->hasFocus();
        });
    const QWidget *focused = QApplication::focusWidget();
    EXPECT_TRUE(stuck.isEmpty()) << stuck.toStdString() << "; focus on "
                                 << (focused ? focused->objectName().toStdString() : "nothing");
    // Done by hand so that the screen is gone before the fixture takes its stores down.
    delete screen;
}

} // namespace
