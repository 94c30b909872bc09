/*
 * Tests two planner view models without a database or a real notification system. The timing plan
 * tests fill a fake repository, load the model and then run its tasks to completion, reading the
 * outcome from the repository's records and the fake facility's pending notifications. A manual
 * clock standing at noon makes update times predictable. The grill event tests need no model
 * object: they pass an event, a set of changes and a time to a free function and compare the event
 * it returns.
 */
#include "core/clock.h"
#include "core/errors.h"
#include "data/notifications/fake_notification_facility.h"
#include "data/repositories/timing_plan_repository.h"
#include "data/services/notifications/local_cook_timer_notification_service.h"
#include "support/fake_timing_plan_repository.h"
#include "support/task_helpers.h"
#include "support/utf8.h"
#include "ui/planner/view_models/grill_events_view_model.h"
#include "ui/planner/view_models/timing_plans_view_model.h"
#include "support/unowned.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

QDateTime at(int hour, int minute) { return QDateTime(QDate(2030, 6, 14), QTime(hour, minute), Qt::UTC); }

// No time in the plan is 12:00, so an update time of noon found after a save must have come from
// the clock.
TimingPlan plan(const char *recipeId, bool reminder)
{
    return TimingPlan(TimingPlan::Fields{s(recipeId), LocalizedText({{s("en"), s("Ribs")}}, s("en")), at(18, 0), 10, 10,
                                         15, 15, 30, 30, 5, 5, 10, reminder, at(9, 0)});
}

class TimingPlansViewModelTest : public ::testing::Test
{
protected:
    // The order of these members matters. The service is built from the facility and the clock,
    // and the model from the store, the service and the clock, so each must be declared after what
    // it uses. Destruction runs the other way round, which keeps the facility alive until the
    // model and the service are gone.
    std::shared_ptr<FakeTimingPlanRepository> store = std::make_shared<FakeTimingPlanRepository>();
    FakeNotificationFacility facility;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(at(12, 0));
    std::shared_ptr<LocalCookTimerNotificationService> notifications =
        std::make_shared<LocalCookTimerNotificationService>(unowned(facility), clock);
    TimingPlansViewModel model{store, notifications, clock};
};

TEST_F(TimingPlansViewModelTest, DisablingRemindersStopsAtTheFailingSaveAndThrows)
{
    store->plans = {plan("r1", true), plan("r2", true), plan("r3", true), plan("r4", false)};
    facility.addPending(notificationIdForTimingPlan(s("r1")));
    facility.addPending(notificationIdForTimingPlan(s("r3")));
    model.load();
    // The second save fails: r1 is stored, r2 throws and r3 is never reached. r4 has no reminder
    // to disable.
    store->failingSave = 2;

    EXPECT_THROW(runTask(model.disableReminders({s("r1"), s("r2"), s("r3"), s("r4")})), StateError);

    ASSERT_EQ(store->saved.size(), 1u);
    EXPECT_EQ(store->saved[0].recipeId(), s("r1"));
    EXPECT_FALSE(store->saved[0].reminderEnabled());
    EXPECT_EQ(store->saved[0].updatedAtUtc(), at(12, 0));
    // The notification of r1 is withdrawn along with its save, while that of r3 stays pending
    // because the run stopped before it.
    EXPECT_FALSE(facility.pendingById.contains(notificationIdForTimingPlan(s("r1"))));
    EXPECT_TRUE(facility.pendingById.contains(notificationIdForTimingPlan(s("r3"))));
}

TEST_F(TimingPlansViewModelTest, DisablingRemindersLeavesPlansWithoutOneAndUnknownIdsAlone)
{
    store->plans = {plan("r1", false), plan("r2", true)};
    model.load();

    // r1 has no reminder and "missing" is not among the loaded plans, so neither may cause a save
    // or a cancellation. r2 has a reminder but was not asked for.
    runTask(model.disableReminders({s("r1"), s("missing")}));

    EXPECT_EQ(store->saveCalls, 0);
    EXPECT_TRUE(facility.cancelled.empty());
}

TEST_F(TimingPlansViewModelTest, AFailedDeliveryKeepsTheLastPlansAndALaterListIsReadyAgain)
{
    store->plans = {plan("r1", true)};
    model.load();
    ASSERT_EQ(model.state(), LoadState::Ready);

    // The error arrives after a good list, and the one plan already shown must survive it.
    store->fail(std::make_exception_ptr(StateError(s("unreadable"))));
    EXPECT_EQ(model.state(), LoadState::Failed);
    EXPECT_EQ(model.failure(), (Failure{FailureKind::State, s("unreadable")}));
    EXPECT_EQ(model.plans().size(), 1u);

    // An empty list is still a successful delivery: the state returns to Ready, the failure is
    // cleared and the old plan goes.
    store->deliver({});
    EXPECT_EQ(model.state(), LoadState::Ready);
    EXPECT_EQ(model.failure(), std::nullopt);
    EXPECT_TRUE(model.plans().empty());
}

TEST_F(TimingPlansViewModelTest, DeletingIgnoresAFailedCancellation)
{
    model.load();
    // The notification is secondary here: a facility that cannot cancel must not make the deletion
    // throw.
    facility.failCancel = true;
    EXPECT_NO_THROW(runTask(model.remove(s("r1"))));
}

// The starting event has a preparation capacity of 2 and two named stations, so every row of the
// table below can show whether they were kept, replaced or cleared.
GrillEvent event()
{
    GrillEvent::Fields fields;
    fields.eventId = s("e1");
    fields.name = s("Sunday");
    fields.servingAtUtc = at(18, 0);
    fields.cookingCapacity = 2;
    fields.preparationCapacity = 2;
    fields.preparationStationNames = {{1, s("Counter")}, {2, s("Table")}};
    fields.recipeIds = {s("a"), s("b")};
    fields.createdAtUtc = at(8, 0);
    fields.updatedAtUtc = at(8, 0);
    return GrillEvent(fields);
}

TEST(GrillEventsViewModelUpdate, ReplacesThePreparationCapacityAsTheFlagSays)
{
    const GrillEvent::StationNames given{{1, s("Sink")}};
    struct Case
    {
        bool replace;
        std::optional<int> capacity;
        std::optional<GrillEvent::StationNames> names;
        std::optional<int> expectedCapacity;
        GrillEvent::StationNames expectedNames;
    };
    // Without the flag, an absent value means "leave as it is": the first row keeps 2 and both
    // names, the second takes 1 and the given name. With the flag, an absent capacity clears the
    // old one, and the given names go with it. In the last row the capacity becomes 3 and, as no
    // names are given, the old ones are dropped.
    const Case cases[] = {
        {false, std::nullopt, std::nullopt, 2, {{1, s("Counter")}, {2, s("Table")}}},
        {false, 1, given, 1, given},
        {true, std::nullopt, given, std::nullopt, {}},
        {true, 3, std::nullopt, 3, {}},
    };
    for (const Case &c : cases) {
        GrillEventsViewModel::Update changes;
        changes.replacePreparationCapacity = c.replace;
        changes.preparationCapacity = c.capacity;
        changes.preparationStationNames = c.names;

        const GrillEvent updated = updatedGrillEvent(event(), changes, at(10, 0));

        EXPECT_EQ(updated.preparationCapacity(), c.expectedCapacity);
        EXPECT_EQ(updated.preparationStationNames(), c.expectedNames);
        EXPECT_EQ(updated.updatedAtUtc(), at(10, 0));
        EXPECT_EQ(updated.eventId(), s("e1"));
    }
}

TEST(GrillEventsViewModelUpdate, AReminderChangeAltersOnlyTheReminderAndTheUpdateTime)
{
    GrillEventsViewModel::Update changes;
    changes.reminderEnabled = true;

    const GrillEvent updated = updatedGrillEvent(event(), changes, at(10, 0));

    // Starts from the fields of an identical event and alters just two, so comparing whole events
    // catches a change to any other field that equality covers.
    GrillEvent::Fields expected = event().fields();
    expected.reminderEnabled = true;
    expected.updatedAtUtc = at(10, 0);
    EXPECT_EQ(updated, GrillEvent(expected));
}

} // namespace
