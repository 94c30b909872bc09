#pragma once

#include <QString>

class QDateTime;
class QTime;

// The one way the screens write a time of day, in the interface language.
namespace time_of_day {

enum class Clock {
    // "08:05", "20:00" in both languages: every screen's own form.
    TwentyFourHour,
    // "8:05 PM" in English, "8:05 du." in Hungarian: the sync devices' list
    // when the desktop prefers it (see desktopClock()).
    TwelveHour,
    // The language's own short form: "8:05 PM" in English, "20:05" in
    // Hungarian. The cook log and the sync conflict dialog keep it.
    Language,
};

// 24- or 12-hour, as the desktop's own locale writes a time.
Clock desktopClock();

QString format(const QTime &time, Clock clock = Clock::TwentyFourHour);
// The local time of day of `instant`.
QString format(const QDateTime &instant, Clock clock = Clock::TwentyFourHour);

} // namespace time_of_day
