/*
 * Wraps one SQLite handle: it compiles statements, caches them, binds values, steps through the
 * results and turns SQLite's error codes into DatabaseError. A run starts from a cached
 * PreparedStatement, found by text or by identity; bind() fills its parameters, the step loop
 * reads or discards rows, and ResetGuard makes the statement ready for the next run. Both caches
 * share one size limit, and all runs share the buffer _utf8, into which bound texts point until
 * the reset. SQLite's own locking is switched off for the handle, so calls must not overlap
 * between threads.
 */
#include "data/local/sqlite_connection.h"

#include "data/local/database_errors.h"

#include <QStringEncoder>

#include <sqlite3.h>

namespace {

// Statements are built from the schema and compile-time text, so their number is
// small; the cache is only emptied if something unexpected fills it.
constexpr std::size_t maxCachedStatements = 512;

// Resets a statement when a run ends, however it ends. Every run binds every
// parameter again, so the old bindings need no clearing.
struct ResetGuard
{
    sqlite3_stmt *statement;
    ~ResetGuard() { sqlite3_reset(statement); }
};

} // namespace

SqliteConnection::SqliteConnection(const QString &path)
{
    const QByteArray file = path.toUtf8();
    // NOMUTEX leaves out SQLite's lock around the connection, which is why it must stay on one
    // thread at a time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(file.constData(), &_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and the error text belongs to
        // it, so text and code are copied before the close. A null handle means that not even the
        // handle could be allocated.
        const QString message = _db ? QString::fromUtf8(sqlite3_errmsg(_db)) : QStringLiteral("out of memory");
        const int code = _db ? sqlite3_extended_errcode(_db) : rc;
        // The destructor does not run for a constructor that throws, so the handle is released
        // here.
        sqlite3_close(_db);
        _db = nullptr;
        throw DatabaseError(code, message);
    }
    sqlite3_extended_result_codes(_db, 1);
}

SqliteConnection::~SqliteConnection()
{
    // Statements go before the connection: sqlite3_close() refuses with SQLITE_BUSY while one is
    // left, and the file would stay open.
    for (auto &[sql, prepared] : _statements) {
        sqlite3_finalize(prepared.statement);
    }
    for (auto &[identity, prepared] : _identified) {
        sqlite3_finalize(prepared.statement);
    }
    sqlite3_close(_db);
}

// Must be called right after the failing call, as SQLite keeps only the latest error. The
// exception is built before unwinding reaches a ResetGuard, so the reset cannot change its
// message. The passed code serves only when SQLite reports no extended one.
void SqliteConnection::fail(int code) const
{
    const int extended = sqlite3_extended_errcode(_db);
    throw DatabaseError(extended ? extended : code, QString::fromUtf8(sqlite3_errmsg(_db)));
}

void SqliteConnection::exec(std::string_view sql)
{
    // sqlite3_exec() needs a terminating zero, which a string_view does not promise.
    const std::string text(sql);
    char *error = nullptr;
    const int rc = sqlite3_exec(_db, text.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // The message is SQLite's allocation: copied first, then freed. It can be null, in which
        // case the general text for the code stands in.
        const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        throw DatabaseError(sqlite3_extended_errcode(_db), message);
    }
}

// Compiles without caching; the caller stores the result and so takes over finalizing it. The
// PERSISTENT flag tells SQLite that the statement will be kept for long.
PreparedStatement SqliteConnection::compile(std::string_view sql)
{
    sqlite3_stmt *statement = nullptr;
    const int rc = sqlite3_prepare_v3(_db, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc);
    }
    // Shared with the rows of query(), which can therefore outlive the statement and its place in
    // the cache.
    auto names = std::make_shared<QList<QString>>();
    const int count = sqlite3_column_count(statement);
    names->reserve(count);
    for (int i = 0; i < count; ++i) {
        names->append(QString::fromUtf8(sqlite3_column_name(statement, i)));
    }
    return PreparedStatement{statement, std::move(names)};
}

// Called before a new statement is compiled. With 511 statements in the two caches together
// nothing happens and the new one becomes the 512th; at 512 both are emptied. That ends every
// PreparedStatement reference and pointer handed out earlier, while mere insertion leaves them
// valid, as unordered_map does not move its elements.
void SqliteConnection::makeRoom()
{
    if (_statements.size() + _identified.size() < maxCachedStatements) {
        return;
    }
    for (auto &[text, prepared] : _statements) {
        sqlite3_finalize(prepared.statement);
    }
    for (auto &[identity, prepared] : _identified) {
        sqlite3_finalize(prepared.statement);
    }
    _statements.clear();
    _identified.clear();
}

PreparedStatement &SqliteConnection::prepare(std::string_view sql)
{
    // TextHash and std::equal_to<> accept the string_view itself, so a hit makes no std::string.
    if (auto found = _statements.find(sql); found != _statements.end()) {
        return found->second;
    }
    makeRoom();
    PreparedStatement statement = compile(sql);
    return _statements.emplace(std::string(sql), std::move(statement)).first->second;
}

PreparedStatement *SqliteConnection::find(StatementIdentity identity)
{
    const auto found = _identified.find(identity);
    return found != _identified.end() ? &found->second : nullptr;
}

// For a known identity `sql` is not looked at, so one identity must stand for one text throughout.
PreparedStatement &SqliteConnection::prepare(StatementIdentity identity, std::string_view sql)
{
    if (PreparedStatement *known = find(identity)) {
        return *known;
    }
    makeRoom();
    PreparedStatement statement = compile(sql);
    return _identified.emplace(identity, std::move(statement)).first->second;
}

// Binds one value at the 1-based `index`. For a text, `utf8` is where its bytes are written, and
// it is moved past them so that the next text follows directly.
void SqliteConnection::bindValue(sqlite3_stmt *statement, int index, const SqlValue &value, char *&utf8)
{
    const SqlValue::Storage &storage = value.storage();
    int rc = SQLITE_OK;
    if (const auto *integer = std::get_if<qint64>(&storage)) {
        rc = sqlite3_bind_int64(statement, index, *integer);
    } else if (const auto *real = std::get_if<double>(&storage)) {
        rc = sqlite3_bind_double(statement, index, *real);
    } else if (const auto *text = std::get_if<QString>(&storage)) {
        // Encoded into the connection's buffer, which stays as it is until the
        // statement's run ends (see ResetGuard): SQLite reads it in place, in
        // the database's own encoding.
        QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        char *end = encoder.appendToBuffer(utf8, *text);
        // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so the bytes must not
        // move or change before the reset.
        rc = sqlite3_bind_text(statement, index, utf8, int(end - utf8), SQLITE_STATIC);
        utf8 = end;
    } else {
        rc = sqlite3_bind_null(statement, index);
    }
    if (rc != SQLITE_OK) {
        fail(rc);
    }
}

// Works in two passes: the first counts values and text length, the second binds. The order of the
// second must be that of the "?" in the statement: first list, second list, then parameters.
void SqliteConnection::bind(sqlite3_stmt *statement, BoundValues values)
{
    int given = values.params ? int(values.params->size()) : 0;
    qsizetype textUnits = 0;
    auto count = [&](const SqlValue &value) {
        if (const auto *text = std::get_if<QString>(&value.storage())) {
            textUnits += text->size();
        }
    };
    for (const ColumnAssignments *columns : {values.columns, values.moreColumns}) {
        if (columns) {
            for (const ColumnAssignment &column : *columns) {
                // An expression stands in the SQL text itself and has no "?". For "SET a = ?, b =
                // b + 1 WHERE c = ?" the columns give 1 value and the parameters 1, matching the 2
                // expected.
                if (!column.expression) {
                    ++given;
                    count(column.value);
                }
            }
        }
    }
    // Checked because SQLite would accept too few values without complaint: a parameter left out
    // keeps its binding from an earlier run, or is NULL if it never had one.
    const int expected = sqlite3_bind_parameter_count(statement);
    if (expected != given) {
        throw DatabaseError(SQLITE_RANGE,
                            QStringLiteral("The statement takes %1 values but %2 were given.").arg(expected).arg(given));
    }
    if (values.params) {
        for (const SqlValue &value : *values.params) {
            count(value);
        }
    }
    // At most three bytes of UTF-8 per UTF-16 unit; sized once, before any
    // pointer into it is handed out.
    if (_utf8.size() < std::size_t(textUnits) * 3) {
        // The buffer only grows: texts of 4 and 6 units need 30 bytes, and a later, smaller run
        // reuses them. Growing it between two texts could move it and leave the first binding
        // dangling.
        _utf8.resize(std::size_t(textUnits) * 3);
    }
    char *utf8 = _utf8.data();
    int index = 1;
    for (const ColumnAssignments *columns : {values.columns, values.moreColumns}) {
        if (columns) {
            for (const ColumnAssignment &column : *columns) {
                if (!column.expression) {
                    bindValue(statement, index++, column.value, utf8);
                }
            }
        }
    }
    if (values.params) {
        for (const SqlValue &value : *values.params) {
            bindValue(statement, index++, value, utf8);
        }
    }
}

SqlRows SqliteConnection::query(std::string_view sql, const SqlParams &params)
{
    return query(prepare(sql), BoundValues{.params = &params});
}

qint64 SqliteConnection::run(std::string_view sql, const SqlParams &params)
{
    return run(prepare(sql), BoundValues{.params = &params});
}

// Collects the whole result in memory. If a step fails midway the exception drops the rows read so
// far, so a caller never gets a partial result.
SqlRows SqliteConnection::query(PreparedStatement &prepared, BoundValues values)
{
    sqlite3_stmt *statement = prepared.statement;
    ResetGuard guard{statement};
    bind(statement, values);
    SqlRows rows;
    const int columns = sqlite3_column_count(statement);
    for (;;) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE) {
            break;
        }
        if (rc != SQLITE_ROW) {
            fail(rc);
        }
        // Each value is made in its place in the row.
        SqlRow &row = rows.emplace_back(prepared.names, columns);
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER:
                row.appendInteger(sqlite3_column_int64(statement, i));
                break;
            case SQLITE_FLOAT:
                row.appendReal(sqlite3_column_double(statement, i));
                break;
            case SQLITE_NULL:
                row.appendNull();
                break;
            default: {
                // The text is fetched before its length: the first call may convert the value to
                // UTF-8, and the byte count has to be that of the converted form.
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
                row.appendText(text, sqlite3_column_bytes(statement, i));
                break;
            }
            }
        }
    }
    return rows;
}

void SqliteConnection::visit(PreparedStatement &prepared, BoundValues values,
                             const std::function<void(const SqlRowView &)> &visit)
{
    sqlite3_stmt *statement = prepared.statement;
    ResetGuard guard{statement};
    bind(statement, values);
    // One view serves every row: it reads whatever row the statement stands on, so each step
    // changes what it shows. An exception from the callback ends the run, and the guard still
    // resets the statement.
    const SqlRowView row(statement, *prepared.names);
    for (;;) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE) {
            return;
        }
        if (rc != SQLITE_ROW) {
            fail(rc);
        }
        visit(row);
    }
}

SqlRowView::Stored SqlRowView::stored(int column) const
{
    // The row's own value of the column, read here on the connection's thread
    // while the row stands: its type, number and text as the sqlite3_column_*
    // calls would give them, without a look-up of the column for each.
    sqlite3_value *const value = sqlite3_column_value(_statement, column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return {Storage::Null, 0, {}};
    case SQLITE_INTEGER:
        return {Storage::Integer, sqlite3_value_int64(value), {}};
    case SQLITE_FLOAT:
        // Only the kind is reported for a real; its number has to be fetched with value().
        return {Storage::Real, 0, {}};
    default: {
        // Text first, then its length, as in query(). The view points into SQLite's memory and
        // ends with the next step or reset.
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        return {Storage::Text, 0, QByteArrayView(text, sqlite3_value_bytes(value))};
    }
    }
}

qint64 SqlRowView::integer(int column) const
{
    // Converts without checking the type, so a NULL reads as 0; stored() tells the two apart.
    return sqlite3_column_int64(_statement, column);
}

SqlValue SqlRowView::value(int column) const
{
    switch (sqlite3_column_type(_statement, column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(_statement, column);
    case SQLITE_FLOAT:
        return sqlite3_column_double(_statement, column);
    case SQLITE_NULL:
        return SqlValue();
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(_statement, column));
        return SqlValue(std::in_place_type<QString>, text, sqlite3_column_bytes(_statement, column));
    }
    }
}

// Steps until the statement is done, since one that also returns rows may not be finished at its
// first row.
qint64 SqliteConnection::run(PreparedStatement &prepared, BoundValues values)
{
    sqlite3_stmt *statement = prepared.statement;
    ResetGuard guard{statement};
    bind(statement, values);
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW) {
        rc = sqlite3_step(statement);
    }
    if (rc != SQLITE_DONE) {
        fail(rc);
    }
    // Counts the rows the latest INSERT, UPDATE or DELETE changed directly; rows removed by ON
    // DELETE CASCADE are not included.
    return sqlite3_changes64(_db);
}

qint64 SqliteConnection::integerPragma(std::string_view sql)
{
    const SqlRows rows = query(sql);
    return rows.empty() || rows.front().size() == 0 ? 0 : rows.front().at(0).toInteger();
}

qint64 SqliteConnection::totalChanges() const { return sqlite3_total_changes64(_db); }
qint64 SqliteConnection::lastInsertRowId() const { return sqlite3_last_insert_rowid(_db); }
// SQLite turns autocommit off from BEGIN until the COMMIT or ROLLBACK.
bool SqliteConnection::inTransaction() const { return sqlite3_get_autocommit(_db) == 0; }

void SqliteConnection::rollbackQuietly()
{
    // Some errors, such as a full disk, can make SQLite roll back by itself, and a further
    // ROLLBACK would then fail.
    if (inTransaction()) {
        try {
            exec("ROLLBACK");
        } catch (...) {
        }
    }
}
