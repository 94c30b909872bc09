/*
 * Checks how two planner view models report failures of their stores, using the in-memory hub
 * fakes. The events model is fed by a watch, keeps its list when a read fails, and records refused
 * writes apart from read failures. The grill profile model loads on request and drops its list
 * when a read fails. In both, the next successful read clears the failure.
 */
#include "hub_fakes.h"
#include "support/task_helpers.h"
#include "ui/planner/view_models/grill_events_view_model.h"
#include "ui/planner/view_models/planner_grill_profile_view_model.h"

#include <gtest/gtest.h>

namespace {

TEST(GrillEventsViewModelFailure, AFailedReadKeepsTheEventsSaysWhyAndTheNextListClearsIt)
{
    auto events = std::make_shared<HubEvents>(std::make_shared<QStringList>());
    // Filled before load(), as the store delivers its list the moment the model starts to watch.
    events->events = {hubEvent(QStringLiteral("e"), {QStringLiteral("a"), QStringLiteral("b")}, hubAt(18))};
    // The clock stands at 12:00, six hours before the event is served.
    GrillEventsViewModel model(events, std::make_shared<ManualClock>(hubAt(12)));
    model.load();
    ASSERT_EQ(model.state(), LoadState::Ready);
    EXPECT_EQ(model.failure(), std::nullopt);

    // Calls the error callback the model handed over when it began to watch. A DatabaseError comes
    // out as a Storage failure with the same message.
    events->fail(std::make_exception_ptr(DatabaseError(10, QStringLiteral("disk I/O error"))));

    EXPECT_EQ(model.state(), LoadState::Failed);
    EXPECT_EQ(model.failure(), (Failure{FailureKind::Storage, QStringLiteral("disk I/O error")}));
    // The event from before the failure is still there, although the state is now Failed.
    ASSERT_EQ(model.events().size(), 1u);

    events->events.clear();
    events->publish();
    EXPECT_EQ(model.state(), LoadState::Ready);
    EXPECT_EQ(model.failure(), std::nullopt);
    EXPECT_TRUE(model.events().empty());
}

// Each write the store refuses ends in a result that says so, its failure kept.
TEST(GrillEventsViewModelFailure, ARefusedWriteIsKeptAndReturnedAsFailed)
{
    auto events = std::make_shared<HubEvents>(std::make_shared<QStringList>());
    const GrillEvent event = hubEvent(QStringLiteral("e"), {QStringLiteral("a"), QStringLiteral("b")}, hubAt(18));
    events->events = {event};
    GrillEventsViewModel model(events, std::make_shared<ManualClock>(hubAt(12)));
    model.load();
    // Set after loading, so only the writes below are refused. The store throws a StateError,
    // hence the State kind in the expected failure.
    events->failWrites = true;
    const Failure diskFull{FailureKind::State, QStringLiteral("disk full")};

    // Only the serving time is filled in, so this asks to move the event from 18:00 to 19:00.
    GrillEventsViewModel::Update later;
    later.servingAtUtc = hubAt(19);
    EXPECT_EQ(runTask(model.update(event, later)), GrillEventWriteResult::Failed);
    EXPECT_EQ(model.writeFailure(), diskFull);
    EXPECT_EQ(runTask(model.remove(QStringLiteral("e"))), GrillEventWriteResult::Failed);
    // A creation has no event to return when it fails, so its result is empty and the reason is
    // found only in writeFailure().
    EXPECT_EQ(runTask(model.create({QStringLiteral("New"), hubAt(18), 2, std::nullopt, {}, event.recipeIds(), {}, {}, {}})),
              std::nullopt);
    EXPECT_EQ(model.writeFailure(), diskFull);
    ASSERT_EQ(model.events().size(), 1u);
    // Still 18:00: the store refuses before it changes its list, and the model does not show the
    // new time ahead of the store.
    EXPECT_EQ(model.events().front().servingAtUtc(), hubAt(18));

    // A copy the event refuses fails the same way, without reaching the store.
    events->failWrites = false;
    GrillEventsViewModel::Update tooMany;
    // The event does not accept a capacity of 9. Since the store would take writes again, the
    // Invalid kind below shows that the failure comes from the event's own check.
    tooMany.cookingCapacity = 9;
    EXPECT_EQ(runTask(model.update(event, tooMany)), GrillEventWriteResult::Failed);
    EXPECT_EQ(model.writeFailure()->kind, FailureKind::Invalid);
}

TEST(PlannerGrillProfileViewModelFailure, AFailedReadEmptiesTheGrillsUntilAReadSucceeds)
{
    auto grills = std::make_shared<HubGrills>();
    grills->profiles = {
        GrillProfile(QStringLiteral("g"), QStringLiteral("Weber"), GrillType::Charcoal, 4, true, hubAt(8))};
    PlannerGrillProfileViewModel model(grills);
    runTask(model.load());
    // Makes sure there is a primary grill to lose, otherwise the check after the failed read would
    // prove nothing.
    ASSERT_TRUE(model.primaryProfile());

    grills->failLoad = true;
    runTask(model.load());

    EXPECT_EQ(model.state(), LoadState::Failed);
    EXPECT_EQ(model.failure(), (Failure{FailureKind::Storage, QStringLiteral("disk I/O error")}));
    // Unlike the events model, this one does not keep its old list, so no primary grill is offered
    // after a failed read.
    EXPECT_TRUE(model.profiles().empty());
    EXPECT_FALSE(model.primaryProfile());

    // The same model recovers by loading again, and the profile the store still holds is back.
    grills->failLoad = false;
    runTask(model.load());
    EXPECT_EQ(model.state(), LoadState::Ready);
    EXPECT_EQ(model.failure(), std::nullopt);
    ASSERT_TRUE(model.primaryProfile());
    EXPECT_EQ(model.primaryProfile()->name(), QStringLiteral("Weber"));
}

} // namespace
