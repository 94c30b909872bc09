#pragma once

#include "data/local/sql_value.h"
#include "data/local/table_schema.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

// A statement known by an identity fixed when the program was built: the
// address of its compile-time text (SqlText), and for a statement generated
// from the schema the shape it was generated for (table, operation, columns).
// Finding a prepared statement again hashes these two words, never the text.
struct StatementIdentity
{
    const void *text = nullptr;
    quint64 shape = 0;

    bool operator==(const StatementIdentity &) const = default;
};

// A prepared statement with the column names of its rows.
struct PreparedStatement
{
    sqlite3_stmt *statement = nullptr;
    std::shared_ptr<const QList<QString>> names;
};

// The values one run binds, in order: the present values of up to two lists
// of column assignments (expressions carry no value), then plain parameters.
// Bound straight from where they are, never copied into one list.
struct BoundValues
{
    const ColumnAssignments *columns = nullptr;
    const ColumnAssignments *moreColumns = nullptr;
    const SqlParams *params = nullptr;
};

// One row of a running statement, read where SQLite holds it: valid only
// during the call that hands it over. A value reads as the row of a query()
// would hold it: an integer, a real, NULL, or else text in UTF-8.
class SqlRowView
{
public:
    SqlRowView(sqlite3_stmt *statement, const QList<QString> &names)
        : _statement(statement)
        , _names(names)
    {
    }

    // How a value is stored (Text: neither integer, real nor NULL).
    enum class Storage { Null, Integer, Real, Text };
    // A value as it is stored, read with one look-up of its column: an
    // integer's value or a text's UTF-8 (a real is read through value()).
    struct Stored
    {
        Storage storage;
        qint64 integer = 0;
        QByteArrayView utf8;
    };

    const QList<QString> &names() const { return _names; }
    Stored stored(int column) const;
    qint64 integer(int column) const;
    SqlValue value(int column) const;

private:
    sqlite3_stmt *_statement;
    const QList<QString> &_names;
};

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

    // The statement prepared for `identity`, or null when there is none yet.
    PreparedStatement *find(StatementIdentity identity);
    // Prepares `sql` as the statement of `identity`.
    PreparedStatement &prepare(StatementIdentity identity, std::string_view sql);
    // The statement of the text `sql`, prepared on its first use.
    PreparedStatement &prepare(std::string_view sql);
    SqlRows query(PreparedStatement &statement, BoundValues values);
    // Runs one statement, handing each row to `visit` as it is read.
    void visit(PreparedStatement &statement, BoundValues values, const std::function<void(const SqlRowView &)> &visit);
    qint64 run(PreparedStatement &statement, BoundValues values);

    qint64 integerPragma(std::string_view sql);
    qint64 totalChanges() const;
    qint64 lastInsertRowId() const;
    bool inTransaction() const;
    // Rolls back the open transaction, if any, ignoring a failure to do so:
    // for the error path of a transaction, whose own error is what counts.
    void rollbackQuietly();

    sqlite3 *handle() const { return _db; }

private:
    PreparedStatement compile(std::string_view sql);
    void makeRoom();
    void bind(sqlite3_stmt *statement, BoundValues values);
    void bindValue(sqlite3_stmt *statement, int index, const SqlValue &value, char *&utf8);
    [[noreturn]] void fail(int code) const;

    sqlite3 *_db = nullptr;
    struct TextHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    struct IdentityHash
    {
        std::size_t operator()(const StatementIdentity &identity) const
        {
            const quint64 mixed = (quint64(quintptr(identity.text)) ^ (identity.shape * 0x9e3779b97f4a7c15ull));
            return std::size_t(mixed ^ (mixed >> 29));
        }
    };

    // Statements run by their text (PRAGMAs, the schema's own steps) and by identity.
    std::unordered_map<std::string, PreparedStatement, TextHash, std::equal_to<>> _statements;
    std::unordered_map<StatementIdentity, PreparedStatement, IdentityHash> _identified;
    // The UTF-8 form of the text values of the running statement (bound without a copy).
    std::vector<char> _utf8;
};
