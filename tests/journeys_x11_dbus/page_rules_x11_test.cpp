// Rules every page keeps, checked as a person meets them on the X server: the
// wheel scrolls the page over a combo box just chosen from, a typed day is
// chosen or refused with a reason, and a message never covers the controls
// under it while its action works from any screen.

#include "x11_journey.h"

#include "app/pyrello_app.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/planner/widgets/planner_controls.h"

#include "support/window_driver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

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

    EXPECT_TRUE(hand::runUntil([&] { return bar->value() != before; }, 5000)) << "the page did not scroll";
    hand::runUntil([] { return false; }, 300); // every notch delivered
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

// Scrolls `control` wholly into its page's view with the wheel, as a person
// brings it up to use it.
void bringIntoView(QWidget *control)
{
    QScrollArea *page = scrollingPageOf(control);
    if (!page) {
        return;
    }
    const auto shownWhole = [&] {
        const QRect place(control->mapTo(page->viewport(), QPoint(0, 0)), control->size());
        return page->viewport()->rect().contains(place);
    };
    for (int turn = 0; turn < 40 && !shownWhole(); ++turn) {
        const int below = control->mapTo(page->viewport(), QPoint(0, 0)).y();
        hand::wheel(page->viewport(), below > 0 ? 1 : -1);
        hand::runUntil([] { return false; }, 50);
    }
    ASSERT_TRUE(shownWhole()) << control->objectName().toStdString() << " never came into view";
}

// The controls named, each brought into view, reachable all over while the
// message shows.
void expectClearOfMessage(const QStringList &keys)
{
    for (const QString &key : keys) {
        QWidget *control = hand::waitVisible(key, key.endsWith(u'-'));
        ASSERT_NE(control, nullptr) << key.toStdString();
        bringIntoView(control);
        ASSERT_FALSE(window_driver::message().isEmpty()) << "the message went before " << key.toStdString();
        EXPECT_TRUE(reachableAllOver(control)) << "the message covers " << key.toStdString();
    }
}

} // namespace page_rules

namespace {

namespace hand = x11_input;
using namespace page_rules;

using PageRulesOnX11 = X11Journey;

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
// can be chosen is refused with the reason, and Return leaves the picker open.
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
        hand::type(QString::number(refused));
        hand::key(Qt::Key_Return);
        auto *note = hand::waitVisible<QLabel>(QStringLiteral("planner-date-picker-note"));
        ASSERT_NE(note, nullptr) << "no reason shown for day " << refused;
        shot(QStringLiteral("date-picker-refused-day"));
        EXPECT_TRUE(note->text().contains(plannerDate(first, PlannerDateStyle::Medium))) << note->text().toStdString();
        hand::runUntil([] { return false; }, 300);
        EXPECT_TRUE(hand::visible(QStringLiteral("planner-date-picker"))) << "Return chose a refused day";
        EXPECT_NE(calendar->selectedDate(), month.addDays(refused - 1));
    } else {
        std::cout << "[ note ] the shown month begins after the first day that can be chosen: no day to refuse\n";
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

// "Recipe saved to Favorites." stays while a cook runs: the cook screen's
// controls stand clear of it. Its action, pressed on the Planner, opens the
// folders there and leaves the focus on a control that shows. The shopping
// list's own message leaves "Add item" clear, wide and narrow.
TEST_F(PageRulesOnX11, AMessageCoversNoControlAndItsActionWorksFromAnyScreen)
{
    startOnScreen();
    hand::click(QStringLiteral("recipe-open-"), true);
    hand::click(QStringLiteral("recipe-detail-favorite"));
    ASSERT_TRUE(hand::runUntil([] { return window_driver::message() == QStringLiteral("Recipe saved to Favorites."); }))
        << window_driver::message().toStdString();

    // A cook, after its five checks.
    clickToOpen(QStringLiteral("recipe-detail-start-cook"), QStringLiteral("cook-preflight-sheet"));
    ASSERT_TRUE(hand::runUntil([] { return hand::visible(QStringLiteral("cook-preflight-item-"), true); }));
    QStringList items;
    for (QWidget *item : hand::visible(QStringLiteral("cook-preflight-sheet"))->findChildren<QWidget *>()) {
        if (item->objectName().startsWith(QStringLiteral("cook-preflight-item-")) && item->isVisible()) {
            items << item->objectName();
        }
    }
    ASSERT_EQ(items.size(), 5);
    for (const QString &item : items) {
        const auto checked = [&] {
            auto *row = qobject_cast<ClickableWidget *>(hand::visible(item));
            return row && row->isChecked();
        };
        hand::click(item);
        if (!hand::runUntil(checked, 5000)) {
            hand::click(item); // the list was shown again before the click landed
        }
        ASSERT_TRUE(hand::runUntil(checked)) << item.toStdString();
    }
    hand::click(QStringLiteral("cook-preflight-start"));
    ASSERT_NE(hand::waitVisible(QStringLiteral("cook-next")), nullptr);
    hand::click(QStringLiteral("cook-next"));
    ASSERT_TRUE(hand::runUntil([] {
        QWidget *previous = hand::visible(QStringLiteral("cook-previous"));
        return previous && previous->isEnabled();
    }));
    // Wide beside the rail, and narrow over the bottom navigation bar.
    QMainWindow *window = root().app()->window();
    const int wide = window->width();
    for (const int width : {wide, 700}) {
        SCOPED_TRACE(width);
        window->resize(width, window->height());
        ASSERT_TRUE(hand::runUntil([&] { return window->width() == width; }));
        shot(QStringLiteral("cook-with-favorites-message-") + QString::number(width));
        expectClearOfMessage({QStringLiteral("cook-previous"), QStringLiteral("cook-next"),
                              QStringLiteral("cook-probe-history-persistence"), QStringLiteral("cook-discard")});
        ASSERT_FALSE(HasFatalFailure());
    }
    if (QWidget *bar = hand::visible(QStringLiteral("home-navigation-bar"))) {
        EXPECT_TRUE(reachableAllOver(bar)) << "the message covers the navigation bar";
    } else {
        ADD_FAILURE() << "no bottom navigation bar at 700";
    }
    window->resize(wide, window->height());
    ASSERT_TRUE(hand::runUntil([&] { return window->width() == wide; }));

    // Its action, from the Planner.
    pickDestination(QStringLiteral("Planner"));
    ASSERT_NE(hand::waitVisible(QStringLiteral("planner-screen")), nullptr);
    auto *message = qobject_cast<MessageBar *>(hand::visible(QStringLiteral("message-bar")));
    ASSERT_NE(message, nullptr) << "the message went with the recipe's page";
    ASSERT_EQ(message->text(), QStringLiteral("Recipe saved to Favorites."));
    hand::click(message->actionButton());
    QWidget *picker = hand::waitVisible(QStringLiteral("recipe-collection-picker"));
    ASSERT_NE(picker, nullptr) << "Manage folders opened nothing on the Planner";
    EXPECT_TRUE(hand::runUntil([&] { return picker->isAncestorOf(QApplication::focusWidget()); }))
        << "the focus is not in the folders";
    hand::click(QStringLiteral("collection-picker-done"));
    ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("recipe-collection-picker")); }));
    EXPECT_TRUE(hand::runUntil([] {
        QWidget *focused = QApplication::focusWidget();
        return focused && focused->isVisible() && hand::visible(QStringLiteral("planner-screen"))
               && focused->window() == hand::visible(QStringLiteral("planner-screen"))->window();
    })) << "the focus went nowhere visible";

    // The shopping list's message, at the default width and a narrow one.
    clickToOpen(QStringLiteral("planner-open-shopping-list"), QStringLiteral("shopping-list-screen"));
    for (const int width : {wide, 700}) {
        SCOPED_TRACE(width);
        window->resize(width, window->height());
        ASSERT_TRUE(hand::runUntil([&] { return window->width() == width; }));
        clickToOpen(QStringLiteral("shopping-add-manual"), QStringLiteral("shopping-manual-dialog"));
        hand::typeInto(QStringLiteral("shopping-manual-input"),
                       width == wide ? QStringLiteral("Charcoal") : QStringLiteral("Lemons"));
        hand::click(QStringLiteral("shopping-confirm-add-manual"));
        ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("shopping-manual-dialog")); }));
        ASSERT_TRUE(hand::runUntil([] { return !window_driver::message().isEmpty(); }));
        shot(QStringLiteral("shopping-message-") + QString::number(width));
        expectClearOfMessage({QStringLiteral("shopping-add-manual")});
        ASSERT_FALSE(HasFatalFailure());
    }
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
    hand::runUntil([] { return false; }, 100);

    QLabel *label = nullptr;
    for (QLabel *candidate : name->parentWidget()->findChildren<QLabel *>()) {
        if (candidate->isVisible() && candidate->text() == QLatin1String("Grill name")) {
            label = candidate;
        }
    }
    ASSERT_NE(label, nullptr);
    const QRect shown(label->mapTo(page->viewport(), QPoint(0, 0)), label->size());
    EXPECT_TRUE(page->viewport()->rect().contains(shown))
        << "the label stands at " << shown.y() << " in a view " << page->viewport()->height() << " high";
}

} // namespace
