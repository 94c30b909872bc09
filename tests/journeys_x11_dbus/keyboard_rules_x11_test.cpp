// The keyboard's rules across the application, on an X server and by the
// keys alone where a person uses them (see x11_journey.h): a single choice is
// one Tab stop walked by the arrow keys; Return in a dialog presses its
// default button from any control; after a confirmation the focus stays on
// the page, where the next Space neither repeats the action nor leaves.

#include "x11_journey.h"

#include "app/pyrello_app.h"
#include "core/clock.h"
#include "ui/core/themes/keyboard_focus.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/core/widgets/navigation_destinations.h"
#include "ui/polish/whole_application.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace keyboard_rules_journey {

namespace hand = x11_input;

QString focusedKey()
{
    QWidget *focused = QApplication::focusWidget();
    return focused ? focused->objectName() : QString();
}

// The focused control and its named containers, for a failure's message.
std::string focusTrail()
{
    QStringList names;
    for (const QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (!widget->objectName().isEmpty() || names.isEmpty()) {
            names << (widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                     : widget->objectName());
        }
    }
    if (const QWidget *focused = QApplication::focusWidget()) {
        const QPoint at = focused->mapTo(focused->window(), QPoint(0, 0));
        names << QStringLiteral("(at %1,%2, %3 pixels in view)") .arg(at.x()).arg(at.y()).arg(
            focused->visibleRegion().boundingRect().height());
    }
    return names.isEmpty() ? "nothing" : names.join(QStringLiteral(" in ")).toStdString();
}

// Presses Tab (Shift+Tab when `backwards`) until `reached` holds, as a person
// follows the focus ring; false when it never does.
bool tabUntil(const std::function<bool()> &reached, bool backwards = false)
{
    for (int press = 0; press < 80 && !reached(); ++press) {
        hand::key(Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        hand::runUntil(reached, 150);
    }
    return reached();
}

// The focus is on a control a person sees, inside the window, with a
// ring or a highlight of its own or around the part that holds it.
bool focusShows()
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !focused->isVisible() || focused->visibleRegion().isEmpty()) {
        return false;
    }
    if (auto *clickable = qobject_cast<ClickableWidget *>(focused)) {
        return clickable->hasVisibleFocus();
    }
    return true;
}

// The group of controls whose names start with `prefix`: reached by Tab on
// one member (the chosen one, if any), left by the next Tab,
// and walked by Right, which moves the focus on and chooses.
void expectOneStopWalkedByArrows(const QString &prefix)
{
    const auto inGroup = [&] {
        return focusedKey().startsWith(prefix) && qobject_cast<ClickableWidget *>(QApplication::focusWidget());
    };
    ASSERT_TRUE(tabUntil(inGroup)) << "Tab never reaches the group";
    const QString stop = focusedKey();
    auto *stopMember = qobject_cast<ClickableWidget *>(QApplication::focusWidget());
    EXPECT_TRUE(stopMember->hasVisibleFocus()) << "no focus ring on " << stop.toStdString();
    bool anyChosen = false;
    for (auto *member : stopMember->window()->findChildren<ClickableWidget *>()) {
        anyChosen =
            anyChosen || (member->objectName().startsWith(prefix) && member->isVisible() && member->isChecked());
    }
    EXPECT_TRUE(stopMember->isChecked() || !anyChosen)
        << "Tab reaches " << stop.toStdString() << ", not the chosen one";

    hand::key(Qt::Key_Tab);
    EXPECT_TRUE(hand::runUntil([&] { return !focusedKey().startsWith(prefix); }))
        << "the next Tab stays in the group, on " << focusedKey().toStdString();
    hand::key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(hand::runUntil([&] { return focusedKey() == stop; }))
        << "Shift+Tab comes back to " << focusTrail();

    hand::key(Qt::Key_Right);
    EXPECT_TRUE(hand::runUntil([&] {
        auto *member = qobject_cast<ClickableWidget *>(QApplication::focusWidget());
        return member && focusedKey().startsWith(prefix) && focusedKey() != stop && member->isChecked()
               && member->hasVisibleFocus();
    })) << "Right does not choose the next member; focus on "
        << focusTrail();
}

// After a confirmation: the focus shows on the page, not on a control whose
// Space would act (a way to another screen, a switch, the action again), and
// a Space there leaves `stillShown` showing and `kept` as it was.
void expectFocusLandsWhereSpaceDoesNothing(const QString &stillShown, const std::function<QString()> &kept)
{
    const auto onAControl = [] {
        QWidget *focused = QApplication::focusWidget();
        return qobject_cast<QAbstractButton *>(focused) || qobject_cast<ClickableWidget *>(focused);
    };
    EXPECT_TRUE(hand::runUntil([&] { return focusShows() && !onAControl(); })) << "focus on " << focusTrail();
    const QString before = kept();
    hand::key(Qt::Key_Space);
    // Space is taken at once or not at all: what it would start has run.
    hand::settle();
    EXPECT_TRUE(hand::visible(stillShown)) << stillShown.toStdString() << " went; focus on " << focusTrail();
    EXPECT_EQ(kept().toStdString(), before.toStdString()) << "Space changed what was kept";
}

using KeyboardRulesOnX11 = X11Journey;

TEST_F(KeyboardRulesOnX11, EverySingleChoiceIsOneTabStopWalkedByTheArrowKeys)
{
    startOnScreen();
    struct Group
    {
        const char *what;
        std::function<void()> reach;
        QString prefix;
    };
    const std::vector<Group> groups{
        {"Discover's categories", [] {}, QStringLiteral("category-chip-")},
         {"the collection's folders",
          [&] {
              pickDestination(QStringLiteral("Collection"));
              for (const char *name : {"Ribs", "Brisket"}) {
                  clickToOpen(QStringLiteral("collection-new-folder"),
                                             QStringLiteral("create-recipe-collection-dialog"));
                  hand::typeInto(QStringLiteral("collection-name-field"), QString::fromLatin1(name));
                  hand::key(Qt::Key_Return);
                  ASSERT_TRUE(
                      hand::runUntil([] { return !hand::visible(QStringLiteral("create-recipe-collection-dialog")); }));
              }
              ASSERT_TRUE(hand::runUntil([] { return visibleCount(QStringLiteral("collection-folder-")) >= 4; }));
          },
          QStringLiteral("collection-folder-")},
          {"the shared grill run's zone count",
           [&] {
               planTwoRecipesTogether(QDate::currentDate().addDays(1), QTime(18, 0));
               ASSERT_FALSE(HasFatalFailure());
               ASSERT_NE(hand::waitVisible(QStringLiteral("grill-run-capacity-"), true), nullptr);
           },
           QStringLiteral("grill-run-capacity-")},
         };
    for (const Group &group : groups) {
        SCOPED_TRACE(group.what);
        group.reach();
        ASSERT_FALSE(HasFatalFailure());
        expectOneStopWalkedByArrows(group.prefix);
        ASSERT_FALSE(HasFatalFailure());
    }

    // The run saved as an event from its card: the card becomes the event's,
    // whose reminder switch the focus must not land on.
    const auto eventReminders = [this] {
        return stored(QStringLiteral("SELECT reminder_enabled FROM grill_events WHERE deleted_at_utc IS NULL"))
                          .value(0)
                          .join(u',');
    };
    ASSERT_TRUE(tabUntil([] { return focusedKey() == QStringLiteral("grill-run-save-event"); }));
    hand::key(Qt::Key_Space);
    ASSERT_NE(hand::waitVisible(QStringLiteral("grill-event-editor")), nullptr);
    hand::key(Qt::Key_Return);
    ASSERT_TRUE(hand::runUntil([&] {
        return !eventReminders().isEmpty() && hand::visible(QStringLiteral("grill-event-reminder-"), true);
    })) << "the event is not saved";
    expectFocusLandsWhereSpaceDoesNothing(QStringLiteral("serving-plans-section"), eventReminders);
}

TEST_F(KeyboardRulesOnX11, AroundACookReturnPressesTheDefaultButtonAndConfirmationsLeaveTheFocusOnThePage)
{
    startOnScreen();
    const auto rowsOf = [this](const char *sql) { return QString::number(stored(QString::fromLatin1(sql)).size()); };
    const auto startCook = [&] {
        pickDestination(QStringLiteral("Discover"));
        hand::click(QStringLiteral("recipe-open-"), true);
        clickToOpen(QStringLiteral("recipe-detail-start-cook"), QStringLiteral("cook-preflight-sheet"));
        checkEveryCookChecklistItem();
        ASSERT_FALSE(HasFatalFailure());
        hand::click(QStringLiteral("cook-preflight-start"));
        ASSERT_NE(hand::waitVisible(QStringLiteral("cook-active")), nullptr);
    };
    startCook();
    ASSERT_FALSE(HasFatalFailure());

    // The timer dialog without a name: Return shows why at the field and
    // keeps the dialog.
    clickToOpen(QStringLiteral("cook-add-timer"), QStringLiteral("cook-timer-dialog"));
    hand::typeInto(QStringLiteral("cook-timer-label"), QString());
    hand::key(Qt::Key_Delete);
    hand::key(Qt::Key_Return);
    EXPECT_TRUE(hand::runUntil([] {
        auto *error = qobject_cast<QLabel *>(hand::visible(QStringLiteral("cook-timer-label-error")));
        return error && error->text() == QStringLiteral("Give the timer a name.");
    })) << "no message at the field";
    EXPECT_TRUE(hand::visible(QStringLiteral("cook-timer-dialog")));
    hand::key(Qt::Key_Escape);
    ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("cook-timer-dialog")); }));

    // Two timers set from the keyboard, and the first removed: the focus
    // rests on the timer that takes its place, where Space removes nothing.
    for (const char *label : {"Flip", "Baste"}) {
        // "Add timer" stands greyed while the timer before is being saved; a
        // person waits for it.
        ASSERT_TRUE(hand::runUntil([] {
            QWidget *add = hand::visible(QStringLiteral("cook-add-timer"));
            return add && add->isEnabled();
        })) << "\"Add timer\" never came back";
        ASSERT_TRUE(tabUntil([] { return focusedKey() == QStringLiteral("cook-add-timer"); }));
        hand::key(Qt::Key_Return);
        ASSERT_NE(hand::waitVisible(QStringLiteral("cook-timer-dialog")), nullptr);
        hand::typeInto(QStringLiteral("cook-timer-label"), QString::fromLatin1(label));
        hand::key(Qt::Key_Return);
        ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("cook-timer-dialog")); }));
    }
    const auto timers = [] { return QString::number(visibleCount(QStringLiteral("cook-remove-timer-"))); };
    ASSERT_TRUE(hand::runUntil([&] { return timers() == QStringLiteral("2"); })) << timers().toStdString();
    {
        SCOPED_TRACE("a timer removed");
        ASSERT_TRUE(tabUntil([] { return focusedKey().startsWith(QStringLiteral("cook-remove-timer-")); }));
        hand::key(Qt::Key_Space);
        ASSERT_TRUE(hand::runUntil([&] { return timers() == QStringLiteral("1"); }));
        expectFocusLandsWhereSpaceDoesNothing(QStringLiteral("cook-timer-section"), timers);
    }

    // A reading by hand from the keyboard: the focus shows again after it.
    ASSERT_TRUE(tabUntil([] { return focusedKey() == QStringLiteral("cook-probe-manual-add"); }));
    hand::key(Qt::Key_Space);
    ASSERT_NE(hand::waitVisible(QStringLiteral("cook-probe-manual-dialog")), nullptr);
    hand::type(QStringLiteral("61"));
    hand::key(Qt::Key_Return);
    ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("cook-probe-manual-dialog")); }));
    EXPECT_TRUE(hand::runUntil(focusShows)) << "focus on " << focusTrail();

    // Discarded, then another cook finished, each from the keyboard.
    const auto sessions = [&] { return rowsOf("SELECT 1 FROM active_cook_sessions"); };
    for (const char *action : {"cook-discard", "cook-finish"}) {
        SCOPED_TRACE(action);
        if (QString::fromLatin1(action) == QStringLiteral("cook-finish")) {
            startCook();
            ASSERT_FALSE(HasFatalFailure());
            // The second cook of the run: the focus left on the cook screen
            // does not come back on the new cook's way to discard it.
            EXPECT_FALSE(hand::runUntil([] { return focusedKey() == QStringLiteral("cook-discard"); }, 1000))
                << "the new cook opened with the focus on its discard";
            stepToLastCookStep();
            ASSERT_FALSE(HasFatalFailure());
        }
        const QString dialog = QString::fromLatin1(action) + QStringLiteral("-dialog");
        ASSERT_TRUE(tabUntil([&] { return focusedKey() == QString::fromLatin1(action); }));
        hand::key(Qt::Key_Space);
        ASSERT_TRUE(hand::runUntil([&] { return hand::visible(dialog); }));
        if (QString::fromLatin1(action) == QStringLiteral("cook-discard")) {
            // A question whose yes discards opens on Cancel: Return keeps
            // the cook; Tab on to Discard and Return discards it.
            hand::key(Qt::Key_Return);
            ASSERT_TRUE(hand::runUntil([&] { return !hand::visible(dialog); }));
            EXPECT_EQ(sessions().toStdString(), "1") << "Return discarded the cook";
            ASSERT_TRUE(tabUntil([&] { return focusedKey() == QString::fromLatin1(action); }));
            hand::key(Qt::Key_Space);
            ASSERT_TRUE(hand::runUntil([&] { return hand::visible(dialog); }));
            ASSERT_TRUE(tabUntil([] { return focusedKey() == QStringLiteral("cook-discard-confirm"); }));
        }
        hand::key(Qt::Key_Return);
        ASSERT_TRUE(hand::runUntil(
            [&] { return sessions() == QStringLiteral("0") && hand::visible(QStringLiteral("cook-empty")); }));
        expectFocusLandsWhereSpaceDoesNothing(QStringLiteral("cook-empty"), sessions);
    }

    // The log's filters, then its rating in the notes and rating editor.
    pickDestination(QStringLiteral("Planner"));
    ASSERT_NE(hand::waitVisible(QStringLiteral("cook-log-filters")), nullptr);
    {
        SCOPED_TRACE("the cook log's filters");
        expectOneStopWalkedByArrows(QStringLiteral("cook-log-filter-"));
        // Back to every entry: the one logged has no notes.
        hand::key(Qt::Key_Left);
        ASSERT_NE(hand::waitVisible(QStringLiteral("cook-log-card-"), true), nullptr);
    }
    hand::click(QStringLiteral("cook-log-card-"), true);
    clickToOpen(QStringLiteral("cook-log-edit-reflection"), QStringLiteral("cook-log-reflection-editor"));
    {
        SCOPED_TRACE("the rating's flames");
        expectOneStopWalkedByArrows(QStringLiteral("cook-rating-flame-"));
    }
    // Return on the flame just chosen saves.
    hand::key(Qt::Key_Return);
    EXPECT_TRUE(hand::runUntil([&] {
        return stored(QStringLiteral("SELECT rating FROM cook_log_entries"))
                      == QList<QStringList>{{QStringLiteral("2")}}
                                            && !hand::visible(QStringLiteral("cook-log-reflection-editor"));
    })) << "Return on a flame does not save the rating";
}

TEST_F(KeyboardRulesOnX11, ReturnChoosesFromAGroupAndAClearedListKeepsTheFocusOnItsPage)
{
    startOnScreen();

    // A new folder from the keyboard: its name, a pictogram chosen with an
    // arrow key, and Return on the pictograms.
    pickDestination(QStringLiteral("Collection"));
    clickToOpen(QStringLiteral("collection-new-folder"), QStringLiteral("create-recipe-collection-dialog"));
    hand::type(QStringLiteral("Smoke shed"));
    ASSERT_TRUE(tabUntil([] { return focusedKey().startsWith(QStringLiteral("collection-icon-")); }));
    const QString firstIcon = focusedKey();
    hand::key(Qt::Key_Right);
    ASSERT_TRUE(hand::runUntil([&] { return focusedKey() != firstIcon; }));
    hand::key(Qt::Key_Return);
    EXPECT_TRUE(hand::runUntil([&] {
        const QList<QStringList> made =
            stored(QStringLiteral("SELECT icon_key FROM recipe_collections WHERE name = 'Smoke shed'"));
        return made.size() == 1
               && QStringLiteral("collection-icon-") + made.front().value(0) != firstIcon
                                 && !hand::visible(QStringLiteral("create-recipe-collection-dialog"));
    })) << "Return on the pictograms does not create the folder";
    if (hand::visible(QStringLiteral("create-recipe-collection-dialog"))) {
        hand::key(Qt::Key_Escape); // on with the journey all the same
    }

    // The shopping list cleared from the keyboard.
    pickDestination(QStringLiteral("Planner"));
    clickToOpen(QStringLiteral("planner-open-shopping-list"), QStringLiteral("shopping-add-manual"));
    clickToOpen(QStringLiteral("shopping-add-manual"), QStringLiteral("shopping-manual-dialog"));
    hand::typeInto(QStringLiteral("shopping-manual-input"), QStringLiteral("Charcoal"));
    hand::key(Qt::Key_Return);
    ASSERT_NE(hand::waitVisible(QStringLiteral("shopping-clear-all")), nullptr);
    const auto lines = [this] {
        return QString::number(stored(QStringLiteral("SELECT 1 FROM shopping_list_items")).size());
    };
    // The question opens on Cancel: Return keeps the list, Tab on to its
    // confirming action and Return clears it.
    for (const bool confirm : {false, true}) {
        ASSERT_TRUE(tabUntil([] { return focusedKey() == QStringLiteral("shopping-clear-all"); }));
        hand::key(Qt::Key_Space);
        ASSERT_NE(hand::waitVisible(QStringLiteral("shopping-clear-dialog")), nullptr);
        if (confirm) {
            ASSERT_TRUE(tabUntil([] { return focusedKey() == QStringLiteral("shopping-confirm-clear-all"); }));
        }
        hand::key(Qt::Key_Return);
        if (!confirm) {
            ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("shopping-clear-dialog")); }));
            EXPECT_EQ(lines().toStdString(), "1") << "Return cleared the list";
        }
    }
    ASSERT_TRUE(hand::runUntil(
        [&] { return lines() == QStringLiteral("0") && hand::visible(QStringLiteral("shopping-empty")); }));
    expectFocusLandsWhereSpaceDoesNothing(QStringLiteral("shopping-empty"), lines);
}

// A removal from the keyboard: the focus rests on the neighbour that took
// the removed one's place, or on its list, never on the neighbour's own way
// to remove, discard or leave.
TEST_F(KeyboardRulesOnX11, AfterARemovalTheFocusRestsOnTheNeighbourNotOnItsRemoval)
{
    startOnScreen();
    const auto countOf = [this](const char *sql) {
        return QString::number(stored(QString::fromLatin1(sql)).size());
    };

    // Two plans on two days, the first from the keyboard: Return on the
    // focused "Plan serving time" opens the sheet, which opens on its first
    // control, showing the focus, at its top.
    const QStringList cards = firstRecipeCards(2);
    ASSERT_EQ(cards.size(), 2);
    for (int index = 0; index < 2; ++index) {
        pickDestination(QStringLiteral("Discover"));
        hand::click(cards.at(index));
        ASSERT_NE(hand::waitVisible(QStringLiteral("recipe-detail-plan-timing")), nullptr);
        if (index == 0) {
            ASSERT_TRUE(tabUntil([] { return focusedKey() == QStringLiteral("recipe-detail-plan-timing"); }));
            hand::key(Qt::Key_Return);
            ASSERT_TRUE(hand::runUntil([] { return hand::visible(QStringLiteral("timing-plan-date")); }))
                << "Return on the focused button opens nothing";
            QWidget *sheet = hand::visible(QStringLiteral("timing-plan-sheet"));
            const auto atItsTop = [sheet] {
                for (auto *area : sheet->findChildren<QScrollArea *>()) {
                    if (area->isVisible() && area->verticalScrollBar()->value() != 0) {
                        return false;
                    }
                }
                return true;
            };
            EXPECT_TRUE(hand::runUntil([&] {
                return focusedKey() == QStringLiteral("timing-plan-date")
                       && keyboard_focus::showsKeyboardFocus(QApplication::focusWidget()) && atItsTop();
            })) << "the sheet opened with the focus on " << focusTrail();
            hand::key(Qt::Key_Escape);
            ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("timing-plan-sheet")); }));
        }
        planOpenRecipe(QDate::currentDate().addDays(1 + index), QTime(18, 0));
        ASSERT_FALSE(HasFatalFailure());
        hand::click(QStringLiteral("recipe-detail-back"));
    }
    pickDestination(QStringLiteral("Planner"));
    const auto plans = [&] { return countOf("SELECT 1 FROM timing_plans"); };
    ASSERT_TRUE(hand::runUntil([&] { return visibleCount(QStringLiteral("timing-plan-delete-")) == 2; }));
    {
        SCOPED_TRACE("a serving plan deleted");
        ASSERT_TRUE(tabUntil([] { return focusedKey().startsWith(QStringLiteral("timing-plan-delete-")); }));
        hand::key(Qt::Key_Space);
        ASSERT_NE(hand::waitVisible(QStringLiteral("timing-plan-delete-dialog")), nullptr);
        ASSERT_TRUE(tabUntil([] { return focusedKey() == QStringLiteral("timing-plan-delete-confirm"); }));
        hand::key(Qt::Key_Space);
        ASSERT_TRUE(hand::runUntil([&] { return plans() == QStringLiteral("1"); }));
        expectFocusLandsWhereSpaceDoesNothing(QStringLiteral("serving-plans-section"), plans);
    }

    // Two things to buy; the first deleted, which asks nothing.
    clickToOpen(QStringLiteral("planner-open-shopping-list"), QStringLiteral("shopping-add-manual"));
    for (const char *thing : {"Charcoal", "Foil"}) {
        clickToOpen(QStringLiteral("shopping-add-manual"), QStringLiteral("shopping-manual-dialog"));
        hand::typeInto(QStringLiteral("shopping-manual-input"), QString::fromLatin1(thing));
        hand::key(Qt::Key_Return);
        ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("shopping-manual-dialog")); }));
    }
    const auto lines = [&] { return countOf("SELECT 1 FROM shopping_list_items"); };
    ASSERT_TRUE(hand::runUntil([] { return visibleCount(QStringLiteral("shopping-delete-")) == 2; }));
    {
        SCOPED_TRACE("a thing to buy deleted");
        ASSERT_TRUE(tabUntil([] { return focusedKey().startsWith(QStringLiteral("shopping-delete-")); }));
        hand::key(Qt::Key_Space);
        ASSERT_TRUE(hand::runUntil([] { return visibleCount(QStringLiteral("shopping-delete-")) == 1; }));
        expectFocusLandsWhereSpaceDoesNothing(QStringLiteral("shopping-add-manual"), lines);
    }
}

// The widget's pixels as the X server shows them, and `margin` round it.
QImage shownPixels(const QWidget *widget, int margin = 0)
{
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0)) - QPoint(margin, margin);
    return widget->window()
        ->screen()
        ->grabWindow(widget->window()->winId(), at.x(), at.y(), widget->width() + 2 * margin,
                     widget->height() + 2 * margin)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The widget's pixels, and `margin` round them, once it stands still (a
// message has slid in) and the window has painted what the app last did.
QImage paintedPixels(QWidget *widget, int margin = 0)
{
    QRect place;
    int stillTurns = 0;
    hand::runUntil([&] {
        const QRect now(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        stillTurns = now == place ? stillTurns + 1 : 0;
        place = now;
        return stillTurns >= 5;
    });
    widget->window()->repaint();
    return shownPixels(widget, margin);
}

double luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

// The pixels of two looks of one control that differ by a contrast of 3:1
// or more: what a person can tell the focus by.
int clearlyChanged(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const double la = luminance(a.pixel(x, y)), lb = luminance(b.pixel(x, y));
            count += (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05) >= 3.0;
        }
    }
    return count;
}

// The focus shows on a control that can act on it: enabled, in view, with
// its ring or layer.
bool focusVisiblyOnAControl()
{
    QWidget *focused = QApplication::focusWidget();
    return focused && focused->isEnabled() && focusShows() && keyboard_focus::showsKeyboardFocus(focused);
}

// Wherever the keyboard takes the focus, a person sees it: at the start, on
// a switch that is on, from a button into a group by an arrow key, after a
// button disabled by its own action, back from a page, and after a removal.
TEST_F(KeyboardRulesOnX11, WhereverTheKeyboardTakesTheFocusItShows)
{
    startOnScreen();
    {
        SCOPED_TRACE("the first Tab");
        hand::key(Qt::Key_Tab);
        EXPECT_TRUE(hand::runUntil([] {
            auto *item = qobject_cast<NavigationDestinationItem *>(QApplication::focusWidget());
            return item && item->label() == QStringLiteral("Discover") && item->hasVisibleFocus();
        })) << "the first Tab reached " << focusTrail();
    }
    {
        SCOPED_TRACE("a switch that is on");
        hand::click(QStringLiteral("recipe-open-"), true);
        clickToOpen(QStringLiteral("recipe-detail-plan-timing"), QStringLiteral("timing-plan-reminder"));
        auto *reminder = hand::waitVisible<ClickableWidget>(QStringLiteral("timing-plan-reminder"));
        ASSERT_NE(reminder, nullptr);
        if (!reminder->isChecked()) {
            hand::click(reminder);
        }
        ASSERT_TRUE(hand::runUntil([&] { return reminder->isChecked(); }));
        // Clicked, it holds a focus it does not show: away and back by the keys.
        hand::key(Qt::Key_Tab);
        ASSERT_TRUE(hand::runUntil([&] { return !reminder->hasFocus(); }));
        ASSERT_TRUE(tabUntil([] { return focusedKey() == QStringLiteral("timing-plan-reminder"); }, true));
        ASSERT_TRUE(hand::runUntil([&] { return reminder->hasVisibleFocus(); }));
        const QImage focused = paintedPixels(reminder);
        hand::key(Qt::Key_Tab);
        ASSERT_TRUE(hand::runUntil([&] { return !reminder->hasFocus(); }));
        EXPECT_TRUE(hand::runUntil([&] {
            return clearlyChanged(focused, paintedPixels(reminder)) >= reminder->width() + reminder->height();
        })) << "the focus on the switch barely shows";
        hand::key(Qt::Key_Escape);
        ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("timing-plan-sheet")); }));
    }
    {
        SCOPED_TRACE("the buttons of a message");
        hand::click(QStringLiteral("recipe-detail-favorite"));
        auto *message = qobject_cast<MessageBar *>(hand::waitVisible(QStringLiteral("message-bar")));
        ASSERT_NE(message, nullptr);
        QList<QPushButton *> buttons;
        for (auto *button : message->findChildren<QPushButton *>()) {
            if (button->isVisible()) {
                buttons << button;
            }
        }
        ASSERT_FALSE(buttons.isEmpty());
        for (QPushButton *button : std::as_const(buttons)) {
            const QImage unfocused = paintedPixels(button);
            ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == button; }, true));
            EXPECT_TRUE(hand::runUntil([&] {
                return clearlyChanged(unfocused, paintedPixels(button)) >= button->width() + button->height();
            })) << "the focus on the message's " << button->text().toStdString() << " barely shows";
        }
        hand::click(QStringLiteral("recipe-detail-back"));
    }
    {
        SCOPED_TRACE("a button its own action disables");
        pickDestination(QStringLiteral("Settings"));
        hand::typeInto(QStringLiteral("grill-profile-name"), QStringLiteral("Back yard kettle"));
        hand::click(QStringLiteral("grill-profile-save"));
        ASSERT_TRUE(hand::runUntil([] { return hand::visible(QStringLiteral("grill-profile-select-"), true); }));
        ASSERT_TRUE(tabUntil([] {
            return focusedKey() == QStringLiteral("grill-profile-new") && QApplication::focusWidget()->isEnabled();
        }));
        hand::key(Qt::Key_Space);
        EXPECT_TRUE(hand::runUntil([] { return focusedKey() == QStringLiteral("grill-profile-name"); }))
            << "after Add another grill the focus is on " << focusTrail();
    }
    {
        SCOPED_TRACE("from the buttons of the schedule shift into its delays");
        planTwoRecipesTogether(QDate::currentDate().addDays(1), QTime(18, 0));
        ASSERT_FALSE(HasFatalFailure());
        clickToOpen(QStringLiteral("grill-run-save-event"), QStringLiteral("grill-event-create-confirm"));
        hand::click(QStringLiteral("grill-event-create-confirm"));
        ASSERT_NE(hand::waitVisible(QStringLiteral("grill-event-open-"), true), nullptr);
        ASSERT_TRUE(tabUntil([] { return focusedKey().startsWith(QStringLiteral("grill-event-open-")); }));
        const QString opener = focusedKey();
        hand::key(Qt::Key_Return);
        ASSERT_NE(hand::waitVisible(QStringLiteral("grill-event-shift-schedule")), nullptr);
        ASSERT_TRUE(tabUntil([] { return focusedKey() == QStringLiteral("grill-event-shift-schedule"); }));
        hand::key(Qt::Key_Space);
        ASSERT_NE(hand::waitVisible(QStringLiteral("grill-event-shift-dialog")), nullptr);
        ASSERT_TRUE(tabUntil([] { return focusedKey() == QStringLiteral("grill-event-shift-cancel"); }));
        for (int press = 0; press < 3; ++press) {
            const QString before = focusedKey();
            hand::key(Qt::Key_Right);
            EXPECT_TRUE(hand::runUntil([&] { return focusedKey() != before && focusVisiblyOnAControl(); }))
                << "Right from " << before.toStdString() << " left the focus on " << focusTrail();
        }
        ASSERT_TRUE(tabUntil([] { return focusedKey() == QStringLiteral("grill-event-shift-confirm"); }));
        hand::key(Qt::Key_Return);
        ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("grill-event-shift-dialog")); }));

        SCOPED_TRACE("back from the timeline");
        ASSERT_TRUE(tabUntil([] { return focusedKey().endsWith(QStringLiteral("-back")); }, true));
        hand::key(Qt::Key_Space);
        EXPECT_TRUE(hand::runUntil([&] { return focusedKey() == opener && focusVisiblyOnAControl(); }))
            << "back on the planner, the focus is on " << focusTrail();
    }
    {
        SCOPED_TRACE("the event deleted");
        ASSERT_TRUE(tabUntil([] { return focusedKey().startsWith(QStringLiteral("grill-event-delete-")); }));
        auto *page = hand::waitVisible<QScrollArea>(QStringLiteral("planner-scroll"));
        ASSERT_NE(page, nullptr);
        const int scrolled = page->verticalScrollBar()->value();
        hand::key(Qt::Key_Space);
        ASSERT_NE(hand::waitVisible(QStringLiteral("grill-event-delete-dialog")), nullptr);
        ASSERT_TRUE(tabUntil([] { return focusedKey() == QStringLiteral("grill-event-delete-confirm"); }));
        hand::key(Qt::Key_Return);
        const auto events = [this] {
            return QString::number(stored(QStringLiteral("SELECT 1 FROM grill_events WHERE deleted_at_utc IS NULL")).size());
        };
        ASSERT_TRUE(hand::runUntil([&] { return events() == QStringLiteral("0"); }));
        expectFocusLandsWhereSpaceDoesNothing(QStringLiteral("serving-plans-section"), events);
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // On a card, not round the whole list, and the page where it was.
        EXPECT_LT(focused->height(), page->viewport()->height()) << "focus on " << focusTrail();
        EXPECT_LE(std::abs(page->verticalScrollBar()->value() - scrolled), 8) << "the page moved";
    }
}

// Room around a control grabbed with it, where a ring standing round it shows.
constexpr int ringRoom = 6;
// How deep into a card its ring and its shadow reach: with the room round
// it, the ring's region of a card's picture.
constexpr int ringDepth = 16;

// The pixels of the ring's region (see above) of two pictures of one card
// that differ by a contrast of 3:1 or more.
int ringChanges(const QImage &a, const QImage &b)
{
    const int edge = ringRoom + ringDepth;
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const bool inRegion = x < edge || y < edge || x >= a.width() - edge || y >= a.height() - edge;
            const double la = luminance(a.pixel(x, y)), lb = luminance(b.pixel(x, y));
            count += inRegion && (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05) >= 3.0;
        }
    }
    return count;
}

// The ids of the visible widgets whose names start with `prefix`, but for
// those inside another of them (a card's own controls), in reading order,
// once there are `count` of them.
QStringList shownInOrder(const QString &prefix, int count)
{
    QStringList ids;
    const auto named = [&](const QWidget *widget) { return widget->objectName().startsWith(prefix); };
    const auto insideAnother = [&](const QWidget *widget) {
        for (const QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
            if (named(parent)) {
                return true;
            }
        }
        return false;
    };
    hand::runUntil([&] {
        QList<QWidget *> found;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            for (QWidget *widget : top->findChildren<QWidget *>()) {
                if (widget->isVisible() && named(widget) && !insideAnother(widget)) {
                    found << widget;
                }
            }
        }
        std::sort(found.begin(), found.end(), [](const QWidget *a, const QWidget *b) {
            const QPoint pa = a->mapToGlobal(QPoint()), pb = b->mapToGlobal(QPoint());
            return std::pair(pa.y(), pa.x()) < std::pair(pb.y(), pb.x());
        });
        ids.clear();
        for (const QWidget *widget : std::as_const(found)) {
            ids << widget->objectName().mid(prefix.size());
        }
        return ids.size() >= count;
    });
    return ids;
}

// A card the focus lands on once the card before it was removed from the
// keyboard shows the ring it shows when Tab reaches it, on every screen where
// a removal leaves the focus on a card that is a Tab stop.
TEST_F(KeyboardRulesOnX11, ACardTheFocusLandsOnAfterARemovalIsRingedAsWhenTabReachesIt)
{
    startOnScreen();
    QMainWindow *window = root().app()->window();
    window->resize(1280, 860);
    ASSERT_TRUE(hand::runUntil([&] { return window->size() == QSize(1280, 860); }));

    // Four favorites and two plans on two days, with the pointer.
    const QStringList recipes = firstRecipeCards(4);
    ASSERT_EQ(recipes.size(), 4);
    const auto favorites = [this] {
        return int(stored(QStringLiteral("SELECT 1 FROM favorite_states WHERE is_favorite = 1")).size());
    };
    for (const QString &card : recipes) {
        const int before = favorites();
        hand::click(QStringLiteral("favorite-toggle-") + card.mid(QStringLiteral("recipe-open-").size()));
        ASSERT_TRUE(hand::runUntil([&] { return favorites() == before + 1; })) << card.toStdString();
    }
    for (int index = 0; index < 2; ++index) {
        pickDestination(QStringLiteral("Discover"));
        hand::click(recipes.at(index));
        planOpenRecipe(QDate::currentDate().addDays(1 + index), QTime(18, 0));
        ASSERT_FALSE(HasFatalFailure());
        hand::click(QStringLiteral("recipe-detail-back"));
        ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("recipe-detail-back")); }));
    }

    struct Case
    {
        const char *what;
        const char *destination;
        const char *card; // the card's name before its id
        const char *stop; // the name of the Tab stop that is the card to a person, before its id
        std::function<void(const QString &)> remove; // removes the card of that id from the keyboard
    };
    const auto confirmWith = [](const QString &opener, const QString &dialog, const QString &confirm) {
        ASSERT_TRUE(tabUntil([&] { return focusedKey() == opener; }, true));
        hand::key(Qt::Key_Space);
        ASSERT_NE(hand::waitVisible(dialog), nullptr);
        ASSERT_TRUE(tabUntil([&] { return focusedKey() == confirm; }));
        hand::key(Qt::Key_Space);
        ASSERT_TRUE(hand::runUntil([&] { return !hand::visible(dialog); }));
    };
    const std::vector<Case> cases{
        {"a favorite's heart pressed in the Favorites folder", "Collection", "recipe-card-", "recipe-open-",
         [](const QString &id) {
             ASSERT_TRUE(tabUntil([&] { return focusedKey() == QStringLiteral("favorite-toggle-") + id; }, true));
             hand::key(Qt::Key_Space);
         }},
        {"a recipe taken out of every folder through its Save to folder", "Collection", "recipe-card-", "recipe-open-",
         [](const QString &id) {
             ASSERT_TRUE(tabUntil([&] { return focusedKey() == QStringLiteral("organize-recipe-") + id; }, true));
             hand::key(Qt::Key_Space);
             ASSERT_NE(hand::waitVisible(QStringLiteral("recipe-collection-picker")), nullptr);
             ASSERT_TRUE(tabUntil([] { return focusedKey() == QStringLiteral("collection-picker-remove-all"); }));
             hand::key(Qt::Key_Space);
             ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("collection-picker-remove-all")); }));
             hand::key(Qt::Key_Return);
             ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("recipe-collection-picker")); }));
         }},
        {"a serving plan deleted", "Planner", "timing-plan-", "timing-plan-",
         [&](const QString &id) {
             confirmWith(QStringLiteral("timing-plan-delete-") + id,
                                        QStringLiteral("timing-plan-delete-dialog"),
                                                       QStringLiteral("timing-plan-delete-confirm"));
         }},
    };
    for (const Case &use : cases) {
        SCOPED_TRACE(use.what);
        pickDestination(QString::fromLatin1(use.destination));
        const QString cardPrefix = QString::fromLatin1(use.card);
        const QStringList shown = shownInOrder(cardPrefix, 2);
        ASSERT_GE(shown.size(), 2) << "fewer than two cards show";
        const QString removed = shown.at(0);
        QWidget *neighbour = hand::visible(cardPrefix + shown.at(1));
        ASSERT_NE(neighbour, nullptr);
        const QString stop = QString::fromLatin1(use.stop) + shown.at(1);

        ASSERT_TRUE(tabUntil([&] { return focusedKey() == stop; })) << "Tab never reaches the card";
        ASSERT_TRUE(hand::runUntil(focusVisiblyOnAControl)) << "no focus shows on the card reached by Tab";
        const QImage tabbed = paintedPixels(neighbour, ringRoom);

        use.remove(removed);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(hand::runUntil([&] { return !hand::visible(cardPrefix + removed); })) << "nothing was removed";
        const auto onNeighbour = [&] {
            QWidget *focused = QApplication::focusWidget();
            return focused && (focused == neighbour || neighbour->isAncestorOf(focused))
                   && keyboard_focus::showsKeyboardFocus(focused);
        };
        ASSERT_TRUE(hand::runUntil(onNeighbour)) << "the focus landed on " << focusTrail();
        const QImage landed = paintedPixels(neighbour, ringRoom);
        EXPECT_EQ(ringChanges(tabbed, landed), 0)
            << "the card's ring after the removal differs from its ring reached by Tab; focus on " << focusTrail();
        EXPECT_EQ(focusedKey().toStdString(), stop.toStdString()) << "the focus landed on " << focusTrail();

        // The key that removed the card before it, pressed again there,
        // neither opens the card nor removes it.
        hand::key(Qt::Key_Space);
        // Space is taken at once or not at all: a moment for what it would start.
        hand::runUntil([] { return false; }, 300);
        EXPECT_TRUE(neighbour->isVisible()) << "Space on the card the focus landed on left its screen";
        EXPECT_EQ(shownInOrder(cardPrefix, 1).join(u' ').toStdString(), shown.mid(1).join(u' ').toStdString())
            << "Space on the card the focus landed on changed the cards";
    }
}

// The part of the window a Tab stop stands in: the floating message, the
// navigation or the page.
std::string partOf(const QWidget *stop)
{
    for (const QWidget *parent = stop; parent; parent = parent->parentWidget()) {
        if (parent->objectName() == QLatin1String("message-bar")) {
            return "message";
        }
        if (parent->objectName().startsWith(QLatin1String("home-navigation-"))) {
            return "navigation";
        }
    }
    return "page";
}

// Whether `control` shows whole, nothing of it cut off by the views around it.
bool shownWhole(const QWidget *control)
{
    return control->isVisible() && control->visibleRegion().boundingRect() == control->rect();
}

// A plan's card and the floating message take their places in Tab's walk: the
// card is a stop that opens its recipe, the message's buttons a part of their
// own, and a control that keeps the focus as a message comes over the page's
// end is brought into the view the message leaves.
TEST_F(KeyboardRulesOnX11, PlanCardsAndMessagesTakeTheirPlaceInTheKeyboardsWalk)
{
    startOnScreen();
    ASSERT_TRUE(keepSomeOfEverything(root()).has_value());
    {
        SCOPED_TRACE("the favorites message over a category's cards");
        // A category's few recipes: a walk round them is short.
        QWidget *category = nullptr;
        for (QWidget *chip : root().app()->window()->findChildren<QWidget *>()) {
            const QString name = chip->objectName();
            if (!category && chip->isVisible()
                && name.startsWith(QStringLiteral("category-chip-")) && name != QStringLiteral("category-chip-all")) {
                category = chip;
            }
        }
        ASSERT_NE(category, nullptr);
        hand::click(category);
        QStringList cards;
        ASSERT_TRUE(hand::runUntil([&] {
            cards = firstRecipeCards(2);
            return cards.size() == 2 && X11Journey::visibleCount(QStringLiteral("recipe-open-")) < 20;
        }));
        const QString id = cards.at(1).mid(QStringLiteral("recipe-open-").size());
        hand::click(QStringLiteral("favorite-toggle-") + id);
        auto *message = qobject_cast<MessageBar *>(hand::waitVisible(QStringLiteral("message-bar")));
        ASSERT_NE(message, nullptr);
        // Back from the heart: past the cards before it and the navigation.
        for (int press = 0; press < 300 && !message->isAncestorOf(QApplication::focusWidget()); ++press) {
            hand::key(Qt::Key_Tab, Qt::ShiftModifier);
            hand::runUntil([&] { return message->isAncestorOf(QApplication::focusWidget()); }, 150);
        }
        ASSERT_TRUE(message->isAncestorOf(QApplication::focusWidget())) << "Tab never reaches the message";
        // Once round from the message: each part's stops follow one another.
        QWidget *first = QApplication::focusWidget();
        std::vector<std::string> parts{partOf(first)};
        std::string walked = focusedKey().toStdString();
        for (int press = 0; press < 300; ++press) {
            QWidget *before = QApplication::focusWidget();
            hand::key(Qt::Key_Tab);
            hand::runUntil([&] { return QApplication::focusWidget() != before; }, 2000);
            QWidget *now = QApplication::focusWidget();
            ASSERT_NE(now, nullptr);
            if (now == first) {
                break;
            }
            walked += " " + focusedKey().toStdString();
            if (partOf(now) != parts.back()) {
                parts.push_back(partOf(now));
            }
        }
        ASSERT_EQ(QApplication::focusWidget(), first) << "Tab never came round: " << walked;
        if (parts.size() > 1 && parts.back() == parts.front()) {
            parts.pop_back();
        }
        std::string order;
        for (const std::string &part : parts) {
            order += part + " ";
        }
        std::vector<std::string> unique = parts;
        std::sort(unique.begin(), unique.end());
        EXPECT_TRUE(std::unique(unique.begin(), unique.end()) == unique.end())
            << "Tab goes through " << order << "(" << walked << ")";
        message->dismiss();
        ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("message-bar")); }));
    }
    {
        SCOPED_TRACE("a plan's card");
        const QStringList cards = firstRecipeCards(1);
        ASSERT_EQ(cards.size(), 1);
        const QString id = cards.front().mid(QStringLiteral("recipe-open-").size());
        hand::click(cards.front());
        planOpenRecipe(QDate::currentDate().addDays(3), QTime(12, 0));
        ASSERT_FALSE(HasFatalFailure());
        hand::click(QStringLiteral("recipe-detail-back"));
        pickDestination(QStringLiteral("Planner"));
        const QString card = QStringLiteral("timing-plan-") + id;
        ASSERT_NE(hand::waitVisible(card), nullptr);
        EXPECT_TRUE(tabUntil([&] { return focusedKey() == card; })) << "Tab never reaches the plan's card";
        if (focusedKey() == card) {
            EXPECT_TRUE(hand::runUntil(focusVisiblyOnAControl)) << "no focus shows on the card";
            hand::key(Qt::Key_Return);
            EXPECT_TRUE(hand::runUntil([] { return hand::visible(QStringLiteral("recipe-detail-plan-timing")); }))
                << "Return on the card does not open its recipe";
            hand::click(QStringLiteral("recipe-detail-back"));
        }
    }
    {
        SCOPED_TRACE("the schedule moved from the keyboard");
        pickDestination(QStringLiteral("Planner"));
        hand::click(QStringLiteral("grill-event-open-"), true);
        QWidget *shift = hand::waitVisible(QStringLiteral("grill-event-shift-schedule"));
        ASSERT_NE(shift, nullptr);
        // The window as tall as shows the button just above the view's end,
        // where a message would cover it.
        QMainWindow *window = root().app()->window();
        QWidget *view = nullptr;
        for (QWidget *parent = shift->parentWidget(); parent && !view; parent = parent->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(parent)) {
                view = area->viewport();
            }
        }
        ASSERT_NE(view, nullptr);
        const int below =
            view->mapToGlobal(QPoint(0, view->height())).y() - shift->mapToGlobal(QPoint(0, shift->height())).y();
        if (below > 12) {
            const int height = window->height() - below + 12;
            window->resize(window->width(), height);
            ASSERT_TRUE(hand::runUntil([&] { return window->height() == height; }));
        }
        ASSERT_TRUE(tabUntil([] { return focusedKey() == QStringLiteral("grill-event-shift-schedule"); }));
        hand::key(Qt::Key_Space);
        ASSERT_NE(hand::waitVisible(QStringLiteral("grill-event-shift-dialog")), nullptr);
        ASSERT_TRUE(tabUntil([] { return focusedKey() == QStringLiteral("grill-event-shift-confirm"); }));
        hand::key(Qt::Key_Return);
        ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("grill-event-shift-dialog")); }));
        ASSERT_NE(hand::waitVisible(QStringLiteral("message-bar")), nullptr) << "the move says nothing";
        EXPECT_TRUE(hand::runUntil([] {
            QWidget *focused = QApplication::focusWidget();
            return focused
                   && hand::visible(QStringLiteral("message-bar")) && shownWhole(focused) && focusVisiblyOnAControl();
        })) << "while the message shows, the focus is on "
            << focusTrail();
    }
}

// The visible control of the window whose name ends in "-back", or null.
QWidget *shownBackButton()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        for (QWidget *widget : top->findChildren<QWidget *>()) {
            if (widget->isVisible() && widget->objectName().endsWith(QLatin1String("-back"))) {
                return widget;
            }
        }
    }
    return nullptr;
}

// On a page below a destination the keyboard starts where a person sees it
// and stops at the page's end: a start on the page shows the focus or leaves
// it off the back button, and the first Tab reaches the back button unless it
// showed the focus already; Down on the page's last button goes nowhere above it.
TEST_F(KeyboardRulesOnX11, OnAPageBelowADestinationTheKeyboardStartsAndEndsInPlace)
{
    startOnScreen();
    const std::optional<KeptRecords> kept = keepSomeOfEverything(root());
    ASSERT_TRUE(kept.has_value());
    {
        SCOPED_TRACE("Down on a recipe's last button");
        hand::click(QStringLiteral("recipe-open-"), true);
        ASSERT_TRUE(tabUntil([] { return focusedKey() == QStringLiteral("recipe-detail-add-shopping"); }));
        QWidget *add = QApplication::focusWidget();
        const int addTop = add->mapTo(add->window(), QPoint(0, 0)).y();
        hand::key(Qt::Key_Down);
        // The key is taken at once or not at all: what it would do has run.
        hand::settle();
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_GE(focused->mapTo(focused->window(), QPoint(0, 0)).y(), addTop)
            << "Down from the last button went up to " << focusTrail();
    }
    quitApp();
    for (const QString &location : {kept->recipeLocation, kept->eventLocation, kept->cookLogLocation}) {
        SCOPED_TRACE(location.toStdString());
        LaunchOptions options;
        options.route = location;
        startOnScreen(options);
        ASSERT_TRUE(hand::runUntil([] { return shownBackButton() != nullptr; }));
        QWidget *back = shownBackButton();
        ASSERT_TRUE(hand::settle(20'000, back->window()));
        QWidget *start = QApplication::focusWidget();
        const bool backShown = start == back && keyboard_focus::showsKeyboardFocus(back);
        EXPECT_TRUE(start != back || backShown) << "the start leaves the focus on the back button without a ring";
        hand::key(Qt::Key_Tab);
        EXPECT_TRUE(hand::runUntil([&] {
            return focusVisiblyOnAControl()
                   && (backShown ? QApplication::focusWidget() != back : QApplication::focusWidget() == back);
        })) << "the first Tab reached "
            << focusTrail();
        quitApp();
    }
}

// Whether `control` and the room around it show whole in every view that
// scrolls them.
bool shownWithRoom(const QWidget *control)
{
    const QRect around = control->rect().adjusted(-ringRoom, -ringRoom, ringRoom, ringRoom);
    for (const QWidget *view = control->parentWidget(); view && !view->isWindow(); view = view->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(view->parentWidget());
        if (area && area->viewport() == view
            && !view->rect().contains(around.translated(control->mapTo(view, QPoint(0, 0))))) {
            return false;
        }
    }
    return true;
}

// The window's pixels over `control` and `ringRoom` round it, as the X
// server shows them once they stop changing.
QImage settledAround(const QWidget *control)
{
    QImage look = shownPixels(control, ringRoom);
    for (int turn = 0; turn < 40; ++turn) {
        hand::runUntil([] { return false; }, 10);
        QImage again = shownPixels(control, ringRoom);
        if (again == look) {
            break;
        }
        look = std::move(again);
    }
    return look;
}

// What keeps the change between `bare` and `ringed`, two looks of `control`
// (see settledAround()) without and with its focus showing, from being a
// ring whose four edges stand whole round the control's text without
// crossing any of it; empty when nothing does.
std::string ringFaults(const QWidget *control, const QImage &ringed, const QImage &bare)
{
    if (ringed.size() != bare.size()) {
        return "the control changed size";
    }
    const auto changed = [&](int x, int y) { return ringed.pixel(x, y) != bare.pixel(x, y); };
    QRect ring;
    for (int y = 0; y < ringed.height(); ++y) {
        for (int x = 0; x < ringed.width(); ++x) {
            if (changed(x, y)) {
                ring |= QRect(x, y, 1, 1);
            }
        }
    }
    if (ring.isEmpty()) {
        return "no ring shows";
    }
    std::string faults;
    // Along the straight part of each edge the ring shows within its width
    // (and a pixel of smoothing) of the edge.
    const int corner = std::min({ring.width() / 2, ring.height() / 2, 32});
    const int band = 3;
    struct Edge
    {
        const char *name;
        bool across;
        int at;
        int inward;
    };
    for (const Edge &edge : {Edge{"top", true, ring.top(), 1}, Edge{"bottom", true, ring.bottom(), -1},
                             Edge{"left", false, ring.left(), 1}, Edge{"right", false, ring.right(), -1}}) {
        const int from = (edge.across ? ring.left() : ring.top()) + corner;
        const int to = (edge.across ? ring.right() : ring.bottom()) - corner;
        int missing = 0;
        for (int along = from; along <= to; ++along) {
            bool seen = false;
            for (int depth = 0; depth < band && !seen; ++depth) {
                const int inner = edge.at + edge.inward * depth;
                seen = edge.across ? changed(along, inner) : changed(inner, along);
            }
            missing += !seen;
        }
        if (missing > 0) {
            faults += std::string("its ") + edge.name + " edge is missing over " + std::to_string(missing) + " of "
                      + std::to_string(to - from + 1) + " pixels; ";
        }
    }
    for (const QLabel *label : control->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty()) {
            continue;
        }
        const QRect text = QRect(label->mapTo(control, QPoint(0, 0)), label->size()).translated(ringRoom, ringRoom);
        int crossed = 0;
        for (int y = text.top(); y <= text.bottom(); ++y) {
            for (int x = text.left(); x <= text.right(); ++x) {
                crossed += changed(x, y);
            }
        }
        if (crossed > 0 || !ring.contains(text)) {
            faults += "it " + std::string(crossed > 0 ? "crosses" : "does not stand round") + " the text '"
                      + label->text().left(40).toStdString() + "'; ";
        }
    }
    return faults;
}

// The ring every control that paints no focus of its own shows, on a block
// of text that is itself the control and on a card built again while its
// page was hidden: whole, round the text, and crossing none of it.
TEST_F(KeyboardRulesOnX11, TheCommonFocusRingStandsWholeRoundTheTextItRings)
{
    // The clock stands still: nothing on the timeline changes by itself.
    useAppClock(std::make_shared<ManualClock>(QDateTime::currentDateTimeUtc()));
    startOnScreen();
    ASSERT_TRUE(keepSomeOfEverything(root()).has_value());
    // The focus shows on the control that has it; Tab moves it on, and the
    // two looks show the ring.
    const auto expectWholeRingClearOfText = [](const char *what) {
        SCOPED_TRACE(what);
        QPointer<QWidget> control = QApplication::focusWidget();
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(hand::runUntil(
            [&] { return keyboard_focus::showsKeyboardFocus(control) && shownWithRoom(control); }))
            << "no focus shows round " << focusTrail();
        const QImage ringed = settledAround(control);
        hand::key(Qt::Key_Tab);
        ASSERT_TRUE(hand::runUntil(
            [&] { return control && QApplication::focusWidget() != control && shownWithRoom(control); }))
            << "the focus left for " << focusTrail();
        const std::string faults = ringFaults(control, ringed, settledAround(control));
        EXPECT_TRUE(faults.empty()) << "the ring round " << control->objectName().toStdString() << ": " << faults;
    };

    // A cook log entry given notes and a rating: its card is built again
    // while the entry shows, and has the focus back on the planner.
    pickDestination(QStringLiteral("Planner"));
    ASSERT_TRUE(tabUntil([] { return focusedKey().startsWith(QStringLiteral("cook-log-card-")); }));
    hand::key(Qt::Key_Return);
    ASSERT_NE(hand::waitVisible(QStringLiteral("cook-log-title")), nullptr);
    clickToOpen(QStringLiteral("cook-log-edit-reflection"), QStringLiteral("cook-log-reflection-editor"));
    hand::typeInto(QStringLiteral("cook-log-notes-field"),
                   QStringLiteral("Bark set early; the ribs wanted twenty more minutes in the wrap"));
    hand::click(QStringLiteral("cook-rating-flame-4"));
    hand::click(QStringLiteral("cook-log-save-reflection"));
    // Saved and shown, and the focus back where the editor was opened from.
    ASSERT_TRUE(hand::runUntil([this] {
        auto *rating = qobject_cast<QLabel *>(hand::visible(QStringLiteral("cook-log-rating-caption")));
        return stored(QStringLiteral("SELECT rating FROM cook_log_entries")) == QList<QStringList>{{QStringLiteral("4")}}
               && !hand::visible(QStringLiteral("cook-log-reflection-editor")) && rating
               && rating->text() == QStringLiteral("4 of 5 flames")
               && focusedKey() == QStringLiteral("cook-log-edit-reflection");
    })) << "the focus is on " << focusTrail();
    ASSERT_TRUE(tabUntil([] { return focusedKey() == QStringLiteral("cook-log-back"); }, true));
    hand::key(Qt::Key_Space);
    ASSERT_TRUE(hand::runUntil([] { return focusedKey().startsWith(QStringLiteral("cook-log-card-")); }))
        << "back on the planner, the focus is on " << focusTrail();
    expectWholeRingClearOfText("the cook log's card, back from its entry");

    // The event's timeline: a phase block, then its check.
    ASSERT_TRUE(tabUntil([] { return focusedKey().startsWith(QStringLiteral("grill-event-open-")); }));
    hand::key(Qt::Key_Return);
    ASSERT_NE(hand::waitVisible(QStringLiteral("grill-event-shift-schedule")), nullptr);
    for (const char *stop : {"grill-event-segment-", "grill-event-step-check-"}) {
        ASSERT_TRUE(tabUntil([&] { return focusedKey().startsWith(QString::fromLatin1(stop)); }));
        expectWholeRingClearOfText(stop);
    }
}

} // namespace keyboard_rules_journey
