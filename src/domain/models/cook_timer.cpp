/*
 * Checks a cook timer when it is built and answers questions about its remaining time. The timer
 * stores an absolute deadline and reads no clock, so callers pass in the instant they mean.
 */
#include "domain/models/cook_timer.h"

#include "domain/models/text_trim.h"

#include <algorithm>

void checkCookTimerDuration(std::chrono::milliseconds duration, const QString &name)
{
    using namespace std::chrono;
    // The comparison is in milliseconds: 999 ms fails, 1000 ms passes and 86,400,001 ms fails.
    if (duration < seconds(CookTimer::minDurationSeconds) || duration > seconds(CookTimer::maxDurationSeconds)) {
        throw RangeError(name, QStringLiteral("must be between 1 and 86400"));
    }
}

CookTimer::CookTimer(Fields fields)
    : _f(std::move(fields))
{
    if (_f.timerId.isEmpty() || _f.sessionId.isEmpty()) {
        throw ArgumentError(QStringLiteral("timerId"), QStringLiteral("A cook timer requires stable identifiers."));
    }
    // The label is stored untrimmed, so spaces around it count towards the 48 units.
    if (trimEcmaScriptWhitespace(_f.label).isEmpty() || _f.label.size() > maxLabelLength) {
        throw ArgumentError(QStringLiteral("label"), QStringLiteral("A cook timer requires a valid label."));
    }
    checkCookTimerDuration(_f.duration, QStringLiteral("durationSeconds"));
    if (_f.stepIndex < 0) {
        throw RangeError(QStringLiteral("stepIndex"), QStringLiteral("Value not in range"));
    }
    // Other time specs are refused, not converted. A default-built QDateTime is in local time and
    // fails here as well.
    if (_f.deadline.timeSpec() != Qt::UTC || _f.createdAt.timeSpec() != Qt::UTC) {
        throw ArgumentError(QStringLiteral("deadline"), QStringLiteral("Cook timer timestamps must be UTC."));
    }
}

bool CookTimer::isExpiredAt(const QDateTime &instant) const
{
    return _f.deadline <= instant;
}

std::chrono::milliseconds CookTimer::remainingAt(const QDateTime &instant) const
{
    // msecsTo turns negative after the deadline: 5 s before it gives 5000 ms, 2 s after it gives
    // 0.
    return std::chrono::milliseconds(std::max<qint64>(0, instant.msecsTo(_f.deadline)));
}

bool CookTimer::operator==(const CookTimer &other) const
{
    return _f.timerId == other._f.timerId && _f.sessionId == other._f.sessionId && _f.label == other._f.label &&
           _f.duration == other._f.duration && _f.deadline == other._f.deadline &&
           _f.createdAt == other._f.createdAt && _f.stepIndex == other._f.stepIndex;
}
