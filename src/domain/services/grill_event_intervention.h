#pragma once

#include "domain/models/grill_run_schedule.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

enum class GrillEventInterventionState { Overdue, Active, Upcoming, Complete };

// The one task of an event timeline the user should attend to now.
class GrillEventIntervention
{
public:
    // Picks, from the segments whose step keys are not checked: the overdue
    // one that ended first (end at or before now), else the started one that
    // ends first (start at or before now), else the next to start; complete
    // when nothing is left. Ties go to the smaller step key.
    static GrillEventIntervention evaluate(const QSet<QString> &checkedStepKeys, const QDateTime &now,
                                           const std::vector<GrillRunSegment> &segments);

    GrillEventInterventionState state() const { return _state; }
    // None exactly when the state is Complete.
    const std::optional<GrillRunSegment> &segment() const { return _segment; }
    const QDateTime &evaluatedAt() const { return _evaluatedAt; }
    // Overdue and active: the unchecked segments that have started; upcoming:
    // the unchecked segments starting with the chosen one; complete: 0.
    int count() const { return _count; }

    // Overdue: how long ago the segment ended; active: the time left in it;
    // upcoming: the time until it starts; complete: zero.
    std::chrono::milliseconds timingOffset() const;

private:
    GrillEventIntervention(GrillEventInterventionState state, std::optional<GrillRunSegment> segment,
                           QDateTime evaluatedAt, int count);

    GrillEventInterventionState _state;
    std::optional<GrillRunSegment> _segment;
    QDateTime _evaluatedAt;
    int _count;
};
