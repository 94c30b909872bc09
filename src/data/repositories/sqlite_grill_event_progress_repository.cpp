#include "data/repositories/sqlite_grill_event_progress_repository.h"

#include "core/errors.h"
#include "data/local/grill_event_tables.h"
#include "data/local/pyrello_database.h"
#include "domain/models/text_trim.h"

#include <QPointer>

// Each database call becomes a task in its own statement before it is
// awaited: g++ 12 mishandles temporaries inside a co_await expression.

namespace {

// One open watch of an event's checks. It follows the store's scope: each
// announced scope ends the running query and starts one for the new scope.
// Lives as a child of the listener's context, so it ends with it.
class StepCheckWatch final : public QObject
{
public:
    StepCheckWatch(std::shared_ptr<PyrelloDatabase> database, QString eventId, QObject *context,
                   std::function<void(QStringList)> onKeys, std::function<void(std::exception_ptr)> onError)
        : QObject(context)
        , _database(std::move(database))
        , _eventId(std::move(eventId))
        , _onKeys(std::move(onKeys))
        , _onError(std::move(onError))
    {
    }

    void bind(const QString &accountScope)
    {
        if (_ended) {
            return;
        }
        _query.cancel();
        auto watch = _database->watch(
            TableId::GrillEventStepChecks, [accountScope, eventId = _eventId](SqlExecutor &executor) {
                QStringList keys;
                for (const StoredGrillEventStepCheck &row : executor.selectRows<GrillEventStepChecksTable>(
                         "WHERE account_scope = ? AND event_id = ? ORDER BY checked_at_utc ASC, step_key ASC",
                         {accountScope, eventId})) {
                    keys.append(row.stepKey);
                }
                return keys;
            });
        _query = watch.listen(
            this,
            [this](QStringList keys) {
                if (!_ended) {
                    _onKeys(std::move(keys));
                }
            },
            [this](std::exception_ptr error) {
                if (!_ended && _onError) {
                    _onError(error);
                }
            });
    }

    // Stops every delivery at once; the object goes on the next turn, as a
    // listener may cancel from inside its own callback.
    void end()
    {
        _ended = true;
        _query.cancel();
        deleteLater();
    }

private:
    std::shared_ptr<PyrelloDatabase> _database;
    QString _eventId;
    std::function<void(QStringList)> _onKeys;
    std::function<void(std::exception_ptr)> _onError;
    WatchSubscription _query;
    bool _ended = false;
};

} // namespace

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
    auto *watch = new StepCheckWatch(_database, std::move(eventId), context, std::move(onKeys), std::move(onError));
    connect(this, &SqliteGrillEventProgressRepository::accountScopeChanged, watch,
            [watch](const QString &accountScope) { watch->bind(accountScope); }, Qt::DirectConnection);
    watch->bind(_accountScope);
    return Subscription([watch = QPointer<StepCheckWatch>(watch)] {
        if (watch) {
            watch->end();
        }
    });
}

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
    if (trimEcmaScriptWhitespace(scope).isEmpty() || scope.size() > 128) {
        throw ArgumentError(QStringLiteral("accountScope"), QString());
    }
    if (scope == _accountScope) {
        return;
    }
    _accountScope = scope;
    Q_EMIT accountScopeChanged(_accountScope);
}
