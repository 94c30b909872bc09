/*
 * Encoding keeps the identifier within the single segment that `:eventId` matches.
 */
#include "routing/grill_event_timeline_location.h"

#include "routing/uri_component.h"

QString grillEventTimelineLocation(const QString &eventId)
{
    return QStringLiteral("/planner/events/") + encodeUriComponent(eventId);
}
