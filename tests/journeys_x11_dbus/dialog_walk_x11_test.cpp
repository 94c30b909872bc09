// Every kind of surface the app opens over its screens, opened, changed by
// the keyboard or the mouse and confirmed or dismissed by a person on the X
// server: each one must close and leave exactly what was confirmed. A
// question that removes is opened and answered with a double click, as a
// person who clicks twice out of habit: it stays open, and its answer presses
// nothing it uncovers.

#include "x11_journey.h"

#include "app/pyrello_app.h"
#include "domain/models/recipe_collection.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/navigation_destinations.h"
#include "ui/core/widgets/segmented_button.h"
#include "ui/core/widgets/tabular_label.h"

#include "data/cook_log/test_images.h"
#include "support/window_driver.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include <functional>

namespace {

namespace hand = x11_input;

using DialogWalkOnX11 = X11Journey;

// One stop of the walk. The loop at the end of the test calls `open`, waits for `surface` to show,
// calls `act`, waits for `surface` to go, then polls `outcome`. The functions run long after the
// list is built, so what they capture by reference has to live in the test's body.
struct DialogStep
{
    // Goes into the failure trace, so a failed expectation shared by the whole walk still tells
    // which step it belongs to.
    const char *what;
    // Gets there and opens the surface, named `surface`.
    std::function<void()> open;
    // An object name, looked up among the visible widgets. Several steps in a row may name the
    // same surface, since each one waits for it to be gone before the next begins.
    QString surface;
    // Changes what it holds and confirms or dismisses it.
    std::function<void()> act;
    // What the screen and the database file show afterwards.
    std::function<bool()> outcome;
};

// Double-clicks the visible control named `key` (or whose name begins with
// it), as a person who clicks twice out of habit, and lets what it did come
// to rest.
void doubleClickOn(const QString &key, bool prefix = false)
{
    // Waits because the control may belong to a page that is still coming up. The ASSERT below
    // leaves just this helper when nothing shows; its callers carry on, and the test stops at its
    // own HasFatalFailure() check after the step.
    QWidget *control = hand::waitVisible(key, prefix);
    ASSERT_NE(control, nullptr) << key.toStdString() << " never showed";
    hand::doubleClick(control);
    // The callers look at the screen once and do not poll, so the effects of both clicks must have
    // happened before this returns. Without it a question closed by the second click could still
    // be counted as open.
    hand::settle();
}

// A double click on a button that asks first: the question it opens stays
// open, whatever of it the second click met.
void doubleClickToAsk(const QString &key, bool prefix = false)
{
    // The first click opens the question and the second lands while it is there. Looking for the
    // general modal panel is enough here, as the test's loop then waits for the particular
    // question by its own name.
    doubleClickOn(key, prefix);
    EXPECT_NE(hand::visible(QStringLiteral("modal-panel")), nullptr)
        << "the second click of the double click closed the question " << key.toStdString() << " opened";
}

// A double click on a question's answer: the second click presses nothing
// the closing question uncovered.
void doubleClickToAnswer(const QString &key)
{
    // This holds just where no other modal panel lies under the question: the check below asks for
    // no panel whatsoever, so it fails both when the question stayed and when the second click
    // opened something new.
    doubleClickOn(key);
    EXPECT_EQ(hand::visible(QStringLiteral("modal-panel")), nullptr)
        << "the second click of the double click on " << key.toStdString() << " opened a surface";
}

// One long session on one application and one database. The order of the steps matters: each
// starts on the page, and with the rows, that the earlier ones left, such as the cook started from
// the checklist that is later timed, finished, logged, rated and deleted. Moving or removing a
// step means checking what the following ones rely on.
TEST_F(DialogWalkOnX11, EachSurfaceOpensChangesAndClosesAsConfirmedOrDismissed)
{
    startOnScreen();
    // Reads the database anew at each call, so an outcome that is polled sees a row as soon as the
    // application has written it.
    const auto rowsWith = [this](const QString &sql) { return stored(sql).size(); };
    // A button that is missing, hidden or of another class gives an empty text instead of a crash,
    // so a polled comparison with a real date or time just stays false until the button is back.
    const auto buttonText = [](const QString &key) {
        auto *button = qobject_cast<QPushButton *>(hand::visible(key));
        return button ? button->text() : QString();
    };
    // These carry a value from one function of a step to another: `open` notes what was there and
    // `outcome` compares, or `open` makes a file and `act` types its path. They are declared
    // before the list because its lambdas hold references to them.
    QString dateBefore;
    QString timeBefore;
    QList<QStringList> cookingBefore;
    QString photoFile;
    const auto folderNamed = [&](const QString &name) {
        // A folder's row can outlast its deletion with the time marked in it, so only unmarked
        // rows count as folders. The name is pasted into the SQL between single quotes and must
        // not contain one itself.
        return rowsWith(QStringLiteral("SELECT 1 FROM recipe_collections WHERE name = '%1' AND deleted_at_utc IS NULL").arg(name));
    };
    // Filtered like the folders: a deleted event may remain as a marked row. The counts of serving
    // plans and log entries have no such filter, so there a deletion is expected to take the row
    // away.
    const auto liveGrillEvents = [&] {
        return rowsWith(QStringLiteral("SELECT 1 FROM grill_events WHERE deleted_at_utc IS NULL"));
    };
    // Counts by name and without a deletion mark, so it is 1 after saving and stays 1 when the
    // removal question is dismissed.
    const auto grillsNamed = [&](const QString &name) {
        return rowsWith(QStringLiteral("SELECT 1 FROM grill_profiles WHERE name = '%1'").arg(name));
    };
    // Joins the columns of each row with a bar and searches the whole, so the test need not know
    // which column holds the text. A row counts once however often the text occurs in it, and the
    // search minds upper and lower case.
    const auto shoppingLinesWith = [&](const QString &text) {
        int count = 0;
        for (const QStringList &row : stored(QStringLiteral("SELECT * FROM shopping_list_items"))) {
            count += row.join(u'|').contains(text);
        }
        return count;
    };

    // Building the list runs none of the lambdas. `dateBefore` and the others are still empty at
    // this point and get their values when the loop reaches the step that fills them.
    const std::vector<DialogStep> steps{
        {"the date picker: two days on with the arrow keys, then Cancel",
         [&] {
             // The name stops where the recipe's id would begin and `true` matches by that
             // beginning, so the walk depends on no particular recipe.
             hand::click(QStringLiteral("recipe-open-"), true);
             // The timing sheet opens here as a means to an end: this step's own surface is the
             // date picker above it. The sheet stays up for the two time picker steps and is
             // dismissed by the step after them.
             clickToOpen(QStringLiteral("recipe-detail-plan-timing"), QStringLiteral("timing-plan-sheet"));
             dateBefore = hand::waitVisible<QPushButton>(QStringLiteral("timing-plan-date"))->text();
             hand::click(QStringLiteral("timing-plan-date"));
         },
         QStringLiteral("planner-date-picker"),
         [] {
             // The date in the picker has to move first; cancelling an untouched picker would
             // leave the same date on the button whether or not Cancel works.
             hand::key(Qt::Key_Right);
             hand::key(Qt::Key_Right);
             hand::click(QStringLiteral("planner-picker-cancel"));
         },
         [&] { return buttonText(QStringLiteral("timing-plan-date")) == dateBefore; }},
        {"the time picker: 21:30 typed, then Escape",
         [&] {
             // The sheet is still open from the step before, so its button can be read and clicked
             // straight away. The time is noted before the picker can change it.
             timeBefore = buttonText(QStringLiteral("timing-plan-time"));
             hand::click(QStringLiteral("timing-plan-time"));
         },
         QStringLiteral("planner-time-picker"),
         [] {
             // Four digits without a colon stand for 21:30. Escape must drop them and close just
             // the picker, since the outcome reads the button on the sheet beneath.
             hand::type(QStringLiteral("2130"));
             hand::key(Qt::Key_Escape);
         },
         [&] { return buttonText(QStringLiteral("timing-plan-time")) == timeBefore; }},
        {"the time picker: 20:45 typed, then Return",
         [&] { hand::click(QStringLiteral("timing-plan-time")); },
         QStringLiteral("planner-time-picker"),
         [] {
             // A different time from the one dropped before, so 20:45 on the button can come from
             // this entry alone and not from a late effect of the earlier one.
             hand::type(QStringLiteral("2045"));
             // Return takes the typed time where Escape dropped it. The outcome compares the end
             // of the button's text, so whatever the button shows before 20:45 does not matter.
             hand::key(Qt::Key_Return);
         },
         [&] { return buttonText(QStringLiteral("timing-plan-time")).endsWith(QStringLiteral("20:45")); }},
        {"the timing plan sheet, dismissed with Escape: nothing planned",
         [] {},
         QStringLiteral("timing-plan-sheet"),
         [] { hand::key(Qt::Key_Escape); },
         [&] { return rowsWith(QStringLiteral("SELECT 1 FROM timing_plans")) == 0; }},
        {"the cook checklist: an item checked with the mouse, then Cancel: no cook",
         [] { hand::click(QStringLiteral("recipe-detail-start-cook")); },
         QStringLiteral("cook-preflight-sheet"),
         [] {
             // One item, whichever matches the beginning of the name, is enough to leave the
             // checklist changed but incomplete before Cancel. No row for a running cook may come
             // of it.
             hand::click(QStringLiteral("cook-preflight-item-"), true);
             hand::click(QStringLiteral("cook-preflight-cancel"));
         },
         [&] { return rowsWith(QStringLiteral("SELECT 1 FROM active_cook_sessions")) == 0; }},
        {"the cook checklist: all five items checked with the mouse, then Start",
         [] { clickToOpen(QStringLiteral("recipe-detail-start-cook"), QStringLiteral("cook-preflight-sheet")); },
         QStringLiteral("cook-preflight-sheet"),
         [] {
             // The item checked before the earlier Cancel is kept checked.
             checkEveryCookChecklistItem();
             // A fatal failure inside the helper returns from the helper alone. Without this check
             // Start would be clicked on an unfinished checklist and the failure reported would be
             // a misleading one.
             ASSERT_FALSE(HasFatalFailure());
             // The cook started here is used by the timer, the temperature, the replace question
             // and the finish steps, so a failure at this point brings down a good part of the
             // walk after it.
             hand::click(QStringLiteral("cook-preflight-start"));
         },
         [&] { return rowsWith(QStringLiteral("SELECT 1 FROM active_cook_sessions")) == 1; }},
        {"the timer dialog: a label and minutes typed, then created",
         [] { clickToOpen(QStringLiteral("cook-add-timer"), QStringLiteral("cook-timer-dialog")); },
         QStringLiteral("cook-timer-dialog"),
         [] {
             hand::typeInto(QStringLiteral("cook-timer-label"), QStringLiteral("Wrap the ribs"));
             // The timer is created and counted, not waited for: the outcome asks for its row in
             // the database, which is there while the minute is still running.
             hand::typeInto(QStringLiteral("cook-timer-minutes"), QStringLiteral("1"));
             hand::click(QStringLiteral("cook-timer-create"));
         },
         [&] { return rowsWith(QStringLiteral("SELECT 1 FROM active_cook_timers")) == 1; }},
        {"the temperature entry: a reading typed, then saved",
         [] { clickToOpen(QStringLiteral("cook-probe-manual-add"), QStringLiteral("cook-probe-manual-dialog")); },
         QStringLiteral("cook-probe-manual-dialog"),
         [] {
             // The outcome reads the reading from the cook's page and not from the database. It
             // compares the beginning of the text, so a decimal or a unit after 61 is accepted.
             hand::typeInto(QStringLiteral("cook-probe-manual-value"), QStringLiteral("61"));
             hand::click(QStringLiteral("cook-probe-manual-save"));
         },
         [] {
             auto *reading = qobject_cast<TabularLabel *>(hand::visible(QStringLiteral("cook-probe-temperature")));
             return reading && reading->text().startsWith(QStringLiteral("61"));
         }},
        {"the question whether to replace the running cook, over the dimmed page: Cancel",
         [&] {
             // Noted before leaving the cook's page. Comparing the whole list afterwards catches
             // both a replaced recipe and a second session beside the first.
             cookingBefore = stored(QStringLiteral("SELECT recipe_id FROM active_cook_sessions"));
             pickDestination(QStringLiteral("Discover"));
             // Another recipe than the one cooking: the second card on the screen.
             const QStringList cards = firstRecipeCards(2);
             // Guards the access to the second card below: with fewer than two cards `at(1)` would
             // be out of range.
             ASSERT_EQ(cards.size(), 2);
             hand::click(cards.at(1));
             clickToOpen(QStringLiteral("recipe-detail-start-cook"), QStringLiteral("recipe-detail-replace-dialog"));
         },
         QStringLiteral("recipe-detail-replace-dialog"),
         [] { hand::click(QStringLiteral("recipe-detail-replace-cancel")); },
         [&] {
             // The pointer to the start button serves as a truth value: the recipe's page must be
             // showing again, not the cook's page, as it would be had the replacement gone ahead.
             return stored(QStringLiteral("SELECT recipe_id FROM active_cook_sessions")) == cookingBefore &&
                    hand::visible(QStringLiteral("recipe-detail-start-cook"));
         }},
        {"the new folder dialog: a name typed, then Cancel",
         [&] {
             // The replace question left the recipe's page open, so the walk goes back from it
             // before it changes the destination.
             hand::click(QStringLiteral("recipe-detail-back"));
             pickDestination(QStringLiteral("Collection"));
             clickToOpen(QStringLiteral("collection-new-folder"), QStringLiteral("create-recipe-collection-dialog"));
         },
         QStringLiteral("create-recipe-collection-dialog"),
         [] {
             // A name used nowhere else in the walk, so a count of 0 speaks for this dialog alone
             // and cannot be confused with the folder saved in the next step.
             hand::typeInto(QStringLiteral("collection-name-field"), QStringLiteral("Kept out"));
             hand::click(QStringLiteral("collection-dialog-cancel"));
         },
         [&] { return folderNamed(QStringLiteral("Kept out")) == 0; }},
        {"the new folder dialog: a name typed, then Return",
         [] { hand::click(QStringLiteral("collection-new-folder")); },
         QStringLiteral("create-recipe-collection-dialog"),
         [] {
             // This folder is looked up by name in the steps that follow, up to its deletion, so a
             // change of the name has to be made in all of them.
             hand::typeInto(QStringLiteral("collection-name-field"), QStringLiteral("Smoke shed"));
             hand::key(Qt::Key_Return);
         },
         [&] { return folderNamed(QStringLiteral("Smoke shed")) == 1; }},
        {"the folder sheet: a folder ticked with the mouse, the favorites unticked from the keyboard, then Done",
         [&] {
             pickDestination(QStringLiteral("Discover"));
             hand::click(QStringLiteral("recipe-open-"), true);
             clickToOpen(QStringLiteral("recipe-detail-save-to-folder"), QStringLiteral("recipe-collection-picker"));
         },
         QStringLiteral("recipe-collection-picker"),
         [&] {
             // The picker names its rows after the folder's id, which exists only once the folder
             // has been saved, so it is read here from the database when the step runs.
             const QList<QStringList> shed = stored(QStringLiteral(
                 "SELECT collection_id FROM recipe_collections WHERE name = 'Smoke shed' AND deleted_at_utc IS NULL"));
             ASSERT_EQ(shed.size(), 1);
             const QString shedRow = QStringLiteral("collection-picker-row-") + shed.front().front();
             const QString favoritesRow = QStringLiteral("collection-picker-row-") + kDefaultRecipeCollectionId;
             // A row that is not visible counts as unticked. For that reason the later wait for
             // the favorites to be unticked asks for the other row to be ticked as well, which
             // proves that the sheet is still showing.
             const auto ticked = [](const QString &key) {
                 auto *row = qobject_cast<ClickableWidget *>(hand::visible(key));
                 return row && row->isChecked();
             };
             // Into a folder: a favorite, so in the favorites too.
             hand::click(shedRow);
             // Both ticks must show before the keyboard takes over. Space toggles, so pressed
             // before the favorites row is ticked it would tick the row instead of clearing it.
             ASSERT_TRUE(hand::runUntil([&] { return ticked(shedRow) && ticked(favoritesRow); }));
             // The favorites row is the Tab stop before the one just ticked.
             hand::key(Qt::Key_Tab, Qt::ShiftModifier);
             // The focus moves once the X server has delivered the key, so it is polled. The first
             // half of the condition covers moments when no widget has the focus.
             ASSERT_TRUE(hand::runUntil([&] {
                 return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == favoritesRow;
             })) << "the focus is not on the favorites row";
             hand::key(Qt::Key_Space);
             // Unticking the favorites must leave the folder's own tick alone, although ticking
             // the folder had ticked both.
             ASSERT_TRUE(hand::runUntil([&] { return !ticked(favoritesRow) && ticked(shedRow); }));
             hand::click(QStringLiteral("collection-picker-done"));
         },
         [&] {
             // The list must be exactly this one name: a favorites entry that is still live would
             // add a second row, and a lost folder entry would leave none. Entries marked as
             // deleted are left out.
             return stored(QStringLiteral("SELECT c.name FROM recipe_collection_items i JOIN recipe_collections c "
                                          "ON i.collection_id = c.collection_id WHERE i.deleted_at_utc IS NULL")) ==
                    QList<QStringList>{{QStringLiteral("Smoke shed")}};
         }},
        {"the folder deletion question, dismissed with Escape",
         [&] {
             hand::click(QStringLiteral("recipe-detail-back"));
             pickDestination(QStringLiteral("Collection"));
             QWidget *tile = nullptr;
             hand::runUntil([&] {
                 // The tile is found by what it tells assistive technology, as its object name is
                 // not known here. The comma ends the folder's name, so "Smoke shed 2," would not
                 // match. Each poll searches again, because the page may still be filling.
                 for (QWidget *widget : root().app()->window()->findChildren<QWidget *>()) {
                     if (widget->isVisible() && widget->accessibleName().startsWith(QStringLiteral("Smoke shed,"))) {
                         tile = widget;
                     }
                 }
                 return tile != nullptr;
             });
             // The result of the wait above is not used; a tile that did not appear in time shows
             // up here as a null pointer, before it is clicked.
             ASSERT_NE(tile, nullptr);
             hand::click(tile);
             // The folder's page stays open behind the question. The next two steps need no more
             // than this one button, because neither Escape nor Cancel leaves the page.
             hand::click(QStringLiteral("collection-delete-folder"));
         },
         QStringLiteral("collection-delete-dialog"),
         [] { hand::key(Qt::Key_Escape); },
         [&] { return folderNamed(QStringLiteral("Smoke shed")) == 1; }},
        {"the folder deletion question, answered with Return: it opens on Cancel",
         [] { hand::click(QStringLiteral("collection-delete-folder")); },
         QStringLiteral("collection-delete-dialog"),
         [] { hand::key(Qt::Key_Return); },
         [&] { return folderNamed(QStringLiteral("Smoke shed")) == 1; }},
        {"the folder deletion question, double-clicked and confirmed with a double click",
         [] { doubleClickToAsk(QStringLiteral("collection-delete-folder")); },
         QStringLiteral("collection-delete-dialog"),
         [] { doubleClickToAnswer(QStringLiteral("collection-delete-confirm")); },
         [&] { return folderNamed(QStringLiteral("Smoke shed")) == 0; }},
        {"the manual shopping item: typed, then added",
         [&] {
             pickDestination(QStringLiteral("Planner"));
             // The second name is a button on the shopping page and not a dialog: its appearance
             // is the sign that the page has opened and can be used.
             clickToOpen(QStringLiteral("planner-open-shopping-list"), QStringLiteral("shopping-add-manual"));
             clickToOpen(QStringLiteral("shopping-add-manual"), QStringLiteral("shopping-manual-dialog"));
         },
         QStringLiteral("shopping-manual-dialog"),
         [] {
             // Charcoal stays on the list through the cancelled entry and the dismissed clearing,
             // and is what the confirmed clearing removes at the end.
             hand::typeInto(QStringLiteral("shopping-manual-input"), QStringLiteral("Charcoal"));
             hand::click(QStringLiteral("shopping-confirm-add-manual"));
         },
         [&] { return shoppingLinesWith(QStringLiteral("Charcoal")) == 1; }},
        {"the manual shopping item: typed, then Cancel",
         [] { hand::click(QStringLiteral("shopping-add-manual")); },
         QStringLiteral("shopping-manual-dialog"),
         [] {
             // Another text than the line already there, so the outcome can ask two things: that
             // Lighter was not added, and that Charcoal is still there exactly once.
             hand::typeInto(QStringLiteral("shopping-manual-input"), QStringLiteral("Lighter"));
             hand::click(QStringLiteral("shopping-cancel-manual"));
         },
         [&] { return shoppingLinesWith(QStringLiteral("Lighter")) == 0 && shoppingLinesWith(QStringLiteral("Charcoal")) == 1; }},
        {"the question whether to clear the shopping list, dismissed with Escape",
         [] { hand::click(QStringLiteral("shopping-clear-all")); },
         QStringLiteral("shopping-clear-dialog"),
         [] { hand::key(Qt::Key_Escape); },
         [&] { return shoppingLinesWith(QStringLiteral("Charcoal")) == 1; }},
        {"the question whether to clear the shopping list, confirmed",
         [] { hand::click(QStringLiteral("shopping-clear-all")); },
         QStringLiteral("shopping-clear-dialog"),
         [] { hand::click(QStringLiteral("shopping-confirm-clear-all")); },
         [&] { return rowsWith(QStringLiteral("SELECT 1 FROM shopping_list_items")) == 0; }},
        {"the question whether to finish the cook, at its last step, dismissed with Escape",
         [&] {
             // Leaves the shopping page, where the clearing ended, before the destination is
             // changed.
             hand::click(QStringLiteral("shopping-back"));
             pickDestination(QStringLiteral("Cook"));
             // The cook was started many steps ago and has been left for other pages since; it
             // must still be running when the walk returns to it.
             ASSERT_NE(hand::waitVisible(QStringLiteral("cook-active")), nullptr);
             // Step by step to the last one, where Next gives way to Finish.
             stepToLastCookStep();
             clickToOpen(QStringLiteral("cook-finish"), QStringLiteral("cook-finish-dialog"));
         },
         QStringLiteral("cook-finish-dialog"),
         [] { hand::key(Qt::Key_Escape); },
         [&] {
             // Dismissing must change nothing: the session still runs, no log entry was written,
             // and the page still stands at its last step, where the Finish button shows.
             return rowsWith(QStringLiteral("SELECT 1 FROM active_cook_sessions")) == 1 &&
                    rowsWith(QStringLiteral("SELECT 1 FROM cook_log_entries")) == 0 &&
                    hand::visible(QStringLiteral("cook-finish"));
         }},
        {"the question whether to finish the cook, confirmed: a log entry",
         [] { hand::click(QStringLiteral("cook-finish")); },
         QStringLiteral("cook-finish-dialog"),
         [] { hand::click(QStringLiteral("cook-finish-confirm")); },
         [&] {
             // Finishing turns the session into a log entry, so both tables are checked; either
             // one alone would miss a cook that was lost or one that was kept twice.
             return rowsWith(QStringLiteral("SELECT 1 FROM active_cook_sessions")) == 0 &&
                    rowsWith(QStringLiteral("SELECT 1 FROM cook_log_entries")) == 1 &&
                    hand::visible(QStringLiteral("cook-empty"));
         }},
        {"the cook log's notes and rating: typed, four flames, then Escape",
         [&] {
             pickDestination(QStringLiteral("Planner"));
             // The beginning of the name is enough to choose the card, since the step before has
             // just shown that there is exactly one log entry.
             hand::click(QStringLiteral("cook-log-card-"), true);
             ASSERT_NE(hand::waitVisible(QStringLiteral("cook-log-title")), nullptr);
             clickToOpen(QStringLiteral("cook-log-edit-reflection"), QStringLiteral("cook-log-reflection-editor"));
         },
         QStringLiteral("cook-log-reflection-editor"),
         [] {
             // Notes and rating are both changed before Escape, so the outcome shows that neither
             // of them slipped into the database ahead of the save button.
             hand::typeInto(QStringLiteral("cook-log-notes-field"), QStringLiteral("Bark set early"));
             hand::click(QStringLiteral("cook-rating-flame-4"));
             hand::key(Qt::Key_Escape);
         },
         [&] {
             // A null QString equals an empty one, so the comparison accepts columns that are NULL
             // as well as empty ones. The page must also still say that the cook is not rated.
             return stored(QStringLiteral("SELECT notes, rating FROM cook_log_entries")) ==
                        QList<QStringList>{{QString(), QString()}} &&
                    hand::visible(QStringLiteral("cook-log-not-rated"));
         }},
        {"the cook log's notes and rating: typed, four flames, then saved",
         [] { hand::click(QStringLiteral("cook-log-edit-reflection")); },
         QStringLiteral("cook-log-reflection-editor"),
         [] {
             // The same text and flames as in the dismissed try. That try left the columns empty,
             // so the values found now can only come from this save.
             hand::typeInto(QStringLiteral("cook-log-notes-field"), QStringLiteral("Bark set early"));
             hand::click(QStringLiteral("cook-rating-flame-4"));
             hand::click(QStringLiteral("cook-log-save-reflection"));
         },
         [&] {
             return stored(QStringLiteral("SELECT notes, rating FROM cook_log_entries")) ==
                    QList<QStringList>{{QStringLiteral("Bark set early"), QStringLiteral("4")}};
         }},
        {"the photo file picker: a picture's path typed, then Return",
         [&] {
             // Kept outside the step because `act` types the same path into the dialog after this
             // function has returned.
             photoFile = _work.filePath(QStringLiteral("ribs.jpg"));
             QFile jpeg(photoFile);
             ASSERT_TRUE(jpeg.open(QIODevice::WriteOnly));
             jpeg.write(test_images::encoded(640, 480, "JPG"));
             // Closing writes out what QFile still buffers; the application opens the file by its
             // path and would otherwise risk finding it incomplete.
             jpeg.close();
             // The first click brings up the choice of where the photo comes from, and the next
             // one opens the file dialog, which is this step's surface.
             clickToOpen(QStringLiteral("cook-log-add-photo"), QStringLiteral("cook-log-source-file"));
             hand::click(QStringLiteral("cook-log-source-file"));
         },
         // Qt's own file dialog: its file name field.
         QStringLiteral("fileNameEdit"),
         [&] {
             // The step's surface is this very field, so the dialog counts as closed once the
             // field is no longer visible.
             hand::typeInto(QStringLiteral("fileNameEdit"), photoFile);
             hand::key(Qt::Key_Return);
         },
         [&] { return rowsWith(QStringLiteral("SELECT 1 FROM cook_log_photos")) == 1; }},
        {"the photo viewer, dismissed with Escape: the photo stays",
         [&] {
             // The photo's full id is needed: a match by the beginning "cook-log-photo-" could
             // also meet the photo count or the viewer, whose names begin the same way.
             const QList<QStringList> photos = stored(QStringLiteral("SELECT photo_id FROM cook_log_photos"));
             ASSERT_EQ(photos.size(), 1);
             clickToOpen(QStringLiteral("cook-log-photo-") + photos.front().front(), QStringLiteral("cook-log-photo-viewer"));
         },
         QStringLiteral("cook-log-photo-viewer"),
         [] { hand::key(Qt::Key_Escape); },
         [&] { return rowsWith(QStringLiteral("SELECT 1 FROM cook_log_photos")) == 1; }},
        {"the question whether to delete the cook log entry, dismissed with Escape",
         [] { hand::click(QStringLiteral("cook-log-delete")); },
         QStringLiteral("cook-log-confirm-delete-dialog"),
         [] { hand::key(Qt::Key_Escape); },
         [&] { return rowsWith(QStringLiteral("SELECT 1 FROM cook_log_entries")) == 1 && hand::visible(QStringLiteral("cook-log-title")); }},
        {"the question whether to delete the cook log entry, answered with Return: it opens on Cancel",
         [] { hand::click(QStringLiteral("cook-log-delete")); },
         QStringLiteral("cook-log-confirm-delete-dialog"),
         [] { hand::key(Qt::Key_Return); },
         [&] { return rowsWith(QStringLiteral("SELECT 1 FROM cook_log_entries")) == 1; }},
        {"the question whether to delete the cook log entry, double-clicked and confirmed with a double click",
         [] { doubleClickToAsk(QStringLiteral("cook-log-delete")); },
         QStringLiteral("cook-log-confirm-delete-dialog"),
         [] { doubleClickToAnswer(QStringLiteral("cook-log-confirm-delete")); },
         [&] { return rowsWith(QStringLiteral("SELECT 1 FROM cook_log_entries")) == 0 && !hand::visible(QStringLiteral("cook-log-title")); }},
        {"the question whether to remove the saved grill, dismissed with Escape",
         [&] {
             pickDestination(QStringLiteral("Settings"));
             hand::typeInto(QStringLiteral("grill-profile-name"), QStringLiteral("Back yard kettle"));
             hand::click(QStringLiteral("grill-profile-save"));
             // The row in the database and the card on the screen are waited for one after the
             // other, as the remove button is of use only when the card shows the saved grill.
             ASSERT_TRUE(hand::runUntil([&] { return grillsNamed(QStringLiteral("Back yard kettle")) == 1; }));
             // The card shows the saved grill once it has read it back.
             ASSERT_TRUE(hand::runUntil([] { return hand::visible(QStringLiteral("grill-profile-select-"), true); }));
             clickToOpen(QStringLiteral("grill-profile-remove"), QStringLiteral("grill-profile-remove-dialog"));
         },
         QStringLiteral("grill-profile-remove-dialog"),
         [] { hand::key(Qt::Key_Escape); },
         [&] { return grillsNamed(QStringLiteral("Back yard kettle")) == 1; }},
        {"the question whether to remove the saved grill, answered with Return: it opens on Cancel",
         [] { hand::click(QStringLiteral("grill-profile-remove")); },
         QStringLiteral("grill-profile-remove-dialog"),
         [] { hand::key(Qt::Key_Return); },
         [&] { return grillsNamed(QStringLiteral("Back yard kettle")) == 1; }},
        {"the question whether to remove the saved grill, double-clicked and confirmed with a double click",
         [] { doubleClickToAsk(QStringLiteral("grill-profile-remove")); },
         QStringLiteral("grill-profile-remove-dialog"),
         [] { doubleClickToAnswer(QStringLiteral("grill-profile-remove-confirm")); },
         [&] { return rowsWith(QStringLiteral("SELECT 1 FROM grill_profiles")) == 0; }},
        {"the question whether to delete a serving plan, dismissed with Escape",
         [&] {
             pickDestination(QStringLiteral("Discover"));
             hand::click(QStringLiteral("recipe-open-"), true);
             // Tomorrow at 18:00 lies ahead whatever the hour at which the test runs; the same
             // time today could already be past.
             planOpenRecipe(QDate::currentDate().addDays(1), QTime(18, 0));
             ASSERT_FALSE(HasFatalFailure());
             // The plan must be in the database before the recipe's page is left, because the
             // planner visited next is where it has to appear.
             ASSERT_TRUE(hand::runUntil([&] { return rowsWith(QStringLiteral("SELECT 1 FROM timing_plans")) == 1; }));
             hand::click(QStringLiteral("recipe-detail-back"));
             pickDestination(QStringLiteral("Planner"));
             // At this point there is exactly one plan, so the beginning of the name settles which
             // delete button is meant.
             hand::click(QStringLiteral("timing-plan-delete-"), true);
         },
         QStringLiteral("timing-plan-delete-dialog"),
         [] { hand::key(Qt::Key_Escape); },
         [&] { return rowsWith(QStringLiteral("SELECT 1 FROM timing_plans")) == 1; }},
        {"the question whether to delete a serving plan, answered with Return: it opens on Cancel",
         [] { hand::click(QStringLiteral("timing-plan-delete-"), true); },
         QStringLiteral("timing-plan-delete-dialog"),
         [] { hand::key(Qt::Key_Return); },
         [&] { return rowsWith(QStringLiteral("SELECT 1 FROM timing_plans")) == 1; }},
        {"the question whether to delete a serving plan, double-clicked and confirmed with a double click",
         [] { doubleClickToAsk(QStringLiteral("timing-plan-delete-"), true); },
         QStringLiteral("timing-plan-delete-dialog"),
         [] { doubleClickToAnswer(QStringLiteral("timing-plan-delete-confirm")); },
         [&] { return rowsWith(QStringLiteral("SELECT 1 FROM timing_plans")) == 0; }},
        {"the grill event editor over two plans served at the same time, confirmed",
         [&] {
             // The earlier plan has been deleted, so these two are the only ones. The last step
             // relies on that: deleting the grill event must leave both plans, a count of 2.
             planTwoRecipesTogether(QDate::currentDate().addDays(1), QTime(18, 0));
             ASSERT_FALSE(HasFatalFailure());
             clickToOpen(QStringLiteral("grill-run-save-event"), QStringLiteral("grill-event-editor"));
         },
         QStringLiteral("grill-event-editor"),
         [] { hand::click(QStringLiteral("grill-event-create-confirm")); },
         [&] { return liveGrillEvents() == 1; }},
        {"the question whether to delete the grill event, dismissed with Escape",
         [] { clickToOpen(QStringLiteral("grill-event-delete-"), QStringLiteral("grill-event-delete-dialog"), true); },
         QStringLiteral("grill-event-delete-dialog"),
         [] { hand::key(Qt::Key_Escape); },
         [&] { return liveGrillEvents() == 1; }},
        {"the question whether to delete the grill event, answered with Return: it opens on Cancel",
         [] { hand::click(QStringLiteral("grill-event-delete-"), true); },
         QStringLiteral("grill-event-delete-dialog"),
         [] { hand::key(Qt::Key_Return); },
         [&] { return liveGrillEvents() == 1; }},
        {"the question whether to delete the grill event, double-clicked and confirmed with a double click",
         [] { doubleClickToAsk(QStringLiteral("grill-event-delete-"), true); },
         QStringLiteral("grill-event-delete-dialog"),
         [] { doubleClickToAnswer(QStringLiteral("grill-event-delete-confirm")); },
         [&] { return liveGrillEvents() == 0 && rowsWith(QStringLiteral("SELECT 1 FROM timing_plans")) == 2; }},
    };

    // An EXPECT that fails lets the walk go on to the next step, while a failed ASSERT ends it,
    // because the following steps could not reach their surfaces.
    for (const DialogStep &step : steps) {
        SCOPED_TRACE(step.what);
        step.open();
        // The steps' functions are lambdas, and an ASSERT inside one returns from that lambda
        // alone. This check, repeated after `act`, is what stops the test.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(hand::waitVisible(step.surface), nullptr) << "it never opened";
        // Taken before `act`, so the picture shows the surface as it opened, without typed text or
        // changed choices.
        shot(QStringLiteral("surface-") + step.surface);
        step.act();
        ASSERT_FALSE(HasFatalFailure());
        // A surface closes; the sheet under a picker stays.
        EXPECT_TRUE(hand::runUntil([&] { return !hand::visible(step.surface); })) << "it stayed open";
        // Polled because the database may be written, or the page redrawn, a little after the
        // surface has closed.
        EXPECT_TRUE(hand::runUntil(step.outcome)) << "what it left is not what was chosen";
    }
}

// A choice of the settings that opens nothing: made by the mouse or the
// keyboard, it shows at once and is kept.
struct ChoiceStep
{
    const char *what;
    std::function<void()> act;
    // What the screen shows afterwards.
    std::function<bool()> shown;
    // What the database file keeps: the language code (empty for the
    // system's) and the theme.
    QStringList kept;
};

// The segment of the visible single choice named `group` that shows `label`.
QWidget *segmentShowing(const QString &group, const QString &label)
{
    // Waits for the group itself but not for the segment: once the group is visible, its segments
    // are searched a single time. A group that does not show ends the loop before it starts and
    // leads to the failure below.
    auto *choice = hand::waitVisible<SegmentedButton>(group);
    for (int i = 0; choice && i < choice->count(); ++i) {
        // The label must match in full and in the language now shown, which is why callers pass
        // the text a person would read at that moment.
        if (choice->segment(i)->isVisible() && choice->segment(i)->label() == label) {
            return choice->segment(i);
        }
    }
    // The fatal ASSERT macros return without a value and so cannot be used in a function that
    // returns a widget. The failure is recorded here and a null pointer is handed back.
    ADD_FAILURE() << "no segment " << label.toStdString() << " in " << group.toStdString();
    return nullptr;
}

// Presses Tab (or Shift+Tab) until the keyboard focus is in the visible
// single choice named `group`, as a person follows the focus ring there,
// then walks it with the arrow keys `arrows`.
void chooseByKeys(const QString &group, bool backwards, const QList<Qt::Key> &arrows)
{
    // Looks the group up at each call and asks whether the focused widget lies within it, so it
    // does not matter on which segment the focus lands. Having no focused widget counts as not
    // being there yet.
    const auto focusIn = [&] {
        QWidget *target = hand::visible(group);
        return target && target->isAncestorOf(QApplication::focusWidget());
    };
    // The bound keeps a group that cannot be reached from looping forever. If the focus is already
    // in the group, no key is pressed at all, and the arrows start from where it is.
    for (int press = 0; press < 40 && !focusIn(); ++press) {
        hand::key(Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    }
    ASSERT_TRUE(focusIn()) << "Tab never reached " << group.toStdString();
    // No Space or Return follows: the steps expect an arrow key both to move the focus and to make
    // the choice.
    for (const Qt::Key arrow : arrows) {
        hand::key(arrow);
    }
}

// The steps build on each other: dark theme, then Hungarian, then light, then English, then the
// system's theme. Each checks the value it changed and, in the database, also the one it should
// have left alone. Groups are found by object name, so the steps work in either language.
TEST_F(DialogWalkOnX11, TheLanguageAndThemeChoicesShowAtOnceAndAreKeptByMouseAndKeyboard)
{
    startOnScreen();
    QMainWindow *window = root().app()->window();
    // The mean lightness (0-255) of the window as the X server shows it.
    const auto shownLightness = [window] {
        // Grabs the window through its screen and not by asking the widgets to paint themselves,
        // so a change that has not reached the X server yet does not count. Shrinking to 16 by 16
        // blends text and pictures into their surroundings and leaves 256 pixels to add up.
        const QImage shot = window->screen()
                                ->grabWindow(window->winId())
                                .toImage()
                                .scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int sum = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                sum += QColor(shot.pixel(x, y)).lightness();
            }
        }
        // A grab that failed gives -1, and the test for it comes first, so there is no division by
        // zero. For a real picture a sum of 12800 over 256 pixels gives 50, which counts as dark.
        return shot.isNull() ? -1 : sum / (shot.width() * shot.height());
    };
    // Dark runs from 0 to 89 and light starts at 171. A value between them is neither, so a window
    // caught half repainted makes the wait go on. The lower bound keeps the -1 of a failed grab
    // from passing as dark.
    const auto dark = [&] {
        const int lightness = shownLightness();
        return lightness >= 0 && lightness < 90;
    };
    const auto light = [&] { return shownLightness() > 170; };
    // The rail's destination and the page's heading in one language.
    const auto inLanguage = [window](const char *destination, const char *heading) {
        // Rail and heading are both asked for, so a switch that reached just one part of the
        // window does not pass. One visible item with the right label is enough for the rail.
        bool railShows = false;
        for (auto *item : window->findChildren<NavigationDestinationItem *>()) {
            railShows = railShows || (item->isVisible() && item->label() == QString::fromUtf8(destination));
        }
        // The labels are split into lines and compared line by line: the heading must be a whole
        // line, and a longer sentence that contains it does not count.
        return railShows && window_driver::labelsOf(window).split(u'\n').contains(QString::fromUtf8(heading));
    };
    // No row, or more than one, gives an empty list. Each step expects two values, so such a table
    // cannot be taken for a kept choice.
    const auto kept = [this] {
        const QList<QStringList> rows = stored(QStringLiteral("SELECT locale_code, theme_mode FROM app_preferences"));
        return rows.size() == 1 ? rows.front() : QStringList();
    };

    pickDestination(QStringLiteral("Settings"));
    // The choices can be used only when the page is up; without it every step below would fail for
    // the same reason.
    ASSERT_NE(hand::waitVisible(QStringLiteral("settings-language-segmented")), nullptr);

    // The last step starts on Light: the first Right goes to Dark and the second wraps round to
    // System. Its check of the screen leaves the lightness out, since the system's theme may be
    // either one; the database value tells whether it was chosen.
    const std::vector<ChoiceStep> steps{
        {"the theme by the mouse: Dark",
         [] { hand::click(segmentShowing(QStringLiteral("settings-theme-segmented"), QStringLiteral("Dark"))); },
         [&] { return dark() && inLanguage("Settings", "App language"); },
         {QString(), QStringLiteral("dark")}},
        {"the language by the mouse: Magyar, the texts switch at once",
         [] { hand::click(segmentShowing(QStringLiteral("settings-language-segmented"), QStringLiteral("Magyar"))); },
         [&] { return inLanguage("Beállítások", "Alkalmazás nyelve") && dark(); },
         {QStringLiteral("hu"), QStringLiteral("dark")}},
        {"the theme by the keyboard: Tab on to its choice, Left to Light",
         [] { chooseByKeys(QStringLiteral("settings-theme-segmented"), false, {Qt::Key_Left}); },
         [&] { return light() && inLanguage("Beállítások", "Alkalmazás nyelve"); },
         {QStringLiteral("hu"), QStringLiteral("light")}},
        {"the language by the keyboard: Shift+Tab back to its choice, Right to English",
         [] { chooseByKeys(QStringLiteral("settings-language-segmented"), true, {Qt::Key_Right}); },
         [&] { return inLanguage("Settings", "App language") && light(); },
         {QStringLiteral("en"), QStringLiteral("light")}},
        {"the theme by the keyboard: Right twice, round to System",
         [] { chooseByKeys(QStringLiteral("settings-theme-segmented"), false, {Qt::Key_Right, Qt::Key_Right}); },
         [&] { return inLanguage("Settings", "App language"); },
         {QStringLiteral("en"), QStringLiteral("system")}},
    };

    for (const ChoiceStep &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // `chooseByKeys` stops itself when Tab does not reach the group, but the lambda around it
        // returns normally, so the failure has to be picked up here.
        ASSERT_FALSE(HasFatalFailure());
        // The screen is checked before the database, as the choice should show at once. The
        // lightness in the message is measured again after the wait has failed and helps to tell a
        // wrong theme from a wrong language.
        EXPECT_TRUE(hand::runUntil(step.shown)) << "the screen does not show the choice (lightness "
                                                 << shownLightness() << ")";
        // Both stored values are compared together, so a theme change that reset the language, or
        // the other way round, fails here even if the screen looked right.
        EXPECT_TRUE(hand::runUntil([&] { return kept() == step.kept; }))
            << "kept: " << kept().join(u',').toStdString();
    }
}

} // namespace
