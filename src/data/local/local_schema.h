#pragma once

#include "data/local/table_schema.h"

#include <span>

class SqliteConnection;

// The schema of the local database: 29 tables plus one index, version 36.
namespace localschema {

inline constexpr int version = 36;

inline constexpr const char *primaryGrillIndexSql =
    "CREATE UNIQUE INDEX IF NOT EXISTS one_primary_grill_profile ON grill_profiles (is_primary) WHERE is_primary = 1";

// Every table in creation order (the local erasure and the scope clean-up walk it).
std::span<const TableSchema *const> allTables();
const TableSchema &table(TableId id);

// The creation step for a file without schema: every table in order, then the index.
void create(SqliteConnection &connection);

// The tables whose watchers a delete from `tables` concerns: the tables
// themselves plus every table whose rows go with theirs by ON DELETE CASCADE.
TableSet withCascadeChildren(TableSet tables);

} // namespace localschema
