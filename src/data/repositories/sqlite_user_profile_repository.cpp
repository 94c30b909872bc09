/*
 * Keeps one profile row and at most one waiting edit per account scope. An edit is queued over a
 * cached profile and stays until the server's answer confirms it, it is discarded, or a conflict
 * is recorded and requeued. The operation id ties an answer to its edit, so an answer for a
 * replaced edit leaves the newer one queued. The steps that read a row and then write by it share
 * one transaction.
 */
#include "data/repositories/sqlite_user_profile_repository.h"

#include "core/errors.h"
#include "data/local/account_profile_tables.h"
#include "data/local/pyrello_database.h"

// Each database call becomes a task in its own statement before it is
// awaited: g++ 12 mishandles temporaries inside a co_await expression.

namespace {

// Throws for a name it does not know. Since loadIn converts both rows, one unknown name fails
// load, queueUpdate and requeueConflict for that scope.
MeasurementSystem storedMeasurementSystem(const QString &name)
{
    const std::optional<MeasurementSystem> system = measurementSystemFromName(name);
    if (!system) {
        throw StateError(QStringLiteral("Unsupported cached measurement system: ") + name);
    }
    return *system;
}

// Gives nothing when no profile is cached, even if a pending row exists. It works on the caller's
// executor, so inside a transaction it sees what that transaction has written.
std::optional<UserProfileLocalState> loadIn(SqlExecutor &tx, const QString &scope)
{
    const auto cached = tx.selectFirst<CachedAccountProfilesTable>("WHERE account_scope = ?", {scope});
    if (!cached) {
        return std::nullopt;
    }
    UserProfileLocalState state;
    state.cached = UserProfile{.displayName = cached->displayName,
                               .locale = cached->locale,
                               .measurementSystem = storedMeasurementSystem(cached->measurementSystem),
                               .version = cached->serverVersion,
                               .updatedAt = cached->updatedAtUtc.toUTC()};
    const auto pending = tx.selectFirst<PendingAccountProfileUpdatesTable>("WHERE account_scope = ?", {scope});
    if (pending) {
        state.pending = PendingUserProfileUpdate{.operationId = pending->operationId,
                                                 .displayName = pending->displayName,
                                                 .locale = pending->locale,
                                                 .measurementSystem =
                                                     storedMeasurementSystem(pending->measurementSystem),
                                                 .expectedVersion = pending->expectedVersion,
                                                 .requiresResolution = pending->requiresResolution};
    }
    return state;
}

void saveRemoteIn(SqlExecutor &tx, const QString &scope, const UserProfile &profile)
{
    // Every column given, a missing display name as NULL, so a conflict replaces them all.
    tx.upsert(CachedAccountProfilesCompanion{.accountScope = scope,
                                             .displayName = profile.displayName,
                                             .locale = profile.locale,
                                             .measurementSystem = measurementSystemName(profile.measurementSystem),
                                             .serverVersion = profile.version,
                                             .updatedAtUtc = profile.updatedAt.toUTC()});
}

} // namespace

SqliteUserProfileRepository::SqliteUserProfileRepository(std::shared_ptr<PyrelloDatabase> database)
    : _database(std::move(database))
{
}

QCoro::Task<std::optional<UserProfileLocalState>> SqliteUserProfileRepository::load(QString accountScopeKey)
{
    auto reading = _database->read([scope = accountScopeKey](SqlExecutor &tx) { return loadIn(tx, scope); });
    co_return co_await std::move(reading);
}

QCoro::Task<> SqliteUserProfileRepository::saveRemote(QString accountScopeKey, UserProfile profile)
{
    auto writing = _database->read(
        [scope = accountScopeKey, profile = std::move(profile)](SqlExecutor &tx) { saveRemoteIn(tx, scope, profile); });
    co_await std::move(writing);
}

QCoro::Task<UserProfileLocalState> SqliteUserProfileRepository::queueUpdate(
    QString accountScopeKey, std::optional<QString> displayName, qint64 expectedVersion, QString locale,
    MeasurementSystem measurementSystem, QString operationId, QDateTime queuedAt)
{
    auto writing = _database->transaction([=](SqlExecutor &tx) {
        // An edit needs a cached profile under it. This check also guarantees that the second
        // loadIn below has a value to dereference, as the upsert touches only the pending row.
        if (!loadIn(tx, accountScopeKey)) {
            throw StateError(QStringLiteral("A verified profile is required before queuing edits."));
        }
        // The attempt count and the resolution flag are left as they are:
        // a new row starts at 0 and false.
        PendingAccountProfileUpdatesCompanion columns{.accountScope = accountScopeKey,
                                                      .operationId = operationId,
                                                      .displayName = displayName,
                                                      .locale = locale,
                                                      .measurementSystem = measurementSystemName(measurementSystem),
                                                      .expectedVersion = expectedVersion,
                                                      .queuedAtUtc = queuedAt.toUTC()};
        // An existing row gets the same columns except the scope, which identifies the row and
        // stays as it is. Queuing edit B over edit A thus leaves one row, holding B.
        PendingAccountProfileUpdatesCompanion onConflict = columns;
        onConflict.accountScope = ColumnValue<QString>::absent();
        tx.upsert(columns, onConflict);
        return *loadIn(tx, accountScopeKey);
    });
    co_return co_await std::move(writing);
}

// Adds one to the attempt count, for example 2 to 3, with the read and the write in one
// transaction. Both match the operation id, so an edit that was replaced or removed meanwhile is
// no error and the newer one is not charged.
QCoro::Task<> SqliteUserProfileRepository::markAttempted(QString accountScopeKey, QString operationId)
{
    auto writing = _database->transaction([=](SqlExecutor &tx) {
        const auto pending = tx.selectFirst<PendingAccountProfileUpdatesTable>(
            "WHERE account_scope = ? AND operation_id = ?", {accountScopeKey, operationId});
        if (pending) {
            tx.update(PendingAccountProfileUpdatesCompanion{.attemptCount = pending->attemptCount + 1},
                      "WHERE account_scope = ? AND operation_id = ?", {accountScopeKey, operationId});
        }
    });
    co_await std::move(writing);
}

QCoro::Task<> SqliteUserProfileRepository::acceptRemoteResult(QString accountScopeKey, QString operationId,
                                                              UserProfile profile)
{
    auto writing = _database->transaction([=](SqlExecutor &tx) {
        // The profile is cached even when the operation id no longer matches or no edit is left;
        // the id only decides what happens to the pending row.
        saveRemoteIn(tx, accountScopeKey, profile);
        const auto pending =
            tx.selectFirst<PendingAccountProfileUpdatesTable>("WHERE account_scope = ?", {accountScopeKey});
        if (!pending) {
            return;
        }
        // Example: edit A, based on version 3, is in flight when edit B replaces it, also based on
        // 3. The server confirms A as version 4; the ids differ, so B stays and now expects 4. An
        // edit marked as a conflict keeps its old version, since requeueConflict sets it from the
        // cached profile.
        if (pending->operationId == operationId) {
            tx.deleteWhere<PendingAccountProfileUpdatesTable>("WHERE account_scope = ?", {accountScopeKey});
        } else if (!pending->requiresResolution) {
            // A newer edit queued while this one was in flight: based on the version just confirmed.
            tx.update(PendingAccountProfileUpdatesCompanion{.expectedVersion = profile.version},
                      "WHERE account_scope = ?", {accountScopeKey});
        }
    });
    co_await std::move(writing);
}

// The profile and the flag are written together because requeueConflict later takes its expected
// version from the cached row. A conflict reported for a replaced edit matches no pending row, so
// the newer edit is not flagged.
QCoro::Task<> SqliteUserProfileRepository::recordConflict(QString accountScopeKey, QString operationId,
                                                          UserProfile serverProfile)
{
    auto writing = _database->transaction([=](SqlExecutor &tx) {
        saveRemoteIn(tx, accountScopeKey, serverProfile);
        tx.update(PendingAccountProfileUpdatesCompanion{.requiresResolution = true},
                  "WHERE account_scope = ? AND operation_id = ?", {accountScopeKey, operationId});
    });
    co_await std::move(writing);
}

QCoro::Task<> SqliteUserProfileRepository::requeueConflict(QString accountScopeKey, QString operationId,
                                                           QDateTime queuedAt)
{
    auto writing = _database->transaction([=](SqlExecutor &tx) {
        const std::optional<UserProfileLocalState> state = loadIn(tx, accountScopeKey);
        // Refused before anything is written: no cached profile, no edit, or an edit that is not
        // marked as a conflict.
        if (!state || !state->pending || !state->pending->requiresResolution) {
            throw StateError(QStringLiteral("There is no profile conflict to resolve."));
        }
        // With an edit based on version 3 and a cached version 5, the same values are queued again
        // expecting 5. The new operation id means that a late confirmation of the old one no
        // longer matches and cannot delete the edit.
        tx.update(PendingAccountProfileUpdatesCompanion{.operationId = operationId,
                                                        .expectedVersion = state->cached.version,
                                                        .queuedAtUtc = queuedAt.toUTC(),
                                                        .attemptCount = qint64(0),
                                                        .requiresResolution = false},
                  "WHERE account_scope = ?", {accountScopeKey});
    });
    co_await std::move(writing);
}

// Deletes the edit whatever its operation id or conflict flag; the cached profile stays, and a
// scope without an edit is left as it was.
QCoro::Task<> SqliteUserProfileRepository::discardPending(QString accountScopeKey)
{
    auto writing =
        _database->deleteWhere<PendingAccountProfileUpdatesTable>("WHERE account_scope = ?", {accountScopeKey});
    co_await std::move(writing);
}
