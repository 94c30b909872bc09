// The cook screen under the pointer, on the X server (see x11_journey.h): what
// appears there by itself (a timer's signal falling due, the next signal or
// timer taking the place of one removed) takes no press aimed at what stood
// there before it, a double click removes one timer, and a reading recorded
// or a timer started from the page leaves the control the person used where
// it stood. Every cook opens at the top of its page, wherever the person
// left the one before it.

#include "walk_support.h"
#include "x11_journey.h"

#include "app/pyrello_app.h"
#include "core/clock.h"
#include "ui/cook/cook_screen.h"
#include "ui/core/themes/keyboard_focus.h"
#include "ui/core/widgets/press_guard.h"
#include "ui/core/widgets/segmented_button.h"
#include "ui/core/widgets/tabular_label.h"
#include "ui/polish/whole_application.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace {

namespace hand = x11_input;

class CookScreenInputOnX11 : public X11Journey
{
protected:
    void SetUp() override
    {
        X11Journey::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The moment a control that came by itself takes no press in passes
        // only when the journey lets it (letAMomentPass()).
        press_guard::setClock([this] { return _pressClock; });
        _clock = std::make_shared<ManualClock>(QDateTime::currentDateTimeUtc());
        useAppClock(_clock);
        startOnScreen();
        ASSERT_FALSE(HasFatalFailure());
        _window = root().app()->window();
        _window->resize(1280, 860);
        ASSERT_TRUE(keepSomeOfEverything(root()).has_value());
        ASSERT_TRUE(hand::runUntil([&] { return _window->size() == QSize(1280, 860); }));
    }

    void TearDown() override
    {
        X11Journey::TearDown();
        press_guard::setClock({});
    }

    // A person looks at what came before pressing it.
    void letAMomentPass() { _pressClock += std::chrono::seconds(1); }

    // The cook under way, its timers' list showing.
    QScrollArea *openCook()
    {
        walk::go(_window, 2);
        auto *page = hand::waitVisible<QScrollArea>(QStringLiteral("cook-active-scroll"));
        EXPECT_NE(page, nullptr) << "no cook under way";
        EXPECT_NE(hand::waitVisible(QStringLiteral("cook-timer-section")), nullptr);
        hand::settle();
        return page;
    }

    // Adds a timer through "Add timer" and its dialog; its id.
    QString addTimer(const QString &label, int minutes)
    {
        const int before = visibleCount(QStringLiteral("cook-remove-timer-"));
        hand::click(QStringLiteral("cook-add-timer"));
        EXPECT_NE(hand::waitVisible(QStringLiteral("cook-timer-dialog")), nullptr);
        hand::typeInto(QStringLiteral("cook-timer-label"), label);
        hand::typeInto(QStringLiteral("cook-timer-minutes"), QString::number(minutes));
        hand::click(QStringLiteral("cook-timer-create"));
        EXPECT_TRUE(hand::runUntil([&] {
            return !hand::visible(QStringLiteral("cook-timer-dialog"))
                                  && visibleCount(QStringLiteral("cook-remove-timer-")) == before + 1 && idle();
        })) << "the timer "
            << label.toStdString() << " never showed";
        hand::settle();
        return stored(
            QStringLiteral("SELECT timer_id FROM active_cook_timers WHERE label = '%1'").arg(label)).value(0).value(0);
    }

    // No cooking action runs: its buttons take input again.
    static bool idle()
    {
        QWidget *add = hand::visible(QStringLiteral("cook-add-timer"));
        return add && add->isEnabled();
    }

    // The timers the screen shows and the database keeps, once no action runs.
    QStringList timersLeft()
    {
        EXPECT_TRUE(hand::runUntil(idle)) << "a cooking action never ended";
        hand::settle();
        QStringList shown;
        for (QWidget *widget : _window->findChildren<QWidget *>()) {
            if (widget->isVisible() && widget->objectName().startsWith(QLatin1String("cook-remove-timer-"))) {
                shown << widget->objectName().mid(QStringLiteral("cook-remove-timer-").size());
            }
        }
        shown.sort();
        QStringList kept;
        for (const QStringList &row : stored(QStringLiteral("SELECT timer_id FROM active_cook_timers"))) {
            kept << row.value(0);
        }
        kept.sort();
        EXPECT_EQ(shown, kept) << "the screen and the database tell different timers";
        return kept;
    }

    // Turns the wheel over the page once, down when `notches` is positive.
    static void turn(QScrollArea *page, int notches)
    {
        const int before = page->verticalScrollBar()->value();
        hand::wheel(page->viewport(), notches);
        hand::runUntil([&] { return page->verticalScrollBar()->value() != before; }, 1000);
        hand::settle();
    }

    // Turns the wheel until `control` shows whole in the page's view.
    static void bringIntoView(QScrollArea *page, QWidget *control)
    {
        const auto view = [&] { return QRect(page->viewport()->mapToGlobal(QPoint()), page->viewport()->size()); };
        for (int notch = 0; notch < 40 && !view().contains(onScreen(control)); ++notch) {
            turn(page, onScreen(control).center().y() > view().center().y() ? 1 : -1);
        }
    }

    static QRect onScreen(const QWidget *widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

    // Presses the left button twice at `global`, as a double click does:
    // the second press comes once the application has done what the first
    // one asked (`firstTook`), as it does in the moment between a hand's two
    // presses, whatever stands there then.
    void doubleClickAt(const QPoint &global, const std::function<bool()> &firstTook)
    {
        const QPoint local = _window->mapFromGlobal(global);
        hand::press(_window, local);
        hand::release();
        EXPECT_TRUE(hand::runUntil(firstTook)) << "the first click took nothing";
        hand::press(_window, local);
        hand::release();
    }

    std::shared_ptr<ManualClock> _clock;
    std::chrono::milliseconds _pressClock{0};
    QMainWindow *_window = nullptr;
};

// A due signal that comes to stand, pinned at the top of the view, where the
// person was about to click another timer's "Remove" takes no part of that
// click: the timer it names stays. A moment later it takes a click.
TEST_F(CookScreenInputOnX11, ADueSignalTakesNoClickAimedAtTheTimerItCameOver)
{
    QScrollArea *page = openCook();
    ASSERT_FALSE(HasFatalFailure());
    const QString warm = addTimer(QStringLiteral("Warm"), 1);
    const QString flip = addTimer(QStringLiteral("Flip"), 2);
    const QString baste = addTimer(QStringLiteral("Baste"), 3);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(warm.isEmpty() || flip.isEmpty() || baste.isEmpty());
    letAMomentPass();

    // Where a due signal's "Acknowledge and remove" stands, held at the top
    // of the view, once the timers stand near the top: the first timer's
    // signal shows it, and is acknowledged.
    QWidget *section = hand::waitVisible(QStringLiteral("cook-timer-section"));
    ASSERT_NE(section, nullptr);
    _clock->advanceSeconds(61);
    QWidget *acknowledge = hand::waitVisible(QStringLiteral("cook-next-intervention-acknowledge"));
    ASSERT_NE(acknowledge, nullptr);
    for (int notch = 0; notch < 40 && section->mapTo(page->viewport(), QPoint(0, 0)).y() > 0; ++notch) {
        turn(page, 1);
    }
    ASSERT_TRUE(hand::reachable(acknowledge)) << "the due signal is not held in view";
    const QRect held = onScreen(acknowledge);
    letAMomentPass();
    hand::click(acknowledge);
    ASSERT_TRUE(hand::runUntil([&] { return !hand::visible(QStringLiteral("cook-timer-") + warm); }));
    ASSERT_EQ(timersLeft().size(), 3);

    // Three timers; Baste's "Remove" brought with the wheel to where the
    // next due signal will be held.
    QWidget *basteRemove = hand::waitVisible(QStringLiteral("cook-remove-timer-") + baste);
    ASSERT_NE(basteRemove, nullptr);
    const auto covered = [&] { return onScreen(basteRemove) & held; };
    for (int notch = 0; notch < 40 && (covered().height() < 8 || covered().width() < 8); ++notch) {
        const int below = onScreen(basteRemove).center().y() - held.center().y();
        turn(page, below > 0 ? 1 : -1);
    }
    ASSERT_GE(covered().height(), 8) << "Baste's Remove never came to where the signal is held";
    ASSERT_TRUE(hand::reachable(basteRemove));
    const QPoint aim = covered().center();

    // Flip falls due as the person aims there and clicks.
    _clock->advanceSeconds(60);
    ASSERT_TRUE(hand::runUntil([&] {
        QWidget *there = QApplication::widgetAt(aim);
        return there && there->objectName() == QLatin1String("cook-next-intervention-acknowledge");
    })) << "the due signal never came over Baste's Remove";
    hand::settle();
    QWidget *there = QApplication::widgetAt(aim);
    ASSERT_NE(there, nullptr);
    hand::clickAt(there, there->mapFromGlobal(aim));
    const QStringList left = timersLeft();
    EXPECT_TRUE(left.contains(flip)) << "the click aimed at Baste's Remove removed Flip, whose signal came under it";

    // Read, the signal takes a click.
    if (left.contains(flip)) {
        letAMomentPass();
        hand::click(QStringLiteral("cook-next-intervention-acknowledge"));
        EXPECT_TRUE(hand::runUntil([&] { return !hand::visible(QStringLiteral("cook-timer-") + flip); }))
            << "the signal took no click a moment after it came";
    }
}

// A double click on a button that removes a timer removes that one timer:
// the second click does not reach the timer that comes to take its place
// (the next tile, the next due signal).
TEST_F(CookScreenInputOnX11, ADoubleClickRemovesOneTimer)
{
    openCook();
    ASSERT_FALSE(HasFatalFailure());
    const QString warm = addTimer(QStringLiteral("Warm"), 1);
    const QString flip = addTimer(QStringLiteral("Flip"), 2);
    const QString baste = addTimer(QStringLiteral("Baste"), 5);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(warm.isEmpty() || flip.isEmpty() || baste.isEmpty());
    const QStringList all = timersLeft();
    ASSERT_EQ(all.size(), 4);

    struct Case
    {
        const char *what;
        std::function<QString()> button; // its name, once it shows
        QString removed;
    };
    const std::vector<Case> cases{
        {"a timer's Remove, the next tile coming into its place",
         [&] { return QStringLiteral("cook-remove-timer-") + baste; }, baste},
        {"Acknowledge and remove with two signals due, the second coming into its place",
         [&] {
             _clock->advanceSeconds(121);
             return QStringLiteral("cook-next-intervention-acknowledge");
         },
         warm},
    };
    QStringList expected = all;
    for (const Case &use : cases) {
        SCOPED_TRACE(use.what);
        QWidget *button = hand::waitVisible(use.button());
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(hand::runUntil([&] { return button->isEnabled(); }));
        hand::settle();
        letAMomentPass();
        // Brought into view as a first click would.
        bringIntoView(hand::waitVisible<QScrollArea>(QStringLiteral("cook-active-scroll")), button);
        ASSERT_TRUE(hand::reachable(button));
        const QString removed = QStringLiteral("cook-timer-") + use.removed;
        doubleClickAt(onScreen(button).center(), [&] { return !hand::visible(removed) && idle(); });
        expected.removeOne(use.removed);
        EXPECT_EQ(timersLeft().join(u' ').toStdString(), expected.join(u' ').toStdString())
            << "the double click removed another timer than the one it was on";
        expected = timersLeft();
    }
}

// A first manual reading recorded with the mouse leaves "Record manually"
// where it stood under the pointer, with the probes' card at its place in
// the light theme and at the end of the page in the dark theme.
struct FirstReading
{
    const char *what;
    bool dark;
    bool atTheEnd;
};

void PrintTo(const FirstReading &reading, std::ostream *out)
{
    *out << reading.what;
}

class FirstReadingOnX11 : public CookScreenInputOnX11, public ::testing::WithParamInterface<FirstReading>
{
};

TEST_P(FirstReadingOnX11, LeavesRecordManuallyWhereItStood)
{
    if (GetParam().dark) {
        pickDestination(QStringLiteral("Settings"));
        auto *themes = hand::waitVisible<SegmentedButton>(QStringLiteral("settings-theme-segmented"));
        ASSERT_NE(themes, nullptr);
        QWidget *darkChoice = nullptr;
        for (int i = 0; i < themes->count(); ++i) {
            if (themes->segment(i)->label() == QLatin1String("Dark")) {
                darkChoice = themes->segment(i);
            }
        }
        ASSERT_NE(darkChoice, nullptr);
        hand::click(darkChoice);
        ASSERT_TRUE(hand::runUntil([&] {
            return stored(QStringLiteral("SELECT theme_mode FROM app_preferences")).value(0).value(0)
                          == QLatin1String("dark");
        }));
    }
    QScrollArea *page = openCook();
    ASSERT_FALSE(HasFatalFailure());
    QWidget *manual = hand::waitVisible(QStringLiteral("cook-probe-manual-add"));
    ASSERT_NE(manual, nullptr);
    if (GetParam().atTheEnd) {
        for (int notch = 0; notch < 60 && page->verticalScrollBar()->value() < page->verticalScrollBar()->maximum();
             ++notch) {
            turn(page, 1);
        }
    } else {
        // In view below its middle, where the wheel leaves it coming down.
        for (int notch = 0;
             notch < 60
             && manual->mapTo(page->viewport(), QPoint(0, manual->height())).y() > page->viewport()->height();
             ++notch) {
            turn(page, 1);
        }
    }
    ASSERT_TRUE(hand::reachable(manual)) << "\"Record manually\" is not in view";
    const QRect stood = onScreen(manual);
    hand::click(manual);
    ASSERT_NE(hand::waitVisible(QStringLiteral("cook-probe-manual-dialog")), nullptr);
    hand::typeInto(QStringLiteral("cook-probe-manual-value"), QStringLiteral("48"));
    hand::click(QStringLiteral("cook-probe-manual-save"));
    ASSERT_TRUE(hand::runUntil([] {
        auto *value = qobject_cast<TabularLabel *>(hand::visible(QStringLiteral("cook-probe-temperature")));
        return value
               && !hand::visible(QStringLiteral("cook-probe-manual-dialog"))
                                 && value->text().startsWith(QLatin1String("48"));
    })) << "the reading never showed";
    hand::settle();
    EXPECT_EQ(onScreen(manual), stood) << "\"Record manually\" moved with the first reading";
    EXPECT_TRUE(hand::reachable(manual)) << "\"Record manually\" left the view or went under something";
}

INSTANTIATE_TEST_SUITE_P(Themes, FirstReadingOnX11,
                         ::testing::Values(FirstReading{"light, at its place", false, false},
                                           FirstReading{"dark, at the end of the page", true, true}),
                         [](const ::testing::TestParamInfo<FirstReading> &info) {
                             return std::string(info.param.dark ? "Dark" : "Light")
                                    + (info.param.atTheEnd ? "AtTheEnd" : "AtItsPlace");
                         });

// Starting a coach tip's timer from its button, pressed with the mouse where
// the end of the view cuts it, leaves the page where it is: the button the
// dialog gives the focus back to stays under the pointer.
TEST_F(CookScreenInputOnX11, ACoachTipsTimerLeavesThePageInPlace)
{
    QScrollArea *page = openCook();
    ASSERT_FALSE(HasFatalFailure());
    // The first step with a tip that offers a timer.
    for (int step = 0; step < 30
                       && !hand::visible(QStringLiteral("cook-coach-timer-"), true)
                                         && hand::visible(QStringLiteral("cook-next")); ++step) {
        auto *stepLine = hand::waitVisible<QLabel>(QStringLiteral("cook-step-line"));
        ASSERT_NE(stepLine, nullptr);
        const QString line = stepLine->text();
        hand::click(QStringLiteral("cook-next"));
        hand::runUntil([&] { return stepLine->text() != line && idle(); });
        hand::settle();
    }
    QWidget *start = hand::visible(QStringLiteral("cook-coach-timer-"), true);
    ASSERT_NE(start, nullptr) << "no step of the cook offers a tip's timer";
    const int timers = visibleCount(QStringLiteral("cook-remove-timer-"));
    bringIntoView(page, start);
    // The window a little shorter, so that the view ends across the button.
    const auto view = [&] { return QRect(page->viewport()->mapToGlobal(QPoint()), page->viewport()->size()); };
    const int shorter = view().bottom() - (onScreen(start).bottom() - start->height() / 3);
    _window->resize(_window->width(), _window->height() - shorter);
    ASSERT_TRUE(hand::runUntil([&] { return _window->height() == 860 - shorter; }));
    hand::settle();
    const QRect cut = onScreen(start) & view();
    ASSERT_TRUE(cut.height() > 0 && cut.height() < start->height()) << "the view does not end across the button";

    // What the page showed above the timers' list (which the timer
    // lengthens) when the person pressed the tip's button.
    QWidget *section = hand::waitVisible(QStringLiteral("cook-timer-section"));
    ASSERT_NE(section, nullptr);
    const int listTop = section->mapTo(page->widget(), QPoint(0, 0)).y();
    std::vector<std::pair<QPointer<QWidget>, QRect>> shown;
    for (QWidget *part : page->widget()->findChildren<QWidget *>()) {
        if (part->isVisible() && !part->objectName().isEmpty() && onScreen(part).intersects(view())
            && part->mapTo(page->widget(), QPoint(0, part->height())).y() <= listTop) {
            shown.emplace_back(part, onScreen(part));
        }
    }
    const QString name = start->objectName();
    hand::press(start, start->mapFromGlobal(cut.center()));
    hand::release();
    ASSERT_NE(hand::waitVisible(QStringLiteral("cook-timer-dialog")), nullptr) << "the press opened no dialog";
    hand::click(QStringLiteral("cook-timer-create"));
    ASSERT_TRUE(hand::runUntil([&] {
        return !hand::visible(QStringLiteral("cook-timer-dialog"))
                              && visibleCount(QStringLiteral("cook-remove-timer-")) == timers + 1 && idle();
    })) << "the tip's timer never showed";
    hand::settle();
    int reported = 0;
    for (const auto &[part, stood] : shown) {
        if (part && part->isVisible() && onScreen(part) != stood && reported < 5) {
            ++reported;
            ADD_FAILURE() << part->objectName().toStdString() << " moved from (" << stood.x() << ", " << stood.y()
                          << ") to (" << onScreen(part).x() << ", " << onScreen(part).y() << ") as the tip's timer "
                          << name.toStdString() << " started";
        }
    }
}

// A cook started after another opens at the top of its page: the page the
// cook before was scrolled down on, with the wheel or the keyboard, finished
// or left for another screen and replaced, does not hand its place to the
// new cook, started with the pointer or the keyboard.
struct CookAfterAnother
{
    const char *what;
    bool finished;  // the first cook finished at its last step, else left through the navigation
    int secondCard; // the card of Discover whose recipe the second cook is of
    bool keyboard;  // the first cook's page walked down with Tab and the second started with Return
};

void PrintTo(const CookAfterAnother &cooks, std::ostream *out)
{
    *out << cooks.what;
}

class CookAfterAnotherOnX11 : public X11Journey, public ::testing::WithParamInterface<CookAfterAnother>
{
protected:
    void SetUp() override
    {
        X11Journey::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        startOnScreen();
        ASSERT_FALSE(HasFatalFailure());
        _window = root().app()->window();
        _window->resize(1280, 860);
        ASSERT_TRUE(hand::runUntil([&] { return _window->size() == QSize(1280, 860); }));
    }

    // The session the cook screen shows, once it shows one.
    QString shownSession() const
    {
        auto *screen = _window->findChild<CookScreen *>();
        const bool shows = screen && screen->isVisible()
                           && hand::visible(QStringLiteral("cook-active")) && screen->viewModel()->session();
        return shows ? screen->viewModel()->session()->sessionId() : QString();
    }

    QString storedSession() const
    {
        return stored(QStringLiteral("SELECT session_id FROM active_cook_sessions")).value(0).value(0);
    }

    // Presses Tab until the control named `key` has the focus; false when
    // it never does.
    static bool tabTo(const QString &key)
    {
        const auto reached = [&] {
            QWidget *focused = QApplication::focusWidget();
            return focused && focused->objectName() == key;
        };
        for (int press = 0; press < 80 && !reached(); ++press) {
            hand::key(Qt::Key_Tab);
            hand::runUntil(reached, 150);
        }
        return reached();
    }

    // From Discover, the recipe of the card at `index` cooked through its
    // "Start cooking", replacing the cook under way when `replacing`, the
    // checklist's "Start" pressed with Return when `byKeyboard`; the page of
    // the new cook, once it shows that cook.
    QScrollArea *startCook(const QStringList &cards, int index, bool replacing, bool byKeyboard = false)
    {
        pickDestination(QStringLiteral("Discover"));
        hand::click(cards.at(index));
        if (replacing) {
            clickToOpen(QStringLiteral("recipe-detail-start-cook"), QStringLiteral("recipe-detail-replace-dialog"));
            hand::click(QStringLiteral("recipe-detail-replace-confirm"));
        } else {
            clickToOpen(QStringLiteral("recipe-detail-start-cook"), QStringLiteral("cook-preflight-sheet"));
        }
        checkEveryCookChecklistItem();
        if (HasFatalFailure()) {
            return nullptr;
        }
        if (byKeyboard) {
            EXPECT_TRUE(tabTo(QStringLiteral("cook-preflight-start")));
            hand::key(Qt::Key_Return);
        } else {
            hand::click(QStringLiteral("cook-preflight-start"));
        }
        QString started;
        EXPECT_TRUE(hand::runUntil([&] {
            started = storedSession();
            return !started.isEmpty()
                   && !hand::visible(QStringLiteral("cook-preflight-sheet")) && shownSession() == started;
        })) << "the started cook never showed";
        return hand::waitVisible<QScrollArea>(QStringLiteral("cook-active-scroll"));
    }

    QMainWindow *_window = nullptr;
};

TEST_P(CookAfterAnotherOnX11, OpensAtTheTopOfItsPage)
{
    const QStringList cards = firstRecipeCards(2);
    ASSERT_EQ(cards.size(), 2);
    QScrollArea *page = startCook(cards, 0, false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(page, nullptr);
    const QString first = storedSession();

    if (GetParam().finished) {
        stepToLastCookStep();
        ASSERT_FALSE(HasFatalFailure());
    }
    // Down the page as far as it goes: with the wheel, or Tab to its last
    // control.
    QScrollBar *bar = page->verticalScrollBar();
    if (GetParam().keyboard) {
        ASSERT_TRUE(tabTo(QStringLiteral("cook-discard")));
    }
    for (int notch = 0; notch < 60 && !GetParam().keyboard && bar->value() < bar->maximum(); ++notch) {
        const int before = bar->value();
        hand::wheel(page->viewport(), 1);
        hand::runUntil([&] { return bar->value() != before; }, 1000);
    }
    hand::settle();
    ASSERT_GT(bar->value(), 0) << "the first cook's page does not scroll";

    if (GetParam().finished) {
        clickToOpen(QStringLiteral("cook-finish"), QStringLiteral("cook-finish-dialog"));
        hand::click(QStringLiteral("cook-finish-confirm"));
        ASSERT_NE(hand::waitVisible(QStringLiteral("cook-empty")), nullptr) << "the cook never finished";
    }
    page = startCook(cards, GetParam().secondCard, !GetParam().finished, GetParam().keyboard);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(storedSession(), first);
    hand::settle();

    EXPECT_EQ(page->verticalScrollBar()->value(), 0) << "the second cook opened scrolled down";
    QWidget *firstControl = keyboard_focus::firstInReadingOrder(page->widget());
    ASSERT_NE(firstControl, nullptr);
    const QRect inView(firstControl->mapTo(page->viewport(), QPoint(0, 0)), firstControl->size());
    EXPECT_TRUE(page->viewport()->rect().contains(inView))
        << firstControl->objectName().toStdString() << ", the page's first control, is out of sight at " << inView.y()
        << " in a view " << page->viewport()->height() << " high";
}

INSTANTIATE_TEST_SUITE_P(
    Leaving, CookAfterAnotherOnX11,
    ::testing::Values(CookAfterAnother{"finished, then the same recipe again", true, 0, false},
                      CookAfterAnother{"left for Discover, then another recipe in its place", false, 1, false},
                      CookAfterAnother{"walked to its end with Tab and left, another started with Return", false, 1,
                                       true}),
    [](const ::testing::TestParamInfo<CookAfterAnother> &info) {
        return std::string(info.param.finished ? "FinishedThenTheSameRecipe" : "LeftThenAnotherRecipe")
               + (info.param.keyboard ? "ByKeyboard" : "");
    });

} // namespace
