#pragma once

#include "data/repositories/cook_timer_repository.h"

#include <memory>

class Clock;
class PyrelloDatabase;
class UuidSource;

// The active cook's timers in active_cook_timers, one row per timer, instants
// in whole seconds (a deadline of 90.5 s from now is stored rounded down; the
// stored duration drops the fraction). Stored rows become timers through the
// validating constructor.
class SqliteCookTimerRepository final : public CookTimerRepository
{
public:
    SqliteCookTimerRepository(std::shared_ptr<PyrelloDatabase> database, std::shared_ptr<Clock> clock,
                              std::shared_ptr<UuidSource> uuids);

    QCoro::Task<CookTimer> create(std::chrono::milliseconds duration, QString label, QString sessionId,
                                  int stepIndex) override;
    QCoro::Task<QList<CookTimer>> loadForSession(QString sessionId) override;
    QCoro::Task<> remove(QString sessionId, QString timerId) override;
    QCoro::Task<CookTimer> snoozeExpired(std::chrono::milliseconds delay, QString sessionId,
                                         QString timerId) override;

private:
    std::shared_ptr<PyrelloDatabase> _database;
    std::shared_ptr<Clock> _clock;
    std::shared_ptr<UuidSource> _uuids;
};
