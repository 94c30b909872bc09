#pragma once

#include "data/local/sql_value.h"

#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

// One open SQLite connection with a cache of prepared statements. Used only on
// the database worker's thread; every failure throws DatabaseError.
class SqliteConnection
{
public:
    // Opens (and creates when missing) the file at `path`.
    explicit SqliteConnection(const QString &path);
    ~SqliteConnection();

    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // Runs one statement without parameters and without reading its rows
    // (PRAGMA, BEGIN, COMMIT, DDL).
    void exec(std::string_view sql);
    // Runs one statement with bound parameters and returns its rows.
    SqlRows query(std::string_view sql, const SqlParams &params = {});
    // Runs one statement with bound parameters, ignoring rows; returns the rows it changed.
    qint64 run(std::string_view sql, const SqlParams &params = {});

    qint64 integerPragma(std::string_view sql);
    qint64 totalChanges() const;
    qint64 lastInsertRowId() const;
    bool inTransaction() const;
    // Rolls back the open transaction, if any, ignoring a failure to do so:
    // for the error path of a transaction, whose own error is what counts.
    void rollbackQuietly();

    sqlite3 *handle() const { return _db; }

    // Generated statement texts by a key of their shape (table, operation,
    // columns), so that repeated writes skip building the text again.
    std::unordered_map<quint64, std::string> &generatedSql() { return _generatedSql; }

private:
    struct Prepared
    {
        sqlite3_stmt *statement = nullptr;
        std::shared_ptr<const QList<QString>> names;
    };

    Prepared &prepare(std::string_view sql);
    void bind(sqlite3_stmt *statement, const SqlParams &params);
    [[noreturn]] void fail(int code) const;

    sqlite3 *_db = nullptr;
    struct TextHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    std::unordered_map<std::string, Prepared, TextHash, std::equal_to<>> _statements;
    std::unordered_map<quint64, std::string> _generatedSql;
};
