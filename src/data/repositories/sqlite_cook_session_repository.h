#pragma once

#include "data/repositories/cook_session_repository.h"

#include <memory>

class Clock;
class PyrelloDatabase;
class UuidSource;

// The active cook in the singleton row of active_cook_sessions. Every change
// re-reads the row in its own transaction; finishing writes the cook-log
// entry and copies the heat-curve samples in the same transaction that
// deletes the active rows (timers, samples, session). Stored rows that break
// the session's rules fail the read with a FormatError or the session's own
// ArgumentError and are left in place.
class SqliteCookSessionRepository final : public CookSessionRepository
{
public:
    SqliteCookSessionRepository(std::shared_ptr<PyrelloDatabase> database, std::shared_ptr<Clock> clock,
                                std::shared_ptr<UuidSource> uuids);

    QCoro::Task<std::optional<ActiveCookSession>> loadActiveSession() override;
    QCoro::Task<ActiveCookSession> start(RecipeDetail recipe, bool replace) override;
    QCoro::Task<ActiveCookSession> moveToStep(QString sessionId, int stepIndex) override;
    QCoro::Task<ActiveCookSession> setDismissedCoachTipIds(QString sessionId, QSet<QString> tipIds) override;
    QCoro::Task<> finish(QString sessionId) override;
    QCoro::Task<> discard() override;

private:
    std::shared_ptr<PyrelloDatabase> _database;
    std::shared_ptr<Clock> _clock;
    std::shared_ptr<UuidSource> _uuids;
};
