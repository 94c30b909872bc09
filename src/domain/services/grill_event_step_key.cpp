/*
 * Builds a step's key from its phase and one id, for example "cook:r1", or "heat:event" when the
 * segment has neither id. Steps with equal phase and id share a key.
 */
#include "domain/services/grill_event_step_key.h"

namespace {

QLatin1String phaseWord(GrillRunPhase phase)
{
    // Changing a word here makes keys that were checked earlier stop matching.
    switch (phase) {
    case GrillRunPhase::Preparation:
        return QLatin1String("prepare");
    case GrillRunPhase::GrillHeating:
        return QLatin1String("heat");
    case GrillRunPhase::Cooking:
        return QLatin1String("cook");
    case GrillRunPhase::Resting:
        return QLatin1String("rest");
    case GrillRunPhase::ReadyHold:
        return QLatin1String("hold");
    }
    Q_UNREACHABLE();
}

} // namespace

QString grillEventStepKey(const GrillRunSegment &segment)
{
    const QString &id = segment.recipeId       ? *segment.recipeId
                        : segment.grillProfileId ? *segment.grillProfileId
                                                 : QStringLiteral("event");
    return phaseWord(segment.phase) + QLatin1Char(':') + id;
}
