/*
 * Keeps the checked steps of a grill event as rows of scope, event and step key: checking a step
 * writes its row, unchecking deletes it, and a watch delivers the remaining keys in the order they
 * were checked. Writes use the scope that activateAccountScope set last, and changing it emits the
 * signal that moves open watches over.
 */
#include "data/repositories/sqlite_grill_event_progress_repository.h"

#include "core/errors.h"
#include "data/local/grill_event_tables.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/scope_following_watch.h"
#include "domain/models/text_trim.h"

// Each database call becomes a task in its own statement before it is
// awaited: g++ 12 mishandles temporaries inside a co_await expression.

SqliteGrillEventProgressRepository::SqliteGrillEventProgressRepository(std::shared_ptr<PyrelloDatabase> database,
                                                                       QString accountScope)
    : _database(std::move(database))
    , _accountScope(std::move(accountScope))
{
}

SqliteGrillEventProgressRepository::~SqliteGrillEventProgressRepository() = default;

Subscription SqliteGrillEventProgressRepository::watchCheckedStepKeys(QString eventId, QObject *context,
                                                                      std::function<void(QStringList)> onKeys,
                                                                      std::function<void(std::exception_ptr)> onError)
{
    if (eventId.isEmpty()) {
        throw ArgumentError(QStringLiteral("eventId"), QString());
    }
    // Captures the database and not this object. The scope is an argument because the closure runs
    // again for a new scope; steps checked at the same instant are ordered by key, which keeps the
    // list stable.
    auto open = [database = _database, eventId](const QString &accountScope) {
        return database->watch(TableId::GrillEventStepChecks, [accountScope, eventId](SqlExecutor &executor) {
            QStringList keys;
            for (const StoredGrillEventStepCheck &row : executor.selectRows<GrillEventStepChecksTable>(
                     "WHERE account_scope = ? AND event_id = ? ORDER BY checked_at_utc ASC, step_key ASC",
                     {accountScope, eventId})) {
                keys.append(row.stepKey);
            }
            return keys;
        });
    };
    return followAccountScope<QStringList>(this, &SqliteGrillEventProgressRepository::accountScopeChanged,
                                           std::move(open), context, std::move(onKeys), std::move(onError));
}

// As a coroutine it hands its ArgumentError to whoever awaits the task, while watchCheckedStepKeys
// throws at the call. Unchecking a step that has no row deletes nothing.
QCoro::Task<> SqliteGrillEventProgressRepository::setStepChecked(QString eventId, QString stepKey, bool checked,
                                                                 QDateTime at)
{
    if (eventId.isEmpty()) {
        throw ArgumentError(QStringLiteral("eventId"), QString());
    }
    if (stepKey.isEmpty() || stepKey.size() > maximumStepKeyLength) {
        throw ArgumentError(QStringLiteral("stepKey"), QString());
    }
    const QString scope = _accountScope;
    auto write = checked ? _database->upsert(GrillEventStepChecksCompanion{.accountScope = scope,
                                                                           .eventId = eventId,
                                                                           .stepKey = stepKey,
                                                                           .checkedAtUtc = at.toUTC()})
                         : _database->deleteWhere<GrillEventStepChecksTable>(
                               "WHERE account_scope = ? AND event_id = ? AND step_key = ?", {scope, eventId, stepKey});
    co_await std::move(write);
}

void SqliteGrillEventProgressRepository::activateAccountScope(std::optional<QString> accountScope)
{
    const QString scope = accountScope.value_or(QStringLiteral("anonymous"));
    // The length is counted in UTF-16 units before trimming, so blanks around the name count
    // towards the 128.
    if (trimEcmaScriptWhitespace(scope).isEmpty() || scope.size() > 128) {
        throw ArgumentError(QStringLiteral("accountScope"), QString());
    }
    // Activating the current scope again emits nothing, so open watches keep their query.
    if (scope == _accountScope) {
        return;
    }
    // Set before the signal goes out, so a slot that reads accountScope sees the new value.
    _accountScope = scope;
    Q_EMIT accountScopeChanged(_accountScope);
}
