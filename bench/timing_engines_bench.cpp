// Time to build the schedules the planner and the event timeline rebuild on
// every change: one recipe's plan, and a full twelve-recipe event.

#include "domain/models/grill_event.h"
#include "domain/models/timing_plan.h"
#include "domain/services/multi_recipe_timing_engine.h"
#include "domain/services/timing_engine.h"

#include <benchmark/benchmark.h>

namespace {

// The date and the zone are fixed, so a run does not depend on the day or the machine's time zone.
QDateTime at(int hour, int minute)
{
    return QDateTime(QDate(2025, 6, 14), QTime(hour, minute), Qt::UTC);
}

// The seed alone decides the durations, so equal arguments give equal plans. Seed 3 gives 25
// minutes of preparation, 25 of heating, 50 of cooking, no rest and a 15-minute buffer.
TimingPlan makePlan(const QString &recipeId, int seed, bool ranges)
{
    // The remainder binds before the sum, so the spread is 5, 10 or 15 minutes. Without ranges it
    // is 0 and each maximum equals its minimum; seed 3 with ranges cooks for 50 to 55 minutes.
    const int spread = ranges ? 5 + seed % 3 * 5 : 0;
    return TimingPlan(TimingPlan::Fields{
        .recipeId = recipeId,
        .recipeTitle = LocalizedText({{QStringLiteral("hu"), recipeId}}, QStringLiteral("hu")),
        .servingAtUtc = at(19, 0),
        .preparationMinutes = 10 + seed % 4 * 5,
        .preparationMaximumMinutes = 10 + seed % 4 * 5 + spread,
        .grillHeatingMinutes = 15 + seed % 2 * 10,
        .grillHeatingMaximumMinutes = 15 + seed % 2 * 10 + spread,
        .cookingMinutes = 20 + seed % 5 * 10,
        .cookingMaximumMinutes = 20 + seed % 5 * 10 + spread,
        .restingMinutes = seed % 3 * 5,
        .restingMaximumMinutes = seed % 3 * 5 + spread,
        .bufferMinutes = seed % 4 * 5,
        .reminderEnabled = false,
        .updatedAtUtc = at(9, 0),
    });
}

// Twelve recipes with ranges on four one-zone grills, every recipe assigned
// to a grill, half of them to an explicit zone, four named stations.
struct TwelveRecipeEvent
{
    std::vector<TimingPlan> plans;
    GrillEvent event;
};

// The recipe id ties the parts together: the same string names the plan, its entry in the event
// and its keys in both assignment maps.
TwelveRecipeEvent makeEvent()
{
    std::vector<TimingPlan> plans;
    QStringList ids;
    GrillEvent::GrillAssignments grillOf;
    GrillEvent::ZoneAssignments zoneOf;
    for (int i = 0; i < 12; ++i) {
        // Padded to two digits, recipe-00 to recipe-11, so that text order is also numeric order.
        const QString id = QStringLiteral("recipe-%1").arg(i, 2, 10, QLatin1Char('0'));
        plans.push_back(makePlan(id, i, true));
        ids << id;
        // Grill g takes recipes g, g + 4 and g + 8, three each.
        grillOf.insert(id, QStringLiteral("grill-%1").arg(i % 4));
        // Even recipes fall only on grills 0 and 2, so all recipes there name zone 1 and those on
        // grills 1 and 3 name none.
        if (i % 2 == 0) {
            zoneOf.insert(id, 1);
        }
    }
    std::vector<GrillEventGrill> grills;
    // The grills differ in their optional values, so set and empty ones both occur; grill 3 has
    // none set.
    for (int g = 0; g < 4; ++g) {
        GrillEventGrill::ZoneTargets targets;
        if (g == 1) {
            targets.insert(1, 180);
        }
        grills.emplace_back(QStringLiteral("grill-%1").arg(g), QStringLiteral("Grill %1").arg(g), 1,
                            g == 2 ? std::optional<int>(25) : std::nullopt,
                            g == 0 ? std::optional<int>(250) : std::nullopt, targets);
    }
    GrillEvent event(GrillEvent::Fields{
        .eventId = QStringLiteral("event"),
        .name = QStringLiteral("Party"),
        .servingAtUtc = at(19, 0),
        .cookingCapacity = 4,
        .preparationCapacity = 4,
        .preparationStationNames = {{1, QStringLiteral("Board")},
                                    {2, QStringLiteral("Sink")},
                                    {3, QStringLiteral("Table")},
                                    {4, QStringLiteral("Bar")}},
        .recipeIds = ids,
        .grills = grills,
        .recipeGrillAssignments = grillOf,
        .recipeGrillZoneAssignments = zoneOf,
        .reminderEnabled = false,
        .createdAtUtc = at(9, 0),
        .updatedAtUtc = at(9, 0),
    });
    return {std::move(plans), std::move(event)};
}

void BM_SingleRecipePlan(benchmark::State &state)
{
    // Built before the loop, so only the engine's work is timed.
    const TimingPlan plan = makePlan(QStringLiteral("recipe"), 3, state.range(0) != 0);
    const TimingEngine engine;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.build(plan));
    }
}
BENCHMARK(BM_SingleRecipePlan)->ArgName("ranges")->Arg(0)->Arg(1);

void BM_TwelveRecipeEvent(benchmark::State &state)
{
    const TwelveRecipeEvent fixture = makeEvent();
    const MultiRecipeTimingEngine engine;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.buildEvent(fixture.event, fixture.plans));
    }
}
BENCHMARK(BM_TwelveRecipeEvent);

void BM_TwelveRecipeBuild(benchmark::State &state)
{
    const TwelveRecipeEvent fixture = makeEvent();
    const MultiRecipeTimingEngine engine;
    // Read from the event once, ahead of the timed loop.
    const MultiRecipeTimingOptions options{fixture.event.preparationCapacity(), fixture.event.grills(),
                                           fixture.event.recipeGrillAssignments(),
                                           fixture.event.recipeGrillZoneAssignments()};
    for (auto _ : state) {
        // The literal 4 repeats the cookingCapacity set in makeEvent; a change there does not
        // reach this call.
        benchmark::DoNotOptimize(engine.build(fixture.plans, 4, options));
    }
}
BENCHMARK(BM_TwelveRecipeBuild);

} // namespace

// The library's plain main creates no Qt application object, so benchmarks here cannot rely on an
// event loop.
BENCHMARK_MAIN();
