#pragma once

#include "domain/models/grill_run_schedule.h"

#include <QString>

// The stable name of one timeline step, free of its times, so a check
// survives a schedule shift: the phase word ("prepare", "heat", "cook",
// "rest", "hold"), ":", and the recipe id, else the grill profile id, else
// "event".
QString grillEventStepKey(const GrillRunSegment &segment);
