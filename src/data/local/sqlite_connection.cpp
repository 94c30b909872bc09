#include "data/local/sqlite_connection.h"

#include "data/local/database_errors.h"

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
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(file.constData(), &_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = _db ? QString::fromUtf8(sqlite3_errmsg(_db)) : QStringLiteral("out of memory");
        const int code = _db ? sqlite3_extended_errcode(_db) : rc;
        sqlite3_close(_db);
        _db = nullptr;
        throw DatabaseError(code, message);
    }
    sqlite3_extended_result_codes(_db, 1);
}

SqliteConnection::~SqliteConnection()
{
    for (auto &[sql, prepared] : _statements) {
        sqlite3_finalize(prepared.statement);
    }
    sqlite3_close(_db);
}

void SqliteConnection::fail(int code) const
{
    const int extended = sqlite3_extended_errcode(_db);
    throw DatabaseError(extended ? extended : code, QString::fromUtf8(sqlite3_errmsg(_db)));
}

void SqliteConnection::exec(std::string_view sql)
{
    const std::string text(sql);
    char *error = nullptr;
    const int rc = sqlite3_exec(_db, text.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        throw DatabaseError(sqlite3_extended_errcode(_db), message);
    }
}

SqliteConnection::Prepared &SqliteConnection::prepare(std::string_view sql)
{
    if (auto found = _statements.find(sql); found != _statements.end()) {
        return found->second;
    }
    std::string key(sql);
    if (_statements.size() >= maxCachedStatements) {
        for (auto &[text, prepared] : _statements) {
            sqlite3_finalize(prepared.statement);
        }
        _statements.clear();
    }
    sqlite3_stmt *statement = nullptr;
    const int rc = sqlite3_prepare_v3(_db, key.data(), int(key.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc);
    }
    auto names = std::make_shared<QList<QString>>();
    const int count = sqlite3_column_count(statement);
    names->reserve(count);
    for (int i = 0; i < count; ++i) {
        names->append(QString::fromUtf8(sqlite3_column_name(statement, i)));
    }
    auto [inserted, ok] = _statements.emplace(std::move(key), Prepared{statement, std::move(names)});
    return inserted->second;
}

void SqliteConnection::bind(sqlite3_stmt *statement, const SqlParams &params)
{
    const int expected = sqlite3_bind_parameter_count(statement);
    if (expected != int(params.size())) {
        throw DatabaseError(SQLITE_RANGE, QStringLiteral("The statement takes %1 values but %2 were given.")
                                              .arg(expected)
                                              .arg(params.size()));
    }
    for (int i = 0; i < expected; ++i) {
        const SqlValue::Storage &value = params[std::size_t(i)].storage();
        int rc = SQLITE_OK;
        if (const auto *integer = std::get_if<qint64>(&value)) {
            rc = sqlite3_bind_int64(statement, i + 1, *integer);
        } else if (const auto *real = std::get_if<double>(&value)) {
            rc = sqlite3_bind_double(statement, i + 1, *real);
        } else if (const auto *text = std::get_if<QString>(&value)) {
            // The parameters outlive the statement's run (see ResetGuard).
            rc = sqlite3_bind_text16(statement, i + 1, text->utf16(), int(text->size() * sizeof(char16_t)),
                                     SQLITE_STATIC);
        } else {
            rc = sqlite3_bind_null(statement, i + 1);
        }
        if (rc != SQLITE_OK) {
            fail(rc);
        }
    }
}

SqlRows SqliteConnection::query(std::string_view sql, const SqlParams &params)
{
    Prepared &prepared = prepare(sql);
    sqlite3_stmt *statement = prepared.statement;
    ResetGuard guard{statement};
    bind(statement, params);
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
        std::vector<SqlValue> values;
        values.reserve(std::size_t(columns));
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER:
                values.emplace_back(qint64(sqlite3_column_int64(statement, i)));
                break;
            case SQLITE_FLOAT:
                values.emplace_back(sqlite3_column_double(statement, i));
                break;
            case SQLITE_NULL:
                values.emplace_back();
                break;
            default: {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
                values.emplace_back(QString::fromUtf8(text, sqlite3_column_bytes(statement, i)));
                break;
            }
            }
        }
        rows.emplace_back(prepared.names, std::move(values));
    }
    return rows;
}

qint64 SqliteConnection::run(std::string_view sql, const SqlParams &params)
{
    sqlite3_stmt *statement = prepare(sql).statement;
    ResetGuard guard{statement};
    bind(statement, params);
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW) {
        rc = sqlite3_step(statement);
    }
    if (rc != SQLITE_DONE) {
        fail(rc);
    }
    return sqlite3_changes64(_db);
}

qint64 SqliteConnection::integerPragma(std::string_view sql)
{
    const SqlRows rows = query(sql);
    return rows.empty() || rows.front().size() == 0 ? 0 : rows.front().at(0).toInteger();
}

qint64 SqliteConnection::totalChanges() const { return sqlite3_total_changes64(_db); }
qint64 SqliteConnection::lastInsertRowId() const { return sqlite3_last_insert_rowid(_db); }
bool SqliteConnection::inTransaction() const { return sqlite3_get_autocommit(_db) == 0; }

void SqliteConnection::rollbackQuietly()
{
    if (inTransaction()) {
        try {
            exec("ROLLBACK");
        } catch (...) {
        }
    }
}
