/*
 * Lays out a plan backwards from its serving time, so that the last phase ends at serving and each
 * earlier one ends where the next begins. build runs this once for the conservative estimate and,
 * when the plan has a range, again for the exact one.
 */
#include "domain/services/timing_engine.h"

#include <algorithm>
#include <array>

TimingTimeline TimingEngine::buildTimeline(const TimingPlan &plan, TimingEstimate estimate) const
{
    const std::array<std::pair<TimingPhase, int>, 4> backwards = {{
        {TimingPhase::Resting, plan.restingMinutes(estimate)},
        {TimingPhase::Cooking, plan.cookingMinutes(estimate)},
        {TimingPhase::GrillHeating, plan.grillHeatingMinutes(estimate)},
        {TimingPhase::Preparation, plan.preparationMinutes(estimate)},
    }};

    // Minutes are exact 60-second steps on UTC instants: no zone or daylight
    // saving shift enters the arithmetic.
    qint64 t = plan.servingAtUtc().toMSecsSinceEpoch();
    std::vector<TimingSegment> segments;
    segments.reserve(backwards.size());
    for (const auto &[phase, minutes] : backwards) {
        if (minutes == 0) {
            continue;
        }
        // Serving at 19:00 with 10 minutes of resting and 60 of cooking gives resting from 18:50
        // and cooking from 17:50 to 18:50.
        const qint64 start = t - minutes * msPerMinute;
        segments.push_back({phase, QDateTime::fromMSecsSinceEpoch(start, Qt::UTC),
                            QDateTime::fromMSecsSinceEpoch(t, Qt::UTC)});
        t = start;
    }
    std::reverse(segments.begin(), segments.end());
    // By now t is the start of the earliest phase, or the serving time when all are 0; the buffer
    // lies before it.
    return TimingTimeline(QDateTime::fromMSecsSinceEpoch(t - plan.bufferMinutes() * msPerMinute, Qt::UTC),
                          QDateTime::fromMSecsSinceEpoch(t, Qt::UTC), std::move(segments));
}

TimingSchedule TimingEngine::build(const TimingPlan &plan) const
{
    auto conservative = std::make_shared<const TimingTimeline>(buildTimeline(plan, TimingEstimate::Conservative));
    auto exact = plan.hasAnyRange()
                     ? std::make_shared<const TimingTimeline>(buildTimeline(plan, TimingEstimate::Exact))
                     : conservative;
    return TimingSchedule(plan.servingAtUtc(), std::move(conservative), std::move(exact));
}
