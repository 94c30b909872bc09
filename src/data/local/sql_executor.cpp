#include "data/local/sql_executor.h"

#include "data/local/local_schema.h"
#include "data/local/sqlite_connection.h"

namespace {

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

// "\"a\" = ?, \"b\" = attempt_count + 1" for the given assignments; the bound
// values go to `params` in the same order.
void appendAssignments(std::string &sql, const TableSchema &table, const ColumnAssignments &values,
                       SqlParams &params, const char *excludedPrefix = nullptr)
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
        if (excludedPrefix) {
            sql += excludedPrefix;
            appendName(sql, name);
        } else if (value.expression) {
            sql += value.expression;
        } else {
            sql += '?';
            params.push_back(value.value);
        }
    }
}

std::string insertSql(const TableSchema &table, const ColumnAssignments &values, InsertMode mode, SqlParams &params)
{
    std::string sql = mode == InsertMode::OrIgnore    ? "INSERT OR IGNORE INTO "
                      : mode == InsertMode::OrReplace ? "INSERT OR REPLACE INTO "
                                                      : "INSERT INTO ";
    appendName(sql, table.sqlName);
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
            params.push_back(values[i].value);
        }
    }
    sql += ") VALUES (" + placeholders + ')';
    return sql;
}

enum class Operation : quint64 { Insert, InsertOrIgnore, InsertOrReplace, Upsert };

// A shape key holds the table (id + 1) in its low 8 bits, the operation in the
// next 8 and one bit per column above them.
static_assert(tableCount + 1 <= 0xff, "the shape key keeps the table in 8 bits");
static_assert(16 + maxColumnsPerTable <= 64, "the shape key keeps one bit per column above 16 bits");

// A key for a generated statement, or 0 when it holds SQL expressions (whose
// texts would have to be part of the key).
quint64 shapeKey(const TableSchema &table, Operation operation, const ColumnAssignments &values)
{
    quint64 columns = 0;
    for (const ColumnAssignment &value : values) {
        if (value.expression) {
            return 0;
        }
        columns |= quint64(1) << value.column;
    }
    return (columns << 16) | (quint64(operation) << 8) | (quint64(table.id) + 1);
}

void bindValues(const ColumnAssignments &values, SqlParams &params)
{
    params.reserve(params.size() + values.size());
    for (const ColumnAssignment &value : values) {
        if (!value.expression) {
            params.push_back(value.value);
        }
    }
}

} // namespace

SqlExecutor::SqlExecutor(SqliteConnection &connection) : _connection(connection) {}

SqlRows SqlExecutor::select(SqlText sql, const SqlParams &params)
{
    return _connection.query(sql.text(), params);
}

qint64 SqlExecutor::execute(SqlText sql, const SqlParams &params, TableSet tables, WriteKind kind)
{
    return write(sql.text(), params, tables, kind);
}

qint64 SqlExecutor::write(const std::string &sql, const SqlParams &params, TableSet tables, WriteKind kind)
{
    const qint64 before = _connection.totalChanges();
    const qint64 changed = _connection.run(sql, params);
    if (_connection.totalChanges() != before) {
        _changed |= (kind == WriteKind::Delete || kind == WriteKind::Unknown) ? localschema::withCascadeChildren(tables)
                                                                               : tables;
    }
    return changed;
}

qint64 SqlExecutor::lastInsertRowId() const
{
    return _connection.lastInsertRowId();
}

SqlRows SqlExecutor::selectTable(const TableSchema &table, SqlText clauses, const SqlParams &params)
{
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
    return _connection.query(sql, params);
}

qint64 SqlExecutor::insertValues(const TableSchema &table, const ColumnAssignments &values, InsertMode mode)
{
    const Operation operation = mode == InsertMode::OrIgnore    ? Operation::InsertOrIgnore
                                : mode == InsertMode::OrReplace ? Operation::InsertOrReplace
                                                                : Operation::Insert;
    SqlParams params;
    const std::string &sql = generated(shapeKey(table, operation, values), [&] {
        SqlParams ignored;
        return insertSql(table, values, mode, ignored);
    });
    bindValues(values, params);
    return write(sql, params, table.id, mode == InsertMode::OrReplace ? WriteKind::Unknown : WriteKind::Insert);
}

qint64 SqlExecutor::upsertValues(const TableSchema &table, const ColumnAssignments &values,
                                 const ColumnAssignments *set)
{
    SqlParams params;
    // With its own update values the statement is built each time (they may be expressions).
    const quint64 key = set ? 0 : shapeKey(table, Operation::Upsert, values);
    const std::string &sql = generated(key, [&] {
        SqlParams ignored;
        std::string text = insertSql(table, values, InsertMode::Plain, ignored);
        text += " ON CONFLICT (";
        bool first = true;
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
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
            for (const ColumnAssignment &value : values) {
                if (!table.isKeyColumn(value.column)) {
                    updates.push_back(value);
                }
            }
        }
        if (updates.empty()) {
            text += "NOTHING";
        } else {
            text += "UPDATE SET ";
            appendAssignments(text, table, updates, ignored, set ? nullptr : "excluded.");
        }
        return text;
    });
    bindValues(values, params);
    if (set) {
        bindValues(*set, params);
    }
    return write(sql, params, table.id, WriteKind::Insert);
}

const std::string &SqlExecutor::generated(quint64 key, const std::function<std::string()> &build)
{
    if (key == 0) {
        _scratch = build();
        return _scratch;
    }
    auto &cache = _connection.generatedSql();
    auto found = cache.find(key);
    if (found == cache.end()) {
        found = cache.emplace(key, build()).first;
    }
    return found->second;
}

qint64 SqlExecutor::updateValues(const TableSchema &table, const ColumnAssignments &values, SqlText where,
                                 const SqlParams &params)
{
    if (values.empty()) {
        return 0;
    }
    SqlParams all;
    std::string sql = "UPDATE ";
    appendName(sql, table.sqlName);
    sql += " SET ";
    appendAssignments(sql, table, values, all);
    appendTail(sql, where);
    all.insert(all.end(), params.begin(), params.end());
    return write(sql, all, table.id, WriteKind::Update);
}

qint64 SqlExecutor::deleteRows(const TableSchema &table, SqlText where, const SqlParams &params)
{
    std::string sql = "DELETE FROM ";
    appendName(sql, table.sqlName);
    appendTail(sql, where);
    return write(sql, params, table.id, WriteKind::Delete);
}
