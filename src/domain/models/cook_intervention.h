#pragma once

#include "domain/models/cook_timer.h"

#include <QDateTime>
#include <QList>

#include <chrono>
#include <optional>

enum class CookInterventionState { Due, Upcoming };

// Which of the cook's timers needs attention next, and how many are due.
// Computed, never stored.
class CookIntervention
{
public:
    CookIntervention(CookTimer timer, QDateTime evaluatedAt, int dueCount);

    // The timer with the earliest deadline (then the earliest created, then
    // the smallest identifier) at `now`; none for no timers.
    static std::optional<CookIntervention> fromTimers(const QDateTime &now, QList<CookTimer> timers);

    const CookTimer &timer() const { return _timer; }
    const QDateTime &evaluatedAt() const { return _evaluatedAt; }
    int dueCount() const { return _dueCount; }

    CookInterventionState state() const;
    std::chrono::milliseconds remaining() const { return _timer.remainingAt(_evaluatedAt); }

private:
    CookTimer _timer;
    QDateTime _evaluatedAt;
    int _dueCount = 0;
};
