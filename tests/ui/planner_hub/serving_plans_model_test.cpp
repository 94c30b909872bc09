/*
 * Checks, without any widget, how plans and events become the ordered cards of the serving plans
 * list and how a shared run settles on its capacity. The grouping is compared as a list of keys,
 * so each case tests the order as well as the content. The capacity is tested both on its first
 * value and through update(), which gets the inputs from before and after a change. Case names
 * appear in the failure texts.
 */
#include "hub_fakes.h"
#include "ui/planner/view_models/serving_plans_model.h"

#include <gtest/gtest.h>

namespace {

// The key a run gets from its serving time alone, so the plans sharing an hour lead to one key.
QString runKey(int hour) { return QStringLiteral("shared-grill-run-%1").arg(hubAt(hour).toMSecsSinceEpoch()); }

// Turns the cards into strings in their order. An incomplete event has the same key as a complete
// one, so its kind is put in front or the difference would be lost.
QStringList keysOf(const std::vector<ServingPlanCard> &cards)
{
    QStringList keys;
    for (const ServingPlanCard &card : cards) {
        keys << (card.kind == ServingPlanCard::Kind::IncompleteEvent ? QStringLiteral("incomplete:") : QString())
                + card.key;
    }
    return keys;
}

// The input of one grouping and the keys expected from top to bottom.
struct GroupingCase
{
    const char *name;
    std::vector<TimingPlan> plans;
    std::vector<GrillEvent> events;
    QStringList keys;
};

TEST(ServingPlanCards, GroupsPlansIntoEventsRunsAndPlans)
{
    const QString p = QStringLiteral("timing-plan-");
    const QStringList twoAndOne = {QStringLiteral("a"), QStringLiteral("b")};
    // Events come first, then runs by time, then each plan in the order given. A run needs two
    // plans at one time and is hidden only by an event with exactly those plans at that time. In
    // the last case the runs are sorted, 17 before 20, while the plans stay a, b, c, d although a
    // is served later than b.
    const std::vector<GroupingCase> cases = {
        {"two at 18:00 and one at 19:00",
         {hubPlan("a", hubAt(18)), hubPlan("b", hubAt(18)), hubPlan("c", hubAt(19))},
         {},
         {runKey(18), p + "a", p + "b", p + "c"}},
        {"an event covering exactly the 18:00 plans hides the run",
         {hubPlan("a", hubAt(18)), hubPlan("b", hubAt(18)), hubPlan("c", hubAt(19))},
         {hubEvent("e", twoAndOne, hubAt(18))},
         {"grill-event-e", p + "a", p + "b", p + "c"}},
        {"a third 18:00 plan shows the event and the run",
         {hubPlan("a", hubAt(18)), hubPlan("b", hubAt(18)), hubPlan("d", hubAt(18))},
         {hubEvent("e", twoAndOne, hubAt(18))},
         {"grill-event-e", runKey(18), p + "a", p + "b", p + "d"}},
        {"an event at another time does not cover the run",
         {hubPlan("a", hubAt(18)), hubPlan("b", hubAt(18))},
         {hubEvent("e", twoAndOne, hubAt(20))},
         {"grill-event-e", runKey(18), p + "a", p + "b"}},
        {"an event missing a plan is incomplete",
         {hubPlan("a", hubAt(18)), hubPlan("b", hubAt(19))},
         {hubEvent("e", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("gone")}, hubAt(18))},
         {"incomplete:grill-event-e", p + "a", p + "b"}},
        {"runs are ordered by serving time",
         {hubPlan("a", hubAt(20)), hubPlan("b", hubAt(17)), hubPlan("c", hubAt(20)), hubPlan("d", hubAt(17))},
         {},
         {runKey(17), runKey(20), p + "a", p + "b", p + "c", p + "d"}},
    };
    for (const GroupingCase &c : cases) {
        EXPECT_EQ(keysOf(servingPlanCards(c.plans, c.events)), c.keys) << c.name;
    }
}

TEST(ServingPlanCards, EventRunRetimesItsPlansToTheEvent)
{
    // The plans have other times than the event, and the event names b before a, so both the time
    // and the order of the result can be traced to the event.
    const std::vector<TimingPlan> plans = {hubPlan("a", hubAt(18)), hubPlan("b", hubAt(19, 30), true)};
    const GrillEvent event = hubEvent("e", {QStringLiteral("b"), QStringLiteral("a")}, hubAt(20));

    const std::vector<TimingPlan> run = plansForEvent(event, plans);

    ASSERT_EQ(run.size(), 2u);
    // The order follows the event's recipes, not the plan list, where a comes first.
    EXPECT_EQ(run[0].recipeId(), QStringLiteral("b"));
    EXPECT_EQ(run[0].servingAtUtc(), hubAt(20));
    EXPECT_TRUE(run[0].reminderEnabled());
    // Just the serving time is replaced: b, second in the input, keeps its reminder and its time
    // of last change.
    EXPECT_EQ(run[0].updatedAtUtc(), plans[1].updatedAtUtc());
    EXPECT_EQ(run[1].servingAtUtc(), hubAt(20));
}

// The event's capacity goes first, then the primary grill's zones, then 1. The result is held to
// the choices, which are the number of plans but at most 4: five plans offer 4, and an event
// asking for 4 with two plans gets 2.
TEST(SharedGrillRunCapacity, StartsFromTheEventThenThePrimaryGrillWithinTheChoices)
{
    const GrillProfile fourZones(QStringLiteral("g"), QStringLiteral("Weber"), GrillType::Charcoal, 4, true, hubAt(8));
    struct Case
    {
        const char *name;
        std::optional<GrillEvent> event;
        std::optional<GrillProfile> primary;
        int plans;
        int capacity;
        int choices;
    } cases[] = {
        {"three plans, a 4-zone primary grill", std::nullopt, fourZones, 3, 3, 3},
        {"three plans, no primary grill", std::nullopt, std::nullopt, 3, 1, 3},
        {"five plans offer 1-4", std::nullopt, fourZones, 5, 4, 4},
        {"an event's capacity wins over the grill", hubEvent("e", {"a", "b", "c"}, hubAt(18), 2), fourZones, 3, 2, 3},
        {"an event's capacity is limited to its plans", hubEvent("e", {"a", "b"}, hubAt(18), 4), std::nullopt, 2, 2, 2},
    };
    for (const Case &c : cases) {
        const SharedGrillRunCapacity capacity({c.event, c.primary, c.plans});
        EXPECT_EQ(capacity.capacity(), c.capacity) << c.name;
        EXPECT_EQ(grillRunCapacityChoices(c.plans), c.choices) << c.name;
    }
}

TEST(SharedGrillRunCapacity, KeepsAPickedCapacityAndFollowsTheEventsStoredOne)
{
    const GrillProfile twoZones(QStringLiteral("g"), QStringLiteral("Weber"), GrillType::Charcoal, 2, true, hubAt(8));
    SharedGrillRunCapacity unpicked({std::nullopt, std::nullopt, 2});
    // The old inputs must repeat what the object was last given. Nothing was picked, so the new
    // grill counts: two zones for three plans give 2, where no grill had given 1.
    unpicked.update({std::nullopt, std::nullopt, 2}, {std::nullopt, twoZones, 3});
    EXPECT_EQ(unpicked.capacity(), 2) << "a new primary grill re-initialises an unpicked run";

    SharedGrillRunCapacity picked({std::nullopt, twoZones, 3});
    picked.choose(3, false);
    // The grill goes away and a fourth plan joins. An unpicked run would fall back to 1 here; the
    // picked 3 still fits the four plans and stays.
    picked.update({std::nullopt, twoZones, 3}, {std::nullopt, std::nullopt, 4});
    EXPECT_EQ(picked.capacity(), 3) << "a picked capacity survives adding a plan";
    EXPECT_TRUE(picked.isChosen());

    const GrillEvent atTwo = hubEvent("e", {"a", "b", "c"}, hubAt(18), 2);
    const GrillEvent atThree = hubEvent("e", {"a", "b", "c"}, hubAt(18), 3);
    SharedGrillRunCapacity event({atTwo, std::nullopt, 3});
    // Just the event's stored capacity differs between the two inputs, so the change from 2 to 3
    // can come from nowhere else.
    event.update({atTwo, std::nullopt, 3}, {atThree, std::nullopt, 3});
    EXPECT_EQ(event.capacity(), 3) << "the stored capacity comes back from the event";
}

} // namespace
