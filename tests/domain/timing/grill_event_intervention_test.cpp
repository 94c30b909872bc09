/*
 * Checks how a grill event picks the one step that needs attention at a given moment, and the text
 * key that names a step. Each table row gives segments, the keys already ticked off and a clock
 * time, and expects a state, a chosen segment, a count and a distance in minutes. The checked set
 * holds the same keys that grillEventStepKey builds, so the table relies on the key format tested
 * first.
 */
#include "domain/services/grill_event_intervention.h"
#include "domain/services/grill_event_step_key.h"
#include "timing_fixtures.h"

#include <gtest/gtest.h>

using namespace timing_fixtures;

namespace {

using State = GrillEventInterventionState;
using std::chrono::minutes;

// A null recipe or grill leaves that id unset, which is what makes the key fall back from recipe
// to grill to the fixed word "event".
GrillRunSegment step(GrillRunPhase phase, const char *recipe, const char *grill, QDateTime start, QDateTime end)
{
    GrillRunSegment segment{phase, start, end};
    if (recipe) {
        segment.recipeId = s(recipe);
    }
    if (grill) {
        segment.grillProfileId = s(grill);
    }
    return segment;
}

GrillRunSegment cookR(const char *recipe, QDateTime start, QDateTime end)
{
    return step(GrillRunPhase::Cooking, recipe, nullptr, start, end);
}

GrillRunSegment heatG(const char *grill, QDateTime start, QDateTime end)
{
    return step(GrillRunPhase::GrillHeating, nullptr, grill, start, end);
}

TEST(GrillEventStepKeyTest, NamesThePhaseAndTheRecipeElseTheGrillElseTheEvent)
{
    const QDateTime t = at(17, 0);
    EXPECT_EQ(grillEventStepKey(cookR("r1", t, t)), s("cook:r1"));
    EXPECT_EQ(grillEventStepKey(heatG("g1", t, t)), s("heat:g1"));
    EXPECT_EQ(grillEventStepKey(heatG(nullptr, t, t)), s("heat:event"));
    EXPECT_EQ(grillEventStepKey(step(GrillRunPhase::Preparation, "r2", nullptr, t, t)), s("prepare:r2"));
    EXPECT_EQ(grillEventStepKey(step(GrillRunPhase::Resting, "r2", nullptr, t, t)), s("rest:r2"));
    EXPECT_EQ(grillEventStepKey(step(GrillRunPhase::ReadyHold, "r2", nullptr, t, t)), s("hold:r2"));
}

struct InterventionCase
{
    const char *label;
    std::vector<GrillRunSegment> segments;
    QSet<QString> checked;
    QDateTime now;
    State state;
    const char *key; // the chosen segment's step key; null for none
    // When something is overdue or running, both kinds are counted together; for Upcoming, just
    // the steps that share the earliest start.
    int count;
    // Minutes since the end when Overdue, until the end when Active, until the start when
    // Upcoming.
    int offsetMinutes;
};

class GrillEventInterventionTest : public ::testing::TestWithParam<InterventionCase>
{
};

TEST_P(GrillEventInterventionTest, PicksTheTaskToAttendTo)
{
    const InterventionCase &c = GetParam();

    const GrillEventIntervention result = GrillEventIntervention::evaluate(c.checked, c.now, c.segments);

    EXPECT_EQ(result.state(), c.state);
    EXPECT_EQ(result.segment().has_value(), c.key != nullptr);
    // EXPECT_EQ doesn't stop the test, so the optional is checked again before it is dereferenced.
    if (c.key && result.segment()) {
        EXPECT_EQ(grillEventStepKey(*result.segment()), s(c.key));
    }
    EXPECT_EQ(result.count(), c.count);
    EXPECT_EQ(result.timingOffset(), minutes(c.offsetMinutes));
    EXPECT_EQ(result.evaluatedAt(), c.now);
    // QDateTime equality compares instants, so a local time would pass the line above; the time
    // spec needs its own check.
    EXPECT_EQ(result.evaluatedAt().timeSpec(), Qt::UTC);
}

// At 18:10 b is 20 minutes late, a is 10 minutes late and c is running: b is chosen, with count 3
// and offset 20. Once b is checked, a takes over with count 2 and offset 10.
const std::vector<GrillRunSegment> overdueThreeSegments = {
    cookR("a", at(17, 0), at(18, 0)), cookR("b", at(17, 0), at(17, 50)), cookR("c", at(18, 0), at(18, 30))};

// Both boundaries belong to the later state: a step starting now is Active, one ending now is
// Overdue by 0. Ties go by the whole key, not the bare id: b and a both run from 19:00 to 19:20,
// yet cook:b wins because it sorts before heat:a. The step starting at 19:30 stays out of that
// count of 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrillEventInterventionTest,
    ::testing::Values(
        InterventionCase{"no segments", {}, {}, at(18, 0), State::Complete, nullptr, 0, 0},
        InterventionCase{"everything checked",
                         {cookR("a", at(17, 0), at(17, 30))},
                         {s("cook:a")},
                         at(18, 0),
                         State::Complete,
                         nullptr,
                         0,
                         0},
        InterventionCase{"two overdue and one running: the earliest end",
                         overdueThreeSegments, {}, at(18, 10), State::Overdue, "cook:b", 3, 20},
        InterventionCase{"overdue ties go to the smaller key",
                         {heatG("g1", at(16, 0), at(17, 0)), cookR("r1", at(16, 30), at(17, 0))},
                         {},
                         at(17, 5),
                         State::Overdue,
                         "cook:r1",
                         2,
                         5},
        InterventionCase{"end equal to now is overdue",
                         {cookR("a", at(17, 0), at(17, 30))}, {}, at(17, 30), State::Overdue, "cook:a", 1, 0},
        InterventionCase{"start equal to now is active",
                         {cookR("a", at(17, 0), at(17, 30)), cookR("b", at(17, 10), at(17, 20))},
                         {},
                         at(17, 10),
                         State::Active,
                         "cook:b",
                         2,
                         10},
        InterventionCase{"three starting together: the first to end, then the smaller key",
                         {cookR("c", at(19, 0), at(19, 40)), cookR("b", at(19, 0), at(19, 20)),
                          heatG("a", at(19, 0), at(19, 20)), cookR("d", at(19, 30), at(19, 35))},
                         {},
                         at(18, 0),
                         State::Upcoming,
                         "cook:b",
                         3,
                         60},
        InterventionCase{"a checked overdue step is never chosen",
                         overdueThreeSegments, {s("cook:b")}, at(18, 10), State::Overdue, "cook:a", 2, 10}),
    LabelName());

TEST(GrillEventInterventionTest, EvaluatesInUtc)
{
    // The same instant as 17:10 UTC, so 20 minutes remain until 17:30 whatever zone the caller
    // uses.
    const QDateTime localNow = at(17, 10).toTimeZone(QTimeZone("Europe/Budapest"));

    const GrillEventIntervention result =
        GrillEventIntervention::evaluate({}, localNow, {cookR("a", at(17, 0), at(17, 30))});

    EXPECT_EQ(result.state(), State::Active);
    EXPECT_EQ(result.evaluatedAt().timeSpec(), Qt::UTC);
    EXPECT_EQ(result.timingOffset(), minutes(20));
}

} // namespace
