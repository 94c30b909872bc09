/*
 * Opens the timeline of event e1 in a plain window and checks its cards, shift dialog, status and
 * messages while the fakes deliver changes, fail or hold their answers back. SetUp() provides an
 * event at 18:00 with the plans r1 and r2, and the manual clock stands at 16:00. Data pushed with
 * deliver() is checked straight after the call, while the outcome of a click on a store or dialog
 * is waited for. Expected step keys come from the domain functions instead of being written out.
 */
#include "timeline_fixture.h"

#include "data/stores/local_recipe_repository.h"
#include "domain/services/grill_event_step_key.h"
#include "support/fake_shopping_list.h"
#include "support/task_helpers.h"
#include "support/ui_test_setup.h"
#include "ui/core/widgets/chip.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/planner/grill_event_timeline_screen.h"
#include "ui/planner/view_models/grill_event_timeline_view_model.h"
#include "ui/planner/widgets/timeline_shift_dialog.h"
#include "ui/planner/widgets/timeline_task_cards.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace timeline_test;

namespace {

class TimelineScreenTest : public ::testing::Test
{
protected:
    // The event needs a plan for each of its recipes to have a timeline, so both are there from
    // the start; tests that want a gap remove one later.
    void SetUp() override
    {
        prepareUiForTest();
        events->events = {event()};
        plans->plans = {plan("r1", "Ribs"), plan("r2", "Corn")};
    }

    // The window owns the screen through its parent, so the returned pointer is valid as long as
    // the window is. Fakes changed before this call are what the screen loads first.
    GrillEventTimelineScreen *open()
    {
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto *screen = new GrillEventTimelineScreen(
            GrillEventTimelineDependencies{events, plans, progress, std::make_shared<NoReminders>(), catalog,
                                           shoppingList, clock},
            s("e1"), window.get());
        layout->addWidget(screen);
        window->show();
        return screen;
    }

    // Searches below the window instead of the screen alone and gives null when name or type does
    // not match. Tests also use that null to see that a dialog has closed.
    template<typename T = QWidget>
    T *find(const QString &key) const
    {
        return window->findChild<T *>(key);
    }

    // Empty when no bar is shown, so a test can wait for a message to come and also for one to go.
    QString messageText() const
    {
        MessageBar *bar = MessageBar::current(find<GrillEventTimelineScreen>(s("grill-event-timeline-screen")));
        return bar ? bar->text() : QString();
    }

    // True at once if an older message still stands, so a test that expects a second message has
    // to dismiss the first before it waits. Gives false when the wait times out.
    bool waitForMessage()
    {
        return QTest::qWaitFor([this] { return !messageText().isEmpty(); });
    }

    // The label inside the check of one step, whose text tells whether the step is marked. Null
    // when the timeline has no such step.
    QLabel *checkLabel(const QString &stepKey) const
    {
        auto *check = find(s("grill-event-step-check-") + stepKey);
        return check ? check->findChild<QLabel *>() : nullptr;
    }

    // Uses isHidden(), which is about the label's own state, so texts scrolled out of view still
    // count while those switched off on purpose do not.
    QStringList labelsOf(QWidget *widget) const
    {
        QStringList texts;
        for (QLabel *label : widget->findChildren<QLabel *>()) {
            if (!label->isHidden()) {
                texts << label->text();
            }
        }
        return texts;
    }

    std::shared_ptr<FakeEvents> events = std::make_shared<FakeEvents>();
    std::shared_ptr<FakeTimingPlanRepository> plans = std::make_shared<FakeTimingPlanRepository>();
    std::shared_ptr<FakeProgress> progress = std::make_shared<FakeProgress>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(at(16, 0));
    // The bundled recipes, not a fake: r1 and r2 are not among them, which the shopping list test
    // relies on.
    std::shared_ptr<LocalRecipeRepository> catalog = LocalRecipeRepository::bundled();
    std::shared_ptr<FakeShoppingList> shoppingList = std::make_shared<FakeShoppingList>();
    // Declared last and so destroyed first, which ends the screen while the fixture still holds
    // its fakes.
    std::unique_ptr<QWidget> window;
};

TEST_F(TimelineScreenTest, HandlingTheNextTaskMovesTheCardOnAndAFailedWriteRestoresIt)
{
    GrillEventTimelineScreen *screen = open();
    const auto &segments = screen->viewModel()->schedule()->conservative().segments();
    auto *card = find<TimelineInterventionCard>(s("grill-event-intervention-card"));
    ASSERT_TRUE(card);
    // Works out the task the card should show from the same segments and time, with nothing
    // handled yet.
    const QString first = grillEventStepKey(
        GrillEventIntervention::evaluate({}, at(16, 0), segments).segment().value());
    const QString before = card->accessibleName();

    // The failure comes first, so the second click starts from the restored state and also proves
    // that the card can still be used.
    progress->failWrites = true;
    find<QPushButton>(s("grill-event-intervention-complete"))->click();
    ASSERT_TRUE(waitForMessage());
    EXPECT_EQ(messageText(), s("The manual mark could not be saved. Try again."));
    EXPECT_EQ(checkLabel(first)->text(), s("I handled this phase"));
    EXPECT_EQ(card->accessibleName(), before);

    progress->failWrites = false;
    find<QPushButton>(s("grill-event-intervention-complete"))->click();
    // Waits for the stored key and not for a message, because the one from the failed write may
    // still be showing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress->keys.contains(first); }));
    EXPECT_EQ(checkLabel(first)->text(), s("Manually marked as handled – undo"));
    EXPECT_NE(card->accessibleName(), before); // on to the next task
    // With the first step handled, the same rule has to give another one; otherwise the changed
    // card name above would say nothing about moving on.
    const QString next = grillEventStepKey(
        GrillEventIntervention::evaluate({first}, at(16, 0), segments).segment().value());
    EXPECT_NE(next, first);
}

TEST_F(TimelineScreenTest, TheShiftDialogStartsAtFiveAndAShiftKeepsTheChecks)
{
    GrillEventTimelineScreen *screen = open();
    // Marks the first step as handled before any shift, to find out later whether the mark
    // outlives the new times.
    const QString key = grillEventStepKey(screen->viewModel()->schedule()->conservative().segments().front());
    progress->keys = {key};
    progress->deliver(progress->keys);

    // Cancelling changes nothing and says nothing.
    find<QPushButton>(s("grill-event-shift-schedule"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<TimelineShiftDialog>(s("grill-event-shift-dialog")); }));
    auto *dialog = find<TimelineShiftDialog>(s("grill-event-shift-dialog"));
    // Five minutes is the preset, so 18:00 becomes 18:05 in the preview before anything is chosen.
    EXPECT_TRUE(find<Chip>(s("grill-event-shift-5"))->isChecked());
    EXPECT_EQ(find<QLabel>(s("grill-event-shift-new-time"))->text(), s("New serving time: Jun 14, 2030 · 18:05"));
    // The chips exclude each other: choosing 30 moves the preview to 18:30 and clears 5.
    find<Chip>(s("grill-event-shift-30"))->click();
    EXPECT_EQ(find<QLabel>(s("grill-event-shift-new-time"))->text(), s("New serving time: Jun 14, 2030 · 18:30"));
    EXPECT_FALSE(find<Chip>(s("grill-event-shift-5"))->isChecked());
    find<QPushButton>(s("grill-event-shift-cancel"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !find<TimelineShiftDialog>(s("grill-event-shift-dialog")); }));
    Q_UNUSED(dialog);
    spinEventLoop(); // what the close posted runs before the checks
    EXPECT_TRUE(messageText().isEmpty());
    // Still the stored 18:00, so the choice of 30 stayed inside the cancelled dialog.
    EXPECT_EQ(events->events.front().servingAtUtc(), at(18, 0));

    // +15 on an event whose reminder is off.
    find<QPushButton>(s("grill-event-shift-schedule"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<Chip>(s("grill-event-shift-15")); }));
    // This dialog is a new one, so 15 is chosen again from the preset; 18:00 plus 15 gives the
    // 18:15 checked below.
    find<Chip>(s("grill-event-shift-15"))->click();
    find<QPushButton>(s("grill-event-shift-confirm"))->click();
    ASSERT_TRUE(waitForMessage());
    EXPECT_EQ(messageText(), s("The whole schedule moved 15\u00a0minutes later."));
    EXPECT_EQ(events->events.front().servingAtUtc(), at(18, 15));
    // The store and the schedule on the screen are checked apart, as the screen learns the new
    // time from the store's delivery.
    EXPECT_EQ(screen->viewModel()->schedule()->servingAtUtc(), at(18, 15));
    // The step key names the step and not its time, so the mark still fits after all times have
    // moved.
    EXPECT_EQ(checkLabel(key)->text(), s("Manually marked as handled – undo"));
}

TEST_F(TimelineScreenTest, PhaseCardsNameTheirGrillOrZone)
{
    // A grill of the event's own gives the steps a name: its heating step is keyed by the grill's
    // id and its cooking step by the recipe's.
    events->events = {event({GrillEventGrill(s("g1"), s("Kamado"), 2, std::nullopt, 230)}, 2)};
    open();
    // The check sits inside its phase card, so the parent's labels are the card's texts.
    const QStringList heating = labelsOf(find(s("grill-event-step-check-heat:g1"))->parentWidget());
    EXPECT_TRUE(heating.contains(s("Light and heat Kamado"))) << heating.join(s(" | ")).toStdString();
    EXPECT_TRUE(heating.contains(s("Kamado: 230\u00a0°C manual grill target")));
    EXPECT_TRUE(labelsOf(find(s("grill-event-step-check-cook:r1"))->parentWidget())
                    .contains(s("Grill: Kamado · zone 1")));

    // Changes the language while the screen is open, so the cards have to rewrite their texts
    // themselves.
    prepareUiForTest(s("hu"));
    EXPECT_TRUE(labelsOf(find(s("grill-event-step-check-heat:g1"))->parentWidget())
                    .contains(s("Kamado begyújtása és felfűtése")));
    // Back to the default language, since the checks below compare English texts.
    prepareUiForTest();

    // Without grills: the lane's own zone, and heating is not a tap target.
    events->deliver({event()});
    EXPECT_TRUE(labelsOf(find(s("grill-event-step-check-cook:r1"))->parentWidget()).contains(s("Zone 1")));
    EXPECT_TRUE(find(s("grill-event-segment-cooking-r1")));
    // The key ends at the dash because there is no grill id to follow it.
    EXPECT_FALSE(window->findChild<QWidget *>(s("grill-event-segment-grillHeating-")));
}

TEST_F(TimelineScreenTest, TheMinuteTickAdvancesTheStatusInPlace)
{
    open();
    // A small window makes the page longer than its view, so there is a scroll position to lose.
    window->resize(700, 500);
    auto *status = find<QLabel>(s("grill-event-timeline-status"));
    const QString before = status->text();
    EXPECT_EQ(before, s("Start in 35\u00a0min")); // the cautious start is 16:35
    auto *scroll = find<QScrollArea>(s("grill-event-timeline-scroll"));
    // A scroll bar cuts values to its range, so setting 200 before the layout has made room would
    // leave a smaller number.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->verticalScrollBar()->maximum() > 200; }));
    scroll->verticalScrollBar()->setValue(200);
    // Kept to compare addresses after the tick: a rebuilt list would have another first card.
    auto *firstCard = window->findChildren<TimelineSegmentCard *>().front();

    clock->set(at(18, 0));
    QTimer *tick = nullptr;
    // The timer has no name here, so it is recognised by its interval of one minute in
    // milliseconds.
    for (QTimer *timer : window->findChildren<QTimer *>()) {
        if (timer->interval() == 60'000) {
            tick = timer;
        }
    }
    ASSERT_TRUE(tick);
    // Fires the signal by hand instead of waiting a minute. With a direct connection the call
    // returns after directly connected slots have run, so the status can be read on the next line.
    QMetaObject::invokeMethod(tick, "timeout", Qt::DirectConnection);
    EXPECT_EQ(status->text(), s("The planned serving time has arrived"));
    // A rebuild or a jump to the top would have moved the scroll position.
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 200);
    EXPECT_EQ(window->findChildren<TimelineSegmentCard *>().front(), firstCard); // updated, not rebuilt
}

TEST_F(TimelineScreenTest, MessagesForAMissingOrIncompleteEventAndRetryAfterAFailure)
{
    // No event with the id the screen was opened for, so it offers the way back and not a retry,
    // which is kept for failed loading.
    events->events.clear();
    GrillEventTimelineScreen *screen = open();
    EXPECT_TRUE(labelsOf(find(s("grill-event-timeline-message"))).contains(s("This grill event is no longer available")));
    EXPECT_EQ(find<QPushButton>(s("grill-event-timeline-message-action"))->text(), s("Back to Planner"));

    events->events = {event()};
    events->deliver(events->events);
    // The event names r1 and r2 but just r1 has a plan now, so no complete timeline can be drawn.
    plans->deliver({plan("r1", "Ribs")});
    EXPECT_TRUE(labelsOf(find(s("grill-event-timeline-message"))).contains(s("This timeline needs attention")));

    // An error from the event store takes the place of the message about the incomplete event.
    events->fail(std::make_exception_ptr(StateError(s("locked"))));
    EXPECT_TRUE(labelsOf(find(s("grill-event-timeline-message"))).contains(s("Saved grill events could not be loaded.")));
    EXPECT_EQ(find<QPushButton>(s("grill-event-timeline-message-action"))->text(), s("Retry"));
    find<QPushButton>(s("grill-event-timeline-message-action"))->click();
    // Opening the screen was the first watch; Retry has to start a second one, as the failed one
    // brings nothing more.
    EXPECT_EQ(events->watches, 2);
    EXPECT_EQ(screen->viewModel()->loadState(), LoadState::Ready);
    EXPECT_TRUE(screen->viewModel()->schedule());
}

TEST_F(TimelineScreenTest, AddingTheEventToTheShoppingListSaysWhatHappened)
{
    // r1 and r2 are not in the catalog: nothing is added.
    open();
    auto *add = find<QPushButton>(s("grill-event-add-shopping"));
    add->click();
    ASSERT_TRUE(waitForMessage());
    EXPECT_EQ(messageText(), s("At least one event recipe is unavailable, so nothing was added."));
    // One missing recipe stops the whole event, so no part of it may reach the list.
    EXPECT_TRUE(shoppingList->addedRecipes.empty());

    // Two recipes of the shipped catalog.
    const QList<RecipeSummary> summaries = runTask(catalog->fetchRecipeSummaries());
    // Guards the two index reads below.
    ASSERT_GE(summaries.size(), 2);
    const QString first = summaries[0].id;
    const QString second = summaries[1].id;
    // plan() takes a character pointer, so the bytes stay in named variables; those of a temporary
    // would be gone after its statement.
    const QByteArray firstId = first.toUtf8();
    const QByteArray secondId = second.toUtf8();
    plans->plans = {plan(firstId.constData(), "One"), plan(secondId.constData(), "Two")};
    plans->deliver(plans->plans);
    // The event has to name the same two recipes as the plans, or the timeline would turn
    // incomplete and lose its button.
    events->deliver({event().copyWith({.recipeIds = QStringList{first, second}})});

    // What the shopping list answers: a number of added lines, where 0 means that nothing was
    // missing, or no value for a failure.
    struct Case
    {
        std::optional<int> added;
        const char *message;
    };
    const Case cases[] = {
        {4, "4 ingredient line(s) added from this event."},
        {0, "Every available ingredient line from this event is already on the list."},
        {std::nullopt, "The event could not be added to the shopping list. Try again."},
    };
    for (const Case &c : cases) {
        // Each pass starts with the message of the one before, the first with that of the
        // unavailable recipes. It has to be gone, or waitForMessage() would return at once with
        // the old text.
        MessageBar::current(find<GrillEventTimelineScreen>(s("grill-event-timeline-screen")))->dismiss();
        ASSERT_TRUE(QTest::qWaitFor([&] { return messageText().isEmpty(); }));
        shoppingList->addedCount = c.added;
        // Holds the answer back, so that the disabled button and its waiting text can be seen
        // before the gate opens.
        shoppingList->gate.close();
        add->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !add->isEnabled(); }));
        EXPECT_EQ(add->text(), s("Adding event ingredients…"));
        shoppingList->gate.open();
        ASSERT_TRUE(waitForMessage());
        EXPECT_EQ(messageText(), s(c.message));
        // The button has to work again after a failure too, so this is checked in all three cases.
        EXPECT_TRUE(add->isEnabled());
        EXPECT_EQ(add->text(), s("Add the whole event to the shopping list"));
    }
}

} // namespace
