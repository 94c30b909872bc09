/*
 * Sends key presses to dialogs from inside a running event loop and checks what each dialog
 * answers and where the focus ends up. `dialogCases` pairs a coroutine that opens one dialog and
 * turns its result into text with the input to play and the text Return must give. The fixture
 * supplies a two-control screen, and its test runs each pair twice on that screen, so a run must
 * leave no overlay behind for the next. The last two tests build their own windows and measure
 * layout and screen pixels instead of focus.
 */
#include "input_in_loop.h"
#include "support/ui_test_setup.h"
#include "support/utf8.h"
#include "ui/cook/widgets/cook_dialogs.h"
#include "ui/core/widgets/modal_overlay.h"
#include "ui/planner/widgets/grill_event_conflicts_dialogs.h"
#include "ui/planner/widgets/grill_event_editor_dialog.h"
#include "ui/planner/widgets/planner_controls.h"
#include "ui/planner/widgets/timeline_shift_dialog.h"
#include "ui/shopping/widgets/manual_shopping_item_dialog.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace input_in_loop;

// What a dialog answered, as text; empty when it was cancelled.
using Ask = std::function<QCoro::Task<QString>(QWidget *context)>;

// Local time, so each use converts it with toUTC() before handing it on.
QDateTime servingAt() { return QDateTime(QDate(2030, 6, 14), QTime(18, 0), Qt::LocalTime); }

// An event that is complete as it stands: two recipes selected, a name and a serving time, so
// Return can confirm the editor with nothing typed.
GrillEventEditorInput twoRecipeEvent()
{
    // The ids double as the English titles. The layout test replaces `plans[0]` and looks up the
    // row of "r1", so the order and the ids matter there too.
    GrillEventEditorInput in;
    for (const char *id : {"r1", "r2"}) {
        in.plans.push_back(TimingPlan(TimingPlan::Fields{s(id), LocalizedText({{s("en"), s(id)}}, s("en")),
                                                         servingAt().toUTC(), 10, 10, 15, 15, 30, 30, 5, 5, 10,
                                                         false, servingAt().toUTC()}));
        in.selectedRecipeIds << s(id);
    }
    // Comes back unchanged as the answer of the editor's case in `dialogCases`.
    in.initialName = s("Sunday");
    in.initialServingAt = servingAt().toUTC();
    in.confirmKey = s("grill-event-create-confirm");
    return in;
}

// The dialogs a person opens from a control and answers from the keyboard.
struct DialogCase
{
    // Goes into the failure trace together with the key that closed the dialog.
    const char *name;
    // Called once for Return and once for Escape, so it has to open a fresh dialog each time.
    Ask ask;
    std::function<void()> fill; // what the person types before Return
    // Empty when Return itself cancels, which as text looks the same as an Escape.
    QString answer;             // what Return answers
};

// Each coroutine maps its dialog's own result type to a string, with a cancelled result becoming
// the empty string. A case whose Return accepts therefore needs a non-empty answer, or the test
// could not tell accepting from cancelling.
std::vector<DialogCase> dialogCases()
{
    // For dialogs that can be answered as they open.
    const auto nothing = [] {};
    return {
        {"confirmation",
         [](QWidget *context) -> QCoro::Task<QString> {
             // The last member is what sets this question apart from the removal below, which
             // leaves it out and expects Return to cancel. `texts` lives in the coroutine's frame,
             // so it lasts as long as the question is open.
             ConfirmationTexts texts{s("question"), s("Finish this cook?"), s("The cook log keeps it."), s("no"),
                                     s("Cancel"),   s("yes"),              s("Finish"), ConfirmedAction::Keeps};
             auto asking = confirmInOverlay(context, texts, 480);
             const bool confirmed = co_await std::move(asking);
             co_return confirmed ? s("yes") : QString();
         },
         nothing, s("yes")},
        // Its yes removes: Return answers Cancel.
        {"removal question",
         [](QWidget *context) -> QCoro::Task<QString> {
             ConfirmationTexts texts{s("question"), s("Delete this plan?"), s("It cannot be undone."), s("no"),
                                     s("Cancel"),   s("yes"),              s("Delete")};
             auto asking = confirmInOverlay(context, texts, 480);
             const bool confirmed = co_await std::move(asking);
             co_return confirmed ? s("yes") : QString();
         },
         nothing, QString()},
        {"conflict choice",
         [](QWidget *context) -> QCoro::Task<QString> {
             auto asking = confirmGrillEventConflictChoice(context, GrillEventConflictChoice::KeepLocal);
             const bool confirmed = co_await std::move(asking);
             co_return confirmed ? s("yes") : QString();
         },
         nothing, s("yes")},
        {"time picker",
         [](QWidget *context) -> QCoro::Task<QString> {
             // One Up turns 08:30 into 09:30, which holds only if the focus starts on the hour; on
             // the minutes the answer would differ.
             auto asking = chooseTime(context, QTime(8, 30));
             const auto time = co_await std::move(asking);
             co_return time ? time->toString(s("HH:mm")) : QString();
         },
         pressKey(Qt::Key_Up), s("09:30")},
        {"date picker",
         [](QWidget *context) -> QCoro::Task<QString> {
             // One Right moves 14 June to 15 June; both days lie between the two outer dates, so
             // no limit gets in the way.
             auto asking = chooseDate(context, QDate(2030, 6, 14), QDate(2030, 1, 1), QDate(2031, 1, 1));
             const auto date = co_await std::move(asking);
             co_return date ? date->toString(Qt::ISODate) : QString();
         },
         pressKey(Qt::Key_Right), s("2030-06-15")},
        {"schedule shift",
         [](QWidget *context) -> QCoro::Task<QString> {
             // Nothing is typed, so the expected 5 is the delay the dialog offers on opening.
             auto asking = chooseScheduleDelay(context, servingAt().toUTC());
             const auto minutes = co_await std::move(asking);
             co_return minutes ? QString::number(*minutes) : QString();
         },
         nothing, s("5")},
        {"shopping item",
         [](QWidget *context) -> QCoro::Task<QString> {
             auto asking = ManualShoppingItemDialog::ask(context, QString(), false);
             const auto item = co_await std::move(asking);
             co_return item.value_or(QString());
         },
         typeText(s("Salt")), s("Salt")},
        {"target temperature",
         [](QWidget *context) -> QCoro::Task<QString> {
             // No earlier target is passed in, and the typed 63 alone must make up the answer.
             auto asking = TemperatureEntryDialog::askTarget(context, std::nullopt);
             const auto target = co_await std::move(asking);
             co_return target ? QString::number(*target) : QString();
         },
         typeText(s("63")), s("63")},
        {"new timer",
         [](QWidget *context) -> QCoro::Task<QString> {
             auto asking = AddTimerDialog::ask(context, AddTimerRequest{s("Rest"), 5, QString()});
             const auto timer = co_await std::move(asking);
             // The duration is counted in seconds: the 5 minutes asked for come back as 300, and
             // 300 / 60 gives the 5 in "Rest 5".
             co_return timer ? timer->label + u' ' + QString::number(timer->duration.count() / 60) : QString();
         },
         nothing, s("Rest 5")},
        {"grill event editor",
         [](QWidget *context) -> QCoro::Task<QString> {
             auto asking = showGrillEventEditor(context, twoRecipeEvent());
             const auto event = co_await std::move(asking);
             co_return event ? event->name : QString();
         },
         nothing, s("Sunday")},
    };
}

// A screen: its first control, then the control that opens the dialog.
class DialogKeyboardTest : public ::testing::Test
{
protected:
    // Without a tab order of its own the screen follows the order its widgets were made in, so
    // `first` has to be created before `opener` for one Tab to lead from one to the other.
    void SetUp() override
    {
        prepareUiForTest();
        auto *column = new QVBoxLayout(&screen);
        first = new QLineEdit(&screen);
        first->setObjectName(s("first-control"));
        column->addWidget(first);
        opener = new QPushButton(s("Open"), &screen);
        opener->setObjectName(s("opener"));
        column->addWidget(opener);
        column->addStretch();
        screen.resize(1000, 860);
        screen.show();
        screen.activateWindow();
        // Only an active window has a focus widget. The key helpers send to that widget, and
        // `openOverlay` reads the active window, so nothing may start before this holds.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    }

    // The overlay showing now, or null.
    static ModalOverlay *openOverlay()
    {
        // Overlays are searched for as children of the active window, which must exist. The
        // visibility check passes over an overlay that has closed but is not yet deleted.
        for (ModalOverlay *overlay : QApplication::activeWindow()->findChildren<ModalOverlay *>()) {
            if (overlay->isVisible()) {
                return overlay;
            }
        }
        return nullptr;
    }

    // Whether the focus is on a control inside the open overlay (a field or
    // a button), not on its bare panel.
    static bool focusOnAControlInside()
    {
        // Also false while no overlay is open, so as a step's condition it waits for the dialog to
        // appear and to take the focus.
        ModalOverlay *overlay = openOverlay();
        QWidget *focused = QApplication::focusWidget();
        return overlay && focused && overlay->isAncestorOf(focused) && focused != overlay->panel();
    }

    // Owns the two controls below through its layout, so the fixture never deletes them itself.
    QWidget screen;
    QLineEdit *first = nullptr;
    QPushButton *opener = nullptr;
};

// Opened from the keyboard, every dialog puts the focus on one of its
// controls; Return gives its default answer and Escape cancels; either way
// the focus goes back to the control that opened it.
TEST_F(DialogKeyboardTest, ReturnAnswersEscapeCancelsAndTheFocusGoesBackToTheOpener)
{
    for (const DialogCase &c : dialogCases()) {
        // The dialog is filled in before Escape as well, so cancelling has to drop what was typed.
        for (const bool confirm : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (confirm ? ", Return" : ", Escape"));
            // Unset means not answered yet, while an empty string means cancelled; the end
            // condition and the checks below depend on the difference.
            std::optional<QString> answer;
            // Keeps the coroutine started by the click alive until the run ends. Declared after
            // `answer`, it is destroyed before the variable the coroutine writes to.
            std::vector<QCoro::Task<>> running;
            // The slot refers to this run's locals, so the connection must not outlive the run.
            const auto connection = QObject::connect(opener, &QPushButton::clicked, opener, [&] {
                // The inner lambda captures nothing and takes what it needs as parameters, because
                // a coroutine copies its parameters into its frame but not the captures of a
                // temporary lambda.
                running.push_back([](Ask ask, QWidget *context, std::optional<QString> *into) -> QCoro::Task<> {
                    auto asking = ask(context);
                    *into = co_await std::move(asking);
                }(c.ask, opener, &answer));
            });
            // Starts away from the opener, so that it is reached with Tab and pressed with Space
            // like a person would do it.
            first->setFocus(Qt::OtherFocusReason);
            // The answer alone does not end the run: the overlay must be gone and the opener
            // focused too, since the focus may come back only after the answer does.
            const QString stuck = playInsideLoop(
                {
                    {"the first control has the focus", [&] { return first->hasFocus(); }, pressKey(Qt::Key_Tab)},
                    {"Tab reaches the opener", [&] { return opener->hasFocus(); }, pressKey(Qt::Key_Space)},
                    {"a control of the dialog takes the focus", focusOnAControlInside, c.fill},
                    {"the dialog is filled in", always(), pressKey(confirm ? Qt::Key_Return : Qt::Key_Escape)},
                },
                [&] { return answer.has_value() && !openOverlay() && opener->hasFocus(); });
            // Otherwise the next run's Space would also call this slot, whose references are no
            // longer valid by then.
            QObject::disconnect(connection);
            const QWidget *focused = QApplication::focusWidget();
            EXPECT_TRUE(stuck.isEmpty()) << stuck.toStdString() << "; focus on "
                                         << (focused ? focused->objectName().toStdString() : "nothing") << " ("
                                         << (focused ? focused->metaObject()->className() : "") << ")";
            EXPECT_EQ(answer.value_or(s("<none>")), confirm ? c.answer : QString());
            // A dialog left open ends before its answer's storage goes.
            while (ModalOverlay *left = openOverlay()) {
                // The loop ends because a rejected overlay is no longer visible to `openOverlay`.
                left->reject();
            }
            // Returns at once after a run that went well. After a forced reject, this wait runs
            // the event loop in which the coroutine can resume and store its answer.
            EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
        }
    }
}

} // namespace

namespace {

// At 700 pixels, a recipe's long Hungarian title in the grill event editor
// shows whole: its row grows to the lines the title wraps into, inside the panel.
TEST(GrillEventEditorLayout, ALongRecipeTitleShowsWhole)
{
    // The title exists only in Hungarian, so the interface language has to match it.
    prepareUiForTest(s("hu"));
    const QString title =
        s("Lassan füstölt, fokhagymás-rozmaringos báránylapocka szilvás-balzsamecetes mártással és grillezett zöldségekkel");
    GrillEventEditorInput in = twoRecipeEvent();
    // Same id and timings as the plan it replaces; only the title differs.
    in.plans[0] = TimingPlan(TimingPlan::Fields{s("r1"), LocalizedText({{s("hu"), title}}, s("hu")),
                                                servingAt().toUTC(), 10, 10, 15, 15, 30, 30, 5, 5, 10, false,
                                                servingAt().toUTC()});
    QWidget window;
    window.resize(700, 860);
    window.show();
    auto *dialog = new GrillEventEditorDialog(&window, in);
    dialog->open();
    QWidget *row = dialog->findChild<QWidget *>(s("grill-event-member-r1"));
    ASSERT_NE(row, nullptr);
    // Sizes mean nothing before the first layout has run, so this waits for a row with a width.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->isVisible() && row->width() > 0; }));
    QLabel *shown = nullptr;
    // Matches the full text, so a title shortened with an ellipsis would not be found and the
    // assertion below would fail.
    for (QLabel *label : row->findChildren<QLabel *>()) {
        if (label->isVisible() && label->text() == title) {
            shown = label;
        }
    }
    ASSERT_NE(shown, nullptr) << "the title is not shown as written";
    // `heightForWidth` gives the height the wrapped text needs at the label's present width; a
    // smaller label would cut off lines.
    EXPECT_GE(shown->height(), shown->heightForWidth(shown->width()));
    EXPECT_TRUE(row->rect().contains(shown->geometry()));
    const QRect panel = dialog->panel()->geometry();
    // `QRect::right()` is left + width - 1, while the mapped point lies one past the row's last
    // pixel. For a panel at x = 20 that is 660 wide, `right()` is 679 and the row may end at 680.
    EXPECT_LE(row->mapTo(dialog, QPoint(row->width(), 0)).x(), panel.right() + 1);
    dialog->reject();
    delete dialog;
    // Puts back the default language for the tests that run after this one.
    prepareUiForTest();
}

} // namespace

namespace {

// The window as the display shows it: the backing store's pixels, without
// painting anything again.
QImage onScreen(QWidget *window)
{
    return window->screen()->grabWindow(window->winId()).toImage();
}

// When a dialog's content shrinks (a form giving way to its result), nothing
// of its larger self stays on screen: the band that held its edge and shadow
// shows the plain scrim again.
TEST(ModalOverlayPainting, AShrunkPanelLeavesNoGhostOfItsLargerSelf)
{
    prepareUiForTest();
    QWidget window;
    window.resize(900, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *overlay = new ModalOverlay(&window, ModalOverlay::Placement::Centered, 560);
    auto *tall = new QWidget(overlay->body());
    // Fixed heights make both panel sizes predictable: over 500 with this widget, and under 200
    // with the 60 pixel one that replaces it.
    tall->setFixedHeight(500);
    overlay->bodyLayout()->addWidget(tall);
    auto *shortOne = new QWidget(overlay->body());
    shortOne->setFixedHeight(60);
    // A hidden widget takes no room in a layout, so the panel first opens at the tall size only.
    shortOne->hide();
    overlay->bodyLayout()->addWidget(shortOne);
    overlay->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->panel()->height() > 500; }));
    // Kept from before the change, because the points to sample lie around the old outline.
    const QRect large = overlay->panel()->geometry();
    QCoreApplication::processEvents(); // painted at that size

    tall->hide();
    shortOne->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->panel()->height() < 200; }));
    QCoreApplication::processEvents();
    const QRect small = overlay->panel()->geometry();
    // Makes sure the sample points are clear of the small panel: the higher one, 10 above the old
    // bottom, is then more than 30 below the new bottom.
    ASSERT_LT(small.bottom() + 40, large.bottom());

    const QImage shown = onScreen(&window);
    const qreal ratio = shown.devicePixelRatio();
    // Widget positions are in logical pixels and the grabbed image in device pixels: at a ratio of
    // 2, the point (5, 5) reads the pixel (10, 10).
    const auto at = [&](QPoint p) { return shown.pixelColor((QPointF(p) * ratio).toPoint()); };
    // The window's corner, far from the centred panel at either size, serves as the reference
    // colour.
    const QColor plainScrim = at(QPoint(5, 5));
    // Just below the old bottom edge, and just outside the old side: in the
    // old shadow, far from the new one.
    for (const QPoint point : {QPoint(large.center().x(), large.bottom() + 4), QPoint(large.left() - 4, large.bottom() - 10)}) {
        // The two points differ in height, so this number tells which of them failed.
        SCOPED_TRACE(point.y());
        EXPECT_EQ(at(point), plainScrim) << at(point).name().toStdString() << " vs " << plainScrim.name().toStdString();
    }
    overlay->reject();
    delete overlay;
}

} // namespace
