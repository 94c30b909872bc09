#include "data/services/account_export/sqlite_device_account_export_repository.h"

#include "core/clock.h"
#include "core/errors.h"
#include "data/local/database_tables.h"
#include "data/local/pyrello_database.h"
#include "data/local/sqlite_connection.h"
#include "data/services/account_export/canonical_export_json.h"
#include "data/services/account_export/device_account_export_exception.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace {

// One exported table: its record name, its schema and the statement that reads
// its rows (the scope's rows only where the table keeps rows per account).
struct ExportedTable
{
    const char *recordName;
    const TableSchema &(*schema)();
    SqlText select;
    SqlText count; // the number of rows `select` reads
    bool scoped;
};

const std::array<ExportedTable, 12> exportedTables{{
    {"activeCookSessions", &ActiveCookSessionsTable::schema, "SELECT * FROM active_cook_sessions",
     "SELECT COUNT(*) FROM active_cook_sessions", false},
    {"activeCookProbeSamples", &ActiveCookProbeSamplesTable::schema, "SELECT * FROM active_cook_probe_samples",
     "SELECT COUNT(*) FROM active_cook_probe_samples", false},
    {"activeCookTimers", &ActiveCookTimersTable::schema, "SELECT * FROM active_cook_timers",
     "SELECT COUNT(*) FROM active_cook_timers", false},
    {"appPreferences", &AppPreferencesEntriesTable::schema, "SELECT * FROM app_preferences",
     "SELECT COUNT(*) FROM app_preferences", false},
    {"cookLogEntries", &CookLogEntriesTable::schema, "SELECT * FROM cook_log_entries",
     "SELECT COUNT(*) FROM cook_log_entries", false},
    {"cookLogProbeSamples", &CookLogProbeSamplesTable::schema, "SELECT * FROM cook_log_probe_samples",
     "SELECT COUNT(*) FROM cook_log_probe_samples", false},
    {"cookPreflightChecks", &CookPreflightChecksTable::schema, "SELECT * FROM cook_preflight_checks",
     "SELECT COUNT(*) FROM cook_preflight_checks", false},
    {"grillEventConflicts", &GrillEventConflictsTable::schema,
     "SELECT * FROM grill_event_conflicts WHERE account_scope = ?",
     "SELECT COUNT(*) FROM grill_event_conflicts WHERE account_scope = ?", true},
    {"grillEventStepChecks", &GrillEventStepChecksTable::schema,
     "SELECT * FROM grill_event_step_checks WHERE account_scope = ?",
     "SELECT COUNT(*) FROM grill_event_step_checks WHERE account_scope = ?", true},
    {"grillProfiles", &GrillProfilesTable::schema, "SELECT * FROM grill_profiles",
     "SELECT COUNT(*) FROM grill_profiles", false},
    {"shoppingListItems", &ShoppingListItemsTable::schema, "SELECT * FROM shopping_list_items",
     "SELECT COUNT(*) FROM shopping_list_items", false},
    {"timingPlans", &TimingPlansTable::schema, "SELECT * FROM timing_plans", "SELECT COUNT(*) FROM timing_plans",
     false},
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

// Writes the rows of one table straight as canonical record texts: every
// column but the singleton and scope ones under its field name, a "_json"
// column's JSON in its canonical form under its field name without "Json".
// Each value reads as the rows of SqlExecutor::select would hold it.
class RecordTextWriter
{
public:
    explicit RecordTextWriter(const ExportedTable &table)
        : _recordName(QString::fromLatin1(table.recordName))
    {
        for (const ColumnSchema &column : table.schema().columns) {
            if (isNeverExported(column.sqlName)) {
                continue;
            }
            Field field{&column, QString::fromLatin1(column.fieldName),
                        QLatin1String(column.sqlName).endsWith(QLatin1String("_json")), {}, -1};
            if (field.isJson) {
                field.name.chop(4);
            }
            _fields.push_back(std::move(field));
        }
        std::sort(_fields.begin(), _fields.end(), [](const Field &a, const Field &b) { return a.name < b.name; });
        for (Field &field : _fields) {
            field.prefix = _texts.fields.isEmpty() ? "{" : ",";
            appendJsonString(field.prefix, field.name.toUtf8());
            field.prefix.append(':');
            _texts.fields.push_back(field.name);
        }
    }

    // Room for the texts of `rows` records, once the first few tell their size:
    // the texts then grow in place instead of being copied at every doubling.
    void expect(qint64 rows)
    {
        _expectedRows = std::size_t(std::max<qint64>(rows, 0));
        _texts.ends.reserve(_expectedRows);
    }

    void add(const SqlRowView &row)
    {
        if (_texts.ends.empty()) {
            findColumns(row.names());
        }
        QByteArray &out = _texts.texts;
        reserveLargeText(out, 64 << 10);
        for (const Field &field : _fields) {
            out.append(field.prefix);
            const int at = field.index;
            if (row.isNull(at)) {
                out.append("null");
            } else if (field.isJson) {
                const auto label = [&] {
                    return _recordName + QLatin1Char('.') + QLatin1String(field.column->fieldName);
                };
                if (const QByteArrayView text = plainText(row, at); !text.isNull()) {
                    appendCanonicalJsonText(out, text, label);
                } else {
                    appendCanonicalJsonText(out, row.value(at).toText().toUtf8(), label);
                }
            } else {
                appendValue(out, row, at, field.column->kind);
            }
        }
        out.append('}');
        _texts.ends.push_back(out.size());
        if (const std::size_t written = _texts.ends.size();
            written == std::min(sampleRows, _expectedRows) && written < _expectedRows) {
            const qsizetype perRecord = out.size() / qsizetype(written);
            reserveLargeText(out, perRecord * qsizetype(_expectedRows - written) * 5 / 4 + (64 << 10));
        }
    }

    DeviceExportRecordTexts take() { return std::move(_texts); }

private:
    struct Field
    {
        const ColumnSchema *column;
        QString name;
        bool isJson;
        QByteArray prefix; // "{" or "," and the quoted name with its colon
        int index;         // the column's place in the rows
    };

    void findColumns(const QList<QString> &names)
    {
        for (Field &field : _fields) {
            const QLatin1String sqlName(field.column->sqlName);
            field.index = int(names.indexOf(sqlName));
            if (field.index < 0) {
                throw FormatError(QStringLiteral("The result has no column %1.").arg(sqlName));
            }
        }
    }

    // A text value's bytes when they read back as the same bytes through a
    // QString; null for any other value.
    static QByteArrayView plainText(const SqlRowView &row, int at)
    {
        if (!row.isText(at)) {
            return {};
        }
        const QByteArrayView text = row.utf8(at);
        return isPlainUtf8(text) ? (text.isNull() ? QByteArrayView("") : text) : QByteArrayView();
    }

    static qint64 integerAt(const SqlRowView &row, int at)
    {
        return row.isInteger(at) ? row.integer(at) : row.value(at).toInteger();
    }

    static void appendValue(QByteArray &out, const SqlRowView &row, int at, ValueKind kind)
    {
        switch (kind) {
        case ValueKind::Boolean:
            out.append(integerAt(row, at) != 0 ? "true" : "false");
            return;
        case ValueKind::DateTime:
            appendExportInstantString(out, integerAt(row, at));
            return;
        case ValueKind::Integer: {
            char digits[24];
            const char *end = std::to_chars(digits, digits + sizeof digits, integerAt(row, at)).ptr;
            out.append(digits, qsizetype(end - digits));
            return;
        }
        case ValueKind::Text:
            break;
        }
        if (const QByteArrayView text = plainText(row, at); !text.isNull()) {
            appendJsonString(out, text);
        } else {
            appendJsonString(out, row.value(at).toText().toUtf8());
        }
    }

    static constexpr std::size_t sampleRows = 64;

    QString _recordName;
    std::vector<Field> _fields;
    DeviceExportRecordTexts _texts;
    std::size_t _expectedRows = 0;
};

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
        // Each table is written as its rows are read, one table at a time.
        bool hasConflicts = false;
        for (const ExportedTable &table : exportedTables) {
            RecordTextWriter writer(table);
            const SqlParams params = table.scoped ? SqlParams{scope} : SqlParams{};
            tx.selectEach(table.count, params, [&writer](const SqlRowView &row) { writer.expect(row.integer(0)); });
            tx.selectEach(table.select, params, [&writer](const SqlRowView &row) { writer.add(row); });
            DeviceExportRecordTexts records = writer.take();
            if (QLatin1String(table.recordName) == QLatin1String("grillEventConflicts")) {
                hasConflicts = !records.ends.empty();
            }
            snapshot.recordTexts.insert(QString::fromLatin1(table.recordName), std::move(records));
        }
        const SqlRows photoRows = tx.select("SELECT * FROM cook_log_photos");

        for (const PendingQueue &queue : pendingQueues) {
            const SqlRows count = tx.select(queue.count, {scope});
            if (!count.empty() && count.front().integer("row_count") >= 1) {
                snapshot.issues.push_back(QString::fromLatin1(queue.issue));
            }
        }
        if (hasConflicts) {
            snapshot.issues.push_back(QStringLiteral("unresolved-grill-event-conflicts"));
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
