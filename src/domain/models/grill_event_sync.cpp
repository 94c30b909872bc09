/*
 * Maps the two operation kinds to their stored names and back; both directions spell the literals
 * separately, so a changed name must change in both functions.
 */
#include "domain/models/grill_event_sync.h"

QString grillEventOperationKindName(GrillEventOperationKind kind)
{
    return kind == GrillEventOperationKind::UpsertEvent ? QStringLiteral("upsertEvent") : QStringLiteral("deleteEvent");
}

std::optional<GrillEventOperationKind> grillEventOperationKindFromName(const QString &name)
{
    if (name == QLatin1String("upsertEvent")) {
        return GrillEventOperationKind::UpsertEvent;
    }
    if (name == QLatin1String("deleteEvent")) {
        return GrillEventOperationKind::DeleteEvent;
    }
    return std::nullopt;
}
