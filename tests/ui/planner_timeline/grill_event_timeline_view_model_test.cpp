/*
 * Runs the timeline's view model against in-memory stores and checks what it exposes as data
 * arrives, disappears, fails or is written. The stores call back inside the test's own call, so
 * most expectations follow the triggering line directly. Writes are coroutines, which runTask
 * finishes or a closed gate holds midway. The last two tests cover the duration and status texts,
 * whose language is set beforehand through prepareUiForTest, not passed as an argument.
 */
#include "timeline_fixture.h"

#include "domain/services/grill_event_step_key.h"
#include "support/task_helpers.h"
#include "support/ui_test_setup.h"
#include "ui/planner/view_models/grill_event_timeline_view_model.h"

#include <gtest/gtest.h>

using namespace timeline_test;
using State = LoadState;

namespace {

// The stores are shared with the view model, so a test can still change them, deliver through them
// or read their counters after make().
class TimelineViewModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareUiForTest();
        events->events = {event()};
        // One plan for each recipe the event names; with either missing the model has no schedule.
        plans->plans = {plan("r1", "Ribs"), plan("r2", "Corn")};
    }

    std::unique_ptr<GrillEventTimelineViewModel> make()
    {
        return std::make_unique<GrillEventTimelineViewModel>(
            GrillEventTimelineViewModel::Dependencies{events, plans, progress, nullptr, nullptr}, s("e1"));
    }

    std::shared_ptr<FakeEvents> events = std::make_shared<FakeEvents>();
    std::shared_ptr<FakeTimingPlanRepository> plans = std::make_shared<FakeTimingPlanRepository>();
    std::shared_ptr<FakeProgress> progress = std::make_shared<FakeProgress>();
};

TEST_F(TimelineViewModelTest, LoadsOnlyOnceEventsAndPlansHaveArrivedAndFollowsTheStoredData)
{
    // Holds the plans back while the events still arrive inside load(), which makes the
    // half-loaded state visible.
    plans->deliverAtOnce = false;
    auto model = make();
    model->load();
    EXPECT_EQ(model->loadState(), State::Loading); // events alone are not enough

    plans->deliver(plans->plans);
    ASSERT_EQ(model->loadState(), State::Ready);
    ASSERT_TRUE(model->schedule());
    ASSERT_EQ(model->plans().size(), 2u);
    EXPECT_EQ(model->plans()[0].recipeId(), s("r1"));
    EXPECT_FALSE(model->schedule()->usesRanges());

    plans->deliver({plan("r1", "Ribs")}); // one plan removed
    EXPECT_EQ(model->loadState(), State::Ready); // incomplete: no schedule
    EXPECT_FALSE(model->schedule());

    // The cooking time of r1 is now 30–40 minutes, and one such plan is enough for the whole
    // schedule to use ranges.
    plans->deliver({plan("r2", "Corn"), plan("r1", "Ribs", true)}); // back, now with a range
    ASSERT_EQ(model->loadState(), State::Ready);
    EXPECT_TRUE(model->schedule()->usesRanges());

    // Calls the model's callback directly; the store's own list keeps the event.
    events->deliver({}); // deleted on this device
    EXPECT_EQ(model->loadState(), State::NotFound);
    EXPECT_FALSE(model->event());

    events->deliver({event()}); // back again, through sync for example
    EXPECT_EQ(model->loadState(), State::Ready);
    EXPECT_TRUE(model->schedule());
}

TEST_F(TimelineViewModelTest, AFailingStreamShowsTheErrorAndRetrySubscribesAgain)
{
    auto model = make();
    model->load();
    ASSERT_EQ(model->loadState(), State::Ready);
    ASSERT_TRUE(model->schedule());

    events->fail(std::make_exception_ptr(StateError(s("locked"))));
    EXPECT_EQ(model->loadState(), State::Failed);
    EXPECT_EQ(model->failure(), (Failure{FailureKind::State, s("locked")}));
    EXPECT_TRUE(model->event()); // kept, only hidden

    // The store still holds the event, so the second watch delivers it at once, and that clears
    // the failure.
    model->load();
    EXPECT_EQ(events->watches, 2);
    EXPECT_EQ(model->loadState(), State::Ready);
    EXPECT_EQ(model->failure(), std::nullopt);
    EXPECT_TRUE(model->schedule());
}

TEST_F(TimelineViewModelTest, AStepCheckShowsAtOnceAndAFailedWriteRestoresIt)
{
    auto model = make();
    model->load();
    // A copy, so it stays valid whatever the model does to its schedule during the writes below.
    const GrillRunSegment segment = model->schedule()->conservative().segments().front();
    const QString key = grillEventStepKey(segment);

    // With the gate closed the write stops after it is counted and before it fails, which leaves
    // time to look at the state in between.
    progress->gate.close();
    progress->failWrites = true;
    // A QCoro task starts running when called, so the step is already marked on return; the task
    // is kept to be finished later.
    auto write = model->setStepChecked(segment, true, at(17, 0));
    EXPECT_TRUE(model->checkedStepKeys().contains(key));
    EXPECT_TRUE(model->isStepUpdating(segment));

    // A second tap while the write runs does nothing.
    EXPECT_EQ(runTask(model->setStepChecked(segment, false, at(17, 0))), TimelineActionResult::Unavailable);
    // The count stays at 1 because the second call is turned away before it reaches the store.
    EXPECT_EQ(progress->writes, 1);
    EXPECT_TRUE(model->checkedStepKeys().contains(key));

    // The store now throws before it touches its keys and delivers nothing, so the model itself
    // has to take the check back.
    progress->gate.open();
    EXPECT_EQ(runTask(std::move(write)), TimelineActionResult::Failed);
    EXPECT_EQ(model->actionFailure()->kind, FailureKind::State);
    EXPECT_FALSE(model->checkedStepKeys().contains(key));
    EXPECT_FALSE(model->isStepUpdating(segment));

    progress->failWrites = false;
    EXPECT_EQ(runTask(model->setStepChecked(segment, true, at(17, 0))), TimelineActionResult::Done);
    EXPECT_TRUE(model->checkedStepKeys().contains(key));
    EXPECT_FALSE(model->isStepUpdating(segment));
}

TEST_F(TimelineViewModelTest, ActionsWithoutAnEventAreRefused)
{
    events->events.clear();
    auto model = make();
    model->load();
    ASSERT_EQ(model->loadState(), State::NotFound);
    // Built by hand, since without an event there is no schedule to take a segment from.
    const GrillRunSegment segment{GrillRunPhase::Cooking, at(17, 0), at(17, 30), s("r1")};
    EXPECT_EQ(runTask(model->setStepChecked(segment, true, at(17, 0))), TimelineActionResult::Unavailable);
    EXPECT_EQ(runTask(model->shiftSchedule(5, AppLocale(s("en")), at(17, 0))), TimelineActionResult::Unavailable);
    EXPECT_EQ(runTask(model->addEventToShoppingList()), TimelineActionResult::Unavailable);
    // A refusal is reported by the result alone and leaves no failure behind.
    EXPECT_EQ(model->actionFailure(), std::nullopt);
    EXPECT_EQ(progress->writes, 0);
}

TEST(TimelineFormatTest, DurationsRoundUpToWholeMinutes)
{
    using std::chrono::milliseconds;
    struct Case
    {
        qint64 ms;
        const char *en;
        const char *hu;
    };
    // Whole seconds are taken first, then minutes round up: 60'999 ms is 60 s and gives 1 min,
    // 61'000 ms is 61 s and gives 2. Negative durations show as 0, and from 60 minutes on the
    // hours are split off, so 5'401 s become 91 min, or 1 h 31 min. The expected texts use
    // no-break spaces.
    const Case cases[] = {
        {59'000, "1\u00a0min", "1\u00a0p"},
        {60'000, "1\u00a0min", "1\u00a0p"},
        {60'999, "1\u00a0min", "1\u00a0p"},
        {61'000, "2\u00a0min", "2\u00a0p"},
        {0, "0\u00a0min", "0\u00a0p"},
        {-120'000, "0\u00a0min", "0\u00a0p"},
        {60 * 60'000, "1\u00a0h 0\u00a0min", "1\u00a0ó 0\u00a0p"},
        {90 * 60'000 + 1'000, "1\u00a0h 31\u00a0min", "1\u00a0ó 31\u00a0p"},
        {59 * 60'000 + 500, "59\u00a0min", "59\u00a0p"}, // part of a second is dropped
    };
    for (const char *language : {"en", "hu"}) {
        prepareUiForTest(s(language));
        for (const Case &c : cases) {
            EXPECT_EQ(formatTimelineDuration(milliseconds(c.ms)),
                      s(QString::fromLatin1(language) == s("en") ? c.en : c.hu))
                << c.ms << " " << language;
        }
    }
    // Puts the default language back after the Hungarian round.
    prepareUiForTest();
}

TEST(TimelineFormatTest, StatusLineFollowsStartAndServing)
{
    prepareUiForTest();
    const QDateTime serving = at(18, 0);
    const QDateTime start = at(16, 50);
    // The serving time itself already counts as arrived.
    EXPECT_EQ(timelineStatusLine(at(18, 0), serving, start), s("The planned serving time has arrived"));
    EXPECT_EQ(timelineStatusLine(at(19, 0), serving, start), s("The planned serving time has arrived"));
    EXPECT_EQ(timelineStatusLine(at(15, 0), serving, start), s("Start in 1\u00a0h 50\u00a0min"));
    // The start counts as in progress too, with 70 minutes left until 18:00.
    EXPECT_EQ(timelineStatusLine(at(16, 50), serving, start),
              s("Event in progress · serving in 1\u00a0h 10\u00a0min"));
    prepareUiForTest(s("hu"));
    // 59 seconds remain, which round up to 1 minute.
    EXPECT_EQ(timelineStatusLine(at(17, 59, 1), serving, start),
              s("Az esemény folyamatban · tálalás 1\u00a0p múlva"));
    EXPECT_EQ(timelineStatusLine(at(16, 0), serving, start), s("Kezdés 50\u00a0p múlva"));
    prepareUiForTest();
}

} // namespace
