#include "data/services/account_export/sqlite_device_account_export_repository.h"

#include "core/clock.h"
#include "data/local/database_tables.h"
#include "data/local/pyrello_database.h"
#include "data/services/account_export/canonical_export_json.h"
#include "data/services/account_export/device_account_export_exception.h"

#include <array>

namespace {

// One exported table: its record name, its schema and the statement that reads
// its rows (the scope's rows only where the table keeps rows per account).
struct ExportedTable
{
    const char *recordName;
    const TableSchema &(*schema)();
    SqlText select;
    bool scoped;
};

const std::array<ExportedTable, 12> exportedTables{{
    {"activeCookSessions", &ActiveCookSessionsTable::schema, "SELECT * FROM active_cook_sessions", false},
    {"activeCookProbeSamples", &ActiveCookProbeSamplesTable::schema, "SELECT * FROM active_cook_probe_samples", false},
    {"activeCookTimers", &ActiveCookTimersTable::schema, "SELECT * FROM active_cook_timers", false},
    {"appPreferences", &AppPreferencesEntriesTable::schema, "SELECT * FROM app_preferences", false},
    {"cookLogEntries", &CookLogEntriesTable::schema, "SELECT * FROM cook_log_entries", false},
    {"cookLogProbeSamples", &CookLogProbeSamplesTable::schema, "SELECT * FROM cook_log_probe_samples", false},
    {"cookPreflightChecks", &CookPreflightChecksTable::schema, "SELECT * FROM cook_preflight_checks", false},
    {"grillEventConflicts", &GrillEventConflictsTable::schema,
     "SELECT * FROM grill_event_conflicts WHERE account_scope = ?", true},
    {"grillEventStepChecks", &GrillEventStepChecksTable::schema,
     "SELECT * FROM grill_event_step_checks WHERE account_scope = ?", true},
    {"grillProfiles", &GrillProfilesTable::schema, "SELECT * FROM grill_profiles", false},
    {"shoppingListItems", &ShoppingListItemsTable::schema, "SELECT * FROM shopping_list_items", false},
    {"timingPlans", &TimingPlansTable::schema, "SELECT * FROM timing_plans", false},
}};

// The queues of unsynchronised work, each with the issue its rows of the scope raise.
struct PendingQueue
{
    SqlText count;
    const char *issue;
};

const std::array<PendingQueue, 4> pendingQueues{{
    {"SELECT COUNT(*) AS row_count FROM pending_account_profile_updates WHERE account_scope = ?",
     "pending-account-profile-sync"},
    {"SELECT COUNT(*) AS row_count FROM pending_favorite_operations WHERE account_scope = ?", "pending-favorite-sync"},
    {"SELECT COUNT(*) AS row_count FROM pending_grill_event_operations WHERE account_scope = ?",
     "pending-grill-event-sync"},
    {"SELECT COUNT(*) AS row_count FROM pending_recipe_collection_operations WHERE account_scope = ?",
     "pending-recipe-collection-sync"},
}};

bool isNeverExported(const char *sqlName)
{
    const QLatin1String name(sqlName);
    return name == QLatin1String("singleton_id") || name == QLatin1String("account_scope");
}

QVariant columnValue(const SqlValue &value, const ColumnSchema &column)
{
    if (value.isNull()) {
        return QVariant::fromValue(nullptr);
    }
    switch (column.kind) {
    case ValueKind::Boolean:
        return value.toBoolean();
    case ValueKind::DateTime:
        return value.toInstant();
    case ValueKind::Integer:
        return value.toInteger();
    case ValueKind::Text:
        break;
    }
    return value.toText();
}

// A row as a record: every column but the singleton and scope ones under its
// field name; a "_json" column decoded, under its field name without "Json".
DeviceExportRecord toRecord(const SqlRow &row, const TableSchema &table, const QString &recordName)
{
    DeviceExportRecord record;
    for (qsizetype i = 0; i < qsizetype(table.columns.size()); ++i) {
        const ColumnSchema &column = table.columns[std::size_t(i)];
        if (isNeverExported(column.sqlName)) {
            continue;
        }
        const SqlValue &value = row.value(QLatin1String(column.sqlName));
        QString field = QString::fromLatin1(column.fieldName);
        if (QLatin1String(column.sqlName).endsWith(QLatin1String("_json"))) {
            const QString label = recordName + QLatin1Char('.') + field;
            field.chop(4);
            record.insert(field, value.isNull() ? QVariant::fromValue(nullptr)
                                                : decodeCanonicalExportJson(value.toText(), label));
        } else {
            record.insert(field, columnValue(value, column));
        }
    }
    return record;
}

} // namespace

SqliteDeviceAccountExportRepository::SqliteDeviceAccountExportRepository(std::shared_ptr<PyrelloDatabase> database,
                                                                         std::shared_ptr<const Clock> clock)
    : _database(std::move(database))
    , _clock(std::move(clock))
{
}

QCoro::Task<DeviceAccountExportSnapshot> SqliteDeviceAccountExportRepository::capture(QString accountScopeKey)
{
    const QString scope = accountScopeKey.trimmed();
    if (scope.isEmpty()) {
        throw DeviceAccountExportException(QStringLiteral("Account scope is required."));
    }
    // A named closure: g++ 12 destroys a temporary argument of an awaited call twice.
    auto read = [scope, clock = _clock](SqlExecutor &tx) {
        DeviceAccountExportSnapshot snapshot;
        snapshot.capturedAtUtc = clock->nowUtc();
        std::vector<SqlRows> tableRows;
        tableRows.reserve(exportedTables.size());
        for (const ExportedTable &table : exportedTables) {
            tableRows.push_back(table.scoped ? tx.select(table.select, {scope}) : tx.select(table.select));
        }
        const SqlRows photoRows = tx.select("SELECT * FROM cook_log_photos");

        for (const PendingQueue &queue : pendingQueues) {
            const SqlRows count = tx.select(queue.count, {scope});
            if (!count.empty() && count.front().integer("row_count") >= 1) {
                snapshot.issues.push_back(QString::fromLatin1(queue.issue));
            }
        }

        for (std::size_t t = 0; t < exportedTables.size(); ++t) {
            const ExportedTable &table = exportedTables[t];
            const QString recordName = QString::fromLatin1(table.recordName);
            std::vector<DeviceExportRecord> &records = snapshot.records[recordName];
            records.reserve(tableRows[t].size());
            for (const SqlRow &row : tableRows[t]) {
                records.push_back(toRecord(row, table.schema(), recordName));
            }
            if (QLatin1String(table.recordName) == QLatin1String("grillEventConflicts") && !records.empty()) {
                snapshot.issues.push_back(QStringLiteral("unresolved-grill-event-conflicts"));
            }
        }

        snapshot.photos.reserve(photoRows.size());
        for (const SqlRow &row : photoRows) {
            snapshot.photos.push_back(DeviceExportPhotoMetadata{
                .photoId = row.text("photo_id"),
                .logId = row.text("log_id"),
                .storageKey = row.text("storage_key"),
                .declaredByteLength = row.integer("byte_length"),
                .width = row.integer("width"),
                .height = row.integer("height"),
                .addedAtUtc = row.instant("added_at_utc"),
            });
        }
        return snapshot;
    };
    co_return co_await _database->transaction(std::move(read));
}
