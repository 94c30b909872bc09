/*
 * Writes SQLite databases in the shape of an earlier schema version, with sample rows if wanted.
 * Apart from primary_grill_profiles, which is spelled out by hand, the old tables are derived from
 * the current localschema definitions by leaving out whatever came later. tableSince() and
 * columnSince() hold that history, and both the CREATE statements and the sample rows are filtered
 * through them, so the two agree. writeFile() runs the whole path; a caller of writeSampleRows()
 * must have run writeSchema() with the same version first. A table or column added to the current
 * schema needs an entry in these lookups.
 */
#include "support/legacy_schema.h"

#include "data/local/local_schema.h"
#include "data/local/sqlite_connection.h"

#include <QFile>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace legacyschema {

namespace {

// The event tables are older than their account scope: grill_events came with 19 and was first
// scoped in 34.
constexpr int firstEventScopeVersion = 34;

// The version that brought each table (versions 1 … 35 of the history).
int tableSince(const QString &table)
{
    // The number is the first version that has the table, so timing_plans is absent at 13 and
    // present from 14 on.
    static const std::map<QString, int> since = {
        {"favorite_states", 1},
        {"pending_favorite_operations", 1},
        {"app_metadata", 1},
        {"app_preferences", 3},
        {"recipe_collections", 4},
        {"recipe_collection_items", 4},
        {"pending_recipe_collection_operations", 5},
        {"recipe_media_manifests", 6},
        {"active_cook_sessions", 7},
        {"active_cook_timers", 8},
        {"cook_log_entries", 9},
        {"cook_log_photos", 11},
        {"shopping_list_items", 12},
        {"cook_preflight_checks", 13},
        {"timing_plans", 14},
        {"grill_events", 19},
        {"grill_event_items", 19},
        {"grill_event_step_checks", 21},
        {"cached_account_profiles", 22},
        {"pending_account_profile_updates", 23},
        {"grill_profiles", 25},
        {"grill_event_grills", 27},
        {"grill_event_recipe_assignments", 29},
        {"grill_event_grill_zone_targets", 31},
        {"grill_event_preparation_stations", 33},
        {"pending_grill_event_operations", 34},
        {"grill_event_conflicts", 34},
        {"active_cook_probe_samples", 35},
        {"cook_log_probe_samples", 35},
    };
    // at() throws std::out_of_range for a table without an entry. tableNames() asks for each
    // current table whatever the version, so one forgotten entry breaks every version at once.
    return since.at(table);
}

bool isScopedEventTable(const QString &table)
{
    // The prefix covers grill_events and its child tables. grill_event_conflicts is excepted
    // because it was new in 34 and had its scope from the start; pending_grill_event_operations,
    // just as new, does not match the prefix anyway.
    return table.startsWith(u"grill_event") && table != u"grill_event_conflicts";
}

// The version that brought a column to a table older than the column.
int columnSince(const QString &table, const QString &column)
{
    static const std::map<std::pair<QString, QString>, int> since = {
        {{"favorite_states", "account_scope"}, 2},
        {{"pending_favorite_operations", "account_scope"}, 2},
        {{"app_metadata", "account_scope"}, 2},
        {{"recipe_collections", "server_version"}, 5},
        {{"recipe_collections", "deleted_at_utc"}, 5},
        {{"recipe_collection_items", "updated_at_utc"}, 5},
        {{"recipe_collection_items", "server_version"}, 5},
        {{"recipe_collection_items", "deleted_at_utc"}, 5},
        {{"cook_log_entries", "notes"}, 10},
        {{"cook_log_entries", "rating"}, 10},
        {{"timing_plans", "reminder_enabled"}, 15},
        {{"shopping_list_items", "is_manual"}, 16},
        {{"timing_plans", "cooking_maximum_minutes"}, 17},
        {{"timing_plans", "preparation_maximum_minutes"}, 18},
        {{"timing_plans", "grill_heating_maximum_minutes"}, 18},
        {{"timing_plans", "resting_maximum_minutes"}, 18},
        {{"grill_events", "reminder_enabled"}, 20},
        {{"grill_events", "grill_profile_id"}, 26},
        {{"grill_events", "grill_name_snapshot"}, 26},
        {{"grill_event_grills", "heating_minutes"}, 28},
        {{"grill_event_grills", "target_temperature_celsius"}, 28},
        {{"grill_event_recipe_assignments", "grill_zone_number"}, 30},
        {{"grill_events", "preparation_capacity"}, 32},
        {{"grill_events", "server_version"}, 34},
        {{"grill_events", "deleted_at_utc"}, 34},
        {{"active_cook_sessions", "persist_probe_history"}, 35},
        {{"active_cook_sessions", "probe_history_enabled_at_utc"}, 35},
        {{"active_cook_sessions", "dismissed_coach_tip_ids_json"}, 36},
    };
    // One rule in place of an entry for each event table: grill_event_items, made in 19, has no
    // account_scope at 33 and has it at 34.
    if (column == u"account_scope" && isScopedEventTable(table)) {
        return firstEventScopeVersion;
    }
    const auto found = since.find({table, column});
    // 0 means that the column is as old as its table, and it passes every version check. A newer
    // column without an entry gives 0 as well and would turn up in old schemas without an error,
    // unlike a table missing from tableSince().
    return found == since.end() ? 0 : found->second;
}

bool hasColumn(const QString &table, const QString &column, int version)
{
    // Tells nothing about the table itself: recipe_id of timing_plans counts as present at version
    // 13, though the table came with 14. Callers therefore pick their tables through tableNames()
    // first.
    return columnSince(table, column) <= version;
}

QString primaryGrillTableSql()
{
    // Written out because the current schema has no table of this name to derive it from. The
    // default and the CHECK together hold it to a single row with the id 1.
    return QStringLiteral(
        "CREATE TABLE \"primary_grill_profiles\" (\"singleton_id\" INTEGER NOT NULL DEFAULT 1, \"name\" TEXT NOT "
        "NULL, \"grill_type\" TEXT NOT NULL, \"cooking_zones\" INTEGER NOT NULL, \"updated_at_utc\" INTEGER NOT "
        "NULL, PRIMARY KEY (\"singleton_id\"), CHECK (singleton_id = 1))");
}

// A table as that version wrote it: the columns it had then, the key without
// a later account scope, and only the table constraints its columns allow.
QString tableSql(const TableSchema &table, int version)
{
    const QString name = QLatin1String(table.sqlName);
    // Collected in the order of the statement: columns, then the primary key, then the other
    // constraints, since SQLite accepts table constraints only after the last column.
    QStringList parts;
    QStringList missing;
    bool hasAutoIncrementKey = false;
    for (const ColumnSchema &column : table.columns) {
        const QString columnName = QLatin1String(column.sqlName);
        // For timing_plans at version 16 this leaves out cooking_maximum_minutes (17) and the
        // three maximum columns of 18, but keeps reminder_enabled (15).
        if (!hasColumn(name, columnName, version)) {
            // Remembered because the key and the constraints further down may still name the
            // column.
            missing << columnName;
            continue;
        }
        parts << columnDefinitionSql(column);
        hasAutoIncrementKey = hasAutoIncrementKey || column.options.autoIncrementKey;
    }
    const bool unscoped = missing.contains(u"account_scope");
    // An autoincrement key is declared within its own column definition, and SQLite allows one
    // primary key per table, so a separate clause would be an error.
    if (!hasAutoIncrementKey) {
        QStringList keys;
        for (const char *key : table.primaryKey) {
            // A key of account_scope and recipe_id shrinks to recipe_id alone in a version without
            // the scope. At least one key column has to be as old as the table, as an empty
            // PRIMARY KEY () is not valid SQL.
            if (!missing.contains(QLatin1String(key))) {
                keys << QLatin1Char('"') + QLatin1String(key) + QLatin1Char('"');
            }
        }
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QStringLiteral(", ")));
    }
    for (const char *constraint : table.constraints) {
        QString text = QLatin1String(constraint);
        // Keeps constraints that merely list the scope among other columns: UNIQUE (account_scope,
        // operation_id) would become UNIQUE (operation_id). Every occurrence is cut, so the two
        // column lists of a foreign key stay the same length. The text must match exactly, with
        // the scope followed by a comma and one space; written any other way, the constraint still
        // names the scope and is dropped below.
        if (unscoped) {
            text.replace(QStringLiteral("account_scope, "), QString());
        }
        // SQLite refuses a table whose key or CHECK names a column it does not have, so such a
        // constraint is left out whole. This runs after the scope was cut, otherwise the scoped
        // constraints would all be lost in unscoped versions. The search looks for the bare column
        // name anywhere in the text.
        const bool usesMissingColumn =
            std::any_of(missing.begin(), missing.end(), [&](const QString &column) { return text.contains(column); });
        if (!usesMissingColumn) {
            parts << text;
        }
    }
    return QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(name, parts.join(QStringLiteral(", ")));
}

// One sample row: column → SQL literal. Columns a version lacks are left out.
struct SampleRow
{
    const char *table;
    // Each value goes into the INSERT as it stands, so text brings its own single quotes and NULL
    // is a bare word.
    std::vector<std::pair<const char *, QString>> values;
};

// A second owner beside 'anonymous'. Rows of the two scopes also differ in the rest of their
// identity, such as r-1 and r-2 in favorite_states, so they do not collide at version 1, where the
// scope column is left out.
constexpr const char *otherScope = "9f2c4e1a7b3d5f60819a2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4d5e6f70";

// Lists the rows for all versions at once; `version` only decides the default collection's id, and
// writeSampleRows() drops what does not fit. Rows come after the row whose id they carry: session
// s-1 before its timer, log entry l-1 before its photo, event e-1 before its items. Keep that
// order, because an enforced foreign key is checked at each INSERT unless it is deferred.
std::vector<SampleRow> sampleRows(int version)
{
    const QString scope = QStringLiteral("'anonymous'");
    const QString other = QStringLiteral("'%1'").arg(QLatin1String(otherScope));
    // Used by the default collection and by its member row r-1, so the two match on either side of
    // the change of id.
    const QString defaultId = QStringLiteral("'%1'").arg(defaultCollectionId(version));
    const QString hash = QStringLiteral("'%1'").arg(QString(64, QLatin1Char('c')));
    // The rows show both sides of several nullable and flag columns: a live and a deleted
    // collection, a rated and an unrated log entry, a checked and an unchecked shopping item. The
    // grill in primary_grill_profiles is a kamado with 2 zones while g-1 in grill_profiles is a
    // charcoal grill with 3, so a test can tell which table a grill came from. A column not listed
    // here takes its default, as dismissed_coach_tip_ids_json does at version 36.
    return {
        {"favorite_states",
         {{"account_scope", scope}, {"recipe_id", "'r-1'"}, {"is_favorite", "1"}, {"server_version", "NULL"},
          {"updated_at_utc", "1700000000"}}},
        {"favorite_states",
         {{"account_scope", other}, {"recipe_id", "'r-2'"}, {"is_favorite", "0"}, {"server_version", "3"},
          {"updated_at_utc", "1700000100"}}},
        {"pending_favorite_operations",
         {{"local_sequence", "4"}, {"account_scope", scope}, {"operation_id", "'op-4'"}, {"recipe_id", "'r-1'"},
          {"is_favorite", "1"}, {"occurred_at_utc", "1700000000"}, {"attempt_count", "2"}}},
        {"pending_favorite_operations",
         {{"local_sequence", "7"}, {"account_scope", scope}, {"operation_id", "'op-7'"}, {"recipe_id", "'r-3'"},
          {"is_favorite", "0"}, {"occurred_at_utc", "1700000050"}, {"attempt_count", "0"}}},
        {"app_metadata", {{"account_scope", scope}, {"key", "'favorites.device_id'"}, {"value", "'device-1'"}}},
        {"app_metadata", {{"account_scope", other}, {"key", "'favorites.cursor'"}, {"value", "'cursor-9'"}}},
        {"app_preferences", {{"singleton_id", "1"}, {"locale_code", "'en'"}, {"theme_mode", "'dark'"}}},
        {"recipe_collections",
         {{"account_scope", scope}, {"collection_id", defaultId}, {"name", "'Kedvencek'"}, {"icon_key", "'favorites'"},
          {"is_default", "1"}, {"created_at_utc", "1700000000"}, {"updated_at_utc", "1700000010"},
          {"server_version", "NULL"}, {"deleted_at_utc", "NULL"}}},
        {"recipe_collections",
         {{"account_scope", scope}, {"collection_id", "'c-summer'"}, {"name", "'Nyár'"}, {"icon_key", "'summer'"},
          {"is_default", "0"}, {"created_at_utc", "1700000020"}, {"updated_at_utc", "1700000030"},
          {"server_version", "2"}, {"deleted_at_utc", "NULL"}}},
        {"recipe_collections",
         {{"account_scope", other}, {"collection_id", "'c-old'"}, {"name", "'Régi'"}, {"icon_key", "'family'"},
          {"is_default", "0"}, {"created_at_utc", "1700000040"}, {"updated_at_utc", "1700000050"},
          {"server_version", "4"}, {"deleted_at_utc", "1700000060"}}},
        {"recipe_collection_items",
         {{"account_scope", scope}, {"collection_id", defaultId}, {"recipe_id", "'r-1'"},
          {"added_at_utc", "1700000100"}, {"updated_at_utc", "1700000100"}, {"server_version", "NULL"},
          {"deleted_at_utc", "NULL"}}},
        {"recipe_collection_items",
         {{"account_scope", scope}, {"collection_id", "'c-summer'"}, {"recipe_id", "'r-2'"},
          {"added_at_utc", "1700000200"}, {"updated_at_utc", "1700000250"}, {"server_version", "1"},
          {"deleted_at_utc", "NULL"}}},
        {"recipe_collection_items",
         {{"account_scope", scope}, {"collection_id", "'c-summer'"}, {"recipe_id", "'r-3'"},
          {"added_at_utc", "1700000300"}, {"updated_at_utc", "1700000350"}, {"server_version", "1"},
          {"deleted_at_utc", "1700000400"}}},
        {"pending_recipe_collection_operations",
         {{"local_sequence", "3"}, {"account_scope", scope}, {"operation_id", "'cop-3'"},
          {"kind", "'setMembership'"}, {"collection_id", "'c-summer'"}, {"recipe_id", "'r-2'"}, {"name", "NULL"},
          {"icon_key", "NULL"}, {"is_default", "NULL"}, {"is_member", "1"}, {"occurred_at_utc", "1700000250"},
          {"attempt_count", "0"}}},
        {"recipe_media_manifests",
         {{"singleton_id", "1"}, {"etag", "'\"v1\"'"}, {"manifest_json", "'{\"images\":[]}'"},
          {"updated_at_utc", "1700000000"}}},
        {"active_cook_sessions",
         {{"singleton_id", "1"}, {"session_id", "'s-1'"}, {"recipe_id", "'r-1'"},
          {"title_json", "'{\"hu\":\"Csirke\"}'"}, {"title_fallback_language_code", "'hu'"},
          {"subtitle_json", "'{\"hu\":\"\"}'"}, {"subtitle_fallback_language_code", "'hu'"},
          {"steps_json", "'[\"Gyújts be.\"]'"}, {"current_step_index", "0"}, {"started_at_utc", "1700001000"},
          {"updated_at_utc", "1700001100"}, {"source_locale", "'hu'"}, {"image_asset_name", "NULL"},
          {"persist_probe_history", "1"}, {"probe_history_enabled_at_utc", "1700001050"}}},
        {"active_cook_timers",
         {{"timer_id", "'t-1'"}, {"session_id", "'s-1'"}, {"label", "'Pihentetés'"}, {"duration_seconds", "600"},
          {"deadline_utc", "1700001700"}, {"created_at_utc", "1700001100"}, {"step_index", "0"}}},
        {"active_cook_probe_samples",
         {{"session_id", "'s-1'"}, {"channel_key_hash", hash}, {"provider_id", "'manual'"},
          {"transport", "'manual'"}, {"kind", "'foodCore'"}, {"temperature_milli_celsius", "61500"},
          {"sample_bucket_utc", "1700001060"}, {"measured_at_utc", "1700001061"},
          {"received_at_utc", "1700001062"}}},
        {"cook_log_entries",
         {{"log_id", "'l-1'"}, {"recipe_id", "'r-1'"}, {"title_json", "'{\"hu\":\"Csirke\"}'"},
          {"title_fallback_language_code", "'hu'"}, {"subtitle_json", "'{}'"},
          {"subtitle_fallback_language_code", "'hu'"}, {"steps_json", "'[]'"}, {"completed_step_index", "3"},
          {"started_at_utc", "1690000000"}, {"completed_at_utc", "1690003600"}, {"source_locale", "NULL"},
          {"image_asset_name", "'chicken'"}, {"notes", "'Jó lett.'"}, {"rating", "4"}}},
        {"cook_log_entries",
         {{"log_id", "'l-2'"}, {"recipe_id", "'r-2'"}, {"title_json", "'{\"hu\":\"Hal\"}'"},
          {"title_fallback_language_code", "'hu'"}, {"subtitle_json", "'{}'"},
          {"subtitle_fallback_language_code", "'hu'"}, {"steps_json", "'[]'"}, {"completed_step_index", "0"},
          {"started_at_utc", "1690100000"}, {"completed_at_utc", "1690100100"}, {"source_locale", "'hu'"},
          {"image_asset_name", "NULL"}, {"notes", "NULL"}, {"rating", "NULL"}}},
        {"cook_log_probe_samples",
         {{"log_id", "'l-1'"}, {"channel_key_hash", hash}, {"provider_id", "'manual'"}, {"transport", "'manual'"},
          {"kind", "'ambient'"}, {"temperature_milli_celsius", "180000"}, {"sample_bucket_utc", "1690000060"},
          {"measured_at_utc", "1690000061"}, {"received_at_utc", "1690000062"}}},
        {"cook_log_photos",
         {{"photo_id", "'p-1'"}, {"log_id", "'l-1'"}, {"storage_key", "'p-1.jpg'"}, {"byte_length", "12345"},
          {"width", "800"}, {"height", "600"}, {"added_at_utc", "1690003700"}}},
        {"shopping_list_items",
         {{"item_id", "'i-1'"}, {"recipe_id", "'r-1'"}, {"recipe_title_json", "'{\"hu\":\"Csirke\"}'"},
          {"recipe_title_fallback_language_code", "'hu'"}, {"raw_text", "'1 kg csirkecomb'"},
          {"normalized_key", "'csirkecomb'"}, {"is_manual", "0"}, {"is_checked", "1"},
          {"added_at_utc", "1700002000"}, {"updated_at_utc", "1700002100"}}},
        {"shopping_list_items",
         {{"item_id", "'i-2'"}, {"recipe_id", "'manual'"}, {"recipe_title_json", "'{}'"},
          {"recipe_title_fallback_language_code", "'hu'"}, {"raw_text", "'Faszén'"}, {"normalized_key", "'faszén'"},
          {"is_manual", "1"}, {"is_checked", "0"}, {"added_at_utc", "1700002200"},
          {"updated_at_utc", "1700002200"}}},
        {"cook_preflight_checks",
         {{"recipe_id", "'r-1'"}, {"item_key", "'safe-grill-area'"}, {"is_checked", "1"},
          {"updated_at_utc", "1700003000"}}},
        {"cook_preflight_checks",
         {{"recipe_id", "'r-1'"}, {"item_key", "'raw-and-ready-separated'"}, {"is_checked", "0"},
          {"updated_at_utc", "1700003010"}}},
        {"timing_plans",
         {{"recipe_id", "'r-1'"}, {"recipe_title_json", "'{\"hu\":\"Csirke\"}'"},
          {"recipe_title_fallback_language_code", "'hu'"}, {"serving_at_utc", "1700040000"},
          {"preparation_minutes", "20"}, {"preparation_maximum_minutes", "30"}, {"grill_heating_minutes", "15"},
          {"grill_heating_maximum_minutes", "NULL"}, {"cooking_minutes", "45"}, {"cooking_maximum_minutes", "60"},
          {"resting_minutes", "10"}, {"resting_maximum_minutes", "NULL"}, {"buffer_minutes", "15"},
          {"reminder_enabled", "1"}, {"updated_at_utc", "1700004000"}}},
        {"grill_events",
         {{"account_scope", scope}, {"event_id", "'e-1'"}, {"name", "'Nyári grill'"},
          {"serving_at_utc", "1700090000"}, {"cooking_capacity", "3"}, {"preparation_capacity", "2"},
          {"grill_profile_id", "'g-1'"}, {"grill_name_snapshot", "'Kertigrill'"}, {"reminder_enabled", "1"},
          {"created_at_utc", "1700005000"}, {"updated_at_utc", "1700005100"}, {"server_version", "NULL"},
          {"deleted_at_utc", "NULL"}}},
        {"grill_events",
         {{"account_scope", scope}, {"event_id", "'e-2'"}, {"name", "'Szülinap'"}, {"serving_at_utc", "1700190000"},
          {"cooking_capacity", "2"}, {"preparation_capacity", "NULL"}, {"grill_profile_id", "NULL"},
          {"grill_name_snapshot", "NULL"}, {"reminder_enabled", "0"}, {"created_at_utc", "1700006000"},
          {"updated_at_utc", "1700006000"}, {"server_version", "NULL"}, {"deleted_at_utc", "NULL"}}},
        {"grill_event_items",
         {{"account_scope", scope}, {"event_id", "'e-1'"}, {"recipe_id", "'r-1'"}, {"added_at_utc", "1700005000"}}},
        {"grill_event_items",
         {{"account_scope", scope}, {"event_id", "'e-1'"}, {"recipe_id", "'r-2'"}, {"added_at_utc", "1700005001"}}},
        {"grill_event_items",
         {{"account_scope", scope}, {"event_id", "'e-2'"}, {"recipe_id", "'r-3'"}, {"added_at_utc", "1700006000"}}},
        {"grill_event_preparation_stations",
         {{"account_scope", scope}, {"event_id", "'e-1'"}, {"lane_number", "1"}, {"name_snapshot", "'Konyha'"}}},
        {"grill_event_grills",
         {{"account_scope", scope}, {"event_id", "'e-1'"}, {"position", "0"}, {"grill_profile_id", "'g-1'"},
          {"grill_name_snapshot", "'Kertigrill'"}, {"cooking_zones", "3"}, {"heating_minutes", "20"},
          {"target_temperature_celsius", "NULL"}}},
        {"grill_event_grill_zone_targets",
         {{"account_scope", scope}, {"event_id", "'e-1'"}, {"grill_profile_id", "'g-1'"}, {"zone_number", "1"},
          {"target_temperature_celsius", "250"}}},
        {"grill_event_recipe_assignments",
         {{"account_scope", scope}, {"event_id", "'e-1'"}, {"recipe_id", "'r-1'"}, {"grill_profile_id", "'g-1'"},
          {"grill_zone_number", "1"}}},
        {"grill_event_step_checks",
         {{"account_scope", scope}, {"event_id", "'e-1'"}, {"step_key", "'heat:g-1'"},
          {"checked_at_utc", "1700089000"}}},
        {"pending_grill_event_operations",
         {{"local_sequence", "5"}, {"account_scope", scope}, {"operation_id", "'gop-5'"}, {"kind", "'upsertEvent'"},
          {"event_id", "'e-1'"}, {"expected_version", "0"}, {"snapshot_json", "'{}'"},
          {"occurred_at_utc", "1700005100"}, {"attempt_count", "1"}, {"requires_resolution", "0"}}},
        {"grill_event_conflicts",
         {{"account_scope", scope}, {"event_id", "'e-2'"}, {"remote_snapshot_json", "NULL"}, {"remote_version", "3"},
          {"remote_deleted", "1"}, {"changed_at_utc", "1700007000"}}},
        {"cached_account_profiles",
         {{"account_scope", other}, {"display_name", "'Anna'"}, {"locale", "'hu'"}, {"measurement_system", "'metric'"},
          {"server_version", "2"}, {"updated_at_utc", "1700008000"}}},
        {"pending_account_profile_updates",
         {{"account_scope", other}, {"operation_id", "'pop-1'"}, {"display_name", "NULL"}, {"locale", "'en'"},
          {"measurement_system", "'imperial'"}, {"expected_version", "2"}, {"queued_at_utc", "1700008100"},
          {"attempt_count", "0"}, {"requires_resolution", "0"}}},
        {"grill_profiles",
         {{"grill_id", "'g-1'"}, {"name", "'Kertigrill'"}, {"grill_type", "'charcoal'"}, {"cooking_zones", "3"},
          {"is_primary", "1"}, {"updated_at_utc", "1700009000"}}},
        {"primary_grill_profiles",
         {{"singleton_id", "1"}, {"name", "'Kertigrill'"}, {"grill_type", "'kamado'"}, {"cooking_zones", "2"},
          {"updated_at_utc", "1700009000"}}},
    };
}

void exec(SqliteConnection &connection, const QString &sql)
{
    // toStdString() gives UTF-8, so accented sample text such as 'Nyár' reaches SQLite intact.
    connection.exec(sql.toStdString());
}

} // namespace

QString defaultCollectionId(int version)
{
    // Version 4, the first with collections, has the plain word as id, and from 5 on it is a fixed
    // UUID. A test that looks for the default collection in a written file has to ask with the
    // version it wrote.
    return version <= 4 ? QStringLiteral("favorites") : QStringLiteral("3acb5304-38ff-592f-bc77-bc5cb94701e7");
}

QStringList tableNames(int version)
{
    QStringList names;
    // The result keeps the order of the current schema, which thereby becomes the order of the
    // CREATE statements. Version 2 gives three tables; version 4 gives six, with app_preferences
    // and the two collection tables added.
    for (const TableSchema *table : localschema::allTables()) {
        const QString name = QLatin1String(table->sqlName);
        // The old table existed at version 24 alone and is listed where its successor will stand.
        // grill_profiles starts at 25, so no version has both.
        if (name == u"grill_profiles" && version == 24) {
            names << QStringLiteral("primary_grill_profiles");
        }
        if (tableSince(name) <= version) {
            names << name;
        }
    }
    return names;
}

QStringList schemaSql(int version)
{
    QStringList statements;
    for (const QString &name : tableNames(version)) {
        // Handled ahead of the lookup below, which would find no schema of this name and leave the
        // table out without an error.
        if (name == u"primary_grill_profiles") {
            statements << primaryGrillTableSql();
            continue;
        }
        for (const TableSchema *table : localschema::allTables()) {
            if (name == QLatin1String(table->sqlName)) {
                statements << tableSql(*table, version);
            }
        }
    }
    // An index needs its table, so this follows the loop. The bound is the version that
    // tableSince() gives for grill_profiles and has to stay equal to it.
    if (version >= 25) {
        statements << QLatin1String(localschema::primaryGrillIndexSql);
    }
    return statements;
}

void writeSchema(SqliteConnection &connection, int version)
{
    for (const QString &statement : schemaSql(version)) {
        exec(connection, statement);
    }
    // SQLite leaves user_version at 0 in a new file, so without this line the file would not tell
    // which schema it holds.
    exec(connection, QStringLiteral("PRAGMA user_version = %1").arg(version));
}

void writeSampleRows(SqliteConnection &connection, int version)
{
    // Both the table and the column filter use the version given here, so a schema written for
    // another version can lack a column that an INSERT names. The UPDATE at the end has to follow
    // the rows: SQLite adds a table to sqlite_sequence with its first insert. Rows 4 and 7 leave
    // the counter at 7, and raising it to 9 makes 10 the next number.
    const QStringList tables = tableNames(version);
    for (const SampleRow &row : sampleRows(version)) {
        const QString table = QLatin1String(row.table);
        // At version 8 the cook session and its timer are written, while the cook log rows, whose
        // table came with 9, are skipped.
        if (!tables.contains(table)) {
            continue;
        }
        QStringList columns;
        QStringList values;
        for (const auto &[column, value] : row.values) {
            // Of the 13 values of event e-1, 6 remain at version 19: its id, name, serving time,
            // cooking capacity and the two timestamps. Names and values are added in pairs, so
            // both lists stay in step.
            if (table == u"primary_grill_profiles" || hasColumn(table, QLatin1String(column), version)) {
                columns << QLatin1String(column);
                values << value;
            }
        }
        // This form of arg() fills all three places in one pass, so a percent sign followed by a
        // digit inside a value would not be taken for a place.
        exec(connection, QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                             .arg(table, columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))));
    }
    // The queue once held operations 1 … 9; only 4 and 7 are still waiting.
    exec(connection, QStringLiteral("UPDATE sqlite_sequence SET seq = 9 WHERE name = 'pending_favorite_operations'"));
}

void writeFile(const QString &path, int version, bool withSampleRows)
{
    // Starts from an empty file, since CREATE TABLE fails on a table that already exists. With no
    // file at the path, remove() just returns false.
    QFile::remove(path);
    SqliteConnection connection(path);
    // One transaction holds the tables, the version number and the rows, so the file gets all of
    // them at the COMMIT or none.
    connection.exec("BEGIN");
    writeSchema(connection, version);
    if (withSampleRows) {
        writeSampleRows(connection, version);
    }
    connection.exec("COMMIT");
}

} // namespace legacyschema
