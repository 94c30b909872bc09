#pragma once

#include <QDateTime>

// A time of the day the plans, timers and reminders of the store and
// notification tests fall on: 14 June 2025, UTC.
inline QDateTime at(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2025, 6, 14), QTime(hour, minute, second), Qt::UTC);
}
