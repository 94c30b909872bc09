/*
 * Checks the keyboard path through the new-folder dialog. A small coroutine opens the dialog and
 * notes when it ends, while the test presses keys on whichever widget has the focus.
 */
#include "ui/collection/widgets/create_recipe_collection_dialog.h"
#include "ui/collection/widgets/recipe_collection_dialogs.h"
#include "ui/core/widgets/clickable_widget.h"

#include "collection_test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class NewFolderKeysTest : public CollectionUiTest
{
};

// Parameters are taken by value, so the coroutine's frame keeps the view model and the flag alive
// while the dialog is open.
QCoro::Task<> askForAFolder(QWidget *screen, std::shared_ptr<RecipeCollectionsViewModel> collections,
                            std::shared_ptr<bool> ended)
{
    co_await showCreateRecipeCollectionDialog(screen, std::move(collections));
    *ended = true;
}

TEST_F(NewFolderKeysTest, ThePictogramsAreOneTabStopAndTheArrowKeysChooseAmongThem)
{
    window->activateWindow();
    // Without an active window there is no focus widget, and the key presses below would have no
    // target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto ended = std::make_shared<bool>(false);
    auto asking = askForAFolder(screen, collections, ended);
    auto *dialog = find<CreateRecipeCollectionDialog>("create-recipe-collection-dialog");
    // Searched again in each round, as the dialog may not exist or have the focus yet.
    ASSERT_TRUE(settleUntil([&] {
        dialog = find<CreateRecipeCollectionDialog>("create-recipe-collection-dialog");
        return dialog && dialog->isVisible() && QApplication::focusWidget() == dialog->nameField();
    }));
    const auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focused(), QStringLiteral("collection-icon-summer"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(focused(), QStringLiteral("collection-icon-family"));
    EXPECT_EQ(dialog->chosenIcon(), RecipeCollectionIcon::Family);
    // Two steps left from Family pass Summer and wrap round to Experiments, the last pictogram.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(dialog->chosenIcon(), RecipeCollectionIcon::Experiments);

    // From the chosen pictogram Tab leaves the group for the buttons.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focused(), QStringLiteral("collection-dialog-cancel"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), QStringLiteral("collection-icon-experiments"));
    // Ends the awaited dialog, so the coroutine finishes before the fixture is taken down.
    dialog->reject();
    EXPECT_TRUE(settleUntil([&] { return *ended; }));
}

} // namespace
