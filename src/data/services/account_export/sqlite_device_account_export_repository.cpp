#include "data/services/account_export/sqlite_device_account_export_repository.h"

#include "core/clock.h"
#include "core/errors.h"
#include "data/local/database_tables.h"
#include "data/local/pyrello_database.h"
#include "data/local/sqlite_connection.h"
#include "data/services/account_export/canonical_export_json.h"
#include "data/services/account_export/device_account_export_exception.h"
#include "data/services/account_export/side_by_side.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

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

// The exported columns of one table, in the order of their field names:
// every column but the singleton and scope ones under its field name, a
// "_json" column's JSON in its canonical form under its field name without
// "Json".
class ExportedFields
{
public:
    struct Field
    {
        const ColumnSchema *column;
        QString name;
        bool isJson;
        QByteArray prefix; // "{" or "," and the quoted name with its colon
        int index;         // the column's place in the rows
    };

    explicit ExportedFields(const ExportedTable &table)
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
            field.prefix = &field == &_fields.front() ? "{" : ",";
            appendJsonString(field.prefix, field.name.toUtf8());
            field.prefix.append(':');
        }
    }

    const std::vector<Field> &fields() const { return _fields; }

    QStringList names() const
    {
        QStringList names;
        for (const Field &field : _fields) {
            names.push_back(field.name);
        }
        return names;
    }

    // Finds each column in the rows; throws when one is missing.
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

private:
    std::vector<Field> _fields;
};

bool isIntegerKind(ValueKind kind)
{
    return kind != ValueKind::Text;
}

// The values of the exported columns as the rows hand them over, copied one
// after another: for each field in order a tag, then an integer's 8 bytes or
// a text's length and bytes. A value reads as the rows of SqlExecutor::select
// would hold it; a text stays the bytes SQLite gave.
class RowTape
{
public:
    bool empty() const { return _size == 0; }
    std::size_t size() const { return _size; }
    const char *data() const { return _bytes.get(); }
    void clear() { _size = 0; }
    void reserve(std::size_t room)
    {
        if (room > _room) {
            grow(room);
        }
    }
    // The place of `bytes` more at the end, its room not cleared first.
    char *extend(std::size_t bytes)
    {
        if (_size + bytes > _room) {
            grow(std::max(_size + bytes, 2 * _room));
        }
        char *const at = _bytes.get() + _size;
        _size += bytes;
        return at;
    }

private:
    void grow(std::size_t room)
    {
        std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(room);
        if (_size > 0) {
            std::memcpy(bytes.get(), _bytes.get(), _size);
        }
        _bytes = std::move(bytes);
        _room = room;
    }

    std::unique_ptr<char[]> _bytes;
    std::size_t _size = 0;
    std::size_t _room = 0;
};

constexpr char nullTag = 'n';
constexpr char integerTag = 'i';
constexpr char textTag = 't';

void putTapeText(RowTape &tape, QByteArrayView text)
{
    const auto size = qint32(text.size());
    char *const at = tape.extend(1 + sizeof size + std::size_t(size));
    at[0] = textTag;
    std::memcpy(at + 1, &size, sizeof size);
    std::memcpy(at + 1 + sizeof size, text.data(), std::size_t(size));
}

void putTapeRow(RowTape &tape, const ExportedFields &fields, const SqlRowView &row)
{
    for (const ExportedFields::Field &field : fields.fields()) {
        const int at = field.index;
        const SqlRowView::Stored stored = row.stored(at);
        const SqlRowView::Storage storage = stored.storage;
        if (storage == SqlRowView::Storage::Null) {
            *tape.extend(1) = nullTag;
        } else if (!field.isJson && isIntegerKind(field.column->kind)) {
            const qint64 value =
                storage == SqlRowView::Storage::Integer ? stored.integer : row.value(at).toInteger();
            char *const entry = tape.extend(1 + sizeof value);
            entry[0] = integerTag;
            std::memcpy(entry + 1, &value, sizeof value);
        } else if (storage == SqlRowView::Storage::Text) {
            putTapeText(tape, stored.utf8.isNull() ? QByteArrayView("") : stored.utf8);
        } else {
            putTapeText(tape, row.value(at).toText().toUtf8());
        }
    }
}

// Writes the rows of one table from their tape straight as canonical record
// texts.
class RecordTextWriter
{
public:
    RecordTextWriter(const ExportedTable &table, const ExportedFields &fields)
        : _recordName(QString::fromLatin1(table.recordName))
        , _fields(fields)
    {
        _texts.fields = fields.names();
        _values.resize(fields.fields().size());
    }

    // Room for the texts of `rows` records, once the first few tell their size:
    // the texts then grow in place instead of being copied at every doubling.
    void expect(qint64 rows)
    {
        _expectedRows = std::size_t(std::max<qint64>(rows, 0));
        _texts.ends.reserve(_expectedRows);
    }

    // Writes every row of `tape` (whole rows only).
    void add(const RowTape &tape)
    {
        const char *at = tape.data();
        const char *const end = at + tape.size();
        while (at != end) {
            at = addRow(at);
        }
    }

    DeviceExportRecordTexts take()
    {
        _texts.inOrder = _inOrder;
        return std::move(_texts);
    }

private:
    // One value of the tape, read.
    struct TapeValue
    {
        char tag;
        qint64 integer = 0;
        QByteArrayView bytes;
    };

    static const char *readValue(const char *at, TapeValue &value)
    {
        value.tag = *at++;
        if (value.tag == integerTag) {
            std::memcpy(&value.integer, at, sizeof value.integer);
            return at + sizeof value.integer;
        }
        if (value.tag == textTag) {
            qint32 size = 0;
            std::memcpy(&size, at, sizeof size);
            at += sizeof size;
            value.bytes = QByteArrayView(at, size);
            return at + size;
        }
        return at;
    }

    // The most a value takes when written straight into room made for it.
    static qsizetype roomFor(const ExportedFields::Field &field, const TapeValue &value)
    {
        if (value.tag == textTag) {
            return field.isJson ? value.bytes.size() : jsonStringRoom(value.bytes.size());
        }
        return std::max<qsizetype>(instantStringBytes, 24);
    }

    // Writes a value straight into room made for it (roomFor), or gives null
    // when it must go through the general writers: a text that would not
    // read back the same through a QString, a JSON column of any but the
    // common flat shape, an instant outside the years of four digits.
    static char *write(char *to, const ExportedFields::Field &field, const TapeValue &value)
    {
        if (value.tag == nullTag) {
            std::memcpy(to, "null", 4);
            return to + 4;
        }
        if (value.tag == integerTag) {
            switch (field.column->kind) {
            case ValueKind::Boolean:
                return value.integer != 0 ? std::copy_n("true", 4, to) : std::copy_n("false", 5, to);
            case ValueKind::DateTime:
                return writeExportInstantString(to, value.integer);
            case ValueKind::Integer:
            case ValueKind::Text:
                return std::to_chars(to, to + 24, value.integer).ptr;
            }
        }
        if (!isPlainUtf8(value.bytes)) {
            return nullptr;
        }
        return field.isJson ? writeFlatCanonicalJson(to, value.bytes) : writeJsonString(to, value.bytes);
    }

    // Writes a value through the general writers.
    void append(QByteArray &out, const ExportedFields::Field &field, const TapeValue &value) const
    {
        if (value.tag == nullTag) {
            out.append("null");
            return;
        }
        if (value.tag == integerTag) {
            appendInteger(out, value.integer, field.column->kind);
            return;
        }
        // Bytes that would not read back the same through a QString are
        // written as that QString reads them.
        const bool plain = isPlainUtf8(value.bytes);
        const QByteArray read = plain ? QByteArray() : QString::fromUtf8(value.bytes).toUtf8();
        const QByteArrayView text = plain ? value.bytes : QByteArrayView(read);
        if (field.isJson) {
            appendCanonicalJsonText(out, text, [&] {
                return _recordName + QLatin1Char('.') + QLatin1String(field.column->fieldName);
            });
        } else {
            appendJsonString(out, text);
        }
    }

    const char *addRow(const char *at)
    {
        const std::vector<ExportedFields::Field> &fields = _fields.fields();
        std::vector<TapeValue> &values = _values;
        qsizetype room = 1;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            at = readValue(at, values[i]);
            room += fields[i].prefix.size() + roomFor(fields[i], values[i]);
        }
        QByteArray &out = _texts.texts;
        reserveLargeText(out, std::max<qsizetype>(room, 64 << 10));
        // The record is written straight into room made for it, up to a value
        // that needs the general writers; from there on through them.
        const qsizetype start = out.size();
        out.resize(start + room);
        char *const begin = out.data();
        char *to = begin + start;
        std::size_t i = 0;
        for (; i < fields.size(); ++i) {
            char *const valueAt = to + fields[i].prefix.size();
            std::memcpy(to, fields[i].prefix.constData(), std::size_t(fields[i].prefix.size()));
            char *const end = write(valueAt, fields[i], values[i]);
            if (!end) {
                out.resize(valueAt - begin);
                break;
            }
            to = end;
        }
        if (i == fields.size()) {
            *to++ = '}';
            out.resize(to - begin);
        } else {
            append(out, fields[i], values[i]);
            for (++i; i < fields.size(); ++i) {
                out.append(fields[i].prefix);
                append(out, fields[i], values[i]);
            }
            out.append('}');
        }
        _texts.ends.push_back(out.size());
        // Each text is compared with the one before while both are at hand.
        if (_inOrder && _texts.ends.size() > 1) {
            const qsizetype previous = _texts.ends.size() > 2 ? _texts.ends[_texts.ends.size() - 3] : 0;
            const char *const texts = out.constData();
            _inOrder = !isBeforeInUtf16Order(QByteArrayView(texts + start, out.size() - start),
                                             QByteArrayView(texts + previous, start - previous));
        }
        if (const std::size_t written = _texts.ends.size();
            written == std::min(sampleRows, _expectedRows) && written < _expectedRows) {
            const qsizetype perRecord = out.size() / qsizetype(written);
            reserveLargeText(out, perRecord * qsizetype(_expectedRows - written) * 5 / 4 + (64 << 10));
        }
        return at;
    }

    static void appendInteger(QByteArray &out, qint64 value, ValueKind kind)
    {
        switch (kind) {
        case ValueKind::Boolean:
            out.append(value != 0 ? "true" : "false");
            return;
        case ValueKind::DateTime:
            appendExportInstantString(out, value);
            return;
        case ValueKind::Integer:
        case ValueKind::Text: {
            char digits[24];
            const char *end = std::to_chars(digits, digits + sizeof digits, value).ptr;
            out.append(digits, qsizetype(end - digits));
            return;
        }
        }
    }

    static constexpr std::size_t sampleRows = 64;

    QString _recordName;
    const ExportedFields &_fields;
    std::vector<TapeValue> _values; // the row being written
    DeviceExportRecordTexts _texts;
    std::size_t _expectedRows = 0;
    bool _inOrder = true; // every text so far after the one before it
};

// How many bytes of rows a tape takes before it is handed over, and the room
// it is given (a row's values are far smaller than the rest).
constexpr std::size_t tapeBytes = 192 << 10;
constexpr std::size_t tapeRoom = 256 << 10;

// Tapes handed from the thread that reads the rows to the one that writes
// their texts, a few at a time.
class TapeQueue
{
public:
    // Waits while the queue is full; drops the tape once the writer failed.
    void push(RowTape tape)
    {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return _tapes.size() < maxTapes || _failed; });
        if (!_failed) {
            _tapes.push_back(std::move(tape));
            _changed.notify_all();
        }
    }
    // No more tapes come.
    void close()
    {
        const std::lock_guard lock(_mutex);
        _closed = true;
        _changed.notify_all();
    }
    // The writer stopped: the reader no longer waits for it.
    void fail()
    {
        const std::lock_guard lock(_mutex);
        _failed = true;
        _tapes.clear();
        _changed.notify_all();
    }
    // The next tape, or nothing once the queue is closed and empty.
    std::optional<RowTape> pop()
    {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return !_tapes.empty() || _closed; });
        if (_tapes.empty()) {
            return std::nullopt;
        }
        RowTape tape = std::move(_tapes.front());
        _tapes.pop_front();
        _changed.notify_all();
        return tape;
    }
    // A written tape goes back to the reader to be filled again: the same
    // few tapes go round instead of a fresh one for every piece of rows.
    void giveBack(RowTape tape)
    {
        tape.clear();
        const std::lock_guard lock(_mutex);
        if (_spare.size() < maxTapes) {
            _spare.push_back(std::move(tape));
        }
    }
    // An empty tape with room for a piece of rows.
    RowTape emptyTape()
    {
        {
            const std::lock_guard lock(_mutex);
            if (!_spare.empty()) {
                RowTape tape = std::move(_spare.back());
                _spare.pop_back();
                return tape;
            }
        }
        RowTape tape;
        tape.reserve(tapeRoom);
        return tape;
    }

private:
    static constexpr std::size_t maxTapes = 8;

    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<RowTape> _tapes;
    std::vector<RowTape> _spare;
    bool _closed = false;
    bool _failed = false;
};


// Reads the rows of `table` and writes them as record texts: for a large
// table the texts are written on another thread while the rows are read.
DeviceExportRecordTexts captureTable(SqlExecutor &tx, const ExportedTable &table, const SqlParams &params,
                                     qint64 rowsWorthAThread)
{
    ExportedFields fields(table);
    RecordTextWriter writer(table, fields);
    qint64 rows = 0;
    tx.selectEach(table.count, params, [&rows](const SqlRowView &row) { rows = row.integer(0); });
    writer.expect(rows);
    const auto readRows = [&](const std::function<RowTape(RowTape)> &hand) {
        RowTape tape = hand({});
        bool first = true;
        tx.selectEach(table.select, params, [&](const SqlRowView &row) {
            if (first) {
                fields.findColumns(row.names());
                first = false;
            }
            putTapeRow(tape, fields, row);
            if (tape.size() >= tapeBytes) {
                tape = hand(std::move(tape));
            }
        });
        if (!tape.empty()) {
            hand(std::move(tape));
        }
    };
    // `hand` takes a filled tape (or none, first) and gives an empty one.
    if (rows < rowsWorthAThread) {
        readRows([&writer](RowTape tape) {
            writer.add(tape);
            tape.clear();
            tape.reserve(tapeRoom);
            return tape;
        });
        return writer.take();
    }
    TapeQueue queue;
    runSideBySide(
        [&] {
            try {
                readRows([&queue](RowTape tape) {
                    if (!tape.empty()) {
                        queue.push(std::move(tape));
                    }
                    return queue.emptyTape();
                });
            } catch (...) {
                queue.close();
                throw;
            }
            queue.close();
        },
        [&] {
            try {
                while (std::optional<RowTape> tape = queue.pop()) {
                    writer.add(*tape);
                    queue.giveBack(std::move(*tape));
                }
            } catch (...) {
                queue.fail();
                throw;
            }
        });
    return writer.take();
}

} // namespace

SqliteDeviceAccountExportRepository::SqliteDeviceAccountExportRepository(std::shared_ptr<PyrelloDatabase> database,
                                                                         std::shared_ptr<const Clock> clock,
                                                                         qint64 rowsWorthAThread)
    : _database(std::move(database))
    , _clock(std::move(clock))
    , _rowsWorthAThread(rowsWorthAThread)
{
}

QCoro::Task<DeviceAccountExportSnapshot> SqliteDeviceAccountExportRepository::capture(QString accountScopeKey)
{
    const QString scope = accountScopeKey.trimmed();
    if (scope.isEmpty()) {
        throw DeviceAccountExportException(QStringLiteral("Account scope is required."));
    }
    // A named closure: g++ 12 destroys a temporary argument of an awaited call twice.
    auto read = [scope, clock = _clock, rowsWorthAThread = _rowsWorthAThread](SqlExecutor &tx) {
        DeviceAccountExportSnapshot snapshot;
        snapshot.capturedAtUtc = clock->nowUtc();
        // Each table is written as its rows are read, one table at a time.
        bool hasConflicts = false;
        for (const ExportedTable &table : exportedTables) {
            const SqlParams params = table.scoped ? SqlParams{scope} : SqlParams{};
            DeviceExportRecordTexts records = captureTable(tx, table, params, rowsWorthAThread);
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
