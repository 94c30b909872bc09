/*
 * Tests the folder picker, the new-folder dialog, the favorite toggle with its message, and the
 * pictogram they share. The dialogs are coroutines that end when the user closes them, so Running
 * holds one open while the test clicks and types. Most checks compare three places that must
 * agree: the picker's working set, the favorites view model and the folders stored in the
 * database. The stored state may lag behind the first two, so it is awaited with settleUntil.
 */
#include "ui/collection/collection_card_actions.h"
#include "ui/collection/texts/collection_texts.h"
#include "ui/collection/widgets/create_recipe_collection_dialog.h"
#include "ui/collection/widgets/recipe_collection_dialogs.h"
#include "ui/collection/widgets/recipe_collection_picker.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/collection_pictogram.h"
#include "ui/core/widgets/message_bar.h"

#include "collection_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString defaultId = kDefaultRecipeCollectionId;

// A task started now and kept running; done() tells whether it ended.
class Running
{
public:
    explicit Running(QCoro::Task<> task) : _task(wrap(std::move(task), _state)) {}
    bool done() const { return _state->done; }
    // Tells a task that ended by an error from one that ended normally; done() is true for both.
    bool failed() const { return bool(_state->error); }

private:
    struct State
    {
        bool done = false;
        std::exception_ptr error;
    };
    // Static, with the state passed as a shared pointer, so the coroutine does not depend on the
    // Running object and can still write its result if that object goes first.
    static QCoro::Task<> wrap(QCoro::Task<> task, std::shared_ptr<State> state)
    {
        try {
            co_await std::move(task);
        } catch (...) {
            // Keeps the error instead of letting it out, so the line that sets done is reached on
            // both ways out.
            state->error = std::current_exception();
        }
        state->done = true;
    }
    // Declared before _task on purpose: members are set up in this order, and starting the task
    // already needs the state. A task that ends at once writes to it during construction.
    std::shared_ptr<State> _state = std::make_shared<State>();
    QCoro::Task<> _task;
};

class RecipeCollectionDialogsTest : public CollectionUiTest
{
protected:
    // Null while no picker is open, so waits test the pointer before they ask whether it is
    // visible.
    RecipeCollectionPicker *picker() const { return find<RecipeCollectionPicker>("recipe-collection-picker"); }
    CreateRecipeCollectionDialog *newFolderDialog() const
    {
        return find<CreateRecipeCollectionDialog>("create-recipe-collection-dialog");
    }

    // Opens the picker for the recipe and waits until it is shown.
    std::unique_ptr<Running> openPicker(const QString &recipeId)
    {
        // The call returns while the picker is still open. The caller keeps the result to ask
        // later, through done(), whether the picker has closed.
        auto running = std::make_unique<Running>(showRecipeCollectionPicker(screen, models(), recipeId));
        EXPECT_TRUE(settleUntil([&] { return picker() && picker()->isVisible(); }));
        return running;
    }

    // Waits for the stored folders and not just for the view model, so a picker opened next starts
    // from the saved state. It toggles, so the recipe must not be a favorite yet.
    void makeFavorite(const QString &recipeId)
    {
        runTask(favorites->toggle(recipeId));
        ASSERT_TRUE(settleUntil([&] { return storedFolders(recipeId).contains(defaultId); }));
    }
};

// Each row change of the picker, from a starting state of the recipe.
struct MembershipCase
{
    // Used as the test's name, so it has to be a valid identifier part.
    const char *name;
    bool favorite;         // a favorite (so in the default collection) before
    bool inOther;          // also in the folder "Other" before
    bool changeDefault;    // the row changed: the default one, else "Other"
    bool check;            // checked, else unchecked
    bool expectDefault;    // the working set holds the default collection after
    bool expectOther;      // … and "Other"
    bool expectFavorite;   // a favorite after
};

// Joins the dialog helpers with the table below; each row of the table runs the one test as a case
// of its own.
class PickerMembershipTest : public RecipeCollectionDialogsTest, public ::testing::WithParamInterface<MembershipCase>
{
};

TEST_P(PickerMembershipTest, TheWorkingSetAndTheFavoriteFollowTheRowChange)
{
    const MembershipCase &c = GetParam();
    // Made in every case, also when the recipe is not in it, because some cases change its row and
    // the marks are checked for both rows.
    const RecipeCollection other = makeFolder(QStringLiteral("Other"));
    if (c.favorite) {
        makeFavorite(grilledRecipe);
    }
    if (c.inOther) {
        runTask(collections->setRecipeMembership(other.id, true, grilledRecipe));
    }
    // Opened after the starting state is saved, since the picker's working set begins with what
    // the recipe has at that moment.
    auto running = openPicker(grilledRecipe);

    // Awaits the whole change, so the working set and the favorite can be read at once on the next
    // lines.
    runTask(picker()->setMembership(c.changeDefault ? defaultId : other.id, c.check));

    QSet<QString> expected;
    if (c.expectDefault) {
        expected.insert(defaultId);
    }
    if (c.expectOther) {
        expected.insert(other.id);
    }
    EXPECT_EQ(picker()->workingSet(), expected);
    EXPECT_EQ(favorites->isFavorite(grilledRecipe), c.expectFavorite);
    // The database is asked separately, which shows that the change was saved and not just
    // displayed.
    EXPECT_TRUE(settleUntil([&] { return storedFolders(grilledRecipe) == expected; }));
    // The marks show the working set.
    for (const RecipeCollection &collection : collections->collections()) {
        // Rows carry the folder's id in their object name, so each mark is checked against its own
        // folder.
        auto *row = find<ClickableWidget>(QStringLiteral("collection-picker-row-") + collection.id);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->isChecked(), expected.contains(collection.id)) << collection.name.toStdString();
    }
}

// The rows follow one rule: a recipe is a favorite as long as some folder holds it. Ticking Other
// on a plain recipe gives {default, Other}; unticking the default of {default} gives an empty set
// and ends the favorite; unticking the default of {default, Other} leaves {Other}, still a
// favorite.
INSTANTIATE_TEST_SUITE_P(
    Rows, PickerMembershipTest,
    ::testing::Values(
        MembershipCase{"CheckingAFolderMakesAFavoriteInTheDefaultToo", false, false, false, true, true, true, true},
        MembershipCase{"UncheckingTheLastFolderEndsTheFavorite", true, false, true, false, false, false, false},
        MembershipCase{"UncheckingOnlyTheDefaultKeepsTheFavorite", true, true, true, false, false, true, true},
        MembershipCase{"CheckingTheDefaultOfANonFavorite", false, false, true, true, true, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RecipeCollectionDialogsTest, AFailedMembershipWriteLeavesTheWorkingSetAndTheFavorite)
{
    makeFavorite(grilledRecipe);
    auto running = openPicker(grilledRecipe);

    // No folder has this id, so the write fails. The task still ends normally: the failure is kept
    // in the view model and shown as a message.
    runTask(picker()->setMembership(QStringLiteral("gone"), true));

    EXPECT_EQ(collections->actionFailure(), (Failure{FailureKind::State, QStringLiteral("Collection not found.")}));
    ASSERT_NE(MessageBar::current(screen->window()), nullptr);
    // The user sees a general sentence, while the exact reason stays in actionFailure.
    EXPECT_EQ(MessageBar::current(screen->window())->text(), QStringLiteral("The recipes could not be loaded."));
    // The tick is not kept after a failed write, so the set is what it was before: the default
    // folder alone.
    EXPECT_EQ(picker()->workingSet(), QSet<QString>{defaultId});
    EXPECT_TRUE(favorites->isFavorite(grilledRecipe));
}

TEST_F(RecipeCollectionDialogsTest, ClickingARowChangesItAndRemoveFromEveryFolderShowsOnlyForAFavorite)
{
    const RecipeCollection other = makeFolder(QStringLiteral("Other"));
    auto running = openPicker(grilledRecipe);
    // The recipe is in no folder yet, so there is nothing to remove it from.
    EXPECT_TRUE(find<QPushButton>("collection-picker-remove-all")->isHidden());

    // Set up before the click, so the signal cannot be missed.
    QSignalSpy finished(picker(), &RecipeCollectionPicker::changeFinished);
    find<ClickableWidget>(QStringLiteral("collection-picker-row-") + other.id)->click();
    ASSERT_TRUE(settleUntil([&] { return finished.count() == 1; }));

    // Just the Other row was clicked; the default row is ticked along with it because the recipe
    // became a favorite.
    EXPECT_TRUE(find<ClickableWidget>(QStringLiteral("collection-picker-row-") + defaultId)->isChecked());
    EXPECT_TRUE(find<ClickableWidget>(QStringLiteral("collection-picker-row-") + other.id)->isChecked());
    QPushButton *removeAll = find<QPushButton>("collection-picker-remove-all");
    EXPECT_FALSE(removeAll->isHidden());

    removeAll->click();
    // Removing the recipe from its folders also closes the picker, which is why the task itself is
    // awaited here.
    ASSERT_TRUE(settleUntil([&] { return running->done(); }));
    EXPECT_FALSE(favorites->isFavorite(grilledRecipe));
    EXPECT_TRUE(settleUntil([&] { return storedFolders(grilledRecipe).isEmpty(); }));

    // Reopened: nothing checked, no remove button.
    auto again = openPicker(grilledRecipe);
    EXPECT_FALSE(find<ClickableWidget>(QStringLiteral("collection-picker-row-") + defaultId)->isChecked());
    EXPECT_TRUE(find<QPushButton>("collection-picker-remove-all")->isHidden());
    find<QPushButton>("collection-picker-done")->click();
    EXPECT_TRUE(settleUntil([&] { return again->done(); }));
}

TEST_F(RecipeCollectionDialogsTest, EveryControlOfThePickerStaysUnderThePointerWhileRowsAreTickedAndUnticked)
{
    const RecipeCollection other = makeFolder(QStringLiteral("Other"));
    auto running = openPicker(grilledRecipe);
    // The controls whose places are compared. The remove button is left out because it comes and
    // goes with the favorite.
    const QStringList keys{QStringLiteral("collection-picker-row-") + defaultId,
                           QStringLiteral("collection-picker-row-") + other.id,
                           QStringLiteral("collection-picker-new-folder"), QStringLiteral("collection-picker-done")};
    // Where each control is on screen now.
    auto onScreen = [&] {
        // Carries out waiting layout requests first, so the rectangles show the present layout and
        // not the one before it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QList<QRect> rects;
        for (const QString &key : keys) {
            auto *control = find<QWidget>(key);
            // A missing control gives an empty rectangle, so the lists differ and the check fails
            // without a crash.
            rects.append(control ? QRect(control->mapToGlobal(QPoint(0, 0)), control->size()) : QRect());
        }
        return rects;
    };
    // Sends a real mouse press to the middle of the control and waits for the change to finish.
    // The spy is new for each call, so a count of 1 means this very change. An ASSERT here leaves
    // the lambda only, not the test.
    auto clickAt = [&](const QString &key) {
        auto *control = find<QWidget>(key);
        ASSERT_TRUE(control);
        QSignalSpy finished(picker(), &RecipeCollectionPicker::changeFinished);
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        ASSERT_TRUE(settleUntil([&] { return finished.count() == 1; }));
    };
    const QList<QRect> before = onScreen();
    QPushButton *newFolder = find<QPushButton>("collection-picker-new-folder");
    // Kept in screen coordinates from before the first change, so it stands for a pointer that
    // does not move.
    const QPoint newFolderAt = newFolder->mapToGlobal(newFolder->rect().center());

    // Ticking Favorites makes the recipe a favorite, which brings "Remove
    // from every folder"; unticking it takes that away again.
    clickAt(keys.at(0));
    ASSERT_FALSE(find<QPushButton>("collection-picker-remove-all")->isHidden());
    // The sheet is laid out again a turn of the event loop later.
    settleUntil([&] { return onScreen() == before; });
    // Checked again after the wait, because the wait's result is dropped and this comparison
    // prints the places that differ.
    EXPECT_EQ(onScreen(), before);
    // Equal rectangles do not prove that nothing lies on top, so this asks which widget is really
    // found at the point.
    EXPECT_EQ(window->childAt(window->mapFromGlobal(newFolderAt)), newFolder);

    // The same row once more, which now unticks it and must bring back the first layout.
    clickAt(keys.at(0));
    ASSERT_TRUE(find<QPushButton>("collection-picker-remove-all")->isHidden());
    settleUntil([&] { return onScreen() == before; });
    EXPECT_EQ(onScreen(), before);
    EXPECT_FALSE(favorites->isFavorite(grilledRecipe));
}

TEST_F(RecipeCollectionDialogsTest, ATickedRowStaysTheSameWidgetWithTheFocusAndOnlyFoldersThatCameOrWentChangeRows)
{
    const RecipeCollection other = makeFolder(QStringLiteral("Other"));
    auto running = openPicker(grilledRecipe);
    auto *row = find<ClickableWidget>(QStringLiteral("collection-picker-row-") + other.id);
    ASSERT_TRUE(row);
    const QPoint at = row->mapToGlobal(row->rect().center());
    // childAt gives the innermost widget, which may be a label or picture inside a row, so this
    // climbs to the ClickableWidget around it. It returns null when there is none.
    const auto underPointer = [&] {
        QWidget *hit = window->childAt(window->mapFromGlobal(at));
        while (hit && !qobject_cast<ClickableWidget *>(hit)) {
            hit = hit->parentWidget();
        }
        return hit;
    };
    ASSERT_EQ(underPointer(), row);
    // Becomes null when the row is deleted. A plain pointer would dangle, and a row built anew
    // could even get the same address and pass for the old one.
    QPointer<ClickableWidget> watched(row);

    // Ticked by the mouse, then unticked by the keyboard on the same row.
    QSignalSpy finished(picker(), &RecipeCollectionPicker::changeFinished);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    ASSERT_TRUE(settleUntil([&] { return finished.count() == 1; }));
    // Also stops when the row is gone, so the ASSERT below fails at once instead of after the full
    // waiting time.
    settleUntil([&] { return !watched || underPointer() == watched.data(); });
    ASSERT_TRUE(watched);
    EXPECT_TRUE(watched->isChecked());
    EXPECT_EQ(underPointer(), watched.data());
    // The click gave the row the focus, and the change that followed must not take it away.
    EXPECT_EQ(QApplication::focusWidget(), watched.data());

    // Sent to whatever has the focus, so it unticks the row only if the focus stayed there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // The spy has been counting since before the mouse click: 1 for the mouse, 2 for this key.
    ASSERT_TRUE(settleUntil([&] { return finished.count() == 2; }));
    ASSERT_TRUE(watched);
    EXPECT_FALSE(watched->isChecked());
    EXPECT_EQ(underPointer(), watched.data());
    EXPECT_EQ(QApplication::focusWidget(), watched.data());

    // A folder made elsewhere joins after the others; a deleted one leaves,
    // and the rows that stay are the same widgets, in order.
    const RecipeCollection later = makeFolder(QStringLiteral("Later"));
    // The picker was open when the folder was made, so a row for it shows that the picker follows
    // the view model.
    ASSERT_TRUE(settleUntil([&] { return find<ClickableWidget>(QStringLiteral("collection-picker-row-") + later.id); }));
    QPointer<ClickableWidget> defaultRow(find<ClickableWidget>(QStringLiteral("collection-picker-row-") + defaultId));
    // Deleted through the view model and not in the picker, as a change from elsewhere would be.
    ASSERT_EQ(runTask(collections->deleteCollection(other.id)), CollectionOperationResult::Done);
    // The watched pointer turning null proves that the row was destroyed and not just hidden.
    ASSERT_TRUE(settleUntil([&] { return !watched; }));
    auto *laterRow = find<ClickableWidget>(QStringLiteral("collection-picker-row-") + later.id);
    ASSERT_TRUE(laterRow && defaultRow);
    // The row of a folder that stayed is compared with the pointer taken before the deletion, so a
    // rebuilt list would fail here.
    EXPECT_EQ(find<ClickableWidget>(QStringLiteral("collection-picker-row-") + defaultId), defaultRow.data());
    // A row that has just joined may not be shown and placed yet, and its position means little
    // before that.
    settleUntil([&] { return laterRow->isVisible(); });
    EXPECT_LT(defaultRow->mapToGlobal(QPoint()).y(), laterRow->mapToGlobal(QPoint()).y());
}

TEST_F(RecipeCollectionDialogsTest, ANewFolderFromThePickerComesBackCheckedWithTheDefault)
{
    auto running = openPicker(grilledRecipe);
    // Started without awaiting, because createFolder ends only after the dialog has been answered
    // further down.
    Running creating(picker()->createFolder());
    ASSERT_TRUE(settleUntil([&] { return newFolderDialog() && newFolderDialog()->isVisible(); }));

    QTest::keyClicks(newFolderDialog()->nameField(), QStringLiteral("Camp trip"));
    find<QPushButton>("collection-dialog-create")->click();
    ASSERT_TRUE(settleUntil([&] { return creating.done(); }));

    ASSERT_EQ(collections->collections().size(), 2);
    // The list held just the default folder before, so the last of the two is the new one.
    const RecipeCollection made = collections->collections().last();
    EXPECT_EQ(made.name, QStringLiteral("Camp trip"));
    // The recipe was in no folder, so joining the new one adds the default as well, as ticking a
    // row does.
    EXPECT_EQ(picker()->workingSet(), (QSet<QString>{defaultId, made.id}));
    EXPECT_TRUE(favorites->isFavorite(grilledRecipe));
    EXPECT_TRUE(settleUntil([&] { return storedFolders(grilledRecipe) == QSet<QString>{defaultId, made.id}; }));
}

TEST_F(RecipeCollectionDialogsTest, TheNewFolderDialogOffersSevenPictogramsAndRefusesABlankName)
{
    std::optional<RecipeCollection> result;
    bool ended = false;
    // The coroutine reaches result and ended through this lambda's captures, so the lambda needs a
    // name and must live until the dialog has ended.
    auto capture = [&]() -> QCoro::Task<> {
        result = co_await showCreateRecipeCollectionDialog(screen, collections);
        ended = true;
    };
    Running running(capture());
    ASSERT_TRUE(settleUntil([&] { return newFolderDialog() && newFolderDialog()->isVisible(); }));
    CreateRecipeCollectionDialog *dialog = newFolderDialog();

    // Asks the dialog for its own focus widget, which does not need the window to be active.
    EXPECT_EQ(dialog->focusWidget(), dialog->nameField());
    EXPECT_EQ(dialog->chosenIcon(), RecipeCollectionIcon::Summer);
    // The Favorites pictogram is not offered for folders that users make.
    EXPECT_FALSE(find<ClickableWidget>("collection-icon-favorites"));
    for (const char *icon : {"summer", "family", "friends", "camping", "spicy", "quick", "experiments"}) {
        EXPECT_TRUE(find<ClickableWidget>(QStringLiteral("collection-icon-") + QLatin1String(icon))) << icon;
    }
    find<ClickableWidget>("collection-icon-spicy")->click();
    EXPECT_EQ(dialog->chosenIcon(), RecipeCollectionIcon::Spicy);
    EXPECT_TRUE(find<ClickableWidget>("collection-icon-spicy")->isChecked());
    // Choosing one pictogram releases the one chosen before it.
    EXPECT_FALSE(find<ClickableWidget>("collection-icon-summer")->isChecked());

    // Blank by the folder-name rule: ECMAScript white space, U+FEFF included.
    for (const QString &blank : {QStringLiteral("   "), QStringLiteral("\ufeff\u3000\ufeff")}) {
        // setText puts the characters in directly, which also works for those no key types.
        dialog->nameField()->setText(blank);
        find<QPushButton>("collection-dialog-create")->click();
        EXPECT_EQ(dialog->errorText(), QStringLiteral("Folder name"));
        // A refused name stops before anything is saved, so the dialog stays ready for another
        // try.
        EXPECT_FALSE(dialog->isSaving());
    }

    dialog->nameField()->clear();
    // Typed key by key, so the field's limit applies: the 49th letter is dropped and the counter
    // reads 48/48.
    QTest::keyClicks(dialog->nameField(), QString(49, QLatin1Char('a')));
    EXPECT_EQ(dialog->nameField()->text().size(), 48);
    EXPECT_EQ(find<QLabel>("collection-name-counter")->text(), QStringLiteral("48/48"));

    find<QPushButton>("collection-dialog-cancel")->click();
    ASSERT_TRUE(settleUntil([&] { return ended; }));
    // A cancelled dialog gives an empty optional, and the folder list still holds the default one
    // alone.
    EXPECT_FALSE(result);
    EXPECT_EQ(collections->collections().size(), 1);
}

TEST_F(RecipeCollectionDialogsTest, CreatingReturnsTheFolderHoldingTheRecipeAndAFailureKeepsTheName)
{
    std::optional<RecipeCollection> result;
    bool ended = false;
    auto capture = [&]() -> QCoro::Task<> {
        // The third argument names a recipe that the new folder is to hold from the start.
        result = co_await showCreateRecipeCollectionDialog(screen, collections, grilledRecipe);
        ended = true;
    };
    Running running(capture());
    ASSERT_TRUE(settleUntil([&] { return newFolderDialog() && newFolderDialog()->isVisible(); }));
    CreateRecipeCollectionDialog *dialog = newFolderDialog();
    // Has blanks at both ends and a run of three inside, to show how the name is tidied before it
    // is stored.
    QTest::keyClicks(dialog->nameField(), QStringLiteral("  At   my parents'  "));

    // A failure (here: a view model already disposed) keeps the dialog and the typed name.
    {
        // A second view model over the same repository and services. Disposing of it makes this
        // one's save fail and leaves the one behind the open dialog untouched.
        auto broken = std::make_shared<RecipeCollectionsViewModel>(registry.get<RecipeCollectionRepository>(),
                                                                   registry.get<AccountScopeCoordinator>(),
                                                                   registry.get<RecipeCollectionSyncService>());
        broken->dispose();
        CreateRecipeCollectionDialog failing(screen, broken, grilledRecipe);
        // Gives this dialog a name of its own, so searches for the usual dialog name do not find
        // it.
        failing.setObjectName(QStringLiteral("failing-dialog"));
        QTest::keyClicks(failing.nameField(), QStringLiteral("Kept"));
        // Calls save directly and awaits it, so the error text and the button can be read straight
        // after.
        runTask(failing.save());
        EXPECT_EQ(failing.errorText(), QStringLiteral("The recipes could not be loaded."));
        EXPECT_EQ(failing.nameField()->text(), QStringLiteral("Kept"));
        // After a failure the dialog is out of its saving state and the button works again, so the
        // user can retry with the typed name.
        EXPECT_FALSE(failing.isSaving());
        EXPECT_TRUE(failing.findChild<QPushButton *>(QStringLiteral("collection-dialog-create"))->isEnabled());
    }

    dialog->findChild<QPushButton *>(QStringLiteral("collection-dialog-create"))->click();
    ASSERT_TRUE(settleUntil([&] { return ended; }));
    ASSERT_TRUE(result);
    // The outer blanks are gone and the inner run has become a single one.
    EXPECT_EQ(result->name, QStringLiteral("At my parents'"));
    EXPECT_EQ(result->icon, RecipeCollectionIcon::Summer);
    // Here the recipe ends up in the new folder alone. Unlike a tick in the picker, creating a
    // folder this way does not add the default one.
    EXPECT_EQ(storedFolders(grilledRecipe), QSet<QString>{result->id});
}

TEST_F(RecipeCollectionDialogsTest, BecomingAFavoritePromptsForFoldersAndTurningItOffShowsNothing)
{
    // Puts up another message first, to show that the prompt takes its place at once instead of
    // queueing behind it.
    MessageBar::showMessage(window.get(), QStringLiteral("Something else"));

    // Ends with the message still on show; it does not wait for the user to use the button.
    runTask(toggleFavoriteWithFolderPrompt(screen, models(), grilledRecipe));

    MessageBar *bar = MessageBar::current(window.get());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->text(), QStringLiteral("Recipe saved to Favorites."));
    EXPECT_EQ(bar->actionButton()->text(), QStringLiteral("Manage folders"));

    // It does not time out; its action opens the picker for the recipe.
    bar->actionButton()->click();
    ASSERT_TRUE(settleUntil([&] { return picker() && picker()->isVisible(); }));
    EXPECT_EQ(picker()->recipeId(), grilledRecipe);
    EXPECT_EQ(picker()->workingSet(), QSet<QString>{defaultId});
    find<QPushButton>("collection-picker-done")->click();
    // Lets the picker go before the next toggle, so the last checks see the page without it.
    settleUntil([&] { return !picker(); });

    // The same call now turns the favorite off, which takes the old message down and puts up no
    // new one.
    runTask(toggleFavoriteWithFolderPrompt(screen, models(), grilledRecipe));
    EXPECT_FALSE(favorites->isFavorite(grilledRecipe));
    EXPECT_FALSE(MessageBar::current(window.get()));
}

TEST_F(RecipeCollectionDialogsTest, CardActionsFollowTheFavoritesViewModel)
{
    CollectionCardActions actions(models());
    // The signal is declared in the base class, so the spy names it there.
    QSignalSpy changed(&actions, &RecipeCardActions::favoritesChanged);

    // Gives nothing back to await, so the test waits for the message that follows the toggle.
    actions.toggleFavorite(screen, grilledRecipe);

    ASSERT_TRUE(settleUntil([&] { return MessageBar::current(window.get()) != nullptr; }));
    EXPECT_TRUE(actions.isFavorite(grilledRecipe));
    // At least one signal is enough; how many are sent for a toggle is left open.
    EXPECT_GE(changed.count(), 1);
}

TEST_F(RecipeCollectionDialogsTest, APictogramFramesItsPictureByItsSizeAndSelection)
{
    const ColorScheme &colors = appTheme().colors;
    CollectionPictogram pictogram(RecipeCollectionIcon::Camping, 54, false);
    // Both radii grow with the size: 54 * 0.24 = 12.96 for the frame and 54 * 0.16 = 8.64 for the
    // picture.
    EXPECT_DOUBLE_EQ(pictogram.frameRadius(), 12.96);
    EXPECT_DOUBLE_EQ(pictogram.imageRadius(), 8.64);
    EXPECT_DOUBLE_EQ(pictogram.innerMargin(), 4);
    EXPECT_DOUBLE_EQ(pictogram.borderWidth(), 1);
    EXPECT_EQ(pictogram.borderColor().rgba(), colors.outlineVariant.rgba());
    EXPECT_EQ(pictogram.fillColor().rgba(), colors.surfaceContainerHigh.rgba());

    // Selecting doubles the border from 1 to 2 and halves the margin from 4 to 2, and the colours
    // change to the primary pair.
    pictogram.setSelected(true);
    EXPECT_DOUBLE_EQ(pictogram.innerMargin(), 2);
    EXPECT_DOUBLE_EQ(pictogram.borderWidth(), 2);
    EXPECT_EQ(pictogram.borderColor().rgba(), colors.primary.rgba());
    EXPECT_EQ(pictogram.fillColor().rgba(), colors.primaryContainer.rgba());

    CollectionPictogram large(RecipeCollectionIcon::Camping, 100, true);
    EXPECT_EQ(large.size(), QSize(100, 100));
    // The same factor at another size: 100 * 0.24 = 24.
    EXPECT_DOUBLE_EQ(large.frameRadius(), 24);

    // The picture is drawn: the centre is not the frame's fill.
    const QImage image = large.grab().toImage();
    EXPECT_NE(image.pixelColor(50, 50).rgba(), colors.primaryContainer.rgba());
}

} // namespace
