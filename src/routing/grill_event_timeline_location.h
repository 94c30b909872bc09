#pragma once

#include <QString>

// The location of the event-day timeline of a grill event: "/planner/events/" followed by the
// percent-encoded identifier.
QString grillEventTimelineLocation(const QString &eventId);
