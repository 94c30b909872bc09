#pragma once

#include <QString>

// The location of a cook-log entry: "/planner/logs/" followed by the
// percent-encoded identifier.
QString cookLogDetailLocation(const QString &logId);
