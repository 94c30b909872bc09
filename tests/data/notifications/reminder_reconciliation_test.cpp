/*
 * Checks the startup step that renews reminders from stored plans and grill events. Plans come
 * from a fake repository, events from a callback, and one service object is passed twice to handle
 * both kinds. Plans are read first, and a failure there ends the step before the events are asked
 * for.
 */
#include "core/clock.h"
#include "core/errors.h"
#include "data/repositories/timing_plan_repository.h"
#include "data/services/notifications/local_cook_timer_notification_service.h"
#include "data/services/notifications/reminder_reconciliation.h"
#include "fake_notification_facility.h"
#include "support/day_times.h"
#include "support/fake_timing_plan_repository.h"
#include "support/task_helpers.h"
#include "support/utf8.h"
#include "support/unowned.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

// Values are given by position and many neighbours are integers, so swapping two would still
// compile. Stages and buffer take 70 minutes, which puts the start for an 18:00 serving at 16:50.
TimingPlan plan(const char *recipeId)
{
    return TimingPlan(TimingPlan::Fields{s(recipeId), LocalizedText({{s("hu"), s("Tarja")}}, s("hu")), at(18, 0), 10,
                                         10, 15, 15, 30, 30, 5, 5, 10, true, at(9, 0)});
}

class ReminderReconciliationTest : public ::testing::Test
{
protected:
    FakeNotificationFacility facility;
    ManualClock clock{at(12, 0)};
    LocalCookTimerNotificationService service{unowned(facility), unowned(clock)};
    FakeTimingPlanRepository plans;
};

TEST_F(ReminderReconciliationTest, SchedulesThePlansRemindersAndTimesTheEventsWithTheSamePlans)
{
    plans.plans = {plan("r1"), plan("r2")};
    bool eventsAsked = false;
    // The lambda is a coroutine that reaches eventsAsked through its closure, so the closure must
    // outlive the task; the local variable sees to that.
    FirstGrillEvents events = [&]() -> QCoro::Task<std::vector<GrillEvent>> {
        eventsAsked = true;
        co_return std::vector<GrillEvent>{};
    };

    runTask(reconcileStartupReminders(AppLocale(s("en")), clock, plans, service, service, events));

    ASSERT_EQ(facility.scheduled.size(), 2u);
    EXPECT_EQ(facility.scheduled[0].content.id, notificationIdForTimingPlan(s("r1")));
    EXPECT_EQ(facility.scheduled[0].dueAt, at(16, 50));
    EXPECT_TRUE(eventsAsked);
}

TEST_F(ReminderReconciliationTest, AnUnreadablePlanListEndsTheStepBeforeTheEvents)
{
    // The stored exception takes the place of the plan list, and the caller receives it as a
    // StateError.
    plans.watchFailure = std::make_exception_ptr(StateError(s("unreadable")));
    bool eventsAsked = false;
    FirstGrillEvents events = [&]() -> QCoro::Task<std::vector<GrillEvent>> {
        eventsAsked = true;
        co_return std::vector<GrillEvent>{};
    };

    expectThrows<StateError>(reconcileStartupReminders(AppLocale(s("en")), clock, plans, service, service, events));

    EXPECT_FALSE(eventsAsked);
    EXPECT_TRUE(facility.scheduled.empty());
}

} // namespace
