/*
 * Picks the most urgent timer by sorting a private copy of the list, and counts the due ones at
 * the same instant that state() later uses.
 */
#include "domain/models/cook_intervention.h"

#include <algorithm>

CookIntervention::CookIntervention(CookTimer timer, QDateTime evaluatedAt, int dueCount)
    : _timer(std::move(timer))
    , _evaluatedAt(evaluatedAt.toUTC())
    , _dueCount(dueCount)
{
}

std::optional<CookIntervention> CookIntervention::fromTimers(const QDateTime &now, QList<CookTimer> timers)
{
    if (timers.isEmpty()) {
        return std::nullopt;
    }
    // The tie-breaks make the choice independent of the order in which the timers arrive.
    std::sort(timers.begin(), timers.end(), [](const CookTimer &a, const CookTimer &b) {
        if (a.deadline() != b.deadline()) {
            return a.deadline() < b.deadline();
        }
        if (a.createdAt() != b.createdAt()) {
            return a.createdAt() < b.createdAt();
        }
        return a.timerId() < b.timerId();
    });
    const QDateTime at = now.toUTC();
    const auto due = std::count_if(timers.cbegin(), timers.cend(), [&at](const CookTimer &t) { return t.isExpiredAt(at); });
    // With deadlines 10:00, 10:05 and 10:20 at 10:07, the 10:00 timer is chosen and the due count
    // is 2.
    return CookIntervention(timers.front(), at, int(due));
}

CookInterventionState CookIntervention::state() const
{
    return _timer.isExpiredAt(_evaluatedAt) ? CookInterventionState::Due : CookInterventionState::Upcoming;
}
