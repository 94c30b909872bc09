#pragma once

#include "data/local/sql_value.h"
#include "data/local/table_schema.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class SqliteConnection;
class SqlRowView;
struct BoundValues;
struct PreparedStatement;
struct StatementIdentity;

enum class InsertMode { Plain, OrIgnore, OrReplace };

// What a write did to its tables, for watched queries. A delete (or a write of
// unknown kind, such as an insert that replaces) also concerns the tables whose
// rows go with the deleted ones by ON DELETE CASCADE.
enum class WriteKind { Insert, Update, Delete, Unknown };

// Runs statements on the database worker's thread. The closures given to
// PyrelloDatabase::transaction() and ::read() receive one; inside them every call
// is plain synchronous C++. Typed writes validate their row first (InvalidRowError,
// before any SQL) and record the tables they changed; custom statements name theirs.
//
// `clauses` and `where` are compile-time SQL tails ("WHERE account_scope = ?
// ORDER BY updated_at_utc") whose "?" take `params` in order.
class SqlExecutor
{
public:
    explicit SqlExecutor(SqliteConnection &connection);

    // Custom SQL.
    SqlRows select(SqlText sql, const SqlParams &params = {});
    // Custom SQL whose rows go to `visit` one at a time as they are read,
    // without being kept (see SqlRowView).
    void selectEach(SqlText sql, const SqlParams &params, const std::function<void(const SqlRowView &)> &visit);
    // A custom write; `tables` are the tables it changes. Returns the changed-row count.
    qint64 execute(SqlText sql, const SqlParams &params, TableSet tables, WriteKind kind = WriteKind::Unknown);
    // Tells the watchers of `tables` that they changed (after the commit).
    void markChanged(TableSet tables) { _changed |= tables; }

    // "SELECT <all columns> FROM <table> <clauses>", mapped to full rows.
    template<typename Table>
    std::vector<typename Table::Row> selectRows(SqlText clauses = "", const SqlParams &params = {})
    {
        return readRows<Table>(selectTable(Table::schema(), clauses, params));
    }

    template<typename Table>
    std::optional<typename Table::Row> selectFirst(SqlText clauses = "", const SqlParams &params = {})
    {
        const SqlRows rows = selectTable(Table::schema(), clauses, params);
        if (rows.empty()) {
            return std::nullopt;
        }
        return readRow<Table>(rows.front());
    }

    // Inserts a partial row (or a full row); returns the rows written (0 when ignored).
    template<typename Row>
    qint64 insert(const Row &row, InsertMode mode = InsertMode::Plain)
    {
        return insertValues(Row::Table::schema(), checkedValues(row, true), mode);
    }

    template<typename Row>
    qint64 insertAll(const std::vector<Row> &rows, InsertMode mode = InsertMode::Plain)
    {
        qint64 written = 0;
        for (const Row &row : rows) {
            written += insert(row, mode);
        }
        return written;
    }

    // Inserts, or on a primary-key conflict updates every present non-key column
    // to the inserted value (excluded.column).
    template<typename Row>
    qint64 upsert(const Row &row)
    {
        return upsertValues(Row::Table::schema(), checkedValues(row, true), nullptr);
    }

    // Inserts `row`, or on a primary-key conflict applies `onConflict` (values or
    // expressions) to the existing row.
    template<typename Companion>
    qint64 upsert(const Companion &row, const Companion &onConflict)
    {
        const ColumnAssignments set = checkedValues(onConflict, false);
        return upsertValues(Companion::Table::schema(), checkedValues(row, true), &set);
    }

    // "UPDATE <table> SET <present columns> <where>"; returns the changed-row count.
    template<typename Companion>
    qint64 update(const Companion &changes, SqlText where, const SqlParams &params = {})
    {
        return updateValues(Companion::Table::schema(), checkedValues(changes, false), where, params);
    }

    // "DELETE FROM <table> <where>" ("" deletes every row); returns the deleted-row count.
    template<typename Table>
    qint64 deleteWhere(SqlText where, const SqlParams &params = {})
    {
        return deleteRows(Table::schema(), where, params);
    }

    qint64 lastInsertRowId() const;
    // The tables changed so far, widened by cascades; announced after the commit.
    TableSet changedTables() const { return _changed; }

private:
    SqlRows selectTable(const TableSchema &table, SqlText clauses, const SqlParams &params);
    qint64 insertValues(const TableSchema &table, const ColumnAssignments &values, InsertMode mode);
    qint64 upsertValues(const TableSchema &table, const ColumnAssignments &values, const ColumnAssignments *set);
    qint64 updateValues(const TableSchema &table, const ColumnAssignments &values, SqlText where,
                        const SqlParams &params);
    qint64 deleteRows(const TableSchema &table, SqlText where, const SqlParams &params);
    qint64 write(PreparedStatement &statement, const BoundValues &values, TableSet tables, WriteKind kind);
    // The statement of `identity`, its text built by `build` on first use only.
    template<typename Build>
    PreparedStatement &statement(const StatementIdentity &identity, Build &&build);

    SqliteConnection &_connection;
    TableSet _changed;
};
