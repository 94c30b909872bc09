/*
 * Chooses one segment to show out of a timeline, together with a count and a time offset. evaluate
 * drops the checked segments, then tries overdue, started and upcoming in that order, and the
 * first group with a member decides the state. The result keeps its own copy of the segment and
 * the instant used, so timingOffset stays fixed until evaluate is called again with a newer time.
 */
#include "domain/services/grill_event_intervention.h"

#include "domain/services/grill_event_step_key.h"

#include <algorithm>
#include <tuple>

namespace {

struct Open
{
    // Points into the caller's vector, so an Open must not outlive the evaluate call.
    const GrillRunSegment *segment;
    QString key;
};

// The key breaks ties between equal ends, so the choice doesn't depend on the order of the
// segments.
bool byEndThenKey(const Open &a, const Open &b)
{
    return std::tie(a.segment->end, a.key) < std::tie(b.segment->end, b.key);
}

bool byStartThenEndThenKey(const Open &a, const Open &b)
{
    return std::tie(a.segment->start, a.segment->end, a.key) < std::tie(b.segment->start, b.segment->end, b.key);
}

} // namespace

GrillEventIntervention::GrillEventIntervention(GrillEventInterventionState state,
                                               std::optional<GrillRunSegment> segment, QDateTime evaluatedAt,
                                               int count)
    : _state(state)
    , _segment(std::move(segment))
    , _evaluatedAt(std::move(evaluatedAt))
    , _count(count)
{
}

GrillEventIntervention GrillEventIntervention::evaluate(const QSet<QString> &checkedStepKeys, const QDateTime &now,
                                                        const std::vector<GrillRunSegment> &segments)
{
    const QDateTime at = now.toUTC();
    std::vector<Open> open;
    for (const GrillRunSegment &segment : segments) {
        QString key = grillEventStepKey(segment);
        // Segments that share a step key are all dropped by one checked key.
        if (!checkedStepKeys.contains(key)) {
            open.push_back({&segment, std::move(key)});
        }
    }
    if (open.empty()) {
        return GrillEventIntervention(GrillEventInterventionState::Complete, std::nullopt, at, 0);
    }

    std::vector<Open> started;
    // Both bounds are inclusive: a segment that starts exactly now has started, and one that ends
    // exactly now is overdue.
    std::copy_if(open.begin(), open.end(), std::back_inserter(started),
                 [&at](const Open &o) { return o.segment->start <= at; });
    std::vector<Open> overdue;
    std::copy_if(started.begin(), started.end(), std::back_inserter(overdue),
                 [&at](const Open &o) { return o.segment->end <= at; });

    if (!overdue.empty()) {
        const Open &first = *std::min_element(overdue.begin(), overdue.end(), byEndThenKey);
        // The count covers all started segments, not just overdue ones. At 17:30, open segments
        // 17:00-17:20 and 17:10-17:40 give the first one as overdue with a count of 2.
        return GrillEventIntervention(GrillEventInterventionState::Overdue, *first.segment, at, int(started.size()));
    }
    if (!started.empty()) {
        const Open &first = *std::min_element(started.begin(), started.end(), byEndThenKey);
        return GrillEventIntervention(GrillEventInterventionState::Active, *first.segment, at, int(started.size()));
    }
    const Open &first = *std::min_element(open.begin(), open.end(), byStartThenEndThenKey);
    // The chosen segment matches itself, so the count is at least 1.
    const auto together = std::count_if(open.begin(), open.end(),
                                        [&first](const Open &o) { return o.segment->start == first.segment->start; });
    return GrillEventIntervention(GrillEventInterventionState::Upcoming, *first.segment, at, int(together));
}

std::chrono::milliseconds GrillEventIntervention::timingOffset() const
{
    if (!_segment) {
        return std::chrono::milliseconds(0);
    }
    // Each case measures in the direction that evaluate's comparisons make non-negative. For an
    // end of 17:20 and an evaluation at 17:30, overdue gives 10 minutes.
    switch (_state) {
    case GrillEventInterventionState::Overdue:
        return std::chrono::milliseconds(_segment->end.msecsTo(_evaluatedAt));
    case GrillEventInterventionState::Active:
        return std::chrono::milliseconds(_evaluatedAt.msecsTo(_segment->end));
    case GrillEventInterventionState::Upcoming:
        return std::chrono::milliseconds(_evaluatedAt.msecsTo(_segment->start));
    case GrillEventInterventionState::Complete:
        break;
    }
    return std::chrono::milliseconds(0);
}
