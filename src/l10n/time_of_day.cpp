/*
 * Writes times of day with the interface language's locale, while desktopClock reads the system's
 * locale to choose between 12 and 24 hours.
 */
#include "l10n/time_of_day.h"

#include "l10n/app_localizations.h"

#include <QDateTime>
#include <QLocale>
#include <QTime>

namespace time_of_day {

Clock desktopClock()
{
    // Qt marks a 12-hour pattern with AP or ap, as in "h:mm AP", hence the search without regard
    // to case.
    const bool twelve = QLocale::system().timeFormat(QLocale::ShortFormat).contains(QLatin1String("ap"), Qt::CaseInsensitive);
    return twelve ? Clock::TwelveHour : Clock::TwentyFourHour;
}

QString format(const QTime &time, Clock clock)
{
    const QLocale locale = l10n().locale();
    switch (clock) {
    case Clock::TwentyFourHour:
        return locale.toString(time, QStringLiteral("HH:mm"));
    case Clock::TwelveHour:
        return locale.toString(time, QStringLiteral("h:mm Ap"));
    case Clock::Language:
        return locale.toString(time, QLocale::ShortFormat);
    }
    return {};
}

QString format(const QDateTime &instant, Clock clock)
{
    // Converts to local time first, as the other overload takes the hour as it stands.
    return format(instant.toLocalTime().time(), clock);
}

} // namespace time_of_day
