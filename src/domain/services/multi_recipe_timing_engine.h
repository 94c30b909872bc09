#pragma once

#include "domain/models/grill_event.h"
#include "domain/models/grill_run_schedule.h"
#include "domain/models/timing_plan.h"

#include <optional>
#include <vector>

// The optional inputs of MultiRecipeTimingEngine::build.
struct MultiRecipeTimingOptions
{
    std::optional<int> preparationCapacity = std::nullopt; // none: unbounded preparation
    std::vector<GrillEventGrill> grills = {};
    GrillEvent::GrillAssignments recipeGrillAssignments = {};
    GrillEvent::ZoneAssignments recipeGrillZoneAssignments = {};
};

// Schedules 2 to 12 recipes that share a serving time over a fixed number of
// cooking lanes (optionally the zones of the event's grills) and optionally a
// fixed number of preparation stations. Stateless and deterministic: the same
// inputs, in any order, always give the same timelines.
class MultiRecipeTimingEngine
{
public:
    // Throws ArgumentError on the first invalid input, before any timeline is
    // built.
    MultiRecipeTimingSchedule build(const std::vector<TimingPlan> &plans, int cookingCapacity,
                                    const MultiRecipeTimingOptions &options = {}) const;

    // The schedule of an event from any list of plans (of two plans of one
    // recipe the later wins), each re-timed to the event's serving time.
    // Throws ArgumentError "event" when a recipe of the event has no plan.
    MultiRecipeTimingSchedule buildEvent(const GrillEvent &event, const std::vector<TimingPlan> &plans) const;
};
