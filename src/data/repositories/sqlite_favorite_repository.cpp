/*
 * Keeps favorites, a queue of local changes and a device id and sync cursor per account scope in
 * the local database. Setting a favorite writes the state and queues the change together; queued
 * changes are handed out oldest first, counted as attempted, and deleted once acknowledged, while
 * remote changes are merged around those still queued. Operations without a scope argument use the
 * active scope, which after construction changes only at the end of a successful switch. Signing
 * in moves the anonymous rows into the account, and signing out clears the anonymous scope.
 */
#include "data/repositories/sqlite_favorite_repository.h"

#include "core/errors.h"
#include "data/local/favorite_tables.h"
#include "data/local/pyrello_database.h"
#include "domain/models/auth_session.h"
#include "domain/models/text_trim.h"

#include <QHash>

using scopedstore::checkedIdentifier;
using scopedstore::SharedIdSource;

namespace {

// One limit for recipe ids, account scopes, operation ids and device ids alike.
constexpr int identifierLimit = 128;
// Both keys are stored in app_metadata under an account scope, so each scope has its own device id
// and its own cursor.
const QString deviceIdKey = QStringLiteral("device_id");
const QString favoritesCursorKey = QStringLiteral("favorites_sync_cursor");

// Removing a favorite keeps its row with is_favorite = 0, because the row also carries the server
// version. The filter on 1 is therefore needed to get the current favorites.
QSet<QString> favoriteIdsIn(SqlExecutor &tx, const QString &scope)
{
    const SqlRows rows =
        tx.select("SELECT recipe_id FROM favorite_states WHERE account_scope = ? AND is_favorite = 1", {scope});
    QSet<QString> ids;
    ids.reserve(qsizetype(rows.size()));
    for (const SqlRow &row : rows) {
        ids.insert(row.text(u"recipe_id"));
    }
    return ids;
}

// A missing key gives nullopt, which callers can tell apart from a stored empty value.
std::optional<QString> metadataValue(SqlExecutor &tx, const QString &scope, const QString &key)
{
    const auto row = tx.selectFirst<AppMetadataTable>("WHERE account_scope = ? AND key = ?", {scope, key});
    return row ? std::optional(row->value) : std::nullopt;
}

// Replaces any value already stored under the key. Code that must keep an existing value inserts
// with OrIgnore instead.
void putMetadata(SqlExecutor &tx, const QString &scope, const QString &key, const QString &value)
{
    tx.upsert(AppMetadataCompanion{.accountScope = scope, .key = key, .value = value});
}

// The newest queued change of a recipe.
struct QueuedChange
{
    bool isFavorite = false;
    // Zero until markOperationsAttempted counts a try; queueChange relies on that to tell whether
    // an equal change may still be skipped.
    qint64 attemptCount = 0;
};

std::optional<QueuedChange> newestQueuedChange(SqlExecutor &tx, const QString &scope, const QString &recipeId)
{
    const SqlRows rows = tx.select("SELECT is_favorite, attempt_count FROM pending_favorite_operations "
                                   "WHERE account_scope = ? AND recipe_id = ? ORDER BY local_sequence DESC LIMIT 1",
                                   {scope, recipeId});
    if (rows.empty()) {
        return std::nullopt;
    }
    return QueuedChange{rows.front().boolean(u"is_favorite"), rows.front().integer(u"attempt_count")};
}

// Does for a whole scope in one query what newestQueuedChange does for one recipe. Rows come in
// ascending sequence and QHash::insert replaces the earlier entry, so the last one wins: a recipe
// queued as true at 3 and false at 7 ends as false. Without the ORDER BY the result would be
// arbitrary.
QHash<QString, QueuedChange> newestQueuedChanges(SqlExecutor &tx, const QString &scope)
{
    QHash<QString, QueuedChange> newest;
    const SqlRows rows = tx.select("SELECT recipe_id, is_favorite, attempt_count FROM pending_favorite_operations "
                                   "WHERE account_scope = ? ORDER BY local_sequence",
                                   {scope});
    for (const SqlRow &row : rows) {
        newest.insert(row.text(u"recipe_id"), {row.boolean(u"is_favorite"), row.integer(u"attempt_count")});
    }
    return newest;
}

// Queues a change unless the newest queued change of the recipe already asks
// for the same state and was never attempted.
void queueChange(SqlExecutor &tx, const QString &scope, const SharedIdSource &ids, const QString &recipeId,
                 bool isFavorite, const QDateTime &at, const std::optional<QueuedChange> &newest)
{
    // Only the newest change is compared. With an unattempted true queued, another true adds
    // nothing but false adds a row, and a following true adds one more, so the order of toggles is
    // kept. Once a change was attempted, even an equal one is queued again.
    if (newest && newest->isFavorite == isFavorite && newest->attemptCount == 0) {
        return;
    }
    // The id is drawn after the check above, so a skipped change uses none up.
    const QString operationId = checkedIdentifier(ids.next(), QStringLiteral("operationId"), identifierLimit);
    tx.insert(PendingFavoriteOperationsCompanion{.accountScope = scope,
                                                 .operationId = operationId,
                                                 .recipeId = recipeId,
                                                 .isFavorite = isFavorite,
                                                 .occurredAtUtc = at});
}

// Sign-in: the anonymous favorites, queue and device id become the account's.
void adoptAnonymousScope(SqlExecutor &tx, const QString &scope, const SharedIdSource &ids, const QDateTime &now)
{
    // Oldest first, so the changes queued below follow the order in which the favorites were
    // changed; recipe_id settles equal times.
    const std::vector<StoredFavorite> states = tx.selectRows<FavoriteStatesTable>(
        "WHERE account_scope = ? ORDER BY updated_at_utc, recipe_id", {kAnonymousAccountScope});
    // Recipes with a queued anonymous change need no new one, as their queue rows move to the
    // account further down.
    QSet<QString> pendingRecipes;
    for (const SqlRow &row : tx.select("SELECT DISTINCT recipe_id FROM pending_favorite_operations "
                                       "WHERE account_scope = ?",
                                       {kAnonymousAccountScope})) {
        pendingRecipes.insert(row.text(u"recipe_id"));
    }

    // The anonymous state wins over the account's, whatever the times; the
    // account's server version stays.
    for (const StoredFavorite &state : states) {
        tx.upsert(FavoriteStatesCompanion{.accountScope = scope,
                                          .recipeId = state.recipeId,
                                          .isFavorite = state.isFavorite,
                                          .updatedAtUtc = state.updatedAtUtc},
                  FavoriteStatesCompanion{.isFavorite = state.isFavorite, .updatedAtUtc = state.updatedAtUtc});
    }

    // This reads the account's own queue, before the anonymous rows are moved into it. An equal,
    // unattempted change left from an earlier sign-in is then found and not queued twice.
    const QHash<QString, QueuedChange> newest = newestQueuedChanges(tx, scope);
    for (const StoredFavorite &state : states) {
        // A state without a queued anonymous change would otherwise exist only locally under the
        // account, so a change is queued for it. States that are not favorites are included too,
        // since they also override the account's.
        if (!pendingRecipes.contains(state.recipeId)) {
            const auto found = newest.constFind(state.recipeId);
            queueChange(tx, scope, ids, state.recipeId, state.isFavorite, now,
                        found == newest.cend() ? std::nullopt : std::optional(*found));
        }
    }

    // The anonymous queue keeps its sequence numbers, so it stays ahead of the
    // changes queued above.
    if (!pendingRecipes.isEmpty()) {
        tx.execute("UPDATE pending_favorite_operations SET account_scope = ? WHERE account_scope = ?",
                   {scope, kAnonymousAccountScope}, TableId::PendingFavoriteOperations, WriteKind::Update);
    }

    // The installation keeps its identity on its first sign-in.
    const std::optional<QString> anonymousDevice = metadataValue(tx, kAnonymousAccountScope, deviceIdKey);
    // An account that already has a device id keeps it. With D2 stored for the account and D1 for
    // the anonymous scope, D2 stays and D1 goes with the deletes below.
    if (anonymousDevice && !metadataValue(tx, scope, deviceIdKey)) {
        tx.insert(AppMetadataCompanion{.accountScope = scope, .key = deviceIdKey, .value = *anonymousDevice},
                  InsertMode::OrIgnore);
    }

    // The anonymous rows go last, after everything needed from them has been copied. The queue
    // needs no delete because its rows were moved, and the anonymous sync cursor is dropped, not
    // carried over to the account.
    tx.deleteWhere<FavoriteStatesTable>("WHERE account_scope = ?", {kAnonymousAccountScope});
    tx.deleteWhere<AppMetadataTable>("WHERE account_scope = ?", {kAnonymousAccountScope});
}

} // namespace

SqliteFavoriteRepository::SqliteFavoriteRepository(std::shared_ptr<PyrelloDatabase> database,
                                                   std::shared_ptr<Clock> clock, std::shared_ptr<UuidSource> ids,
                                                   QString accountScope)
    : _database(std::move(database))
    , _clock(std::move(clock))
    , _ids(std::move(ids))
    , _activeScope(std::move(accountScope))
{
}

Subscription SqliteFavoriteRepository::watchFavoriteRecipeIds(QObject *context,
                                                              std::function<void(QSet<QString>)> onIds,
                                                              std::function<void(std::exception_ptr)> onError)
{
    // The scope is copied when the watch is set up, so the subscription stays with that scope
    // after a switch. Following the new scope takes a new subscription.
    const auto query = _database->watch(TableId::FavoriteStates,
                                        [scope = _activeScope](SqlExecutor &tx) { return favoriteIdsIn(tx, scope); });
    return scopedstore::subscriptionOf(query.listen(context, std::move(onIds), std::move(onError)));
}

QCoro::Task<QSet<QString>> SqliteFavoriteRepository::getFavoriteRecipeIds()
{
    auto work = [scope = _activeScope](SqlExecutor &tx) { return favoriteIdsIn(tx, scope); };
    co_return co_await _database->read(std::move(work));
}

QCoro::Task<> SqliteFavoriteRepository::setFavorite(QString recipeId, bool isFavorite)
{
    checkedIdentifier(recipeId, QStringLiteral("recipeId"), identifierLimit);
    const QString scope = _activeScope;
    const QDateTime now = _clock->nowUtc().toUTC();
    // State and queue entry are written in one transaction; otherwise a failure between them could
    // leave a favorite that is never queued, or a queued change that the local state doesn't show.
    auto work = [=, ids = _ids](SqlExecutor &tx) {
        // A new row has no server version; an existing one keeps its own.
        tx.upsert(FavoriteStatesCompanion{.accountScope = scope,
                                          .recipeId = recipeId,
                                          .isFavorite = isFavorite,
                                          .updatedAtUtc = now},
                  FavoriteStatesCompanion{.isFavorite = isFavorite, .updatedAtUtc = now});
        // The newest change is looked up inside the transaction, so the duplicate check sees the
        // queue as it is at the time of the write.
        queueChange(tx, scope, ids, recipeId, isFavorite, now, newestQueuedChange(tx, scope, recipeId));
    };
    co_await _database->transaction(std::move(work));
}

QCoro::Task<> SqliteFavoriteRepository::activateAccountScope(std::optional<QString> accountScope)
{
    // Switches are chained, and the comparison with the active scope happens inside the step, so a
    // second request sees the result of the first. The step holds this, so the repository must
    // outlive the queued switches.
    std::function<QCoro::Task<>()> step = [this, accountScope] { return switchScope(accountScope); };
    co_await _scopeSwitches.enqueue<void>(std::move(step));
}

QCoro::Task<> SqliteFavoriteRepository::switchScope(std::optional<QString> accountScope)
{
    // No account means the anonymous scope.
    const QString target =
        checkedIdentifier(accountScope.value_or(kAnonymousAccountScope), QStringLiteral("accountScope"), identifierLimit);
    // Staying in the same scope must do nothing. Without this return, activating the anonymous
    // scope while it is already active would reach the clearing branch and delete the signed-out
    // user's favorites.
    if (target == _activeScope) {
        co_return;
    }
    if (target == kAnonymousAccountScope) {
        // Sign-out: the account's rows stay under its scope; the anonymous
        // scope starts empty. Unlike the collections, which keep whatever the
        // anonymous scope holds, the favorites clear it: a signed-out user must
        // not see favorites (or a device id) left over from before a sign-in,
        // and the anonymous queue would otherwise be adopted by the next account.
        auto work = [](SqlExecutor &tx) {
            tx.deleteWhere<PendingFavoriteOperationsTable>("WHERE account_scope = ?", {kAnonymousAccountScope});
            tx.deleteWhere<FavoriteStatesTable>("WHERE account_scope = ?", {kAnonymousAccountScope});
            tx.deleteWhere<AppMetadataTable>("WHERE account_scope = ?", {kAnonymousAccountScope});
        };
        co_await _database->transaction(std::move(work));
    } else {
        const QDateTime now = _clock->nowUtc().toUTC();
        // This also runs when switching directly from one account to another. The first account's
        // rows stay under its own scope; only anonymous rows are adopted.
        auto work = [target, now, ids = _ids](SqlExecutor &tx) { adoptAnonymousScope(tx, target, ids, now); };
        co_await _database->transaction(std::move(work));
    }
    // Set only after the transaction has succeeded, so a failed switch leaves the old scope active
    // and the same switch can be requested again.
    _activeScope = target;
}

QCoro::Task<QList<PendingFavoriteOperation>> SqliteFavoriteRepository::getPendingOperations(int limit)
{
    auto work = [scope = _activeScope, limit](SqlExecutor &tx) {
        QList<PendingFavoriteOperation> operations;
        // SQLite treats a negative LIMIT as no limit, so without this check -1 would return the
        // whole queue.
        if (limit <= 0) {
            return operations;
        }
        // Oldest first, so when a recipe was toggled several times its last state is also handed
        // out last.
        const auto rows = tx.selectRows<PendingFavoriteOperationsTable>(
            "WHERE account_scope = ? ORDER BY local_sequence LIMIT ?", {scope, limit});
        for (const PendingFavoriteOperationRow &row : rows) {
            operations.append({row.operationId, row.recipeId, row.isFavorite});
        }
        return operations;
    };
    co_return co_await _database->read(std::move(work));
}

QCoro::Task<> SqliteFavoriteRepository::markOperationsAttempted(QStringList operationIds)
{
    // The ids are bound as one JSON array that json_each expands, so a single statement covers the
    // whole list. Raising the count ends the duplicate check for these rows: setting the same
    // state again then queues a new change.
    return scopedstore::writeListedOperations(_database, _activeScope, std::move(operationIds),
                                              "UPDATE pending_favorite_operations SET attempt_count = attempt_count + 1 "
                                              "WHERE account_scope = ? AND operation_id IN (SELECT value FROM json_each(?))",
                                              TableId::PendingFavoriteOperations, WriteKind::Update);
}

QCoro::Task<> SqliteFavoriteRepository::acknowledgeOperations(QStringList operationIds)
{
    // Ids that aren't in the queue match nothing. Once a recipe has no queued change left,
    // applyRemoteChanges takes over the server's state for it again.
    return scopedstore::writeListedOperations(_database, _activeScope, std::move(operationIds),
                                              "DELETE FROM pending_favorite_operations "
                                              "WHERE account_scope = ? AND operation_id IN (SELECT value FROM json_each(?))",
                                              TableId::PendingFavoriteOperations, WriteKind::Delete);
}

QCoro::Task<> SqliteFavoriteRepository::applyRemoteChanges(QList<RemoteFavoriteChange> changes, QString cursor)
{
    // Trimming serves only this check; the cursor is stored exactly as given.
    if (trimEcmaScriptWhitespace(cursor).isEmpty()) {
        throw ArgumentError(QStringLiteral("cursor"), QStringLiteral("must not be empty"));
    }
    auto work = [scope = _activeScope, changes = std::move(changes), cursor](SqlExecutor &tx) {
        // Read once before the loop, which is enough because nothing in the loop touches the
        // queue.
        QSet<QString> pendingRecipes;
        for (const SqlRow &row : tx.select("SELECT DISTINCT recipe_id FROM pending_favorite_operations "
                                           "WHERE account_scope = ?",
                                           {scope})) {
            pendingRecipes.insert(row.text(u"recipe_id"));
        }
        for (const RemoteFavoriteChange &change : changes) {
            // A bad id throws inside the transaction, so neither the changes before it nor the
            // cursor are kept.
            checkedIdentifier(change.recipeId, QStringLiteral("change.recipeId"), identifierLimit);
            const auto stored = tx.selectFirst<FavoriteStatesTable>("WHERE account_scope = ? AND recipe_id = ?",
                                                                     {scope, change.recipeId});
            // With version 7 stored, a change of version 5 is skipped, while another 7 is applied
            // again. A row without a server version accepts any change.
            if (stored && stored->serverVersion && *stored->serverVersion > change.version) {
                continue; // older than what the server already told us
            }
            if (stored && pendingRecipes.contains(change.recipeId)) {
                // The queued local change wins until the server has taken it.
                tx.update(FavoriteStatesCompanion{.serverVersion = change.version},
                          "WHERE account_scope = ? AND recipe_id = ?", {scope, change.recipeId});
                continue;
            }
            tx.upsert(FavoriteStatesCompanion{.accountScope = scope,
                                              .recipeId = change.recipeId,
                                              .isFavorite = change.isFavorite,
                                              .serverVersion = change.version,
                                              .updatedAtUtc = change.changedAt.toUTC()});
        }
        // Stored together with the changes it covers, so the cursor can't move past changes that
        // were not saved. It is written even when the list is empty.
        putMetadata(tx, scope, favoritesCursorKey, cursor);
    };
    co_await _database->transaction(std::move(work));
}

QCoro::Task<std::optional<QString>> SqliteFavoriteRepository::getSyncCursor()
{
    // Gives nullopt until the first applyRemoteChanges in this scope, and again after the device
    // identity was rotated.
    auto work = [scope = _activeScope](SqlExecutor &tx) { return metadataValue(tx, scope, favoritesCursorKey); };
    co_return co_await _database->read(std::move(work));
}

QCoro::Task<QString> SqliteFavoriteRepository::getOrCreateDeviceId()
{
    co_return co_await getOrCreateDeviceIdForAccountScope(_activeScope);
}

QCoro::Task<QString> SqliteFavoriteRepository::rotateDeviceIdentity()
{
    co_return co_await rotateDeviceIdentityForAccountScope(_activeScope);
}

QCoro::Task<QString> SqliteFavoriteRepository::getOrCreateDeviceIdForAccountScope(QString accountScope)
{
    checkedIdentifier(accountScope, QStringLiteral("accountScope"), identifierLimit);
    auto work = [accountScope, ids = _ids](SqlExecutor &tx) {
        // An existing id is returned before a new one is drawn, so repeated calls give the same
        // id.
        if (std::optional<QString> existing = metadataValue(tx, accountScope, deviceIdKey)) {
            return *existing;
        }
        const QString deviceId = checkedIdentifier(ids.next(), QStringLiteral("deviceId"), identifierLimit);
        // The insert yields to a row that already exists, and the value is read back so that the
        // caller gets the stored id and not one that was ignored.
        tx.insert(AppMetadataCompanion{.accountScope = accountScope, .key = deviceIdKey, .value = deviceId},
                  InsertMode::OrIgnore);
        return metadataValue(tx, accountScope, deviceIdKey).value_or(deviceId);
    };
    co_return co_await _database->transaction(std::move(work));
}

QCoro::Task<QString> SqliteFavoriteRepository::rotateDeviceIdentityForAccountScope(QString accountScope)
{
    checkedIdentifier(accountScope, QStringLiteral("accountScope"), identifierLimit);
    const QString deviceId = checkedIdentifier(_ids.next(), QStringLiteral("deviceId"), identifierLimit);
    auto work = [accountScope, deviceId](SqlExecutor &tx) {
        // Replacing the id and dropping the cursor belong together: the new identity starts
        // without a sync position. Favorites and queued changes are not touched.
        putMetadata(tx, accountScope, deviceIdKey, deviceId);
        // Only the favorites cursor goes; the other areas' cursors stay.
        tx.deleteWhere<AppMetadataTable>("WHERE account_scope = ? AND key = ?", {accountScope, favoritesCursorKey});
    };
    co_await _database->transaction(std::move(work));
    // Returned only after the transaction has succeeded, so a failed rotation throws and the old
    // id stays in use.
    co_return deviceId;
}
