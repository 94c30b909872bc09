/*
 * Checks which field values TimingPlan accepts, which error it raises first, and how a valid plan
 * handles time zones, ranges and retiming. The parameterised cases each start from the same valid
 * fields, change a few of them and construct the plan. Because the expected name and message
 * belong to a single error, cases that break two rules also pin down the order of the checks.
 */
#include "core/errors.h"
#include "domain/models/timing_plan.h"
#include "timing_fixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace timing_fixtures;

namespace {

// One change to the valid base fields and its expected outcome. When errorName is set,
// errorMessage must be set too, since both are turned into strings for the comparison.
struct PlanCase
{
    const char *label;
    // Receives the fields by reference and edits them in place; what it leaves alone keeps the
    // base values 20, 20, 30, 10 and buffer 15, with each maximum equal to its minimum.
    std::function<void(TimingPlan::Fields &)> change;
    const char *errorName; // null: the plan is valid
    const char *errorMessage;
};

class TimingPlanValidationTest : public ::testing::TestWithParam<PlanCase>
{
};

TEST_P(TimingPlanValidationTest, RaisesTheFirstBrokenRule)
{
    const PlanCase &c = GetParam();
    // Built afresh for each case, so no change carries over into the next.
    TimingPlan::Fields fields = planFields(s("r"), 20, 20, 30, 10, 15);
    c.change(fields);

    if (!c.errorName) {
        EXPECT_NO_THROW(TimingPlan{fields});
        return;
    }
    try {
        TimingPlan{fields};
        // Reached only if the constructor did not throw; without it a missing check would let the
        // case pass unnoticed. An exception of a type other than ArgumentError is not caught here
        // and fails the test as well.
        FAIL() << "no error";
    } catch (const ArgumentError &error) {
        EXPECT_EQ(error.name(), s(c.errorName));
        EXPECT_EQ(error.message(), s(c.errorMessage));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, TimingPlanValidationTest,
    ::testing::Values(
        PlanCase{"smallest valid plan",
                 [](auto &f) {
                     // Minimum and maximum are set together, because lowering one alone would make
                     // a range, and lowering only the maximum would break the minimum rule.
                     // Cooking is the one phase that may not be 0.
                     f.preparationMinutes = f.preparationMaximumMinutes = 0;
                     f.grillHeatingMinutes = f.grillHeatingMaximumMinutes = 0;
                     f.restingMinutes = f.restingMaximumMinutes = 0;
                     f.cookingMinutes = f.cookingMaximumMinutes = 1;
                 },
                 nullptr, nullptr},
        PlanCase{"negative preparation", [](auto &f) { f.preparationMinutes = -1; }, "preparationMinutes",
                 "must be between 0 and 1440"},
        PlanCase{"cooking of zero", [](auto &f) { f.cookingMinutes = 0; }, "cookingMinutes",
                 "must be between 1 and 1440"},
        PlanCase{"cooking maximum of zero is ranged before compared",
                 [](auto &f) { f.cookingMaximumMinutes = 0; }, "cookingMaximumMinutes",
                 "must be between 1 and 1440"},
        PlanCase{"maximum above 1440 is ranged before compared",
                 [](auto &f) { f.restingMaximumMinutes = 1441; }, "restingMaximumMinutes",
                 "must be between 0 and 1440"},
        PlanCase{"maximum equal to minimum", [](auto &f) { f.grillHeatingMaximumMinutes = 20; }, nullptr, nullptr},
        PlanCase{"maximum one below minimum", [](auto &f) { f.grillHeatingMaximumMinutes = 19; },
                 "grillHeatingMaximumMinutes", "must be >= minimum"},
        PlanCase{"preparation maximum below minimum comes first",
                 [](auto &f) {
                     // Two faults at once: a maximum of 5 under the minimum of 20, and cooking of
                     // 0. Expecting the first shows that preparation is fully checked, comparison
                     // included, before cooking is looked at.
                     f.preparationMaximumMinutes = 5;
                     f.cookingMinutes = 0;
                 },
                 "preparationMaximumMinutes", "must be >= minimum"},
        PlanCase{"buffer of 480", [](auto &f) { f.bufferMinutes = 480; }, nullptr, nullptr},
        PlanCase{"buffer of 481", [](auto &f) { f.bufferMinutes = 481; }, "bufferMinutes",
                 "must be between 0 and 480"},
        PlanCase{"maxima summing to 2880",
                 [](auto &f) {
                     // 4 x 720 = 2880 is exactly the limit. The buffer of 480 would take the sum
                     // to 3360, so this case passes only if the buffer is left out of it.
                     f.preparationMaximumMinutes = f.grillHeatingMaximumMinutes = 720;
                     f.cookingMaximumMinutes = f.restingMaximumMinutes = 720;
                     f.bufferMinutes = 480;
                 },
                 nullptr, nullptr},
        PlanCase{"maxima summing to 2881 even with a full buffer",
                 [](auto &f) {
                     // 721 + 3 x 720 = 2881, one minute over, while each phase is still within its
                     // own limit of 1440; only the check on the sum can fail.
                     f.preparationMaximumMinutes = 721;
                     f.grillHeatingMaximumMinutes = f.cookingMaximumMinutes = f.restingMaximumMinutes = 720;
                     f.bufferMinutes = 480;
                 },
                 "workMinutes", "must be <= 2880"},
        PlanCase{"serving time without an instant", [](auto &f) { f.servingAtUtc = QDateTime(); }, "servingAtUtc",
                 "must be a valid instant"}),
    LabelName());

TEST(TimingPlanTest, ConvertsInstantsToUtcAndKeepsTheInstant)
{
    // Budapest is on summer time in June, two hours ahead of UTC, so 20:00 there is 18:00 UTC.
    const QDateTime local(QDate(2025, 6, 14), QTime(20, 0), QTimeZone("Europe/Budapest"));
    TimingPlan::Fields fields = planFields(s("r"), 0, 0, 10, 0, 0);
    fields.servingAtUtc = local;
    fields.updatedAtUtc = local;

    const TimingPlan plan(fields);

    // The time spec needs its own check: QDateTime equality compares instants, so the comparison
    // below would also hold for an unconverted local time.
    EXPECT_EQ(plan.servingAtUtc().timeSpec(), Qt::UTC);
    EXPECT_EQ(plan.updatedAtUtc().timeSpec(), Qt::UTC);
    EXPECT_EQ(plan.servingAtUtc(), at(18, 0));
}

TEST(TimingPlanTest, RangesTotalsAndRetiming)
{
    const TimingPlan single = plan(s("r"), 20, 20, 30, 10, 15);
    const TimingPlan restRange = plan(s("r"), 20, 20, 30, {10, 12}, 15);
    const TimingPlan cookRange = plan(s("r"), 20, 20, {30, 45}, 10, 15);

    EXPECT_FALSE(single.hasAnyRange());
    EXPECT_TRUE(restRange.hasAnyRange());
    EXPECT_EQ(single.totalMinutes(), 95);
    // The total takes the maxima and includes the buffer: 20 + 20 + 45 + 10 + 15 = 110, against 95
    // for the flat plan.
    EXPECT_EQ(cookRange.totalMinutes(), 110);
    EXPECT_EQ(cookRange.cookingMinutes(TimingEstimate::Conservative), 45);
    EXPECT_EQ(cookRange.cookingMinutes(TimingEstimate::Exact), 30);

    const TimingPlan moved = cookRange.withServingAt(at(19, 30));
    EXPECT_EQ(moved.servingAtUtc(), at(19, 30));
    // Moving to 19:30 and back must restore an equal plan, so retiming may not disturb other
    // compared fields such as the cooking range.
    EXPECT_EQ(moved.withServingAt(at(18, 0)), cookRange);
}

} // namespace
