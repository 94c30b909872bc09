/*
 * Checks the timeline that the engine builds when several recipes must be ready at one serving
 * time on a limited number of cooking lanes and preparation stations. The expected schedules are
 * worked out backwards from serving: cooking goes as late as a lane allows, preparation and
 * heating come before it, and rest and holding fill the time after it. Further tests show that the
 * input order has no influence, that time ranges give two timelines, and that buildEvent selects
 * and retimes plans before it schedules them. The last table pins the validation errors and their
 * order.
 */
#include "core/errors.h"
#include "domain/services/multi_recipe_timing_engine.h"
#include "timing_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

using namespace timing_fixtures;

namespace {

using Phase_ = GrillRunPhase;
// One const engine serves all tests, so both build functions have to work without changing it.
const MultiRecipeTimingEngine engine;

// Lane, station, temperature and grill stay unset here. The helpers below fill in what their phase
// needs, and segment equality then also checks that the engine left the rest unset.
GrillRunSegment segment(GrillRunPhase phase, const char *recipe, QDateTime start, QDateTime end)
{
    GrillRunSegment result{phase, start, end};
    if (recipe) {
        result.recipeId = s(recipe);
    }
    return result;
}

// Lanes count from 0 across all grills in list order. The temperature is expected just where the
// grill or the zone has a target.
GrillRunSegment cook(const char *recipe, QDateTime start, QDateTime end, int lane,
                     std::optional<int> celsius = std::nullopt)
{
    GrillRunSegment result = segment(Phase_::Cooking, recipe, start, end);
    result.cookingLane = lane;
    result.zoneTargetTemperatureCelsius = celsius;
    return result;
}

// Stations count from 0 here. The value stays empty when no preparation capacity is given, as
// preparations may then overlap freely.
GrillRunSegment prep(const char *recipe, QDateTime start, QDateTime end, std::optional<int> station = std::nullopt)
{
    GrillRunSegment result = segment(Phase_::Preparation, recipe, start, end);
    result.preparationLane = station;
    return result;
}

GrillRunSegment rest(const char *recipe, QDateTime start, QDateTime end)
{
    return segment(Phase_::Resting, recipe, start, end);
}

GrillRunSegment hold(const char *recipe, QDateTime start, QDateTime end)
{
    return segment(Phase_::ReadyHold, recipe, start, end);
}

// A null grill stands for the single heating step of an event without grills; with grills, the
// step carries the id of the grill it heats.
GrillRunSegment heat(QDateTime start, QDateTime end, const char *grill = nullptr)
{
    GrillRunSegment result = segment(Phase_::GrillHeating, nullptr, start, end);
    if (grill) {
        result.grillProfileId = s(grill);
    }
    return result;
}

// The worked example: serving 18:00, two lanes, no grills, no ranges.
std::vector<TimingPlan> workedExamplePlans(int preparationOfA = 10)
{
    // The numbers are minutes of preparation, heating, cooking, rest and buffer. A, for example,
    // has 10, 15, 30, 10 and 5.
    return {plan(s("A"), preparationOfA, 15, 30, 10, 5), plan(s("B"), 0, 20, 45, 0, 10),
            plan(s("C"), 5, 10, 20, 10, 0)};
}

TEST(MultiRecipeTimingEngineTest, ReproducesTheWorkedExample)
{
    const MultiRecipeTimingSchedule schedule = engine.build(workedExamplePlans(), 2);

    const GrillRunTimeline &timeline = schedule.conservative();
    // B cooks 45 minutes up to 18:00 on lane 0. A must leave 10 minutes of rest, so it cooks from
    // 17:20 to 17:50 on lane 1. C can use lane 0 until 17:15 or lane 1 until 17:20; it takes the
    // later end, rests until 17:30 and is held until serving. Heating lasts 20 minutes, the
    // longest of the three plans, and ends when the first cook starts at 17:00.
    EXPECT_EQ(timeline.segments(), (std::vector<GrillRunSegment>{
                                       heat(at(16, 40), at(17, 0)),
                                       prep("C", at(16, 55), at(17, 0)),
                                       cook("C", at(17, 0), at(17, 20), 1),
                                       prep("A", at(17, 10), at(17, 20)),
                                       cook("B", at(17, 15), at(18, 0), 0),
                                       cook("A", at(17, 20), at(17, 50), 1),
                                       rest("C", at(17, 20), at(17, 30)),
                                       hold("C", at(17, 30), at(18, 0)),
                                       rest("A", at(17, 50), at(18, 0)),
                                   }));
    // The largest buffer, 10 minutes from B, is taken off the earliest start, 16:40.
    EXPECT_EQ(timeline.startWithBuffer(), at(16, 30));
    EXPECT_TRUE(timeline.hasReadyHold());
    EXPECT_EQ(timeline.cookingSegments().size(), 3u);
    // Without ranges both names refer to the same timeline object, so the addresses are compared,
    // not just the contents.
    EXPECT_EQ(&schedule.exact(), &schedule.conservative());
    EXPECT_FALSE(schedule.usesRanges());
    EXPECT_EQ(schedule.servingAtUtc(), at(18, 0));
    EXPECT_EQ(schedule.preparationCapacity(), std::nullopt);
}

TEST(MultiRecipeTimingEngineTest, ReproducesTheWorkedExampleWithOneStation)
{
    const MultiRecipeTimingSchedule schedule =
        engine.build(workedExamplePlans(25), 2, {.preparationCapacity = 1});

    // With 25 minutes of preparation, A occupies the only station from 16:55 to 17:20. C would
    // like 16:55 to 17:00, just before its cook, but has to move ahead to 16:50. The cooking times
    // stay as they were, and the start with buffer is still set by heating at 16:40.
    EXPECT_EQ(schedule.conservative().segments(), (std::vector<GrillRunSegment>{
                                                      heat(at(16, 40), at(17, 0)),
                                                      prep("C", at(16, 50), at(16, 55), 0),
                                                      prep("A", at(16, 55), at(17, 20), 0),
                                                      cook("C", at(17, 0), at(17, 20), 1),
                                                      cook("B", at(17, 15), at(18, 0), 0),
                                                      cook("A", at(17, 20), at(17, 50), 1),
                                                      rest("C", at(17, 20), at(17, 30)),
                                                      hold("C", at(17, 30), at(18, 0)),
                                                      rest("A", at(17, 50), at(18, 0)),
                                                  }));
    EXPECT_EQ(schedule.conservative().startWithBuffer(), at(16, 30));
    EXPECT_EQ(schedule.preparationCapacity(), 1);
}

// Grills g1 (2 zones, target 220 °C, zone 2 at 300 °C), g2 (1 zone, heating
// set to 0) and g3 (1 zone, never used).
TEST(MultiRecipeTimingEngineTest, PlacesRecipesOnTheirGrillsAndZones)
{
    // The zones add up to 4, the capacity used below. Lanes 0 and 1 are zones 1 and 2 of g1, lane
    // 2 is g2 and lane 3 is g3.
    const std::vector<GrillEventGrill> grills = {
        GrillEventGrill(s("g1"), s("Kettle"), 2, std::nullopt, 220, {{2, 300}}),
        GrillEventGrill(s("g2"), s("Gas"), 1, 0),
        GrillEventGrill(s("g3"), s("Kamado"), 1, 30),
    };
    const std::vector<TimingPlan> plans = {plan(s("r1"), 0, 10, 30, 0, 0), plan(s("r2"), 0, 15, 20, 0, 0),
                                           plan(s("r3"), 0, 5, 40, 5, 0), plan(s("r4"), 0, 0, 10, 10, 0)};

    // r1 and r2 are tied to zone 2 of g1, so r2 has to end at 17:30, when r1 starts, and is then
    // held. r4 has no zone and gets lane 0. The zone target of 300 applies on lane 1, the grill
    // target of 220 on lane 0. g1 heats for 15 minutes, the longest need of its own recipes. g2
    // has no heating step because its explicit 0 overrides the 5 minutes of r3, and g3 has none
    // because nothing cooks on it.
    const MultiRecipeTimingSchedule schedule =
        engine.build(plans, 4,
                     {.grills = grills,
                      .recipeGrillAssignments = {{s("r1"), s("g1")}, {s("r2"), s("g1")}, {s("r3"), s("g2")},
                                                 {s("r4"), s("g1")}},
                      .recipeGrillZoneAssignments = {{s("r1"), 2}, {s("r2"), 2}}});

    // r2 waits for the busy zone 2 although zone 1 is free; r3 stays on g2.
    EXPECT_EQ(schedule.conservative().segments(), (std::vector<GrillRunSegment>{
                                                      heat(at(16, 55), at(17, 10), "g1"),
                                                      cook("r2", at(17, 10), at(17, 30), 1, 300),
                                                      cook("r3", at(17, 15), at(17, 55), 2),
                                                      cook("r1", at(17, 30), at(18, 0), 1, 300),
                                                      hold("r2", at(17, 30), at(18, 0)),
                                                      cook("r4", at(17, 40), at(17, 50), 0, 220),
                                                      rest("r4", at(17, 50), at(18, 0)),
                                                      rest("r3", at(17, 55), at(18, 0)),
                                                  }));
    // No plan has a buffer, so this is simply the start of the first segment.
    EXPECT_EQ(schedule.conservative().startWithBuffer(), at(16, 55));
}

TEST(MultiRecipeTimingEngineTest, OneLaneNeverOverlapsAndHoldsTheEarlierRecipes)
{
    // The ids are neither in cooking order nor in alphabetical order, so a schedule that merely
    // followed the input would not match.
    const std::vector<TimingPlan> plans = {plan(s("z"), 0, 0, 10, 10, 0), plan(s("x"), 0, 0, 30, 0, 0),
                                           plan(s("y"), 0, 0, 20, 10, 0)};

    const GrillRunTimeline &timeline = engine.build(plans, 1).conservative();

    EXPECT_EQ(timeline.cookingSegments(), (std::vector<GrillRunSegment>{
                                              cook("z", at(17, 0), at(17, 10), 0),
                                              cook("y", at(17, 10), at(17, 30), 0),
                                              cook("x", at(17, 30), at(18, 0), 0),
                                          }));
    const auto holds = std::count_if(timeline.segments().begin(), timeline.segments().end(),
                                     [](const GrillRunSegment &g) { return g.phase == Phase_::ReadyHold; });
    // z is done at 17:20 and y at 17:40, rest included, so both wait for 18:00; x comes off the
    // grill at serving time and needs no hold.
    EXPECT_EQ(holds, 2);
    // With no heating minutes in the plans, the step is left out rather than added with zero
    // length.
    EXPECT_FALSE(std::any_of(timeline.segments().begin(), timeline.segments().end(),
                             [](const GrillRunSegment &g) { return g.phase == Phase_::GrillHeating; }));
}

TEST(MultiRecipeTimingEngineTest, EqualRecipesCookInParallelSmallerIdOnLaneZero)
{
    const GrillRunTimeline &timeline =
        engine.build({plan(s("b"), 0, 0, 30, 0, 0), plan(s("a"), 0, 0, 30, 0, 0)}, 2).conservative();

    // b is passed first, yet a gets lane 0: between equal recipes the id decides, not the
    // position.
    EXPECT_EQ(timeline.segments(), (std::vector<GrillRunSegment>{cook("a", at(17, 30), at(18, 0), 0),
                                                                 cook("b", at(17, 30), at(18, 0), 1)}));
    EXPECT_FALSE(timeline.hasReadyHold());
}

TEST(MultiRecipeTimingEngineTest, RangesBuildASeparateExactTimeline)
{
    // Only the heating of a is a range. Its two ends, 10 and 20 minutes, show up as the two
    // different heating steps below.
    const std::vector<TimingPlan> plans = {plan(s("a"), 0, {10, 20}, 30, 0, 5), plan(s("b"), 0, 5, 20, 0, 0)};

    const MultiRecipeTimingSchedule schedule = engine.build(plans, 2);

    EXPECT_TRUE(schedule.usesRanges());
    EXPECT_NE(&schedule.exact(), &schedule.conservative());
    // Cooking of a starts at 17:30 in both timelines. The conservative one allows the full 20
    // minutes of heating, the exact one 10.
    EXPECT_EQ(schedule.conservative().segments().front(), heat(at(17, 10), at(17, 30)));
    EXPECT_EQ(schedule.exact().segments().front(), heat(at(17, 20), at(17, 30)));
    // The heating start of 17:20 less the 5 minute buffer of a.
    EXPECT_EQ(schedule.exact().startWithBuffer(), at(17, 15));
}

// Twelve recipes with ranges over four grills with zone assignments and four
// named stations, as one event.
GrillEvent twelveRecipeEvent(const QStringList &recipeIds)
{
    // Grills and zones are given out by sorted position, so a shuffled id list still leaves each
    // recipe on the same grill. Without this the order test below would compare different events.
    QStringList sorted = recipeIds;
    std::sort(sorted.begin(), sorted.end());
    GrillEvent::GrillAssignments grillOf;
    GrillEvent::ZoneAssignments zoneOf;
    for (int i = 0; i < sorted.size(); ++i) {
        grillOf.insert(sorted[i], s("g%1").arg(i % 4 + 1));
        // With twelve recipes these are positions 0, 3, 6 and 9, which fall on g1, g4, g3 and g2,
        // so each grill has one recipe with a fixed zone. Each grill has a single zone, so 1 is
        // the only valid number.
        if (i % 3 == 0) {
            zoneOf.insert(sorted[i], 1);
        }
    }
    return GrillEvent(GrillEvent::Fields{
        .eventId = s("e"),
        .name = s("Party"),
        .servingAtUtc = at(19, 0),
        .cookingCapacity = 4,
        .preparationCapacity = 4,
        .preparationStationNames = {{1, s("Board")}, {2, s("Sink")}, {3, s("Table")}, {4, s("Bar")}},
        .recipeIds = recipeIds,
        .grills = {GrillEventGrill(s("g1"), s("Kettle"), 1, std::nullopt, 250),
                   GrillEventGrill(s("g2"), s("Gas"), 1, 10),
                   GrillEventGrill(s("g3"), s("Kamado"), 1, std::nullopt, std::nullopt, {{1, 120}}),
                   GrillEventGrill(s("g4"), s("Plancha"), 1)},
        .recipeGrillAssignments = grillOf,
        .recipeGrillZoneAssignments = zoneOf,
        .reminderEnabled = false,
        .createdAtUtc = at(9, 0),
        .updatedAtUtc = at(9, 0),
    });
}

std::vector<TimingPlan> twelvePlans()
{
    std::vector<TimingPlan> plans;
    for (int i = 0; i < 12; ++i) {
        // The padded numbers make text order equal to number order. The different remainders mix
        // the durations: recipe-07 gets 5 to 10 minutes of preparation, 10 to 20 of heating, 35 to
        // 45 of cooking, 10 of rest and 15 of buffer. Heating is a true range for odd numbers
        // only.
        plans.push_back(plan(s("recipe-%1").arg(i, 2, 10, QLatin1Char('0')), {i % 3 * 5, i % 3 * 5 + 5},
                             {10, 10 + i % 2 * 10}, {20 + i % 4 * 5, 30 + i % 4 * 5}, i % 5 * 5, i % 4 * 5,
                             at(12, 0)));
    }
    return plans;
}

TEST(MultiRecipeTimingEngineTest, RecipeOrderOfTheEventAndPlansNeverChangesTheSchedule)
{
    std::vector<TimingPlan> plans = twelvePlans();
    QStringList ids;
    for (const TimingPlan &p : plans) {
        ids << p.recipeId();
    }
    // The plans are timed for 12:00 and the event for 19:00, so this call also depends on
    // buildEvent moving them.
    const MultiRecipeTimingSchedule reference = engine.buildEvent(twelveRecipeEvent(ids), plans);

    // A fixed seed, so that a failing order comes up again on the next run.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(plans.begin(), plans.end(), random);
        // The ids are shuffled apart from the plans, so that the two lists seldom agree and
        // neither order can serve as a hidden tie-breaker.
        std::shuffle(ids.begin(), ids.end(), random);
        const MultiRecipeTimingSchedule schedule = engine.buildEvent(twelveRecipeEvent(ids), plans);
        EXPECT_EQ(schedule.conservative(), reference.conservative());
        EXPECT_EQ(schedule.exact(), reference.exact());
    }
    EXPECT_TRUE(reference.usesRanges());
    EXPECT_EQ(reference.servingAtUtc(), at(19, 0));
}

TEST(MultiRecipeTimingEngineTest, PermutingTheWorkedExampleGivesTheSameSchedule)
{
    std::vector<TimingPlan> plans = workedExamplePlans();
    const GrillRunTimeline reference = engine.build(plans, 2).conservative();
    // next_permutation visits all orders only when it starts from the smallest one, and it needs
    // the same comparison as the sort. For three plans that makes 6 rounds.
    std::sort(plans.begin(), plans.end(), [](const auto &a, const auto &b) { return a.recipeId() < b.recipeId(); });
    do {
        EXPECT_EQ(engine.build(plans, 2).conservative(), reference);
    } while (std::next_permutation(plans.begin(), plans.end(),
                                   [](const auto &a, const auto &b) { return a.recipeId() < b.recipeId(); }));
}

TEST(MultiRecipeTimingEngineTest, BuildEventRetimesTheLatestPlanOfEachRecipe)
{
    GrillEvent::Fields fields = twelveRecipeEvent({s("A"), s("B"), s("C")}).fields();
    // Turns the helper's event into the worked example: capacity 2, no grills, serving at 18:00.
    // The assignments and station names have to go together with the grills and the preparation
    // capacity they depend on, or the constructor would refuse the event.
    fields.cookingCapacity = 2;
    fields.grills.clear();
    fields.recipeGrillAssignments = {};
    fields.recipeGrillZoneAssignments = {};
    fields.preparationCapacity.reset();
    fields.preparationStationNames = {};
    fields.servingAtUtc = at(18, 0);
    const GrillEvent event(fields);

    std::vector<TimingPlan> plans = workedExamplePlans();
    for (TimingPlan &p : plans) {
        // Off the event's 18:00 on purpose; the result can equal the worked example only if
        // buildEvent retimes the plans.
        p = p.withServingAt(at(11, 0));
    }
    // This plan stands first in the list and also has the earlier serving time, so the test
    // doesn't tell which of the two makes it lose.
    plans.insert(plans.begin(), plan(s("A"), 99, 99, 99, 99, 99, at(10, 0))); // overridden by the later plan
    // Its recipe isn't part of the event, so it has to be left out; otherwise it would take up
    // lane time and change the schedule.
    plans.push_back(plan(s("unrelated"), 0, 0, 5, 0, 0, at(8, 0)));

    EXPECT_EQ(engine.buildEvent(event, plans).conservative(), engine.build(workedExamplePlans(), 2).conservative());

    // Plans remain for A, C and the unrelated recipe, so there are still enough of them, but B has
    // none and the event can't be scheduled.
    plans.erase(std::remove_if(plans.begin(), plans.end(), [](const auto &p) { return p.recipeId() == s("B"); }),
                plans.end());
    try {
        engine.buildEvent(event, plans);
        ADD_FAILURE() << "no error";
    } catch (const ArgumentError &error) {
        EXPECT_EQ(error.name(), s("event"));
        EXPECT_EQ(error.message(), s("every event recipe needs an available timing plan"));
    }
}

struct BuildCase
{
    const char *label;
    // Each call is delayed until the test body, where the exception it throws can be caught and
    // compared.
    std::function<MultiRecipeTimingSchedule()> build;
    const char *errorName;
    const char *errorMessage;
};

class MultiRecipeValidationTest : public ::testing::TestWithParam<BuildCase>
{
};

TEST_P(MultiRecipeValidationTest, RaisesTheFirstBrokenRule)
{
    const BuildCase &c = GetParam();
    try {
        c.build();
        ADD_FAILURE() << "no error";
    } catch (const ArgumentError &error) {
        EXPECT_EQ(error.name(), s(c.errorName));
        EXPECT_EQ(error.message(), s(c.errorMessage));
    }
}

// The ids r1, r2 and so on are the ones used by the assignment cases, and the shared serving time
// keeps the plans valid together.
std::vector<TimingPlan> plans(int count)
{
    std::vector<TimingPlan> result;
    for (int i = 1; i <= count; ++i) {
        result.push_back(plan(s("r%1").arg(i), 0, 0, 10, 0, 0));
    }
    return result;
}

// Together these grills have 3 zones, so cases that aim at a later rule pass a capacity of 3; the
// case with 4 fails on the sum itself.
const std::vector<GrillEventGrill> twoGrills = {GrillEventGrill(s("g1"), s("A"), 2), GrillEventGrill(s("g2"), s("B"), 1)};
const char *const zoneRule = "must reference an available zone on the assigned grill";
const char *const assignRule = "must assign every plan to a selected grill";

// One plan with a capacity of 0 breaks two rules, and the number of plans is reported first.
// Unlike the event tests, the zone case without a grill assignment shares its message with a zone
// that is out of range.
INSTANTIATE_TEST_SUITE_P(
    Rules, MultiRecipeValidationTest,
    ::testing::Values(
        BuildCase{"one plan before bad capacity", [] { return engine.build(plans(1), 0); }, "plans",
                  "must contain between 2 and 12 plans"},
        BuildCase{"thirteen plans", [] { return engine.build(plans(13), 2); }, "plans",
                  "must contain between 2 and 12 plans"},
        BuildCase{"capacity 0", [] { return engine.build(plans(2), 0); }, "cookingCapacity", "must be between 1 and 4"},
        BuildCase{"capacity 5", [] { return engine.build(plans(2), 5); }, "cookingCapacity", "must be between 1 and 4"},
        BuildCase{"preparation capacity 5", [] { return engine.build(plans(2), 2, {.preparationCapacity = 5}); },
                  "preparationCapacity", "must be null or between 1 and 4"},
        BuildCase{"grill zones below capacity", [] { return engine.build(plans(2), 4, {.grills = twoGrills}); },
                  "grills", "assigned grill zones must equal cookingCapacity"},
        BuildCase{"another serving time",
                  [] {
                      // One minute is enough to be refused: build, unlike buildEvent, doesn't move
                      // plans to a common time.
                      return engine.build({plan(s("a"), 0, 0, 10, 0, 0), plan(s("b"), 0, 0, 10, 0, 0, at(18, 1))}, 2);
                  },
                  "plans", "must use the same serving time"},
        BuildCase{"a repeated recipe",
                  [] { return engine.build({plan(s("a"), 0, 0, 10, 0, 0), plan(s("a"), 0, 0, 20, 0, 0)}, 2); }, "plans",
                  "must not repeat a recipe"},
        BuildCase{"assignments without grills",
                  [] {
                      // Both plans are assigned, but no grills are passed, so g1 can't be a
                      // selected grill.
                      return engine.build(plans(2), 2, {.recipeGrillAssignments = {{s("r1"), s("g1")}, {s("r2"), s("g1")}}});
                  },
                  "recipeGrillAssignments", assignRule},
        BuildCase{"assignments omitting a recipe",
                  [] {
                      // r2 is left out. An assignment map has to cover all plans or be empty.
                      return engine.build(plans(2), 3,
                                          {.grills = twoGrills, .recipeGrillAssignments = {{s("r1"), s("g1")}}});
                  },
                  "recipeGrillAssignments", assignRule},
        BuildCase{"assignment to another grill",
                  [] {
                      return engine.build(plans(2), 3,
                                          {.grills = twoGrills,
                                           .recipeGrillAssignments = {{s("r1"), s("g1")}, {s("r2"), s("g7")}}});
                  },
                  "recipeGrillAssignments", assignRule},
        BuildCase{"zone 3 on a grill of 2",
                  [] {
                      // The grill map is valid, so the check gets as far as the zones; g1 has only
                      // 2 of them.
                      return engine.build(plans(2), 3,
                                          {.grills = twoGrills,
                                           .recipeGrillAssignments = {{s("r1"), s("g1")}, {s("r2"), s("g2")}},
                                           .recipeGrillZoneAssignments = {{s("r1"), 3}}});
                  },
                  "recipeGrillZoneAssignments", zoneRule},
        BuildCase{"zone without grill assignment",
                  [] { return engine.build(plans(2), 3, {.grills = twoGrills, .recipeGrillZoneAssignments = {{s("r1"), 1}}}); },
                  "recipeGrillZoneAssignments", zoneRule},
        BuildCase{"zone for a recipe without a plan",
                  [] {
                      // Zone 1 exists on both grills, but r9 has neither a plan nor a grill, so
                      // there is nothing to check the zone against.
                      return engine.build(plans(2), 3,
                                          {.grills = twoGrills,
                                           .recipeGrillAssignments = {{s("r1"), s("g1")}, {s("r2"), s("g2")}},
                                           .recipeGrillZoneAssignments = {{s("r9"), 1}}});
                  },
                  "recipeGrillZoneAssignments", zoneRule}),
    LabelName());

} // namespace
