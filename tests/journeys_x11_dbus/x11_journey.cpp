/*
 * Steps shared by the journeys that use the application through pointer and keyboard input on an X
 * server. A step finds its controls by object name or label, acts through x11_input, and mostly
 * waits until the screen or the database shows the result before the next one. startOnScreen()
 * comes first, as input needs an exposed and active window. Larger steps are built from smaller
 * ones: planTwoRecipesTogether() runs planOpenRecipe() for each card, which in turn runs
 * chooseServing(). A fatal assertion leaves only the function it stands in, so callers check
 * HasFatalFailure() after such a step.
 */
#include "x11_journey.h"

#include "app/pyrello_app.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/navigation_destinations.h"
#include "ui/core/widgets/segmented_button.h"
#include "ui/recipe_detail/view_models/cook_preflight_view_model.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimeEdit>
#include <QWindow>

#include <algorithm>

namespace hand = x11_input;

// The skip returns from here, so WholeAppJourney::SetUp() doesn't run without an X server.
// googletest still calls TearDown() after a skip.
void X11Journey::SetUp()
{
    QString why;
    if (!hand::available(&why)) {
        GTEST_SKIP() << "no X server to give input to: " << why.toStdString();
    }
    WholeAppJourney::SetUp();
}

void X11Journey::TearDown()
{
    // The picture is taken before the base class tears the journey down, while the failed state
    // can still be on screen.
    if (HasFailure()) {
        shot(QStringLiteral("failed-") +
             QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
    WholeAppJourney::TearDown();
}

void X11Journey::startOnScreen(LaunchOptions options)
{
    startApp(std::move(options));
    ASSERT_FALSE(HasFatalFailure());
    QMainWindow *window = root().app()->window();
    // isVisible() turns true as soon as Qt is asked to show the window; isExposed() tells that the
    // window system has really put it on screen.
    ASSERT_TRUE(hand::runUntil([&] {
        return window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed();
    })) << "the window never showed on the X server";
    // A person starts once the window shows as the active one. No window
    // manager runs on this server to give a new window the input focus, as a
    // desktop's does, so the journey asks for it in its place; before it
    // arrives, a first click would only activate the window and a first key
    // would go nowhere.
    window->activateWindow();
    ASSERT_TRUE(hand::runUntil([&] { return window->isActiveWindow(); }))
        << "the window never became the active one on the X server";
}

// Reads the database file itself, not the application's memory, so it sees only what has been
// written. A failed query is recorded as a non-fatal failure and the rows are still returned.
QList<QStringList> X11Journey::stored(const QString &sql) const
{
    const QString file = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                             .filePath(QStringLiteral("pyrello_local_state.sqlite"));
    QString error;
    const QList<QStringList> rows = storedRows(file, sql, &error);
    EXPECT_TRUE(error.isEmpty()) << sql.toStdString() << ": " << error.toStdString();
    return rows;
}

// The label is compared with the text shown, so it has to be in the language the application runs
// in. The search is repeated on every pass until a visible item matches.
void X11Journey::pickDestination(const QString &label)
{
    NavigationDestinationItem *item = nullptr;
    ASSERT_TRUE(hand::runUntil([&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            for (auto *candidate : top->findChildren<NavigationDestinationItem *>()) {
                if (candidate->isVisible() && candidate->label() == label) {
                    item = candidate;
                }
            }
        }
        return item != nullptr;
    })) << "no destination " << label.toStdString();
    hand::click(item);
}

// Expects the timing sheet to be open, and sets first the date and then the time, each in its own
// picker.
void X11Journey::chooseServing(const QDate &day, const QTime &time)
{
    auto *date = hand::waitVisible<QPushButton>(QStringLiteral("timing-plan-date"));
    ASSERT_NE(date, nullptr);
    hand::click(date);
    auto *calendar = hand::waitVisible<QCalendarWidget>(QStringLiteral("planner-date-picker-calendar"));
    ASSERT_NE(calendar, nullptr);
    // The arrow keys walk the calendar from the day it shows picked.
    ASSERT_TRUE(hand::runUntil([&] { return calendar->isAncestorOf(QApplication::focusWidget()); }))
        << "the calendar has no keyboard focus";
    // The sign gives the direction: from the 10th picked to the 13th is 3, three presses of Right;
    // to the 8th is -2, two presses of Left; the same day needs no key.
    const qint64 days = calendar->selectedDate().daysTo(day);
    for (qint64 i = 0; i < std::abs(days); ++i) {
        hand::key(days > 0 ? Qt::Key_Right : Qt::Key_Left);
    }
    hand::click(QStringLiteral("planner-picker-ok"));
    // The time button is clicked only after the date picker has gone, so the two pickers never
    // overlap.
    ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("planner-date-picker")); }));

    auto *serving = hand::waitVisible<QPushButton>(QStringLiteral("timing-plan-time"));
    ASSERT_NE(serving, nullptr);
    hand::click(serving);
    auto *edit = hand::waitVisible<QTimeEdit>(QStringLiteral("planner-time-picker-edit"));
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(hand::runUntil([&] { return edit->isAncestorOf(QApplication::focusWidget()) || edit->hasFocus(); }))
        << "the time field has no keyboard focus";
    // The field opens with its hours selected: the hours typed, then the minutes.
    hand::type(time.toString(QStringLiteral("HHmm")));
    // For 18:05 the keys typed are "1805" while the field has to read "18:05".
    const QString chosen = time.toString(QStringLiteral("HH:mm"));
    EXPECT_EQ(edit->text(), chosen) << "the field shows what was typed";
    hand::click(QStringLiteral("planner-picker-ok"));
    ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("planner-time-picker")); }));
    // Only the end of the button's text is compared, so other words may stand before the time.
    EXPECT_TRUE(hand::runUntil([&] { return serving->text().endsWith(chosen); }))
        << "the sheet shows " << serving->text().toStdString() << " after " << chosen.toStdString() << " was chosen";
}

// Works on the recipe whose detail page is open, and returns once the sheet has closed after
// saving.
void X11Journey::planOpenRecipe(const QDate &day, const QTime &time)
{
    hand::click(QStringLiteral("recipe-detail-plan-timing"));
    chooseServing(day, time);
    ASSERT_FALSE(HasFatalFailure());
    auto *reminder = hand::waitVisible<ClickableWidget>(QStringLiteral("timing-plan-reminder"));
    ASSERT_NE(reminder, nullptr);
    // A click toggles the reminder, so one that is already on is left alone; clicking it would
    // turn it off.
    if (!reminder->isChecked()) {
        hand::click(reminder);
    }
    ASSERT_TRUE(hand::runUntil([&] { return reminder->isChecked(); }));
    hand::click(QStringLiteral("timing-plan-save"));
    ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("timing-plan-sheet")); }));
}

void X11Journey::saveGrill(const QString &name, int zones)
{
    hand::typeInto(QStringLiteral("grill-profile-name"), name);
    // The zone counts, 1 to 6, as a segmented button or as stacked rows.
    QWidget *choice = hand::visible(QStringLiteral("grill-profile-zones-option-%1").arg(zones));
    if (auto *segmented = qobject_cast<SegmentedButton *>(hand::visible(QStringLiteral("grill-profile-zones-segmented")))) {
        // Segments count from 0 and zones from 1, so 3 zones is segment 2.
        choice = segmented->segment(zones - 1);
    }
    ASSERT_NE(choice, nullptr) << "no choice of " << zones << " zones";
    hand::click(choice);
    hand::click(QStringLiteral("grill-profile-save"));
    // The save is judged by the database. Exactly one row must carry the name, so pass one that
    // isn't stored yet.
    ASSERT_TRUE(hand::runUntil([&] {
        return stored(QStringLiteral("SELECT 1 FROM grill_profiles WHERE name = '%1'").arg(name)).size() == 1;
    }));
}

namespace {

// What a control received of the pointer, for the message of a click that
// opened nothing: where each press and release landed on it, and where the
// control stood then.
class PointerTrail final : public QObject
{
public:
    // Returning false lets every event go on to the control, so watching doesn't change what the
    // click does. The cast to QWidget holds as long as the filter is installed on widgets only.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool press = event->type() == QEvent::MouseButtonPress;
        if (press || event->type() == QEvent::MouseButtonRelease) {
            const auto *widget = static_cast<QWidget *>(watched);
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            const QPoint place = widget->mapTo(widget->window(), QPoint(0, 0));
            // One entry reads, for example, "press at (12, 8) with the control at (40, 300)
            // 120x48". A control position that differs between press and release shows that it
            // moved under the pointer.
            trail << QStringLiteral("%1 at (%2, %3) with the control at (%4, %5) %6x%7")
                         .arg(press ? QStringLiteral("press") : QStringLiteral("release"))
                         .arg(at.x())
                         .arg(at.y())
                         .arg(place.x())
                         .arg(place.y())
                         .arg(widget->width())
                         .arg(widget->height());
        }
        return false;
    }
    QStringList trail;
};

} // namespace

void X11Journey::clickToOpen(const QString &key, const QString &opens, bool prefix)
{
    PointerTrail trail;
    // What the click opens may replace the page and delete the control, so a QPointer is held: it
    // turns null then, and the filter is removed only from a control that still exists.
    QPointer<QWidget> target = hand::waitVisible(key, prefix);
    if (target) {
        target->installEventFilter(&trail);
    }
    bool clicked = false;
    if (auto *button = qobject_cast<QAbstractButton *>(target.data())) {
        // With trail as the context object the connection ends with this call, so no later click
        // writes to the local flag. A control that isn't a QAbstractButton is always told as "no
        // click signal".
        QObject::connect(button, &QAbstractButton::clicked, &trail, [&clicked] { clicked = true; });
    }
    hand::click(key, prefix);
    EXPECT_TRUE(hand::runUntil([&] { return hand::visible(opens); }))
        << "a click on " << key.toStdString() << " opened no " << opens.toStdString() << " ("
        << (clicked ? "it was clicked" : "no click signal") << "; "
        << (trail.trail.isEmpty() ? QStringLiteral("no press or release reached it") : trail.trail.join(QStringLiteral(", ")))
               .toStdString()
        << ")";
    if (target) {
        target->removeEventFilter(&trail);
    }
}

// The cards are kept as object names, not pointers, so each is looked up afresh after the return
// from the recipe before it.
void X11Journey::planTwoRecipesTogether(const QDate &day, const QTime &time)
{
    pickDestination(QStringLiteral("Discover"));
    const QStringList cards = firstRecipeCards(2);
    ASSERT_EQ(cards.size(), 2);
    for (const QString &card : cards) {
        hand::click(card);
        planOpenRecipe(day, time);
        ASSERT_FALSE(HasFatalFailure());
        hand::click(QStringLiteral("recipe-detail-back"));
        // The next card is clicked only after the detail page has gone.
        ASSERT_TRUE(hand::runUntil([] { return !hand::visible(QStringLiteral("recipe-detail-back")); }));
    }
    pickDestination(QStringLiteral("Planner"));
}

void checkEveryCookChecklistItem()
{
    QWidget *sheet = hand::waitVisible(QStringLiteral("cook-preflight-sheet"));
    ASSERT_NE(sheet, nullptr);
    auto *checklist = sheet->findChild<CookPreflightViewModel *>();
    ASSERT_NE(checklist, nullptr);
    QStringList names;
    // Collects the names anew on every pass, so rows that are built or replaced during the wait
    // are not counted twice. Exactly five visible items are expected.
    const auto shownItems = [&] {
        names.clear();
        for (const QWidget *each : sheet->findChildren<ClickableWidget *>()) {
            if (each->objectName().startsWith(QStringLiteral("cook-preflight-item-")) && each->isVisible()) {
                names << each->objectName();
            }
        }
        return names.size() == 5;
    };
    ASSERT_TRUE(hand::runUntil(shownItems)) << names.size() << " items";
    // Finds the row by name each time, so a row rebuilt after a check leaves no stale pointer
    // behind.
    const auto checked = [](const QString &key) {
        auto *row = qobject_cast<ClickableWidget *>(hand::visible(key));
        return row && row->isChecked();
    };
    for (const QString &name : names) {
        // Clicking an item that is already checked would uncheck it.
        if (checked(name)) {
            continue;
        }
        // The list shows a check at once; each click waits for the write of
        // the check before it.
        ASSERT_TRUE(hand::runUntil([&] { return !checklist->pendingItem(); })) << "a check is never written";
        hand::click(name);
        ASSERT_TRUE(hand::runUntil([&] { return checked(name); })) << name.toStdString();
    }
}

// Stops with Finish showing and leaves it unclicked. In a recipe of four steps, three clicks on
// Next are made and the fourth pass finds Finish. The limit of 100 ends the loop if Finish never
// comes.
void X11Journey::stepToLastCookStep()
{
    // Settled: Finish shows, or Next shows and takes a click (it is disabled
    // while a step is being kept).
    const auto shownAndEnabled = [](const char *name) {
        QWidget *button = hand::visible(QString::fromLatin1(name));
        return button && button->isEnabled();
    };
    for (int step = 0; step < 100; ++step) {
        ASSERT_TRUE(hand::runUntil([&] { return shownAndEnabled("cook-finish") || shownAndEnabled("cook-next"); }))
            << "neither Next nor Finish could be clicked";
        if (shownAndEnabled("cook-finish")) {
            return;
        }
        hand::click(QStringLiteral("cook-next"));
    }
    ADD_FAILURE() << "a hundred clicks on Next did not reach the last step";
}

QStringList X11Journey::firstRecipeCards(int count)
{
    QList<QWidget *> cards;
    // The result of the wait is ignored, so fewer names than asked for can come back; the caller
    // has to check the size.
    hand::runUntil([&] {
        cards.clear();
        for (QWidget *widget : root().app()->window()->findChildren<QWidget *>()) {
            if (widget->objectName().startsWith(QStringLiteral("recipe-open-")) && widget->isVisible()) {
                cards << widget;
            }
        }
        return cards.size() >= count;
    });
    // findChildren() follows the object tree, not the layout, so the cards are put in reading
    // order: by y, then by x. Cards at (300, 100), (20, 400) and (20, 100) come out as (20, 100),
    // (300, 100), (20, 400).
    std::sort(cards.begin(), cards.end(), [](QWidget *a, QWidget *b) {
        const QPoint pa = a->mapToGlobal(QPoint()), pb = b->mapToGlobal(QPoint());
        return std::pair(pa.y(), pa.x()) < std::pair(pb.y(), pb.x());
    });
    QStringList keys;
    for (QWidget *card : cards.mid(0, count)) {
        keys << card->objectName();
    }
    return keys;
}

// Looks once and doesn't wait, so the screen should have settled before the call. The top-level
// widgets' descendants are searched, whichever window they are in.
int X11Journey::visibleCount(const QString &prefix)
{
    int count = 0;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        for (QWidget *widget : top->findChildren<QWidget *>()) {
            count += widget->objectName().startsWith(prefix) && widget->isVisible();
        }
    }
    return count;
}
