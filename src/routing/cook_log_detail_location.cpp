/*
 * Encoding keeps the identifier within the single segment that `:logId` matches.
 */
#include "routing/cook_log_detail_location.h"

#include "routing/uri_component.h"

QString cookLogDetailLocation(const QString &logId)
{
    return QStringLiteral("/planner/logs/") + encodeUriComponent(logId);
}
