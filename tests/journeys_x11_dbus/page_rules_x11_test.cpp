// Rules every page keeps, checked as a person meets them on the X server: the
// wheel scrolls the page over a combo box just chosen from, a typed day is
// chosen or refused with a reason, a message that stays can be dismissed and
// goes with its screen, a message moves no control and covers none, a notice
// tells the current status whatever a switch says, and back from a planner
// page opened alone leads to the planner.

#include "x11_journey.h"

#include "app/pyrello_app.h"
#include "routing/route_paths.h"
#include "routing/router.h"
#include "ui/cook/widgets/sticky_pane.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/planner/widgets/planner_controls.h"

#include "support/window_driver.h"
#include "ui/polish/whole_application.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <iostream>
#include <optional>

#include <gtest/gtest.h>

namespace page_rules {

namespace hand = x11_input;

// The page that scrolls under `widget`: its nearest ancestor that scrolls.
QScrollArea *scrollingPageOf(QWidget *widget)
{
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(parent); area && area->verticalScrollBar()->maximum() > 0) {
            return area;
        }
    }
    return nullptr;
}

// Opens `box`'s list with the pointer and clicks the item at `index`.
void pickFromList(QComboBox *box, int index)
{
    // A box waits while what it chooses for is read.
    ASSERT_TRUE(hand::runUntil([&] { return box->isEnabled(); })) << box->objectName().toStdString() << " stayed disabled";
    hand::click(box);
    QAbstractItemView *list = box->view();
    ASSERT_TRUE(hand::runUntil([&] { return list->isVisible(); })) << "the list never opened";
    const QModelIndex item = list->model()->index(index, box->modelColumn());
    // Scrolled to with the wheel over the list when it lies beyond its end.
    const auto inView = [&] { return list->viewport()->rect().contains(list->visualRect(item).center()); };
    for (int turn = 0; turn < 20 && !inView(); ++turn) {
        hand::wheel(list->viewport(), list->visualRect(item).center().y() > 0 ? 1 : -1);
        hand::runUntil([] { return false; }, 50);
    }
    ASSERT_TRUE(inView()) << "item " << index << " never showed in the list";
    hand::clickAt(list->viewport(), list->visualRect(item).center());
    ASSERT_TRUE(hand::runUntil([&] { return !list->isVisible() && box->currentIndex() == index; }))
        << "the list did not close on item " << index;
}

// Turns the wheel over `box` and expects its page to scroll and its value to
// stay.
void expectWheelScrollsPast(QComboBox *box)
{
    QScrollArea *page = scrollingPageOf(box);
    ASSERT_NE(page, nullptr);
    QScrollBar *bar = page->verticalScrollBar();
    const int index = box->currentIndex();
    const int before = bar->value();
    const bool down = before < bar->maximum();

    hand::wheel(box, down ? 2 : -2);

    // hand::wheel() returns once every notch reached the window.
    EXPECT_TRUE(hand::runUntil([&] { return bar->value() != before; })) << "the page did not scroll";
    EXPECT_EQ(box->currentIndex(), index) << "the wheel changed " << box->objectName().toStdString();
}

// Whether the pointer lands on `control` at its centre and near each corner:
// nothing drawn over any part of it.
bool reachableAllOver(const QWidget *control)
{
    if (!hand::reachable(control)) {
        return false;
    }
    const QRect inner = control->rect().adjusted(3, 3, -3, -3);
    for (const QPoint corner : {inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight()}) {
        QWidget *hit = QApplication::widgetAt(control->mapToGlobal(corner));
        if (!hit || (hit != control && !control->isAncestorOf(hit))) {
            return false;
        }
    }
    return true;
}

// Where `widget` stands on the screen.
QRect onScreen(const QWidget *widget)
{
    return {widget->mapToGlobal(QPoint(0, 0)), widget->size()};
}

// Where each visible widget whose name starts with one of `prefixes` stands.
QMap<QString, QRect> placesOf(const QStringList &prefixes)
{
    QMap<QString, QRect> places;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            const QString name = widget->objectName();
            if (widget->isVisible() && std::any_of(prefixes.begin(), prefixes.end(), [&](const QString &prefix) {
                    return !prefix.isEmpty() && name.startsWith(prefix);
                })) {
                places.insert(name, onScreen(widget));
            }
        }
    }
    return places;
}

std::string describe(const QMap<QString, QRect> &places)
{
    std::string text;
    for (auto it = places.begin(); it != places.end(); ++it) {
        const QRect &r = it.value();
        text += "\n  " + it.key().toStdString() + " at (" + std::to_string(r.x()) + ", " + std::to_string(r.y())
                + ") " + std::to_string(r.width()) + "x" + std::to_string(r.height());
    }
    return text;
}

// Every control named with one of `prefixes` that shows whole in its page's
// view has nothing drawn over it.
void expectNoneCovered(const QStringList &prefixes)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            const QString name = widget->objectName();
            if (!widget->isVisible() || std::none_of(prefixes.begin(), prefixes.end(), [&](const QString &prefix) {
                    return name.startsWith(prefix);
                })) {
                continue;
            }
            QScrollArea *page = scrollingPageOf(widget);
            const bool inView = !page || onScreen(page->viewport()).contains(onScreen(widget));
            EXPECT_TRUE(!inView || reachableAllOver(widget)) << name.toStdString() << " is covered";
        }
    }
}

// From the open recipe's page, starts a cook after its five checks and steps
// once, so that both step buttons work.
void startCookFromRecipe()
{
    ASSERT_NE(hand::waitVisible(QStringLiteral("recipe-detail-start-cook")), nullptr);
    hand::click(QStringLiteral("recipe-detail-start-cook"));
    checkEveryCookChecklistItem();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    hand::click(QStringLiteral("cook-preflight-start"));
    ASSERT_NE(hand::waitVisible(QStringLiteral("cook-next")), nullptr);
    hand::click(QStringLiteral("cook-next"));
    ASSERT_TRUE(hand::runUntil([] {
        QWidget *previous = hand::visible(QStringLiteral("cook-previous"));
        return previous && previous->isEnabled();
    }));
}

// Adds `text` to the open shopping list through its item dialog.
void addShoppingItem(const QString &text)
{
    const auto shownRows = [] { return X11Journey::visibleCount(QStringLiteral("shopping-delete-")); };
    const int rows = shownRows();
    hand::click(QStringLiteral("shopping-add-manual"));
    ASSERT_NE(hand::waitVisible(QStringLiteral("shopping-manual-dialog")), nullptr);
    hand::typeInto(QStringLiteral("shopping-manual-input"), text);
    hand::click(QStringLiteral("shopping-confirm-add-manual"));
    ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("shopping-manual-dialog")); }));
    // The item is written, then the list shows it.
    ASSERT_TRUE(hand::runUntil([&] { return shownRows() > rows; }))
        << text.toStdString() << " never showed in the list";
}

// Adds `items` to the open shopping list and waits until the last one's
// message has gone.
void addShoppingItems(const QStringList &items)
{
    for (const QString &item : items) {
        addShoppingItem(item);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
    ASSERT_TRUE(hand::runUntil([] { return window_driver::message().isEmpty(); }));
}

} // namespace page_rules

namespace {

namespace hand = x11_input;
using namespace page_rules;

using PageRulesOnX11 = X11Journey;
using MessagesOnX11 = X11Journey;

// A choice from a combo box's list leaves the focus on the box: the wheel
// turned over it afterwards still scrolls the page and changes nothing, on
// Settings' grill type and on Discover's category box.
TEST_F(PageRulesOnX11, TheWheelOverABoxJustChosenFromScrollsThePage)
{
    startOnScreen();

    pickDestination(QStringLiteral("Settings"));
    auto *type = qobject_cast<QComboBox *>(hand::waitVisible(QStringLiteral("grill-profile-type-"), true));
    ASSERT_NE(type, nullptr);
    pickFromList(type, (type->currentIndex() + 2) % type->count());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(type->hasFocus());
    expectWheelScrollsPast(type);

    pickDestination(QStringLiteral("Discover"));
    auto *category = hand::waitVisible<QComboBox>(QStringLiteral("library-category-dropdown"));
    ASSERT_NE(category, nullptr);
    // A category first, then every recipe again: a page long enough to scroll.
    pickFromList(category, 1);
    ASSERT_FALSE(HasFatalFailure());
    pickFromList(category, 0);
    ASSERT_FALSE(HasFatalFailure());
    const std::string before = firstRecipeCards(6).join(u' ').toStdString();
    expectWheelScrollsPast(category);
    EXPECT_EQ(firstRecipeCards(6).join(u' ').toStdString(), before) << "the library was filtered again";
}

// A day typed on the date picker is chosen; one before the earliest day that
// can be chosen is refused with the reason, and Return leaves the picker open
// with the earliest day picked in its place.
TEST_F(PageRulesOnX11, ATypedDayIsChosenOrRefusedWithTheReason)
{
    startOnScreen();
    hand::click(QStringLiteral("recipe-open-"), true);
    clickToOpen(QStringLiteral("recipe-detail-plan-timing"), QStringLiteral("timing-plan-sheet"));
    clickToOpen(QStringLiteral("timing-plan-date"), QStringLiteral("planner-date-picker"));
    auto *calendar = hand::waitVisible<QCalendarWidget>(QStringLiteral("planner-date-picker-calendar"));
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(hand::runUntil([&] { return calendar->isAncestorOf(QApplication::focusWidget()); }));
    const QDate month(calendar->yearShown(), calendar->monthShown(), 1);
    const QDate first = calendar->minimumDate();

    if (month < first) {
        // A day of the shown month before the first that can be chosen.
        const int refused = first.day() > 10 ? 10 : 1;
        const QRect okBefore = onScreen(hand::visible(QStringLiteral("planner-picker-ok")));
        hand::type(QString::number(refused));
        auto *note = hand::waitVisible<QLabel>(QStringLiteral("planner-date-picker-note"));
        ASSERT_NE(note, nullptr) << "no reason shown for day " << refused;
        const QString refusal = note->text();
        hand::key(Qt::Key_Return);
        // Return picks the earliest day in the refused one's place and says
        // so; the next Return would choose it.
        EXPECT_TRUE(hand::runUntil([&] {
            return calendar->selectedDate() == first && note->isVisible() && note->text() != refusal;
        })) << "Return on the refusal did nothing: "
            << note->text().toStdString();
        shot(QStringLiteral("date-picker-refused-day"));
        EXPECT_TRUE(note->text().contains(plannerDate(first, PlannerDateStyle::Medium))) << note->text().toStdString();
        // hand::key() returned once Return reached the window and the picker handled it.
        EXPECT_TRUE(hand::visible(QStringLiteral("planner-date-picker"))) << "Return chose a refused day";
        EXPECT_NE(calendar->selectedDate(), month.addDays(refused - 1));
        EXPECT_EQ(onScreen(hand::visible(QStringLiteral("planner-picker-ok"))), okBefore)
            << "the reason moved OK";
    } else {
        std::cout << "[ note ] the shown month begins after the first day that can be chosen: no day to refuse\n";
    }

    // Two digits whose first alone names a day that cannot be chosen: the
    // first waits for the second, and the picker keeps its size throughout.
    QWidget *picker = hand::visible(QStringLiteral("planner-date-picker"));
    QWidget *ok = hand::visible(QStringLiteral("planner-picker-ok"));
    ASSERT_TRUE(picker && ok);
    std::optional<int> twoDigits;
    for (int day = 10; day <= month.daysInMonth() && !twoDigits; ++day) {
        const QDate date = month.addDays(day - 1);
        if (date >= first && date <= calendar->maximumDate() && month.addDays(day / 10 - 1) < first) {
            twoDigits = day;
        }
    }
    if (twoDigits) {
        const QRect okBefore = onScreen(ok);
        hand::type(QString::number(*twoDigits / 10));
        hand::settle();
        EXPECT_FALSE(hand::visible(QStringLiteral("planner-date-picker-note"))) << "the first digit was judged alone";
        EXPECT_EQ(onScreen(ok), okBefore) << "OK moved";
        hand::type(QString::number(*twoDigits % 10));
        EXPECT_TRUE(hand::runUntil([&] { return calendar->selectedDate() == month.addDays(*twoDigits - 1); }))
            << "typed " << *twoDigits << ", picked " << calendar->selectedDate().toString().toStdString();
        EXPECT_EQ(onScreen(ok), okBefore) << "OK moved";
    } else {
        std::cout << "[ note ] no two-digit day in the shown month begins with a day before the first\n";
    }

    // The month's last day (or the one before, when that one is picked already).
    QDate wanted = month.addDays(month.daysInMonth() - 1);
    if (wanted == calendar->selectedDate()) {
        wanted = wanted.addDays(-1);
    }
    hand::type(QString::number(wanted.day()));
    EXPECT_TRUE(hand::runUntil([&] { return calendar->selectedDate() == wanted; }))
        << "typed " << wanted.day() << ", picked " << calendar->selectedDate().toString().toStdString();
    EXPECT_FALSE(hand::visible(QStringLiteral("planner-date-picker-note")));
    hand::key(Qt::Key_Return);
    ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("planner-date-picker")); }));
    auto *date = hand::waitVisible<QPushButton>(QStringLiteral("timing-plan-date"));
    ASSERT_NE(date, nullptr);
    EXPECT_TRUE(hand::runUntil([&] { return date->text().contains(plannerFullDate(wanted)); }))
        << date->text().toStdString();
}


// "Recipe saved to Favorites." stays until the person dismisses it: with its
// close button, or with Escape while it has the focus. It shows only while
// the recipe's page does: going to the Planner takes it away, and Tab never
// reaches its action there.
TEST_F(MessagesOnX11, TheFavoritesMessageIsDismissedOrGoesWithItsScreen)
{
    startOnScreen();
    hand::click(QStringLiteral("recipe-open-"), true);
    const auto favorite = [] {
        // Off first when it is on (its name says which): turning it on says so.
        QWidget *button = hand::waitVisible(QStringLiteral("recipe-detail-favorite"));
        ASSERT_NE(button, nullptr);
        const QString removes = QStringLiteral("Remove from favorites");
        if (button->accessibleName() == removes) {
            hand::click(button);
            ASSERT_TRUE(hand::runUntil([&] { return button->accessibleName() != removes; })) << "it stayed on";
        }
        hand::click(QStringLiteral("recipe-detail-favorite"));
        ASSERT_TRUE(hand::runUntil(
            [] { return window_driver::message() == QStringLiteral("Recipe saved to Favorites."); }))
            << window_driver::message().toStdString();
    };
    const auto gone = [] { return !hand::visible(QStringLiteral("message-bar")); };

    favorite();
    ASSERT_FALSE(HasFatalFailure());
    QWidget *close = hand::waitVisible(QStringLiteral("message-bar-close"));
    ASSERT_NE(close, nullptr) << "the message has no close button";
    EXPECT_FALSE(close->accessibleName().isEmpty());
    hand::click(close);
    EXPECT_TRUE(hand::runUntil(gone)) << "the close button left the message";

    favorite(); // off, then on again
    ASSERT_FALSE(HasFatalFailure());
    auto *message = qobject_cast<MessageBar *>(hand::visible(QStringLiteral("message-bar")));
    ASSERT_NE(message, nullptr);
    for (int press = 0; press < 80 && !message->isAncestorOf(QApplication::focusWidget()); ++press) {
        QWidget *before = QApplication::focusWidget();
        hand::key(Qt::Key_Tab, Qt::ShiftModifier);
        hand::runUntil([&] { return QApplication::focusWidget() != before; }, 2000);
    }
    ASSERT_TRUE(message->isAncestorOf(QApplication::focusWidget())) << "Tab never reached the message";
    hand::key(Qt::Key_Escape);
    EXPECT_TRUE(hand::runUntil(gone)) << "Escape left the message";
    EXPECT_TRUE(hand::runUntil([] {
        QWidget *focused = QApplication::focusWidget();
        return focused && focused->isVisible();
    })) << "the focus went nowhere visible";

    favorite();
    ASSERT_FALSE(HasFatalFailure());
    hand::click(QStringLiteral("recipe-detail-back"));
    pickDestination(QStringLiteral("Planner"));
    ASSERT_NE(hand::waitVisible(QStringLiteral("planner-screen")), nullptr);
    EXPECT_TRUE(hand::runUntil(gone)) << "the message followed to the Planner";
    for (int press = 0; press < 40; ++press) {
        hand::key(Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        ASSERT_TRUE(!focused || (focused->objectName() != QLatin1String("message-bar")
                                 && !qobject_cast<MessageBar *>(focused->parentWidget())))
            << "Tab reached the message's " << focused->objectName().toStdString() << " on the Planner";
    }
}

// A message coming and going moves nothing and covers no control: the
// cook's step buttons stay where they were, wide beside the rail and narrow
// over the bottom navigation bar, and so do the shopping list's "Add item"
// and its rows, while the row just added and every other row in view stay
// clear of both.
TEST_F(MessagesOnX11, AMessageMovesNoControlAndCoversNone)
{
    startOnScreen();
    QMainWindow *window = root().app()->window();
    const int wide = window->width();
    const auto resize = [&](int width) {
        window->resize(width, window->height());
        ASSERT_TRUE(hand::runUntil([&] { return window->width() == width; }));
        hand::settle();
    };

    hand::click(QStringLiteral("recipe-open-"), true);
    startCookFromRecipe();
    ASSERT_FALSE(HasFatalFailure());
    const QStringList stepBar{QStringLiteral("cook-previous"), QStringLiteral("cook-next")};
    for (const int width : {wide, 700}) {
        SCOPED_TRACE(width);
        resize(width);
        ASSERT_FALSE(HasFatalFailure());
        const QMap<QString, QRect> before = placesOf(stepBar);
        ASSERT_EQ(before.size(), 2);
        // A message the page shows, as any may.
        MessageBar *message = MessageBar::showMessage(window, QStringLiteral("Recipe saved to Favorites."), {}, 0);
        hand::settle();
        shot(QStringLiteral("cook-message-") + QString::number(width));
        EXPECT_TRUE(placesOf(stepBar) == before)
            << "the step bar moved as the message came:" << describe(before) << "\nbecame" << describe(placesOf(stepBar));
        expectNoneCovered(stepBar + QStringList{QStringLiteral("home-destination-")});
        message->dismiss();
        ASSERT_TRUE(hand::runUntil([] { return window_driver::message().isEmpty(); }));
        hand::settle();
        EXPECT_TRUE(placesOf(stepBar) == before)
            << "the step bar moved as the message went:" << describe(before) << "\nbecame" << describe(placesOf(stepBar));
    }
    resize(wide);
    ASSERT_FALSE(HasFatalFailure());

    pickDestination(QStringLiteral("Planner"));
    clickToOpen(QStringLiteral("planner-open-shopping-list"), QStringLiteral("shopping-list-screen"));
    const QStringList shopping{QStringLiteral("shopping-add-manual"), QStringLiteral("shopping-toggle-"),
                               QStringLiteral("shopping-edit-"), QStringLiteral("shopping-delete-")};
    const QStringList items{QStringLiteral("Charcoal"), QStringLiteral("Lemons"), QStringLiteral("Foil"),
                            QStringLiteral("Matches"), QStringLiteral("Salt"), QStringLiteral("Tongs")};
    int added = 0;
    for (const int width : {wide, 700}) {
        SCOPED_TRACE(width);
        resize(width);
        ASSERT_FALSE(HasFatalFailure());
        // Rows enough to reach under "Add item" at the narrow width.
        for (int row = 0; row < 3; ++row, ++added) {
            const QMap<QString, QRect> add = placesOf({QStringLiteral("shopping-add-manual")});
            addShoppingItem(items.at(added));
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(hand::runUntil([] { return !window_driver::message().isEmpty(); }));
            hand::settle();
            shot(QStringLiteral("shopping-message-") + QString::number(width) + u'-' + QString::number(row));
            EXPECT_TRUE(placesOf({QStringLiteral("shopping-add-manual")}) == add)
                << "\"Add item\" moved as the message came:" << describe(add) << "\nbecame"
                << describe(placesOf({QStringLiteral("shopping-add-manual")}));
            expectNoneCovered(shopping);
            const QMap<QString, QRect> shown = placesOf(shopping);
            ASSERT_TRUE(hand::runUntil([] { return window_driver::message().isEmpty(); }));
            hand::settle();
            EXPECT_TRUE(placesOf(shopping) == shown)
                << "the list moved as the message went:" << describe(shown) << "\nbecame" << describe(placesOf(shopping));
        }
    }
}

// Scrolls `page` so that `control`'s lowest quarter lies under what stands
// over the page's end (`foot` tells where that begins in the viewport), and
// presses it with the mouse in the middle of what shows; it must stand still
// under the held button until it is released.
void pressWhereCut(QScrollArea *page, QWidget *control, const std::function<int()> &foot)
{
    QScrollBar *bar = page->verticalScrollBar();
    const auto bottom = [&] { return control->mapTo(page->viewport(), QPoint(0, control->height())).y(); };
    // Twice: a bar held over the end may come only once the page has scrolled.
    for (int turn = 0; turn < 2; ++turn) {
        bar->setValue(bar->value() + bottom() - control->height() / 4 - foot());
        hand::settle();
    }
    ASSERT_GT(bottom(), foot()) << "the page did not scroll far enough to cut the control";
    const QPoint aim(control->width() / 2, (control->height() - (bottom() - foot())) / 2);
    QWidget *hit = QApplication::widgetAt(control->mapToGlobal(aim));
    ASSERT_TRUE(hit && (hit == control || control->isAncestorOf(hit))) << "what shows of the control is covered";
    const QRect before = onScreen(control);
    hand::press(control, aim);
    hand::settle();
    EXPECT_EQ(onScreen(control), before) << control->objectName().toStdString() << " moved under the held button";
    hand::release();
}

// A control pressed with the mouse where a bar or a button held over the
// page's end cuts it stays under the pointer until the button is released: only what the
// keyboard reaches is brought clear of such bars.
TEST_F(PageRulesOnX11, AControlPressedWhereABarCutsItStaysUnderThePointer)
{
    startOnScreen();
    {
        SCOPED_TRACE("the cook's \"Record manually\" under its step bar");
        hand::click(QStringLiteral("recipe-open-"), true);
        startCookFromRecipe();
        ASSERT_FALSE(HasFatalFailure());
        auto *page = qobject_cast<QScrollArea *>(hand::waitVisible(QStringLiteral("cook-active-scroll")));
        QWidget *manual = hand::waitVisible(QStringLiteral("cook-probe-manual-add"));
        ASSERT_TRUE(page && manual);
        const auto stepBarTop = [page] {
            int extent = 0;
            for (const StickyPane *pane : page->findChildren<StickyPane *>()) {
                const int top = pane->mapToGlobal(QPoint(0, 0)).y() - page->viewport()->mapToGlobal(QPoint(0, 0)).y();
                if (top > page->viewport()->height() / 2) {
                    extent = std::max(extent, pane->pinnedExtent());
                }
            }
            return page->viewport()->height() - extent;
        };
        pressWhereCut(page, manual, stepBarTop);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(hand::runUntil([] { return hand::visible(QStringLiteral("cook-probe-manual-dialog")); }))
            << "the click opened no dialog";
        hand::key(Qt::Key_Escape);
        ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("cook-probe-manual-dialog")); }));
    }
    {
        SCOPED_TRACE("the last shopping row's Delete beside \"Add item\", at the narrow width");
        QMainWindow *window = root().app()->window();
        window->resize(700, window->height());
        ASSERT_TRUE(hand::runUntil([&] { return window->width() == 700; }));
        pickDestination(QStringLiteral("Planner"));
        clickToOpen(QStringLiteral("planner-open-shopping-list"), QStringLiteral("shopping-list-screen"));
        addShoppingItems({QStringLiteral("Charcoal"), QStringLiteral("Lemons"), QStringLiteral("Foil"),
                          QStringLiteral("Matches"), QStringLiteral("Salt"), QStringLiteral("Tongs")});
        ASSERT_FALSE(HasFatalFailure());
        auto *page = qobject_cast<QScrollArea *>(hand::waitVisible(QStringLiteral("shopping-list-scroll")));
        QWidget *add = hand::waitVisible(QStringLiteral("shopping-add-manual"));
        ASSERT_TRUE(page && add);
        QWidget *last = nullptr;
        for (QWidget *each : page->widget()->findChildren<QWidget *>()) {
            if (each->isVisible() && each->objectName().startsWith(QStringLiteral("shopping-delete-"))
                && (!last || each->mapTo(page->widget(), QPoint()).y() > last->mapTo(page->widget(), QPoint()).y())) {
                last = each;
            }
        }
        ASSERT_NE(last, nullptr);
        const QString deleted = last->objectName();
        const auto addTop = [&] {
            return add->mapToGlobal(QPoint(0, 0)).y() - page->viewport()->mapToGlobal(QPoint(0, 0)).y();
        };
        pressWhereCut(page, last, addTop);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(hand::runUntil([&] { return !hand::visible(deleted); })) << "the click deleted nothing";
    }
}

// In Hungarian at the narrow width, where the rows' buttons are widest, Tab
// through the shopping list brings every row's buttons into view clear of
// "Add item", the whole row of the control it reaches.
TEST_F(MessagesOnX11, TheKeyboardReachesNoRowUnderTheAddButton)
{
    LaunchOptions options;
    options.language.emplace(QStringLiteral("hu"));
    startOnScreen(options);
    QMainWindow *window = root().app()->window();
    window->resize(700, window->height());
    ASSERT_TRUE(hand::runUntil([&] { return window->width() == 700; }));
    pickDestination(QStringLiteral("Tervező"));
    clickToOpen(QStringLiteral("planner-open-shopping-list"), QStringLiteral("shopping-list-screen"));
    addShoppingItems({QStringLiteral("Szen"), QStringLiteral("Citrom"), QStringLiteral("Folia"),
                      QStringLiteral("Gyufa"), QStringLiteral("Bors"), QStringLiteral("Kes")});
    ASSERT_FALSE(HasFatalFailure());
    QWidget *add = hand::waitVisible(QStringLiteral("shopping-add-manual"));
    QWidget *list = hand::waitVisible(QStringLiteral("shopping-list-scroll"));
    ASSERT_TRUE(add && list);
    int reached = 0;
    for (int press = 0; press < 80; ++press) {
        QWidget *before = QApplication::focusWidget();
        hand::key(Qt::Key_Tab);
        hand::runUntil([&] { return QApplication::focusWidget() != before; }, 2000);
        hand::settle();
        QWidget *focused = QApplication::focusWidget();
        if (!focused || !list->isAncestorOf(focused)) {
            continue;
        }
        ++reached;
        EXPECT_FALSE(onScreen(focused).intersects(onScreen(add)))
            << focused->objectName().toStdString() << " has the focus under \"Add item\"";
        // Nor do the row's other buttons stand under it.
        for (QWidget *row = focused; row && row != list; row = row->parentWidget()) {
            if (row->objectName().startsWith(QStringLiteral("shopping-entry-"))) {
                EXPECT_FALSE(onScreen(row).intersects(onScreen(add)))
                    << "with the focus on " << focused->objectName().toStdString() << ", \"Add item\" covers its row";
            }
        }
    }
    EXPECT_GT(reached, 0) << "Tab never reached the list";
}

// The timing plan sheet keeps its controls where they are, in Hungarian at
// the narrow width, where its texts take most lines: an error under a minute
// field, however many lines it takes, moves nothing below it.
TEST_F(PageRulesOnX11, TheTimingPlanSheetKeepsItsControlsWhereTheyAre)
{
    LaunchOptions options;
    options.language.emplace(QStringLiteral("hu"));
    startOnScreen(options);
    QMainWindow *window = root().app()->window();
    hand::click(QStringLiteral("recipe-open-"), true);
    clickToOpen(QStringLiteral("recipe-detail-plan-timing"), QStringLiteral("timing-plan-sheet"));
    hand::settle();
    window->resize(700, window->height());
    ASSERT_TRUE(hand::runUntil([&] { return window->width() == 700; }));
    hand::settle();
    // Below the preparation's minimum of 20: the error takes the help's place.
    const QString maximum = QStringLiteral("timing-plan-preparation-maximum");
    hand::click(hand::waitVisible(maximum));
    hand::settle();
    const QStringList below{QStringLiteral("timing-plan-heating"), QStringLiteral("timing-plan-save")};
    const QMap<QString, QRect> before = placesOf(below);
    auto *help = hand::waitVisible<QLabel>(maximum + QStringLiteral("-help"));
    ASSERT_NE(help, nullptr);
    const QString helpText = help->text();
    hand::key(Qt::Key_A, Qt::ControlModifier);
    hand::type(QStringLiteral("1"));
    ASSERT_TRUE(hand::runUntil([&] { return help->text() != helpText; })) << "no error under the field";
    hand::settle();
    EXPECT_TRUE(placesOf(below) == before)
        << "the field's error moved what is below it (" << help->text().toStdString() << "):" << describe(before)
        << "\nbecame" << describe(placesOf(below));
}

// The notice under the timing plan sheet's reminder switch tells the current
// status whether the switch is on or off: turned on and then off again with
// the pointer, the sheet keeps it, in the same words, and "Save plan" stays
// where it was.
TEST_F(PageRulesOnX11, TheReminderNoticeTellsTheStatusWithTheSwitchOnOrOff)
{
    startOnScreen();
    hand::click(QStringLiteral("recipe-open-"), true);
    clickToOpen(QStringLiteral("recipe-detail-plan-timing"), QStringLiteral("timing-plan-sheet"));
    auto *reminder = hand::waitVisible<ClickableWidget>(QStringLiteral("timing-plan-reminder"));
    ASSERT_NE(reminder, nullptr);
    ASSERT_FALSE(reminder->isChecked());
    hand::click(reminder);
    ASSERT_TRUE(hand::runUntil([&] { return reminder->isChecked(); })) << "the reminder did not turn on";
    hand::settle();
    auto *notice = qobject_cast<QLabel *>(hand::visible(QStringLiteral("timing-plan-reminder-"), true));
    ASSERT_NE(notice, nullptr) << "no notice with the reminder on";
    const QString status = notice->objectName();
    const QString text = notice->text();
    const QMap<QString, QRect> save = placesOf({QStringLiteral("timing-plan-save")});

    hand::click(reminder);
    ASSERT_TRUE(hand::runUntil([&] { return !reminder->isChecked(); })) << "the reminder did not turn off";
    hand::settle();
    EXPECT_TRUE(hand::visible(status)) << status.toStdString() << " (\"" << text.toStdString()
                                       << "\") went as the reminder turned off";
    EXPECT_EQ(notice->objectName(), status);
    EXPECT_EQ(notice->text(), text);
    const QMap<QString, QRect> saveAfter = placesOf({QStringLiteral("timing-plan-save")});
    EXPECT_TRUE(saveAfter == save) << "\"Save plan\" moved as the reminder turned off:" << describe(save) << "\nbecame"
                                   << describe(saveAfter);
}

// A planner page opened alone, with nothing below it, as a start at its
// location opens it, goes back to the planner: by its back button, and by
// Alt+Left.
TEST_F(PageRulesOnX11, APlannerPageOpenedAloneGoesBackToThePlanner)
{
    struct Case
    {
        const char *location;
        const char *back; // the page's back button
        bool byKeys;      // Alt+Left instead of the button
    };
    const Case cases[] = {
        {"/planner/shopping", "shopping-back", false},
        {"/planner/shopping", "shopping-back", true},
        {"/planner/events/no-such-event", "grill-event-timeline-back", false},
        {"/planner/logs/no-such-log", "cook-log-back", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.location) + (c.byKeys ? " by Alt+Left" : " by its back button"));
        LaunchOptions options;
        options.route = QString::fromLatin1(c.location);
        startOnScreen(options);
        ASSERT_FALSE(HasFatalFailure());
        QWidget *back = hand::waitVisible(QString::fromLatin1(c.back));
        ASSERT_NE(back, nullptr);
        hand::settle();
        if (c.byKeys) {
            hand::key(Qt::Key_Left, Qt::AltModifier);
        } else {
            hand::click(back);
        }
        EXPECT_TRUE(hand::runUntil([] { return hand::visible(QStringLiteral("planner-screen")) != nullptr; }))
            << "back led to " << router().location().toStdString();
        EXPECT_EQ(router().location().toStdString(), routes::planner.toStdString());
        quitApp();
    }
}

// Typing a search into the library scrolled down the page, narrow, leaves
// fewer results below: the field stays under the caret while each key
// filters, and the blank room it keeps goes as the person scrolls back up.
TEST_F(PageRulesOnX11, ASearchTypedIntoTheScrolledLibraryStaysWhereItIs)
{
    startOnScreen();
    QMainWindow *window = root().app()->window();
    window->resize(700, window->height());
    ASSERT_TRUE(hand::runUntil([&] { return window->width() == 700; }));
    QWidget *field = hand::waitVisible(QStringLiteral("recipe-search-field"));
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(firstRecipeCards(4).size(), 4);
    QScrollArea *page = scrollingPageOf(field);
    ASSERT_NE(page, nullptr);
    // Down the page as far as the field still shows whole.
    const auto shownWhole = [&] { return onScreen(page->viewport()).contains(onScreen(field)); };
    for (int turn = 0; turn < 10 && shownWhole(); ++turn) {
        hand::wheel(page->viewport(), 1);
        hand::settle();
    }
    while (!shownWhole() && page->verticalScrollBar()->value() > 0) {
        hand::wheel(page->viewport(), -1);
        hand::settle();
    }
    ASSERT_GT(page->verticalScrollBar()->value(), 0) << "the library does not scroll";
    hand::click(field);
    hand::settle();
    const QRect before = onScreen(field);
    for (const QChar letter : QStringLiteral("zzq")) {
        hand::type(QString(letter));
        hand::settle();
        EXPECT_EQ(onScreen(field).topLeft(), before.topLeft()) << "the field moved as '" << letter.toLatin1() << "' was typed";
    }
    for (int turn = 0; turn < 20 && page->verticalScrollBar()->value() > 0; ++turn) {
        hand::wheel(page->viewport(), -1);
        hand::settle();
    }
    EXPECT_EQ(page->verticalScrollBar()->value(), 0);
    QWidget *content = page->widget();
    const QLayout *layout = content->layout();
    const int holds = std::max(page->viewport()->height(), layout->hasHeightForWidth()
                                                               ? layout->totalHeightForWidth(content->width())
                                                               : layout->totalMinimumSize().height());
    EXPECT_TRUE(hand::runUntil([&] { return content->height() == holds; }))
        << "blank room stayed below the results: " << content->height() << " for " << holds;
}

// Where the grill form's name stands on each turn of the event loop on which
// it shows before any saved grill does: where it stood only until they came.
class FormBeforeTheGrills final : public QObject
{
public:
    FormBeforeTheGrills()
    {
        connect(&_turns, &QTimer::timeout, this, [this] {
            QWidget *name = hand::visible(QStringLiteral("grill-profile-name"));
            if (hand::visible(QStringLiteral("grill-profile-select-"), true)) {
                _turns.stop();
            } else if (name) {
                const int y = name->mapTo(name->window(), QPoint(0, 0)).y();
                if (!places.contains(y)) {
                    places << y;
                }
            }
        });
        _turns.start(0);
    }

    QList<int> places;

private:
    QTimer _turns;
};

// Started on Settings with a grill saved, the grill form shows where the
// saved grills put it from the first, and no blank room stands
// between the saved grills and the button under them.
TEST_F(PageRulesOnX11, TheGrillFormKeepsItsPlaceAsTheSavedGrillsArrive)
{
    startOnScreen();
    pickDestination(QStringLiteral("Settings"));
    hand::typeInto(QStringLiteral("grill-profile-name"), QStringLiteral("Kettle"));
    hand::click(QStringLiteral("grill-profile-save"));
    ASSERT_TRUE(hand::runUntil([this] { return stored(QStringLiteral("SELECT 1 FROM grill_profiles")).size() == 1; }));
    quitApp();

    FormBeforeTheGrills early;
    LaunchOptions options;
    options.route = QStringLiteral("/settings");
    startOnScreen(options);
    QWidget *chip = hand::waitVisible(QStringLiteral("grill-profile-select-"), true);
    QWidget *add = hand::waitVisible(QStringLiteral("grill-profile-new"));
    ASSERT_TRUE(chip && add);
    hand::settle();
    const int y = hand::visible(QStringLiteral("grill-profile-name"))->mapTo(chip->window(), QPoint(0, 0)).y();
    std::string seen;
    for (const int at : std::as_const(early.places)) {
        seen += " " + std::to_string(at);
    }
    EXPECT_TRUE(early.places.isEmpty()) << "the grill name stood at y" << seen
                                        << " before the saved grills came, then at " << y;
    const int gap =
        add->mapTo(add->window(), QPoint(0, 0)).y() - chip->mapTo(chip->window(), QPoint(0, chip->height())).y();
    EXPECT_LT(gap, add->height()) << gap << " pixels stand blank under the saved grill";
}

// A field reached with Shift+Tab from below comes into view with the label
// that names it above it, not with that label just cut off at the top.
TEST_F(PageRulesOnX11, AFieldReachedFromBelowShowsItsLabel)
{
    startOnScreen();

    pickDestination(QStringLiteral("Settings"));
    QWidget *name = hand::waitVisible(QStringLiteral("grill-profile-name"));
    ASSERT_NE(name, nullptr);
    QScrollArea *page = scrollingPageOf(name);
    ASSERT_NE(page, nullptr);
    // The focus on the stop after the field, with the page scrolled to its end.
    for (int press = 0; press < 80 && QApplication::focusWidget() != name; ++press) {
        QWidget *before = QApplication::focusWidget();
        hand::key(Qt::Key_Tab);
        hand::runUntil([&] { return QApplication::focusWidget() != before; }, 2000);
    }
    ASSERT_EQ(QApplication::focusWidget(), name) << "Tab never reached the grill name";
    hand::key(Qt::Key_Tab);
    ASSERT_TRUE(hand::runUntil([&] { return QApplication::focusWidget() != name; }));
    QScrollBar *bar = page->verticalScrollBar();
    for (int turn = 0; turn < 40 && bar->value() < bar->maximum(); ++turn) {
        hand::wheel(page->viewport(), 3);
        hand::runUntil([] { return false; }, 30);
    }
    ASSERT_EQ(bar->value(), bar->maximum());

    hand::key(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(hand::runUntil([&] { return QApplication::focusWidget() == name; }));

    QLabel *label = nullptr;
    for (QLabel *candidate : name->parentWidget()->findChildren<QLabel *>()) {
        if (candidate->isVisible() && candidate->text() == QLatin1String("Grill name")) {
            label = candidate;
        }
    }
    ASSERT_NE(label, nullptr);
    // The page scrolls the field into view once the focus is on it.
    const auto shown = [&] { return QRect(label->mapTo(page->viewport(), QPoint(0, 0)), label->size()); };
    EXPECT_TRUE(hand::runUntil([&] { return page->viewport()->rect().contains(shown()); }))
        << "the label stands at " << shown().y() << " in a view " << page->viewport()->height() << " high";
}

} // namespace
