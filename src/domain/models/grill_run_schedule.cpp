/*
 * Answers questions about a timeline by scanning its segments for a phase.
 */
#include "domain/models/grill_run_schedule.h"

#include <algorithm>

bool GrillRunTimeline::hasReadyHold() const
{
    return std::any_of(_segments.begin(), _segments.end(),
                       [](const GrillRunSegment &segment) { return segment.phase == GrillRunPhase::ReadyHold; });
}

std::vector<GrillRunSegment> GrillRunTimeline::cookingSegments() const
{
    // Copies in segment order, so the result keeps the timeline's sort; it is empty when nothing
    // cooks.
    std::vector<GrillRunSegment> cooking;
    std::copy_if(_segments.begin(), _segments.end(), std::back_inserter(cooking),
                 [](const GrillRunSegment &segment) { return segment.phase == GrillRunPhase::Cooking; });
    return cooking;
}
