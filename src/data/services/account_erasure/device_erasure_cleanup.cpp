/*
 * Removes an erased account's traces from this device: database rows, scheduled notifications,
 * managed photos and local credentials, and then scrubs the database file. Where ids are needed,
 * they are read first, the things outside the database go next and the rows last, because the rows
 * are the source of the ids. Each group of tables is emptied in one transaction from a fixed list,
 * and every delete names the tables it changes for the watchers. DeviceErasureFileScrub holds
 * state across calls: begin() records the overwrite setting and end() consumes it.
 */
#include "data/services/account_erasure/device_erasure_cleanup.h"

#include "data/local/local_schema.h"
#include "data/local/pyrello_database.h"
#include "data/services/account_erasure/account_erasure_checkpoint_repository.h"
#include "data/services/account_erasure/account_erasure_errors.h"
#include "data/services/auth/auth_gateway.h"
#include "data/services/cook_log_photos/cook_log_photo_service.h"
#include "data/services/notifications/cook_timer_notification_service.h"
#include "data/services/notifications/grill_event_notification_service.h"
#include "data/services/notifications/timing_plan_notification_service.h"

#include <array>
#include <string_view>
#include <utility>

namespace {

// One table of a clean-up and its statement, both fixed at compile time.
struct TableStatement
{
    std::string_view name;
    SqlText sql;
};

// The argument becomes both the table name and, by joining adjacent literals, the SQL, so the two
// cannot drift apart. For example, timing_plans gives "timing_plans" and "DELETE FROM
// timing_plans".
#define PYRELLO_EMPTY_TABLE(name) TableStatement{#name, "DELETE FROM " #name}
// The single placeholder is bound to the account scope in eraseAccountScope().
#define PYRELLO_EMPTY_SCOPE(name) TableStatement{#name, "DELETE FROM " #name " WHERE account_scope = ?"}

// Emptied by the erasure of the cooking history, in this order (children first).
constexpr std::array kDeviceLocalTables = {
    PYRELLO_EMPTY_TABLE(active_cook_probe_samples), PYRELLO_EMPTY_TABLE(active_cook_timers),
    PYRELLO_EMPTY_TABLE(active_cook_sessions),      PYRELLO_EMPTY_TABLE(cook_log_photos),
    PYRELLO_EMPTY_TABLE(cook_log_probe_samples),    PYRELLO_EMPTY_TABLE(cook_log_entries),
    PYRELLO_EMPTY_TABLE(cook_preflight_checks),     PYRELLO_EMPTY_TABLE(grill_profiles),
    PYRELLO_EMPTY_TABLE(shopping_list_items),       PYRELLO_EMPTY_TABLE(timing_plans),
    PYRELLO_EMPTY_TABLE(recipe_media_manifests),
};

// This table is also in kDeviceLocalTables, so the Erase choice clears the cache without a
// separate clearContentCache() call.
constexpr std::array kContentCacheTables = {PYRELLO_EMPTY_TABLE(recipe_media_manifests)};

// The erased account's rows go from these, in this order (children first);
// app_metadata keeps the erasure checkpoint until the coordinator clears it.
constexpr std::array kAccountScopedTables = {
    PYRELLO_EMPTY_SCOPE(grill_event_grill_zone_targets),
    PYRELLO_EMPTY_SCOPE(grill_event_recipe_assignments),
    PYRELLO_EMPTY_SCOPE(grill_event_grills),
    PYRELLO_EMPTY_SCOPE(grill_event_preparation_stations),
    PYRELLO_EMPTY_SCOPE(grill_event_step_checks),
    PYRELLO_EMPTY_SCOPE(grill_event_items),
    PYRELLO_EMPTY_SCOPE(pending_grill_event_operations),
    PYRELLO_EMPTY_SCOPE(grill_event_conflicts),
    PYRELLO_EMPTY_SCOPE(grill_events),
    PYRELLO_EMPTY_SCOPE(recipe_collection_items),
    PYRELLO_EMPTY_SCOPE(pending_recipe_collection_operations),
    PYRELLO_EMPTY_SCOPE(recipe_collections),
    PYRELLO_EMPTY_SCOPE(pending_favorite_operations),
    PYRELLO_EMPTY_SCOPE(favorite_states),
    PYRELLO_EMPTY_SCOPE(pending_account_profile_updates),
    PYRELLO_EMPTY_SCOPE(cached_account_profiles),
    TableStatement{"app_metadata", "DELETE FROM app_metadata WHERE account_scope = ? AND key <> ?"},
};

#undef PYRELLO_EMPTY_TABLE
#undef PYRELLO_EMPTY_SCOPE

// The tables the database file holds, by SQL name.
QStringList fileTables(SqlExecutor &tx)
{
    // sqlite_master describes the file as it is on disk, which can differ from the schema compiled
    // into the program.
    QStringList names;
    for (const SqlRow &row : tx.select("SELECT name FROM sqlite_master WHERE type = 'table'")) {
        names.append(row.at(0).toText());
    }
    return names;
}

// The tables whose watchers a delete from a listed table concerns; StateError
// "<missing><name>" when the file holds no such table.
TableSet changedBy(std::string_view name, const QStringList &present, const QString &missing)
{
    // A string_view need not end in a null character, so the length is passed explicitly.
    const QString text = QString::fromLatin1(name.data(), qsizetype(name.size()));
    // A name must be both in the file and in allTables(). One known to only one of them reaches
    // the throw below, and since callers evaluate this function as an argument of execute(), that
    // table's SQL does not run.
    if (present.contains(text)) {
        for (const TableSchema *table : localschema::allTables()) {
            if (name == table->sqlName) {
                return localschema::withCascadeChildren(table->id);
            }
        }
    }
    throw StateError(missing + text);
}

// Any status other than Unsupported counts as supported, so cancelling is still attempted.
bool notificationsSupported(const CookTimerNotificationService &service)
{
    return service.notificationStatus() != CookTimerNotificationStatus::Unsupported;
}

// N is deduced from the array, so the same code serves lists of different lengths. The list is
// copied into the work function, which then depends on no outside reference.
template<std::size_t N>
QCoro::Task<> emptyTables(PyrelloDatabase &database, const std::array<TableStatement, N> &tables)
{
    const auto work = [tables](SqlExecutor &tx) {
        const QString missing = QStringLiteral("Missing device-local table: ");
        // Read once, before the first delete, and reused for each name in the list.
        const QStringList present = fileTables(tx);
        for (const TableStatement &statement : tables) {
            tx.execute(statement.sql, {}, changedBy(statement.name, present, missing), WriteKind::Delete);
        }
    };
    co_await database.transaction(work);
}

// Returns column 0 of each row in query order, so any sorting must be in the statement; no rows
// gives an empty list.
QStringList textColumn(SqlExecutor &tx, SqlText sql, const SqlParams &params)
{
    QStringList values;
    for (const SqlRow &row : tx.select(sql, params)) {
        values.append(row.at(0).toText());
    }
    return values;
}

} // namespace

// ---- device-local ---------------------------------------------------------------

SqliteDeviceLocalErasureRepository::SqliteDeviceLocalErasureRepository(std::shared_ptr<PyrelloDatabase> database)
    : _database(std::move(database))
{
}

// Must run before erasePersonalDataAndContentCache(), which empties both tables read here and
// would leave no ids to cancel.
QCoro::Task<DeviceLocalErasureInventory> SqliteDeviceLocalErasureRepository::loadErasureInventory()
{
    // The local shared_ptr keeps the database alive while the coroutine waits, even if this
    // repository is destroyed. The other coroutines here copy their shared members for the same
    // effect.
    const auto database = _database;
    const auto work = [](SqlExecutor &tx) {
        DeviceLocalErasureInventory inventory;
        inventory.timerIds = textColumn(tx, "SELECT timer_id FROM active_cook_timers ORDER BY timer_id", {});
        inventory.timingPlanRecipeIds = textColumn(tx, "SELECT recipe_id FROM timing_plans ORDER BY recipe_id", {});
        return inventory;
    };
    co_return co_await database->read(work);
}

QCoro::Task<> SqliteDeviceLocalErasureRepository::erasePersonalDataAndContentCache()
{
    const auto database = _database;
    co_await emptyTables(*database, kDeviceLocalTables);
}

QCoro::Task<> SqliteDeviceLocalErasureRepository::clearContentCache()
{
    const auto database = _database;
    co_await emptyTables(*database, kContentCacheTables);
}

DeviceLocalErasureArtifactCleanup::DeviceLocalErasureArtifactCleanup(
    std::shared_ptr<CookTimerNotificationService> timers, std::shared_ptr<TimingPlanNotificationService> plans,
    std::shared_ptr<CookLogPhotoErasureGateway> photos)
    : _timers(std::move(timers))
    , _plans(std::move(plans))
    , _photos(std::move(photos))
{
}

// The inventory is taken by value, so the lists being iterated live in the coroutine's own frame
// across each co_await. An exception from a cancel ends the function before the photo store is
// touched.
QCoro::Task<> DeviceLocalErasureArtifactCleanup::erase(DeviceLocalErasureInventory inventory)
{
    const auto timers = _timers;
    const auto plans = _plans;
    const auto photos = _photos;
    if (notificationsSupported(*timers)) {
        for (const QString &timerId : inventory.timerIds) {
            co_await timers->cancel(timerId);
        }
        for (const QString &recipeId : inventory.timingPlanRecipeIds) {
            co_await plans->cancelTimingPlan(recipeId);
        }
    }
    // Stands outside the support check, so photos are removed even where notifications are
    // unsupported.
    co_await photos->eraseManagedPhotoStore();
}

DeviceLocalErasureCleanupService::DeviceLocalErasureCleanupService(
    std::shared_ptr<SqliteDeviceLocalErasureRepository> repository,
    std::shared_ptr<DeviceLocalErasureArtifactCleanup> artifacts)
    : _repository(std::move(repository))
    , _artifacts(std::move(artifacts))
{
}

QCoro::Task<> DeviceLocalErasureCleanupService::applyExplicitDisposition(DeviceLocalDataDisposition disposition,
                                                                         std::function<void()> verifySession)
{
    const auto repository = _repository;
    const auto artifacts = _artifacts;
    verifySession();
    // Keep still drops the recipe media cache, but it cancels no notifications and leaves the
    // photos alone.
    if (disposition == DeviceLocalDataDisposition::Keep) {
        co_await repository->clearContentCache();
        co_return;
    }
    // The order keeps a retry possible: ids are read, notifications and photos go next, rows last.
    // If cancelling the second of three timers throws, the rows are still there and a new run
    // reads the same three ids again.
    DeviceLocalErasureInventory inventory = co_await repository->loadErasureInventory();
    // The signed-in session can change during any co_await, so it is checked again before the next
    // destructive step.
    verifySession();
    co_await artifacts->erase(std::move(inventory));
    verifySession();
    co_await repository->erasePersonalDataAndContentCache();
}

// ---- account scope --------------------------------------------------------------

SqliteDeviceAccountScopeCleanupRepository::SqliteDeviceAccountScopeCleanupRepository(
    std::shared_ptr<PyrelloDatabase> database)
    : _database(std::move(database))
{
}

// Has to run before eraseAccountScope(), which deletes the grill_events rows read here.
QCoro::Task<QStringList> SqliteDeviceAccountScopeCleanupRepository::loadGrillEventIds(QString accountScope)
{
    const auto database = _database;
    const auto work = [accountScope](SqlExecutor &tx) {
        return textColumn(tx, "SELECT event_id FROM grill_events WHERE account_scope = ? ORDER BY event_id",
                          {accountScope});
    };
    co_return co_await database->read(work);
}

QCoro::Task<> SqliteDeviceAccountScopeCleanupRepository::eraseAccountScope(QString accountScope)
{
    const auto database = _database;
    // The scope is captured by value, so the work function owns its text for as long as it exists.
    const auto work = [accountScope](SqlExecutor &tx) {
        const QString missing = QStringLiteral("Missing account-scoped table: ");
        const QStringList present = fileTables(tx);
        for (const TableStatement &statement : kAccountScopedTables) {
            // Built anew for each table because the number of bound values differs: app_metadata
            // has two placeholders, the others have one.
            SqlParams params{accountScope};
            if (statement.name == "app_metadata") {
                // Position matters: the scope fills the first placeholder and this key the second,
                // the one in "key <> ?".
                params.push_back(account_erasure_checkpoint::kKey);
            }
            tx.execute(statement.sql, params, changedBy(statement.name, present, missing), WriteKind::Delete);
        }
    };
    co_await database->transaction(work);
}

DeviceAccountScopeArtifactCleanup::DeviceAccountScopeArtifactCleanup(
    std::shared_ptr<GrillEventNotificationService> reminders, std::shared_ptr<CookTimerNotificationService> status)
    : _reminders(std::move(reminders))
    , _status(std::move(status))
{
}

// An empty list cancels nothing. A cancel that throws stops the loop, leaving the later reminders
// in place.
QCoro::Task<> DeviceAccountScopeArtifactCleanup::cancelGrillEventReminders(QStringList eventIds)
{
    const auto reminders = _reminders;
    if (!notificationsSupported(*_status)) {
        co_return;
    }
    for (const QString &eventId : eventIds) {
        co_await reminders->cancelGrillEvent(eventId);
    }
}

DeviceAccountScopeCleanupService::DeviceAccountScopeCleanupService(
    std::shared_ptr<SqliteDeviceAccountScopeCleanupRepository> repository,
    AccountErasureCredentialGateway &credentials, std::shared_ptr<DeviceAccountScopeArtifactCleanup> artifacts)
    : _repository(std::move(repository))
    , _credentials(credentials)
    , _artifacts(std::move(artifacts))
{
}

QCoro::Task<> DeviceAccountScopeCleanupService::eraseAfterPrimaryConfirmation(AuthSession session)
{
    const auto repository = _repository;
    const auto artifacts = _artifacts;
    // currentSession() is optional, so nobody being signed in also differs from the session and is
    // refused here, unlike in the check after the deletes.
    if (_credentials.currentSession() != session) {
        throw DeviceAccountScopeCleanupSessionMismatch();
    }
    const QString scope = session.accountScopeKey();
    // Reminders are cancelled before the rows go, so a failure while cancelling leaves the ids
    // readable for another attempt.
    QStringList eventIds = co_await repository->loadGrillEventIds(scope);
    co_await artifacts->cancelGrillEventReminders(std::move(eventIds));
    co_await repository->eraseAccountScope(scope);
    const std::optional<AuthSession> now = _credentials.currentSession();
    // clearLocalCredentials() is not told whose credentials to clear, so this check stops it when
    // another account signed in during the awaits above. With session A erased, an empty current
    // session passes, while session B throws, although A's rows are already gone.
    if (now && *now != session) {
        throw DeviceAccountScopeCleanupSessionChanged();
    }
    co_await _credentials.clearLocalCredentials();
}

// ---- the file ----------------------------------------------------------------------

namespace {

// Copies the write-ahead log into the file and truncates it to nothing.
void emptyLog(SqlExecutor &tx)
{
    // SQLite answers with one row whose first column is a busy flag: 0 when the checkpoint ran
    // through, 1 when another connection blocked it. A row 0, 0, 0 passes, while 1, 5, 3 throws.
    const SqlRows result = tx.select("PRAGMA wal_checkpoint(TRUNCATE)");
    if (!result.empty() && result.front().at(0).toInteger() != 0) {
        throw StateError(QStringLiteral("The database's write-ahead log could not be emptied."));
    }
}

} // namespace

DeviceErasureFileScrub::DeviceErasureFileScrub(std::shared_ptr<PyrelloDatabase> database)
    : _database(std::move(database))
{
}

// The secure_delete setting belongs to a SQLite connection, so it covers just the deletes run on
// that same connection.
QCoro::Task<> DeviceErasureFileScrub::begin()
{
    const auto database = _database;
    auto switching = database->read([](SqlExecutor &tx) {
        // Read before the switch, since afterwards the old value can no longer be queried; 0 means
        // off.
        const qint64 before = tx.select("PRAGMA secure_delete").front().at(0).toInteger();
        tx.select("PRAGMA secure_delete = ON");
        return before;
    });
    const qint64 before = co_await std::move(switching);
    // Only the first begin() records a value. If overwriting was off, that call stores 0; a second
    // begin() before end() reads 1, and storing that would make end() leave overwriting on.
    if (!_overwriteBefore) {
        _overwriteBefore = before;
    }
}

// SQLite refuses VACUUM inside an open transaction, so this work must not move into
// database->transaction(). The log is emptied second because in write-ahead mode the rebuilt pages
// go through the log before they reach the file.
QCoro::Task<> DeviceErasureFileScrub::compact()
{
    const auto database = _database;
    auto compacting = database->read([](SqlExecutor &tx) {
        tx.execute("VACUUM", {}, TableSet());
        emptyLog(tx);
    });
    co_await std::move(compacting);
}

QCoro::Task<> DeviceErasureFileScrub::end()
{
    const auto database = _database;
    // Takes the recorded value out, so a later begin() records afresh. Without an earlier begin()
    // the fallback of 1 leaves the setting untouched.
    const qint64 before = std::exchange(_overwriteBefore, std::nullopt).value_or(1);
    auto ending = database->read([before](SqlExecutor &tx) {
        emptyLog(tx);
        if (before == 0) {
            tx.select("PRAGMA secure_delete = OFF");
        }
    });
    co_await std::move(ending);
}
