#pragma once

#include "domain/models/timing_plan.h"
#include "domain/models/timing_schedule.h"

// Back-times one recipe's plan from its serving time. Stateless; never fails
// for a valid plan.
class TimingEngine
{
public:
    // The conservative timeline from the maxima and the exact one from the
    // minima; without a range in the plan, exact is the conservative object.
    TimingSchedule build(const TimingPlan &plan) const;

    // One timeline: walks back from the serving time through resting, cooking,
    // grill heating and preparation (phases of 0 minutes are left out), then
    // takes off the buffer.
    TimingTimeline buildTimeline(const TimingPlan &plan, TimingEstimate estimate) const;
};
