#pragma once

#include "domain/models/cook_timer.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <chrono>

// The manual timers of the active cook. Create and snooze re-check the cook
// inside their own transaction and fail with CookTimerUnavailableException
// when it moved on; argument and range errors come before any database access.
class CookTimerRepository
{
public:
    virtual ~CookTimerRepository() = default;

    // A new timer of `duration` for step `stepIndex` of cook `sessionId`,
    // expiring `duration` from now.
    virtual QCoro::Task<CookTimer> create(std::chrono::milliseconds duration, QString label, QString sessionId,
                                          int stepIndex) = 0;

    // The cook's timers by deadline, then creation; empty for an empty identifier.
    virtual QCoro::Task<QList<CookTimer>> loadForSession(QString sessionId) = 0;

    // Removes the timer; a missing one is no error.
    virtual QCoro::Task<> remove(QString sessionId, QString timerId) = 0;

    // Re-arms an expired timer to run `delay` from now.
    virtual QCoro::Task<CookTimer> snoozeExpired(std::chrono::milliseconds delay, QString sessionId,
                                                 QString timerId) = 0;
};
