/*
 * Turns table schemas and column values into SQL, runs it through the connection and records which
 * tables were changed. Each call first asks the connection for a statement already prepared under
 * the same identity, made of a caller's text, a numeric shape key or both, and builds the SQL only
 * when none is found. Reads go straight to the connection, while writes pass through write(),
 * which adds to the set of changed tables.
 */
#include "data/local/sql_executor.h"

#include "data/local/local_schema.h"
#include "data/local/sqlite_connection.h"

namespace {

// The name goes between the quotes unescaped, so it must be a schema name without a double quote
// in it.
void appendName(std::string &sql, const char *name)
{
    sql += '"';
    sql += name;
    sql += '"';
}

void appendTail(std::string &sql, SqlText tail)
{
    if (*tail.text()) {
        sql += ' ';
        sql += tail.text();
    }
}

// "\"a\" = ?, \"b\" = attempt_count + 1" for the given assignments; their
// values are bound in the same order.
void appendAssignments(std::string &sql, const TableSchema &table, const ColumnAssignments &values,
                       const char *excludedPrefix = nullptr)
{
    bool first = true;
    for (const ColumnAssignment &value : values) {
        if (!first) {
            sql += ", ";
        }
        first = false;
        const char *name = table.columns[std::size_t(value.column)].sqlName;
        appendName(sql, name);
        sql += " = ";
        // The excluded form takes precedence over an expression and binds nothing: it reuses the
        // value that the VALUES list of the same upsert has already supplied.
        if (excludedPrefix) {
            sql += excludedPrefix;
            appendName(sql, name);
        } else if (value.expression) {
            sql += value.expression;
        } else {
            sql += '?';
        }
    }
}

// An expression goes into the VALUES list as SQL and takes no placeholder. Columns a and b, with
// an expression for b, give INSERT INTO "t" ("a", "b") VALUES (?, expression).
std::string insertSql(const TableSchema &table, const ColumnAssignments &values, InsertMode mode)
{
    std::string sql = mode == InsertMode::OrIgnore    ? "INSERT OR IGNORE INTO "
                      : mode == InsertMode::OrReplace ? "INSERT OR REPLACE INTO "
                                                      : "INSERT INTO ";
    appendName(sql, table.sqlName);
    // SQLite has no form with an empty column list, so a row made of defaults alone needs its own
    // syntax.
    if (values.empty()) {
        sql += " DEFAULT VALUES";
        return sql;
    }
    std::string placeholders;
    sql += " (";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            sql += ", ";
            placeholders += ", ";
        }
        appendName(sql, table.columns[std::size_t(values[i].column)].sqlName);
        if (values[i].expression) {
            placeholders += values[i].expression;
        } else {
            placeholders += '?';
        }
    }
    sql += ") VALUES (" + placeholders + ')';
    return sql;
}

enum class Operation : quint64 { Insert, InsertOrIgnore, InsertOrReplace, Upsert, Select, Update, Delete };

// A shape key holds the table (id + 1) in its low 8 bits, the operation in the
// next 8 and one bit per column above them.
static_assert(tableCount + 1 <= 0xff, "the shape key keeps the table in 8 bits");
static_assert(16 + maxColumnsPerTable <= 64, "the shape key keeps one bit per column above 16 bits");

quint64 tableShape(const TableSchema &table, Operation operation)
{
    // The id is raised by one so that the result is never 0, the value that stands for no shape.
    // Table id 3 with Update, which is 5, gives 5 * 256 + 4 = 1284.
    return (quint64(operation) << 8) | (quint64(table.id) + 1);
}

// A key for a generated statement, or 0 when it holds SQL expressions (whose
// texts would have to be part of the key).
quint64 shapeKey(const TableSchema &table, Operation operation, const ColumnAssignments &values)
{
    quint64 columns = 0;
    for (const ColumnAssignment &value : values) {
        if (value.expression) {
            return 0;
        }
        // One bit per column: columns 0 and 2 give binary 101, which the shift below moves above
        // the operation and table bits.
        columns |= quint64(1) << value.column;
    }
    return (columns << 16) | tableShape(table, operation);
}

} // namespace

SqlExecutor::SqlExecutor(SqliteConnection &connection) : _connection(connection) {}

template<typename Build>
PreparedStatement &SqlExecutor::statement(const StatementIdentity &identity, Build &&build)
{
    if (identity.shape == 0 && !identity.text) {
        return _connection.prepare(build()); // no identity: found again by its text
    }
    // build() runs only when the lookup fails, so a repeated call skips putting the SQL together.
    if (PreparedStatement *known = _connection.find(identity)) {
        return *known;
    }
    return _connection.prepare(identity, build());
}

SqlRows SqlExecutor::select(SqlText sql, const SqlParams &params)
{
    PreparedStatement &prepared = statement(StatementIdentity{sql.text()}, [&] { return std::string(sql.text()); });
    return _connection.query(prepared, BoundValues{.params = &params});
}

void SqlExecutor::selectEach(SqlText sql, const SqlParams &params, const std::function<void(const SqlRowView &)> &visit)
{
    PreparedStatement &prepared = statement(StatementIdentity{sql.text()}, [&] { return std::string(sql.text()); });
    _connection.visit(prepared, BoundValues{.params = &params}, visit);
}

qint64 SqlExecutor::execute(SqlText sql, const SqlParams &params, TableSet tables, WriteKind kind)
{
    PreparedStatement &prepared = statement(StatementIdentity{sql.text()}, [&] { return std::string(sql.text()); });
    return write(prepared, BoundValues{.params = &params}, tables, kind);
}

qint64 SqlExecutor::write(PreparedStatement &prepared, const BoundValues &values, TableSet tables, WriteKind kind)
{
    // The total is compared around the run, so a statement that changed nothing, such as an
    // ignored insert, marks no table.
    const qint64 before = _connection.totalChanges();
    const qint64 changed = _connection.run(prepared, values);
    if (_connection.totalChanges() != before) {
        // Deleting rows can also remove rows in child tables through cascades, so those count as
        // changed too. Unknown is treated the same way because it may include a delete.
        _changed |= (kind == WriteKind::Delete || kind == WriteKind::Unknown) ? localschema::withCascadeChildren(tables)
                                                                               : tables;
    }
    return changed;
}

qint64 SqlExecutor::lastInsertRowId() const
{
    return _connection.lastInsertRowId();
}

// Columns are listed by name in schema order, so the result does not depend on their order in the
// file, where ALTER TABLE puts added columns last.
SqlRows SqlExecutor::selectTable(const TableSchema &table, SqlText clauses, const SqlParams &params)
{
    const StatementIdentity identity{clauses.text(), tableShape(table, Operation::Select)};
    PreparedStatement &prepared = statement(identity, [&] {
        std::string sql = "SELECT ";
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            if (i > 0) {
                sql += ", ";
            }
            appendName(sql, table.columns[i].sqlName);
        }
        sql += " FROM ";
        appendName(sql, table.sqlName);
        appendTail(sql, clauses);
        return sql;
    });
    return _connection.query(prepared, BoundValues{.params = &params});
}

qint64 SqlExecutor::insertValues(const TableSchema &table, const ColumnAssignments &values, InsertMode mode)
{
    const Operation operation = mode == InsertMode::OrIgnore    ? Operation::InsertOrIgnore
                                : mode == InsertMode::OrReplace ? Operation::InsertOrReplace
                                                                : Operation::Insert;
    PreparedStatement &prepared = statement(StatementIdentity{nullptr, shapeKey(table, operation, values)}, [&] {
        return insertSql(table, values, mode);
    });
    // OR REPLACE deletes the rows it conflicts with before inserting, so it is reported as Unknown
    // to include the cascade children.
    return write(prepared, BoundValues{.columns = &values}, table.id,
                 mode == InsertMode::OrReplace ? WriteKind::Unknown : WriteKind::Insert);
}

qint64 SqlExecutor::upsertValues(const TableSchema &table, const ColumnAssignments &values,
                                 const ColumnAssignments *set)
{
    // With its own update values the statement is found by its text (they may be expressions).
    const quint64 key = set ? 0 : shapeKey(table, Operation::Upsert, values);
    PreparedStatement &prepared = statement(StatementIdentity{nullptr, key}, [&] {
        std::string text = insertSql(table, values, InsertMode::Plain);
        text += " ON CONFLICT (";
        bool first = true;
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            // The key columns form the conflict target, so a conflict on another unique constraint
            // is not turned into an update.
            if (table.isKeyColumn(int(i))) {
                if (!first) {
                    text += ", ";
                }
                first = false;
                appendName(text, table.columns[i].sqlName);
            }
        }
        text += ") DO ";
        ColumnAssignments updates;
        if (set) {
            updates = *set;
        } else {
            // Without separate update values, each non-key column takes its newly offered value.
            // Key columns are left out because they already match on a conflict.
            for (const ColumnAssignment &value : values) {
                if (!table.isKeyColumn(value.column)) {
                    updates.push_back(value);
                }
            }
        }
        // Reached when just key columns were given: the existing row has nothing to update and
        // stays as it is.
        if (updates.empty()) {
            text += "NOTHING";
        } else {
            text += "UPDATE SET ";
            appendAssignments(text, table, updates, set ? nullptr : "excluded.");
        }
        return text;
    });
    // The insert values are bound first and the update values after them, matching the order of
    // the placeholders in the text.
    return write(prepared, BoundValues{.columns = &values, .moreColumns = set}, table.id, WriteKind::Insert);
}

qint64 SqlExecutor::updateValues(const TableSchema &table, const ColumnAssignments &values, SqlText where,
                                 const SqlParams &params)
{
    // An UPDATE with an empty SET list is not valid SQL, so the call ends before building one.
    if (values.empty()) {
        return 0;
    }
    const quint64 shape = shapeKey(table, Operation::Update, values);
    // With expressions the shape is 0, and the where text must be dropped as well: it alone would
    // not tell apart two updates with different SET lists. Both empty leads statement() to look up
    // the full SQL.
    PreparedStatement &prepared = statement(StatementIdentity{shape ? where.text() : nullptr, shape}, [&] {
        std::string sql = "UPDATE ";
        appendName(sql, table.sqlName);
        sql += " SET ";
        appendAssignments(sql, table, values);
        appendTail(sql, where);
        return sql;
    });
    return write(prepared, BoundValues{.columns = &values, .params = &params}, table.id, WriteKind::Update);
}

// The where text brings its own WHERE keyword, since it is appended after a mere space. An empty
// one deletes every row of the table.
qint64 SqlExecutor::deleteRows(const TableSchema &table, SqlText where, const SqlParams &params)
{
    PreparedStatement &prepared = statement(StatementIdentity{where.text(), tableShape(table, Operation::Delete)}, [&] {
        std::string sql = "DELETE FROM ";
        appendName(sql, table.sqlName);
        appendTail(sql, where);
        return sql;
    });
    return write(prepared, BoundValues{.params = &params}, table.id, WriteKind::Delete);
}
