#pragma once

#include "core/errors.h"

#include <QDateTime>
#include <QString>

#include <chrono>

// A manual countdown of the active cook. It belongs to one session, remembers
// the step that was current when it was made and expires at an absolute
// instant, so it keeps running while the application is closed. Immutable;
// the constructor rejects a timer that breaks a rule (ArgumentError, or
// RangeError for the duration and the step).
class CookTimer
{
public:
    struct Fields
    {
        QString timerId;
        QString sessionId;
        QString label;
        std::chrono::milliseconds duration{0};
        QDateTime deadline;
        QDateTime createdAt;
        int stepIndex = 0;
    };

    static constexpr int maxLabelLength = 48;
    static constexpr qint64 minDurationSeconds = 1;
    static constexpr qint64 maxDurationSeconds = 86'400;

    explicit CookTimer(Fields fields);

    const QString &timerId() const { return _f.timerId; }
    const QString &sessionId() const { return _f.sessionId; }
    const QString &label() const { return _f.label; }
    std::chrono::milliseconds duration() const { return _f.duration; }
    const QDateTime &deadline() const { return _f.deadline; }
    const QDateTime &createdAt() const { return _f.createdAt; }
    int stepIndex() const { return _f.stepIndex; }

    // Expired from its deadline on (exactly at the deadline too).
    bool isExpiredAt(const QDateTime &instant) const;
    // Time left until the deadline, never below zero.
    std::chrono::milliseconds remainingAt(const QDateTime &instant) const;

    bool operator==(const CookTimer &other) const;

private:
    Fields _f;
};

// The duration rule shared by the timer and its store: a RangeError named
// `name` unless `duration` lies within 1 s .. 24 h, both included.
void checkCookTimerDuration(std::chrono::milliseconds duration, const QString &name);

// The timer store refused a change because the cook moved on meanwhile.
class CookTimerUnavailableException : public PyrelloError
{
public:
    using PyrelloError::PyrelloError;
};
