/*
 * Drives a real PlannerScreen with simulated mouse clicks and checks the widgets it shows, the
 * messages it raises and the calls its fakes record. Tests put their plans, events and log entries
 * into the fakes, then call open(), which builds the screen from them; later changes reach the
 * screen through publish() or deliver(). Widgets are looked up by object name, so the key strings
 * are part of what is tested. The plan, event and reminder fakes write into one shared journal,
 * which lets a test compare the order of calls across them as a single list.
 */
#include "hub_fakes.h"
#include "ui/planner_conflicts/fake_grill_event_sync.h"
#include "support/task_helpers.h"
#include "support/ui_test_setup.h"
#include "ui/cook_log/view_models/cook_log_view_model.h"
#include "ui/planner/planner_screen.h"
#include "ui/planner/view_models/grill_event_editor_state.h"
#include "ui/planner/view_models/grill_events_view_model.h"
#include "ui/planner/view_models/planner_grill_profile_view_model.h"
#include "ui/planner/view_models/serving_plans_model.h"
#include "ui/planner/widgets/grill_event_editor_dialog.h"
#include "ui/planner/widgets/serving_plans_section.h"
#include "ui/planner/widgets/shared_grill_run_card.h"

#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/message_bar.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so lists, journal and clock start afresh there. A
// loop over cases inside one test gets no such reset and has to clear or replace what the last
// case left.
class PlannerHubTest : public ::testing::Test
{
protected:
    void SetUp() override { prepareUiForTest(); }

    // Builds the screen from the fakes held at this moment; a shared pointer replaced later does
    // not reach it. The conflict store and the sync lifecycle are passed together or not at all,
    // which is how the tests stand for a planner with or without account sync.
    void open(bool withGrills = false, bool withSync = false)
    {
        // The values go by position, so this list has to follow the order
        // PlannerScreenDependencies expects.
        PlannerScreenDependencies deps{plans, planReminders, events, eventReminders, nullptr, cookLog, clock};
        if (withGrills) {
            deps.grillProfiles = grills;
        }
        if (withSync) {
            deps.conflictStore = conflictStore;
            deps.syncLifecycle = syncLifecycle;
        }
        // The new screen is built before the assignment destroys an old one. Tests that open twice
        // therefore reset the screen first, or two screens would listen to the same fakes for a
        // moment.
        screen = std::make_unique<PlannerScreen>(std::move(deps));
        screen->resize(1280, 800);
        screen->show();
        settle();
    }

    // Delivers the posted events (layout requests that place new cards
    // included) until none are left.
    static void settle()
    {
        // Handling one event can post another, as when a new card asks for a layout, so a single
        // pass is not enough. The fixed bound keeps a widget that posts again and again from
        // hanging the test.
        for (int round = 0; round < 8; ++round) {
            QCoreApplication::sendPostedEvents();
            spinEventLoop();
        }
    }

    // Gives null when no child has both this name and the type T, so the type argument is a check
    // as well. Hidden widgets are found too, which is why tests ask isVisible() separately where
    // showing matters.
    template<typename T = QWidget>
    T *find(const QString &key) const
    {
        return screen->window()->findChild<T *>(key);
    }

    // Settles after the click, so the caller can check the outcome at once. ASSERT_NE returns from
    // this method only: when the widget is missing the failure is recorded, but the calling test
    // goes on.
    void click(const QString &key)
    {
        QWidget *widget = find(key);
        ASSERT_NE(widget, nullptr) << key.toStdString();
        QTest::mouseClick(widget, Qt::LeftButton);
        settle();
    }

    // Has to stay above the fakes: members are initialised in the order they are declared, and the
    // fakes below take this pointer in their own initialisers.
    Journal journal = std::make_shared<QStringList>();
    std::shared_ptr<FakeTimingPlanRepository> plans = hubPlans(journal);
    std::shared_ptr<HubEvents> events = std::make_shared<HubEvents>(journal);
    std::shared_ptr<HubCookLog> cookLog = std::make_shared<HubCookLog>();
    std::shared_ptr<HubGrills> grills = std::make_shared<HubGrills>();
    std::shared_ptr<HubPlanReminders> planReminders = std::make_shared<HubPlanReminders>(journal);
    std::shared_ptr<HubEventReminders> eventReminders = std::make_shared<HubEventReminders>(journal);
    // Noon lies hours before the evening servings used here, so a reminder's start is still ahead
    // unless a test moves the clock.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(hubAt(12));
    std::shared_ptr<FakeGrillEventSyncRepository> conflictStore = std::make_shared<FakeGrillEventSyncRepository>();
    std::shared_ptr<FakeGrillEventSyncLifecycle> syncLifecycle = std::make_shared<FakeGrillEventSyncLifecycle>();
    // Members are destroyed in reverse order, so the screen, declared after the fakes, goes before
    // the fixture lets go of them.
    std::unique_ptr<PlannerScreen> screen;

    // A void member because it uses ASSERT macros, which return without a value, and needs click()
    // and find().
    void saveAndCheckMessageClearance();
};

// Makes a finished cook from hour 10 to hour 11 in which just the id and the rating vary. The
// other optional values stay empty, so the notes filter matches none of these entries.
CookLogEntry logEntry(const QString &id, std::optional<int> rating)
{
    return CookLogEntry(id, QStringLiteral("ribs"), LocalizedText({{QStringLiteral("en"), QStringLiteral("Ribs")}}, QStringLiteral("en")),
                        {QStringLiteral("Light"), QStringLiteral("Cook")}, 1, hubAt(10), hubAt(11), std::nullopt,
                        std::nullopt, rating);
}

TEST_F(PlannerHubTest, EntryCardsStandSideBySideFrom700Pixels)
{
    open();
    QWidget *cards = find(QStringLiteral("planner-entry-cards"));
    QWidget *shopping = find(QStringLiteral("planner-open-shopping-list"));
    QWidget *info = find(QStringLiteral("planner-cook-log-info"));
    // Takes the last width that fits both cards and the first that does not: at 700 the cards
    // share one y, at 699 the info card moves below.
    for (const auto &[width, sideBySide] : {std::pair{700, true}, std::pair{699, false}}) {
        cards->resize(width, cards->height());
        cards->layout()->activate();
        // Lays the cards out directly at the wanted width. Left to the event loop, the screen's
        // own layout could set the width back to what the 1280 pixel window gives.
        cards->layout()->setGeometry(QRect(0, 0, width, cards->layout()->totalSizeHint().height()));
        EXPECT_EQ(shopping->y() == info->y(), sideBySide) << width;
        // Less or equal covers both layouts: the y values are equal side by side, and the shopping
        // card has the smaller one when stacked.
        EXPECT_EQ(shopping->y() <= info->y(), true) << "the shopping card comes first at " << width;
    }
}

TEST_F(PlannerHubTest, FilterWithoutMatchesShowsTheNoMatchBlockAndShowAllResetsIt)
{
    // Two entries, neither with notes: the log is not empty, so what shows after the filter must
    // be the no-match block and not the empty one.
    cookLog->entries = {logEntry(QStringLiteral("l1"), 3), logEntry(QStringLiteral("l2"), std::nullopt)};
    open();
    EXPECT_NE(find(QStringLiteral("cook-log-card-l1")), nullptr);

    click(QStringLiteral("cook-log-filter-notes"));

    EXPECT_EQ(screen->cookLog()->filter(), CookLogFilter::WithNotes);
    EXPECT_NE(find(QStringLiteral("cook-log-no-match")), nullptr);
    EXPECT_EQ(find(QStringLiteral("cook-log-card-l1")), nullptr);
    // The filter row has to survive a filter without matches; it hides only when the log itself
    // has no entries, as the next test shows.
    EXPECT_TRUE(find(QStringLiteral("cook-log-filters"))->isVisible());

    click(QStringLiteral("cook-log-clear-filter"));

    // Both the filter value and the cards are checked, as the view model could be reset without
    // the list being shown again.
    EXPECT_EQ(screen->cookLog()->filter(), CookLogFilter::All);
    EXPECT_NE(find(QStringLiteral("cook-log-card-l2")), nullptr);
    EXPECT_EQ(find(QStringLiteral("cook-log-no-match")), nullptr);
}

TEST_F(PlannerHubTest, WithoutCookLogEntriesTheFiltersHideAndTheEmptyBlockShows)
{
    // The event names a and b, but no plan with those ids exists, so the section has an event and
    // nothing else to show.
    events->events = {hubEvent("e", {"a", "b"}, hubAt(18))};
    // Grill profiles are passed here so that the missing grill view model below cannot be put down
    // to a missing dependency.
    open(true);
    EXPECT_FALSE(find(QStringLiteral("cook-log-filters"))->isVisible());
    EXPECT_TRUE(find(QStringLiteral("cook-log-empty"))->isVisible());
    QWidget *section = find(QStringLiteral("serving-plans-section"));
    // Accepts a section that was never built as well as one that is built but hidden.
    EXPECT_TRUE(!section || !section->isVisible()) << "events alone show no section";
    // The section's event and grill view models come at its first showing.
    EXPECT_EQ(screen->findChild<GrillEventsViewModel *>(), nullptr);
    EXPECT_EQ(screen->findChild<PlannerGrillProfileViewModel *>(), nullptr);
    EXPECT_FALSE(find(QStringLiteral("planner-conflicts"))->isVisible()) << "no account sync, no conflicts";
}

TEST_F(PlannerHubTest, ConflictsShowWithAccountSyncWhileLoadingAndWhileAnyIsListed)
{
    // Holds back the first answer, which keeps the conflicts in their loading state until
    // deliver() is called.
    conflictStore->deliverAtOnce = false;
    open(false, true);
    EXPECT_TRUE(find(QStringLiteral("planner-conflicts"))->isVisible()) << "present while loading";

    conflictStore->conflicts = {GrillEventConflict{QStringLiteral("e"), hubEvent("e", {"a", "b"}, hubAt(18)),
                                                   hubEvent("e", {"a", "b"}, hubAt(19)), false, 2, hubAt(11)}};
    conflictStore->deliver(conflictStore->conflicts);
    settle();
    EXPECT_TRUE(find(QStringLiteral("planner-conflicts"))->isVisible());

    // An empty answer ends the loading with nothing to list, unlike the start of the test, where
    // no answer had come.
    conflictStore->deliver({});
    settle();
    EXPECT_FALSE(find(QStringLiteral("planner-conflicts"))->isVisible()) << "gone once ready with none";
}

// A stored choice takes its conflict's card off the page at once; how the
// choice ended (the sync after it included) is told on the page's message.
TEST_F(PlannerHubTest, EveryConflictChoiceTellsHowItEndedAfterItsCardWent)
{
    using Sync = FakeGrillEventSyncLifecycle::Sync;
    // One choice in the conflict dialog with the two results that decide its message: whether the
    // store takes it, and how the sync after it ends.
    struct Case
    {
        const char *choice;
        bool stored;
        Sync sync;
        const char *message;
    };
    // The store's result counts first: the last case fails although its sync would succeed. With
    // the choice stored, a failed sync gives the text about retrying, and just a successful one
    // gives the text of the choice itself.
    const Case cases[] = {
        {"grill-event-conflict-keep-local", true, Sync::Succeeds, "Your event version was kept."},
        {"grill-event-conflict-use-remote", true, Sync::Succeeds, "The other-device event version was applied."},
        {"grill-event-conflict-keep-local", true, Sync::Fails,
         "Your choice was saved locally. Sync will retry when the service is available."},
        {"grill-event-conflict-use-remote", false, Sync::Succeeds,
         "The event conflict could not be resolved. Try again."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.choice) + (c.stored ? "" : ", not stored"));
        // The old screen has to go before the fakes are replaced, or it would live on beside the
        // next one until open() assigns the new pointer.
        screen.reset();
        conflictStore = std::make_shared<FakeGrillEventSyncRepository>();
        conflictStore->conflicts = {GrillEventConflict{QStringLiteral("e"), hubEvent("e", {"a", "b"}, hubAt(18)),
                                                       hubEvent("e", {"a", "b"}, hubAt(19)), false, 2, hubAt(11)}};
        conflictStore->dropsResolved = true;
        conflictStore->failResolution = !c.stored;
        syncLifecycle = std::make_shared<FakeGrillEventSyncLifecycle>();
        syncLifecycle->sync = c.sync;
        // A closed gate holds the sync open, so the card can be checked between the storing of the
        // choice and the end of the sync.
        syncLifecycle->gate.close();
        open(false, true);

        click(QStringLiteral("grill-event-conflict-review-e"));
        click(QString::fromLatin1(c.choice));
        click(QStringLiteral("grill-event-conflict-confirm"));
        // Compares two truths: a stored choice must have removed the card by now, a refused one
        // must have left it. The gate is still closed, so the removal cannot have waited for the
        // sync.
        EXPECT_EQ(find(QStringLiteral("grill-event-conflict-review-e")) != nullptr, !c.stored);
        syncLifecycle->gate.open();
        settle();

        const MessageBar *bar = MessageBar::current(screen.get());
        EXPECT_EQ((bar ? bar->text() : QStringLiteral("no message")).toStdString(), c.message);
    }
}

TEST_F(PlannerHubTest, RunCardKeepsItsPickedCapacityWhenAPlanJoinsItsTime)
{
    // Plans a and b share 18:00 and form the run; c stands alone an hour later and must not join
    // it.
    plans->plans = {hubPlan("a", hubAt(18)), hubPlan("b", hubAt(18)), hubPlan("c", hubAt(19))};
    open();
    // The key holds the serving time and nothing about the plans, so it stays the same when
    // another plan joins at 18:00.
    const QString key = QStringLiteral("shared-grill-run-%1").arg(hubAt(18).toMSecsSinceEpoch());
    auto *card = find<SharedGrillRunCard>(key);
    ASSERT_NE(card, nullptr);
    // Without a grill profile a run starts at capacity 1, so 2 can come only from this click.
    click(QStringLiteral("grill-run-capacity-2"));
    ASSERT_EQ(card->capacity(), 2);

    // The run grows from two plans to three, which adds the choice 3 while the picked 2 has to
    // stay.
    plans->plans.push_back(hubPlan("d", hubAt(18)));
    plans->publish();
    settle();

    EXPECT_EQ(find<SharedGrillRunCard>(key), card) << "the same card, found by its key";
    EXPECT_EQ(card->capacity(), 2);
    EXPECT_EQ(card->inputs().runPlans.size(), 3u);
    EXPECT_NE(find(QStringLiteral("grill-run-capacity-3")), nullptr);
    EXPECT_EQ(journal->size(), 0) << "a run without event stores nothing";
}

// A change to one plan reaches only the cards that show it: every other card
// is the same widget with the same texts, and the cards stand one under the
// other in the list's order, the gap of a removed card closed.
TEST_F(PlannerHubTest, AChangedOrRemovedPlanChangesOnlyItsOwnCards)
{
    // Joins the texts of a card's labels into one string to compare before and after. A change
    // that touches no label, such as a colour, goes unnoticed here.
    const auto texts = [](QWidget *card) {
        QStringList shown;
        for (QLabel *label : card->findChildren<QLabel *>()) {
            shown << label->text();
        }
        return shown.join(QLatin1Char('|'));
    };
    const QString run = QStringLiteral("shared-grill-run-%1").arg(hubAt(19).toMSecsSinceEpoch());
    // The change is applied to the plan list in place. A key in changedKeys that is missing from
    // keysAfter stands for a card that must disappear.
    struct Case
    {
        const char *name;
        std::function<void(std::vector<TimingPlan> &)> change;
        QStringList changedKeys; // the cards that show the change (or are gone)
        QStringList keysAfter;   // top to bottom
    };
    // The event covers a and b, so 18:00 has no run card of its own; c and d form the run at
    // 19:00. Events come first, then runs, then the single plans.
    const QStringList start{QStringLiteral("grill-event-e1"), run, QStringLiteral("timing-plan-a"),
                            QStringLiteral("timing-plan-b"), QStringLiteral("timing-plan-c"),
                            QStringLiteral("timing-plan-d")};
    // The indexes follow the order in which the plans are filled in below: 0 is a, 2 is c and 3 is
    // d. Erasing d leaves c alone at 19:00, and one plan makes no run, so the run's card goes
    // together with d's.
    const std::vector<Case> cases{
        {"a run's plan cooks longer",
         [](std::vector<TimingPlan> &list) { list[2] = hubPlan("c", hubAt(19), false, 45); },
         {run, QStringLiteral("timing-plan-c")}, start},
        {"an event's plan cooks longer",
         [](std::vector<TimingPlan> &list) { list[0] = hubPlan("a", hubAt(18), false, 45); },
         {QStringLiteral("grill-event-e1"), QStringLiteral("timing-plan-a")}, start},
        {"a plan of a run is deleted",
         [](std::vector<TimingPlan> &list) { list.erase(list.begin() + 3); },
         {run, QStringLiteral("timing-plan-d")},
         {QStringLiteral("grill-event-e1"), QStringLiteral("timing-plan-a"), QStringLiteral("timing-plan-b"),
          QStringLiteral("timing-plan-c")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        plans->plans = {hubPlan("a", hubAt(18)), hubPlan("b", hubAt(18)), hubPlan("c", hubAt(19)),
                        hubPlan("d", hubAt(19))};
        events->events = {hubEvent(QStringLiteral("e1"), {QStringLiteral("a"), QStringLiteral("b")}, hubAt(18))};
        open();
        // Remembers each card's address and texts, so that a rebuilt widget can be told from one
        // updated in place.
        QHash<QString, QWidget *> cardBefore;
        QHash<QString, QString> textsBefore;
        for (const QString &key : start) {
            QWidget *card = find(key);
            ASSERT_NE(card, nullptr) << key.toStdString();
            cardBefore.insert(key, card);
            textsBefore.insert(key, texts(card));
        }

        c.change(plans->plans);
        plans->publish();
        settle();

        QWidget *previous = nullptr;
        for (const QString &key : c.keysAfter) {
            QWidget *card = find(key);
            ASSERT_NE(card, nullptr) << key.toStdString();
            EXPECT_EQ(card, cardBefore.value(key)) << key.toStdString() << " has a new card";
            // Holds in both directions: the texts must differ for a key listed as changed and must
            // be equal for one that is not. In the first case c differs while a, b and d stay the
            // same.
            EXPECT_EQ(texts(card) != textsBefore.value(key), c.changedKeys.contains(key)) << key.toStdString();
            if (previous) {
                // QRect::bottom() is the last row inside the card, so cards that touch still pass
                // and overlapping ones fail. The positions are relative to the parent, so the
                // comparison relies on the cards sharing one.
                EXPECT_GT(card->y(), previous->geometry().bottom()) << key.toStdString();
            }
            previous = card;
        }
        // Looks for the cards that had to go. Only the deletion case has such keys: the run and
        // plan d.
        for (const QString &key : c.changedKeys) {
            if (!c.keysAfter.contains(key)) {
                EXPECT_EQ(find(key), nullptr) << key.toStdString() << " stays";
            }
        }
        screen.reset();
        // Outside a running event loop, a plain sendPostedEvents() leaves deleteLater() requests
        // queued, so they are asked for by type. No widget of this case then lives into the next
        // one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PlannerHubTest, ChoosingACapacityShowsTheRunsNewContentAtOnce)
{
    plans->plans = {hubPlan("a", hubAt(18)), hubPlan("b", hubAt(18))};
    open();
    // Uses the mouse directly instead of click(), because click() settles the events and would
    // hide a card that is empty until the next turn of the loop.
    QWidget *chip = find(QStringLiteral("grill-run-capacity-2"));
    ASSERT_NE(chip, nullptr);

    QTest::mouseClick(chip, Qt::LeftButton);

    // Before the event loop turns: the card never stands empty for a moment.
    auto *save = find<QPushButton>(QStringLiteral("grill-run-save-event"));
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->isVisible());
    EXPECT_TRUE(find(QStringLiteral("grill-run-capacity-1"))->isVisible());
}

TEST_F(PlannerHubTest, TheSavedEventsActionsComeClearOfItsMessage)
{
    // The event's card replaces the run before or after the saving answers.
    for (const bool cardAfterAnswer : {false, true}) {
        SCOPED_TRACE(cardAfterAnswer ? "the card after the answer" : "the card before the answer");
        // The pass before has left its saved event and six log entries in the fakes. The event
        // would cover a and b, leaving no run to save.
        events->events.clear();
        // Picks which comes first, the event list with the new event or the answer to the save;
        // the actions have to come clear of the message in both orders.
        events->publishCreatedLater = cardAfterAnswer;
        cookLog->entries.clear();
        screen.reset();
        saveAndCheckMessageClearance();
    }
}

// Saves the same run twice. The first time a tall window shows where the new event's actions end;
// the second time the window is cut just below that spot, so the message would cover them unless
// the page scrolls.
void PlannerHubTest::saveAndCheckMessageClearance()
{
    plans->plans = {hubPlan("a", hubAt(18)), hubPlan("b", hubAt(18))};
    for (int i = 0; i < 6; ++i) {
        cookLog->entries.push_back(logEntry(QStringLiteral("log-%1").arg(i), 4)); // room to scroll
    }
    open();
    const auto saveTheRun = [this] {
        click(QStringLiteral("grill-run-save-event"));
        click(QStringLiteral("grill-event-create-confirm"));
    };
    // Gives a widget's rectangle in the screen's coordinates, as its own position is relative to a
    // parent deep inside the scrolled page.
    const auto placeOf = [this](QWidget *widget) {
        return QRect(widget->mapTo(screen.get(), QPoint(0, 0)), widget->size());
    };
    // Where the event's actions come on a window tall enough for all.
    screen->resize(1280, 2400);
    settle();
    saveTheRun();
    QWidget *actions = find(QStringLiteral("grill-event-open-new"));
    ASSERT_NE(actions, nullptr);
    const int actionsBottom = placeOf(actions).bottom();
    // Takes the saved event away again, so that a and b show once more as a run that can be saved
    // a second time.
    events->events.clear();
    events->publish();
    // Without this the first message could still be the current one when the second save is
    // checked.
    if (MessageBar *first = MessageBar::current(screen.get())) {
        first->dismiss();
    }
    settle();

    // A window that ends just below them, where the message stands.
    screen->resize(1280, actionsBottom + 40);
    settle();
    saveTheRun();

    MessageBar *bar = MessageBar::current(screen.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("Grill event saved."));
    actions = find(QStringLiteral("grill-event-open-new"));
    ASSERT_NE(actions, nullptr);
    const QRect message = bar->geometry().marginsRemoved(QMargins(6, 6, 6, 6)); // its shadow
    // Both checks are needed: actions scrolled out of the window would not meet the message
    // either, and the second check rules that out.
    EXPECT_FALSE(placeOf(actions).intersects(message));
    EXPECT_TRUE(screen->rect().contains(placeOf(actions)));
}

TEST_F(PlannerHubTest, ThirteenPlansAtOneTimeShowTheNotice)
{
    // Makes r0 to r12, thirteen plans at one serving time.
    for (int i = 0; i < 13; ++i) {
        plans->plans.push_back(hubPlan(QStringLiteral("r%1").arg(i), hubAt(18)));
    }
    open();
    EXPECT_NE(find(QStringLiteral("grill-run-too-many")), nullptr);
    EXPECT_EQ(find(QStringLiteral("grill-run-save-event")), nullptr);
    // The notice replaces the saving, not the plans: even the last of them, r12, keeps its own
    // card.
    EXPECT_NE(find(QStringLiteral("timing-plan-r12")), nullptr);
}

TEST_F(PlannerHubTest, EventReminderTurnsTheRecipeRemindersOffThenSchedulesTheEventAtItsCautiousStart)
{
    // Just a has its own reminder on, so a alone is saved and cancelled below; b must not appear
    // in the journal by itself.
    plans->plans = {hubPlan("a", hubAt(18), true), hubPlan("b", hubAt(18))};
    events->events = {hubEvent("e", {"a", "b"}, hubAt(18))};
    open();
    // The expected time comes from the same function the planner's domain code offers, so the test
    // does not depend on the cooking times inside hubPlan().
    const std::optional<QDateTime> start = grillEventStart(events->events.front(), plans->plans);
    ASSERT_TRUE(start);

    click(QStringLiteral("grill-event-reminder-e"));

    // The order matters: the recipe's reminder is gone before the event's is scheduled, so the two
    // never stand side by side. The event is saved before it is scheduled, so no reminder exists
    // for a state that was not stored.
    EXPECT_EQ(*journal, QStringList({QStringLiteral("plan-save a"), QStringLiteral("plan-cancel a"),
                                     QStringLiteral("event-save e capacity=2 reminder=on recipes=a,b"),
                                     QStringLiteral("event-schedule e at %1 capacity=2")
                                         .arg(start->toString(QStringLiteral("HH:mm")))}));
}

TEST_F(PlannerHubTest, EventReminderIsRefusedOnceTheStartHasPassed)
{
    plans->plans = {hubPlan("a", hubAt(18)), hubPlan("b", hubAt(18))};
    events->events = {hubEvent("e", {"a", "b"}, hubAt(18))};
    // One minute before serving, so the start has passed for plans that cook longer than that.
    clock->set(hubAt(17, 59));
    open();

    click(QStringLiteral("grill-event-reminder-e"));

    // A refusal leaves no trace: nothing is saved or scheduled, and the switch shows off again.
    EXPECT_TRUE(journal->isEmpty());
    EXPECT_FALSE(find<ClickableWidget>(QStringLiteral("grill-event-reminder-e"))->isChecked());
}

TEST_F(PlannerHubTest, CapacityMovingTheStartIntoThePastTurnsTheReminderOff)
{
    plans->plans = {hubPlan("a", hubAt(18)), hubPlan("b", hubAt(18))};
    events->events = {hubEvent("e", {"a", "b"}, hubAt(18), 2, true)};
    // Copies the event with just its capacity changed, to work out what the click below will lead
    // to.
    GrillEvent serial = events->events.front().copyWith({.cookingCapacity = 1});
    const QDateTime serialStart = *grillEventStart(serial, plans->plans);
    const QDateTime parallelStart = *grillEventStart(events->events.front(), plans->plans);
    // Guards the setup: at capacity 1 the two plans cook one after the other and must start
    // earlier than at 2, or the test would prove nothing.
    ASSERT_LT(serialStart, parallelStart);
    // One minute past the serial start: a reminder at capacity 1 is too late, while the event as
    // set up, with capacity 2, starts later.
    clock->set(serialStart.addSecs(60));
    open();

    click(QStringLiteral("grill-event-e-capacity-1"));

    // Two saves in a row: the chosen capacity is stored first with the reminder still on, then the
    // passed start switches the reminder off, and the cancel follows the save.
    EXPECT_EQ(*journal, QStringList({QStringLiteral("event-save e capacity=1 reminder=on recipes=a,b"),
                                     QStringLiteral("event-save e capacity=1 reminder=off recipes=a,b"),
                                     QStringLiteral("event-cancel e")}));
}

TEST_F(PlannerHubTest, RepairOpensTheEditorWithTheRemainingRecipesAndMovesTheReminder)
{
    plans->plans = {hubPlan("a", hubAt(18)), hubPlan("b", hubAt(18)), hubPlan("c", hubAt(19))};
    // No plan exists for the third id, which makes the event incomplete.
    events->events = {hubEvent("e", {"a", "b", "gone"}, hubAt(18), 2, true)};
    open();
    // Incomplete and complete events use the same object name, so only the type asked for tells
    // which card is shown.
    ASSERT_NE(find<IncompleteGrillEventCard>(QStringLiteral("grill-event-e")), nullptr);

    click(QStringLiteral("grill-event-edit-e"));
    auto *editor = find<GrillEventEditorDialog>(QStringLiteral("grill-event-editor"));
    ASSERT_NE(editor, nullptr);
    // The id without a plan is dropped from the selection, so confirming at once already stores a
    // repaired event.
    EXPECT_EQ(editor->state().selectedRecipes(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    click(QStringLiteral("grill-event-edit-confirm"));

    // Guards the two at() calls below, which need an entry at their index. Just the beginning of
    // the schedule line is compared, so its time is left open.
    ASSERT_GE(journal->size(), 2);
    EXPECT_EQ(journal->at(0), QStringLiteral("event-save e capacity=2 reminder=on recipes=a,b"));
    EXPECT_TRUE(journal->at(1).startsWith(QStringLiteral("event-schedule e at "))) << journal->join(u'|').toStdString();
    EXPECT_NE(find<SharedGrillRunCard>(QStringLiteral("grill-event-e")), nullptr) << "the repaired event is a run";
}

TEST_F(PlannerHubTest, DeletingAnEventAsksThenCancelsItsReminderEvenWhenOff)
{
    plans->plans = {hubPlan("a", hubAt(18)), hubPlan("b", hubAt(18))};
    // The event's reminder is off here, yet the journal below must hold a cancel: a reminder still
    // waiting could otherwise outlive its event.
    events->events = {hubEvent("e", {"a", "b"}, hubAt(18))};
    open();

    click(QStringLiteral("grill-event-delete-e"));
    EXPECT_TRUE(journal->isEmpty()) << "nothing before the confirmation";
    click(QStringLiteral("grill-event-delete-confirm"));

    // The delete comes before the cancel, in the order the planner makes the calls.
    EXPECT_EQ(*journal, QStringList({QStringLiteral("event-delete e"), QStringLiteral("event-cancel e")}));
    EXPECT_NE(find(QStringLiteral("shared-grill-run-%1").arg(hubAt(18).toMSecsSinceEpoch())), nullptr)
        << "its plans show again as a run";
}

// A plan the store does not delete stays listed, and the person is told.
TEST_F(PlannerHubTest, APlanThatCannotBeDeletedStaysWithAMessage)
{
    plans->plans = {hubPlan("a", hubAt(18))};
    // Makes the fake refuse the removal with this error; the message the person sees does not
    // repeat the error's own text.
    plans->removeFailure = std::make_exception_ptr(StateError(QStringLiteral("disk full")));
    open();

    click(QStringLiteral("timing-plan-delete-a"));
    click(QStringLiteral("timing-plan-delete-confirm"));

    EXPECT_NE(find(QStringLiteral("timing-plan-a")), nullptr);
    MessageBar *bar = MessageBar::current(screen->window());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("The serving plan could not be deleted. Try again."));
    // The plan is still there, so its reminder has to be left alone: no entry with a cancel may
    // appear.
    EXPECT_TRUE(journal->filter(QStringLiteral("cancel")).isEmpty()) << journal->join(u'|').toStdString();
}

// Every change of a saved event the store refuses is told on the card, and
// the card shows the event as stored.
TEST_F(PlannerHubTest, AnEventChangeTheStoreRefusesIsTold)
{
    // Each case lists the clicks that lead to one refused write; deleting takes two because it
    // asks first.
    const struct
    {
        const char *name;
        QStringList clicks;
    } cases[] = {
        {"the reminder switched off", {QStringLiteral("grill-event-reminder-e")}},
        {"a capacity chosen", {QStringLiteral("grill-event-e-capacity-1")}},
        {"the event deleted", {QStringLiteral("grill-event-delete-e"), QStringLiteral("grill-event-delete-confirm")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        plans->plans = {hubPlan("a", hubAt(18)), hubPlan("b", hubAt(18))};
        // Capacity 2 with the reminder on differs from what the first two cases click, so a card
        // that kept the refused value would fail the checks below.
        events->events = {hubEvent("e", {"a", "b"}, hubAt(18), 2, true)};
        events->failWrites = true;
        open();

        for (const QString &key : c.clicks) {
            click(key);
        }

        MessageBar *bar = MessageBar::current(screen->window());
        ASSERT_NE(bar, nullptr);
        // The three changes share one text, the deletion included.
        EXPECT_EQ(bar->text(), QStringLiteral("The grill event could not be saved. Try again."));
        auto *card = find<SharedGrillRunCard>(QStringLiteral("grill-event-e"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->capacity(), 2);
        EXPECT_TRUE(find<ClickableWidget>(QStringLiteral("grill-event-reminder-e"))->isChecked());
        // Ends this case's screen before the next one refills the lists it was built on.
        screen.reset();
        journal->clear();
    }
}

TEST_F(PlannerHubTest, SavingARunAsAnEventCreatesItFromTheRun)
{
    // The grill offers 4 but the run has three plans, so the capacity checked below is the smaller
    // number, 3.
    grills->profiles = {GrillProfile(QStringLiteral("g"), QStringLiteral("Weber"), GrillType::Charcoal, 4, true, hubAt(8))};
    plans->plans = {hubPlan("a", hubAt(18)), hubPlan("b", hubAt(18)), hubPlan("c", hubAt(18))};
    open(true);
    auto *card = find<SharedGrillRunCard>(QStringLiteral("shared-grill-run-%1").arg(hubAt(18).toMSecsSinceEpoch()));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->capacity(), 3);
    EXPECT_NE(find(QStringLiteral("grill-run-capacity-profile-source")), nullptr);

    click(QStringLiteral("grill-run-save-event"));
    click(QStringLiteral("grill-event-create-confirm"));

    // The new event takes its recipes in the order of the plans, and no reminder call comes with
    // it.
    EXPECT_EQ(*journal, QStringList({QStringLiteral("event-create a,b,c")}));
    // Event cards are named by the event's id, so this key shows that the created event came back
    // from the store and was listed.
    EXPECT_NE(find(QStringLiteral("grill-event-new")), nullptr);
}

} // namespace
