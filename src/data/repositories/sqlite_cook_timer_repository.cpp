/*
 * Keeps cook timers in the local database and ties new and snoozed ones to the cook that is active
 * now. Creating and snoozing take the time once, then check the session row, write, and read the
 * timer back inside one transaction, so the caller gets what was stored and a failed check writes
 * nothing. Loading and removing filter by session id alone and don't ask whether that session is
 * still the active one.
 */
#include "data/repositories/sqlite_cook_timer_repository.h"

#include "core/clock.h"
#include "data/local/active_cook_tables.h"
#include "data/local/pyrello_database.h"
#include "domain/models/text_trim.h"

// Each database call becomes a task in its own statement before it is
// awaited: g++ 12 mishandles temporaries inside a co_await expression.

using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

CookTimer mapRow(const ActiveCookTimerRow &row)
{
    return CookTimer(CookTimer::Fields{
        .timerId = row.timerId,
        .sessionId = row.sessionId,
        .label = row.label,
        .duration = seconds(row.durationSeconds),
        .deadline = row.deadlineUtc.toUTC(),
        .createdAt = row.createdAtUtc.toUTC(),
        .stepIndex = int(row.stepIndex),
    });
}

// Both ids must match, so a timer id from another session counts as missing and throws. The write
// paths also use this to return the row as stored, after rounding.
CookTimer readTimer(SqlExecutor &tx, const QString &sessionId, const QString &timerId)
{
    const auto row = tx.selectFirst<ActiveCookTimersTable>("WHERE session_id = ? AND timer_id = ?",
                                                           {sessionId, timerId});
    if (!row) {
        throw CookTimerUnavailableException(QStringLiteral("The timer no longer exists."));
    }
    return mapRow(*row);
}

std::optional<ActiveCookSessionRow> activeSessionOf(SqlExecutor &tx, const QString &sessionId)
{
    // The session table holds at most one row, so the first row is read without a filter and its
    // id compared afterwards. No active cook and a different active cook both give nullopt.
    auto session = tx.selectFirst<ActiveCookSessionsTable>();
    if (!session || session->sessionId != sessionId) {
        return std::nullopt;
    }
    return session;
}

} // namespace

SqliteCookTimerRepository::SqliteCookTimerRepository(std::shared_ptr<PyrelloDatabase> database,
                                                     std::shared_ptr<Clock> clock, std::shared_ptr<UuidSource> uuids)
    : _database(std::move(database))
    , _clock(std::move(clock))
    , _uuids(std::move(uuids))
{
}

QCoro::Task<CookTimer> SqliteCookTimerRepository::create(milliseconds duration, QString label, QString sessionId,
                                                         int stepIndex)
{
    const QString trimmed = trimEcmaScriptWhitespace(label);
    // The length is checked after trimming, so surrounding whitespace doesn't count and a label of
    // blanks alone is rejected. The size counts UTF-16 units, so most emoji count as two.
    if (trimmed.isEmpty() || trimmed.size() > CookTimer::maxLabelLength) {
        throw ArgumentError(QStringLiteral("label"), QStringLiteral("must contain 1-48 chars"));
    }
    checkCookTimerDuration(duration, QStringLiteral("durationSeconds"));
    const QDateTime now = _clock->nowUtc();
    const ActiveCookTimerRow row{
        .timerId = _uuids->next(),
        .sessionId = sessionId,
        .label = trimmed,
        .durationSeconds = duration_cast<seconds>(duration).count(),
        .deadlineUtc = now.addMSecs(duration.count()),
        .createdAtUtc = now,
        .stepIndex = stepIndex,
    };
    // The session and step are checked in the transaction that inserts, so neither can change
    // between check and write.
    auto write = _database->transaction([row](SqlExecutor &tx) {
        const auto session = activeSessionOf(tx, row.sessionId);
        if (!session) {
            throw CookTimerUnavailableException(
                QStringLiteral("The active cook session changed before the timer was saved."));
        }
        // A timer belongs to the step it was started from: one requested for step 2 is refused
        // once the session has moved to step 3.
        if (session->currentStepIndex != row.stepIndex) {
            throw CookTimerUnavailableException(
                QStringLiteral("The active cook step changed before the timer was saved."));
        }
        tx.insert(row);
        return readTimer(tx, row.sessionId, row.timerId);
    });
    co_return co_await std::move(write);
}

QCoro::Task<QList<CookTimer>> SqliteCookTimerRepository::loadForSession(QString sessionId)
{
    if (sessionId.isEmpty()) {
        co_return QList<CookTimer>();
    }
    // The timer due soonest comes first, and equal deadlines are ordered by creation time.
    auto read = _database->read([sessionId](SqlExecutor &executor) {
        QList<CookTimer> timers;
        for (const ActiveCookTimerRow &row : executor.selectRows<ActiveCookTimersTable>(
                 "WHERE session_id = ? ORDER BY deadline_utc ASC, created_at_utc ASC", {sessionId})) {
            timers.append(mapRow(row));
        }
        return timers;
    });
    co_return co_await std::move(read);
}

QCoro::Task<> SqliteCookTimerRepository::remove(QString sessionId, QString timerId)
{
    // The delete's result is not used, so removing a timer that is already gone passes silently.
    auto write =
        _database->deleteWhere<ActiveCookTimersTable>("WHERE session_id = ? AND timer_id = ?", {sessionId, timerId});
    co_await std::move(write);
}

QCoro::Task<CookTimer> SqliteCookTimerRepository::snoozeExpired(milliseconds delay, QString sessionId,
                                                                QString timerId)
{
    checkCookTimerDuration(delay, QStringLiteral("delaySeconds"));
    // One instant serves both the expiry check and the new deadline.
    const QDateTime now = _clock->nowUtc();
    auto write = _database->transaction([delay, sessionId, timerId, now](SqlExecutor &tx) {
        if (!activeSessionOf(tx, sessionId)) {
            throw CookTimerUnavailableException(
                QStringLiteral("The active cook session changed before the timer was snoozed."));
        }
        if (!readTimer(tx, sessionId, timerId).isExpiredAt(now)) {
            throw CookTimerUnavailableException(QStringLiteral("Only an expired timer can be snoozed."));
        }
        // Snoozing restarts the same timer instead of adding one: with a delay of 300000 ms at
        // 12:00:00 the row gets duration 300, deadline 12:05:00 and creation time 12:00:00. Label
        // and step are not set here and keep their values.
        tx.update(ActiveCookTimersCompanion{.durationSeconds = duration_cast<seconds>(delay).count(),
                                            .deadlineUtc = now.addMSecs(delay.count()),
                                            .createdAtUtc = now},
                  "WHERE session_id = ? AND timer_id = ?", {sessionId, timerId});
        return readTimer(tx, sessionId, timerId);
    });
    co_return co_await std::move(write);
}
