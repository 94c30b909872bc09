/*
 * Brings a database file from an older schema version to the current one in a single pass. The
 * version the file started at stays fixed and selects the steps: a table the file lacks is created
 * in its current shape, and a table it already has gains the columns added since. Order matters
 * where steps build on each other: columns come before the statements that read them, and the
 * grill event tables are patched first and then rebuilt with the account scope. The code neither
 * opens a transaction nor stores the new version; that is left to the caller.
 */
#include "data/local/schema_upgrade.h"

#include "core/errors.h"
#include "data/local/database_errors.h"
#include "data/local/local_schema.h"
#include "data/local/sqlite_connection.h"

#include <array>
#include <optional>
#include <string>

namespace schemaupgrade {

QString downgradeMessage(int storedVersion)
{
    return QStringLiteral("Downgrading the local database from schema %1 to %2 is not supported.")
        .arg(storedVersion)
        .arg(localschema::version);
}

// Equal versions pass. The check needs no connection, so a caller can make it before touching the
// file.
void refuseNewerVersion(int storedVersion)
{
    if (storedVersion > localschema::version) {
        throw NewerDatabaseError(downgradeMessage(storedVersion));
    }
}

namespace {

// A new random version-4 UUID in lower-case text, built by SQLite for each row.
#define PYRELLO_SQL_RANDOM_UUID                                                                                     \
    "lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' || substr(hex(randomblob(2)), 2) || '-' || "     \
    "substr('89ab', 1 + (abs(random()) % 4), 1) || substr(hex(randomblob(2)), 2) || '-' || hex(randomblob(6)))"

// The id every default collection carries since version 5.
constexpr const char *defaultCollectionId = "3acb5304-38ff-592f-bc77-bc5cb94701e7";

// The queue entries that let the first sync send the collections and
// memberships of a version-4 file.
constexpr const char *queueLiveCollectionsSql =
    "INSERT INTO pending_recipe_collection_operations (account_scope, operation_id, kind, collection_id, name, "
    "icon_key, is_default, occurred_at_utc, attempt_count) SELECT account_scope, " PYRELLO_SQL_RANDOM_UUID
    ", 'upsertCollection', collection_id, name, icon_key, is_default, updated_at_utc, 0 FROM recipe_collections "
    "WHERE deleted_at_utc IS NULL";
constexpr const char *queueLiveMembershipsSql =
    "INSERT INTO pending_recipe_collection_operations (account_scope, operation_id, kind, collection_id, "
    "recipe_id, is_member, occurred_at_utc, attempt_count) SELECT account_scope, " PYRELLO_SQL_RANDOM_UUID
    ", 'setMembership', collection_id, recipe_id, 1, updated_at_utc, 0 FROM recipe_collection_items "
    "WHERE deleted_at_utc IS NULL";

#undef PYRELLO_SQL_RANDOM_UUID

// The grill event tables that gained the account scope in their keys, in the
// order they are renamed (children first) and dropped.
struct ScopedEventTable
{
    TableId id;
    const char *name;
    const char *copiedColumns; // besides account_scope; nullptr for grill_events itself
};

// grill_events must stay the last entry: the migration takes the last index as the parent table
// and treats the entries before it as children. Each column list serves both the INSERT and the
// SELECT, so the old table must have all of these columns by then, if need be through earlier
// addColumn() steps.
constexpr std::array<ScopedEventTable, 7> scopedEventTables = {{
    {TableId::GrillEventStepChecks, "grill_event_step_checks", "event_id,step_key,checked_at_utc"},
    {TableId::GrillEventRecipeAssignments, "grill_event_recipe_assignments",
     "event_id,recipe_id,grill_profile_id,grill_zone_number"},
    {TableId::GrillEventGrillZoneTargets, "grill_event_grill_zone_targets",
     "event_id,grill_profile_id,zone_number,target_temperature_celsius"},
    {TableId::GrillEventPreparationStations, "grill_event_preparation_stations", "event_id,lane_number,name_snapshot"},
    {TableId::GrillEventGrills, "grill_event_grills",
     "event_id,position,grill_profile_id,grill_name_snapshot,cooking_zones,heating_minutes,target_temperature_celsius"},
    {TableId::GrillEventItems, "grill_event_items", "event_id,recipe_id,added_at_utc"},
    {TableId::GrillEvents, "grill_events", nullptr},
}};

// Recreated parents first, in this order.
constexpr std::array<TableId, 7> scopedEventCreationOrder = {
    TableId::GrillEvents,
    TableId::GrillEventItems,
    TableId::GrillEventPreparationStations,
    TableId::GrillEventGrills,
    TableId::GrillEventGrillZoneTargets,
    TableId::GrillEventRecipeAssignments,
    TableId::GrillEventStepChecks,
};

class Upgrade
{
public:
    Upgrade(SqliteConnection &connection, int from) : _db(connection), _from(from) {}

    void run();

private:
    // Both ends count: from(12, 15) holds for versions 12, 13, 14 and 15, but not for 11 or 16.
    bool from(int low, int high) const { return _from >= low && _from <= high; }

    void exec(const std::string &sql) { _db.exec(sql); }
    // The SQL comes from the current schema, so a table created here already has the columns that
    // later versions added. A step that adds such a column must leave out the versions for which
    // the table is created in the same run, or SQLite reports a duplicate column.
    void createTable(TableId id) { _db.exec(createTableSql(localschema::table(id)).toStdString()); }
    void createAllTables()
    {
        for (const TableSchema *schema : localschema::allTables()) {
            _db.exec(createTableSql(*schema).toStdString());
        }
    }
    void addColumn(TableId id, std::string_view name);
    void dropTable(const char *name) { exec(std::string("DROP TABLE IF EXISTS \"") + name + "\";"); }

    bool tableExists(const char *name);
    bool tableHasAccountScope(const std::string &name);
    void createPrimaryGrillIndex() { exec(localschema::primaryGrillIndexSql); }

    void scopeVersionOneTables();
    void keepSequence(const char *from, const char *to);
    void migrateDefaultCollection();
    void migrateGrillEventsToAccountScope();
    void movePrimaryGrill();

    SqliteConnection &_db;
    // The version at the start. No step advances it, so the conditions in run() test the file as
    // it came, not its state after earlier steps.
    int _from;
};

// Adds a column with its definition from the current schema. The name must exist there and must be
// missing from the file's table. SQLite accepts a NOT NULL column here only with a non-null
// default, so a column without one needs another way, as in migrateDefaultCollection().
void Upgrade::addColumn(TableId id, std::string_view name)
{
    const TableSchema &table = localschema::table(id);
    const int index = table.columnIndex(name);
    Q_ASSERT(index >= 0);
    exec(std::string("ALTER TABLE \"") + table.sqlName + "\" ADD COLUMN "
         + columnDefinitionSql(table.columns[std::size_t(index)]).toStdString());
}

bool Upgrade::tableExists(const char *name)
{
    const SqlRows rows = _db.query(
        "SELECT COUNT(*) AS table_count FROM sqlite_master WHERE type = 'table' AND name = ?", {QString::fromLatin1(name)});
    return rows.front().integer(u"table_count") == 1;
}

bool Upgrade::tableHasAccountScope(const std::string &name)
{
    const SqlRows rows = _db.query("SELECT name FROM pragma_table_info(?)", {QString::fromStdString(name)});
    for (const SqlRow &row : rows) {
        if (row.text(u"name") == u"account_scope") {
            return true;
        }
    }
    return false;
}

// A version-1 file: the three tables gain the account scope; every row goes to
// "anonymous" and keeps its queue position.
void Upgrade::scopeVersionOneTables()
{
    // The old tables step aside first, because createAllTables() needs their names for the new
    // ones.
    exec("ALTER TABLE favorite_states RENAME TO favorite_states_v1");
    exec("ALTER TABLE pending_favorite_operations RENAME TO pending_favorite_operations_v1");
    exec("ALTER TABLE app_metadata RENAME TO app_metadata_v1");
    // This creates the whole current schema, so the later table and column steps in run() leave
    // version 1 out; just the primary grill index still follows.
    createAllTables();
    exec("INSERT INTO favorite_states (account_scope, recipe_id, is_favorite, server_version, updated_at_utc) "
         "SELECT 'anonymous', recipe_id, is_favorite, server_version, updated_at_utc FROM favorite_states_v1");
    // local_sequence is copied rather than assigned anew, which keeps the order and the gaps of
    // the queue.
    exec("INSERT INTO pending_favorite_operations (local_sequence, account_scope, operation_id, recipe_id, "
         "is_favorite, occurred_at_utc, attempt_count) SELECT local_sequence, 'anonymous', operation_id, recipe_id, "
         "is_favorite, occurred_at_utc, attempt_count FROM pending_favorite_operations_v1");
    exec("INSERT INTO app_metadata (account_scope, key, value) SELECT 'anonymous', key, value FROM app_metadata_v1");
    keepSequence("pending_favorite_operations_v1", "pending_favorite_operations");
    exec("DROP TABLE favorite_states_v1");
    exec("DROP TABLE pending_favorite_operations_v1");
    exec("DROP TABLE app_metadata_v1");
}

// Copying rows into a new AUTOINCREMENT table only raises its counter to the
// highest copied key. Numbers handed out to rows that are gone since (sent
// operations) must never come again, so the old table's counter moves over
// before the old table, and its counter with it, is dropped.
void Upgrade::keepSequence(const char *from, const char *to)
{
    const QString oldName = QString::fromLatin1(from);
    const QString newName = QString::fromLatin1(to);
    // Raises the counter and never lowers it. With a highest copied key of 12 and an old counter
    // of 20, the new counter goes from 12 to 20 and the next number is 21. If the old table has no
    // counter, max() is NULL, the comparison does not hold and nothing changes.
    _db.run("UPDATE sqlite_sequence SET seq = (SELECT max(seq) FROM sqlite_sequence WHERE name = ?1) "
            "WHERE name = ?2 AND seq < (SELECT max(seq) FROM sqlite_sequence WHERE name = ?1)",
            {oldName, newName});
    // When no row was copied, the new table may have no counter row to update, so one is inserted
    // with the old value. sqlite_sequence has no unique constraint on names, hence the highest of
    // several rows is taken.
    _db.run("INSERT INTO sqlite_sequence (name, seq) SELECT ?2, seq FROM sqlite_sequence WHERE name = ?1 "
            "AND NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = ?2) ORDER BY seq DESC LIMIT 1",
            {oldName, newName});
}

// A version-4 file: the default collection takes its fixed id, both collection
// tables gain their sync columns, and every live collection and membership is
// queued for the first sync.
void Upgrade::migrateDefaultCollection()
{
    exec(std::string("UPDATE recipe_collection_items SET collection_id = '") + defaultCollectionId
         + "' WHERE collection_id = 'favorites'");
    exec(std::string("UPDATE recipe_collections SET collection_id = '") + defaultCollectionId
         + "' WHERE collection_id = 'favorites'");
    addColumn(TableId::RecipeCollections, "server_version");
    // The queue statements below filter on this column, so it must exist in both tables before
    // they run.
    addColumn(TableId::RecipeCollections, "deleted_at_utc");
    // NOT NULL cannot be added to existing rows; the column is filled at once.
    exec("ALTER TABLE recipe_collection_items ADD COLUMN updated_at_utc INTEGER");
    // An old membership takes the time it was added as its last change, and its queue entry passes
    // that on as occurred_at_utc.
    exec("UPDATE recipe_collection_items SET updated_at_utc = added_at_utc");
    addColumn(TableId::RecipeCollectionItems, "server_version");
    addColumn(TableId::RecipeCollectionItems, "deleted_at_utc");
    createTable(TableId::PendingRecipeCollectionOperations);
    // Collections are queued ahead of memberships, so the entry for a collection goes in before
    // the entries that refer to it.
    exec(queueLiveCollectionsSql);
    exec(queueLiveMembershipsSql);
}

// The seven grill event tables are rebuilt with the account scope in their
// keys. A table that already had the column keeps its values; the others go
// to "anonymous". Copied events carry no server version and no deletion.
void Upgrade::migrateGrillEventsToAccountScope()
{
    struct OldTable
    {
        // Set only for a table that was found and renamed, so that copying and dropping skip the
        // rest.
        bool present = false;
        bool scoped = false;
    };
    std::array<OldTable, scopedEventTables.size()> old;
    for (std::size_t i = 0; i < scopedEventTables.size(); ++i) {
        const char *name = scopedEventTables[i].name;
        if (tableExists(name)) {
            old[i] = {true, tableHasAccountScope(name)};
            exec(std::string("ALTER TABLE ") + name + " RENAME TO " + name + "_v33");
        }
    }
    for (TableId id : scopedEventCreationOrder) {
        createTable(id);
    }
    // Yields SQL text for the SELECT: the column name for a table that was already scoped,
    // otherwise the quoted literal 'anonymous'. A table created earlier in the same run counts as
    // scoped.
    const auto scopeOf = [&](std::size_t i) { return std::string(old[i].scoped ? "account_scope" : "'anonymous'"); };
    const std::size_t events = scopedEventTables.size() - 1;
    if (old[events].present) {
        // The SELECT names reminder_enabled, preparation_capacity and the two grill columns, so
        // run() adds them to older files before it calls this method.
        exec("INSERT INTO grill_events (account_scope,event_id,name,serving_at_utc,cooking_capacity,"
             "preparation_capacity,grill_profile_id,grill_name_snapshot,reminder_enabled,created_at_utc,"
             "updated_at_utc,server_version,deleted_at_utc) SELECT "
             + scopeOf(events)
             + ",event_id,name,serving_at_utc,cooking_capacity,preparation_capacity,grill_profile_id,"
               "grill_name_snapshot,reminder_enabled,created_at_utc,updated_at_utc,NULL,NULL FROM grill_events_v33");
    }
    // Children in the order of creation, so that each finds its parent rows.
    for (TableId id : scopedEventCreationOrder) {
        // The table is looked up by id because the two arrays are not exact mirrors: stations come
        // before grills in both. The bound leaves out grill_events, whose rows were copied above.
        for (std::size_t i = 0; i < events; ++i) {
            const ScopedEventTable &table = scopedEventTables[i];
            if (table.id == id && old[i].present) {
                // For an unscoped grill_event_items this gives INSERT INTO grill_event_items
                // (account_scope,event_id,recipe_id,added_at_utc) SELECT
                // 'anonymous',event_id,recipe_id,added_at_utc FROM grill_event_items_v33.
                exec(std::string("INSERT INTO ") + table.name + " (account_scope," + table.copiedColumns
                     + ") SELECT " + scopeOf(i) + "," + table.copiedColumns + " FROM " + table.name + "_v33");
            }
        }
    }
    for (std::size_t i = 0; i < scopedEventTables.size(); ++i) {
        if (old[i].present) {
            exec(std::string("DROP TABLE ") + scopedEventTables[i].name + "_v33");
        }
    }
}

// A version-24 file kept its one grill in primary_grill_profiles; it becomes a
// grill profile with a fixed id, marked primary.
void Upgrade::movePrimaryGrill()
{
    createTable(TableId::GrillProfiles);
    exec("INSERT INTO grill_profiles (grill_id, name, grill_type, cooking_zones, is_primary, updated_at_utc) "
         "SELECT '00000000-0000-4000-8000-000000000001', name, grill_type, cooking_zones, 1, updated_at_utc "
         "FROM primary_grill_profiles");
    dropTable("primary_grill_profiles");
}

// A table is usually created for the versions before the one that introduced it, and patched for
// the versions after. For example, shopping_list_items is created for versions 2 to 11, gains
// is_manual for 12 to 15 and is left alone from 16 on.
void Upgrade::run()
{
    refuseNewerVersion(_from);
    // Version 0, which SQLite reports for a file whose user_version was never set, is refused too;
    // a new database is not built here.
    if (_from < 1) {
        throw StateError(QStringLiteral("The local database carries the unknown schema version %1.").arg(_from));
    }

    if (_from == 1) {
        scopeVersionOneTables();
    }
    if (_from == 2) {
        createTable(TableId::AppPreferences);
    }
    if (from(2, 3)) {
        createTable(TableId::RecipeCollections);
        createTable(TableId::RecipeCollectionItems);
    }
    // Version 4 gets its operations table inside this step. Versions 2 and 3 get theirs from the
    // step below, as their collection tables are new and have no rows to queue.
    if (_from == 4) {
        migrateDefaultCollection();
    }
    if (from(2, 3)) {
        createTable(TableId::PendingRecipeCollectionOperations);
    }
    if (from(2, 5)) {
        createTable(TableId::RecipeMediaManifests);
    }
    if (from(2, 6)) {
        createTable(TableId::ActiveCookSessions);
    }
    if (from(2, 7)) {
        createTable(TableId::ActiveCookTimers);
    }
    bool createdCookSessions = false;
    if (from(7, 34)) {
        // A file in this range may lack the table, so its presence decides between adding columns
        // and creating it whole.
        if (tableExists("active_cook_sessions")) {
            addColumn(TableId::ActiveCookSessions, "persist_probe_history");
            addColumn(TableId::ActiveCookSessions, "probe_history_enabled_at_utc");
        } else {
            createTable(TableId::ActiveCookSessions);
            createdCookSessions = true;
        }
    }
    if (from(7, 35) && !createdCookSessions) {
        addColumn(TableId::ActiveCookSessions, "dismissed_coach_tip_ids_json");
    }
    if (from(2, 34)) {
        createTable(TableId::ActiveCookProbeSamples);
    }
    if (from(2, 8)) {
        createTable(TableId::CookLogEntries);
    }
    // Matters for version 9 alone: a log table created here already has notes and rating, so the
    // step below must not add them.
    bool createdCookLog = false;
    if (from(9, 34) && !tableExists("cook_log_entries")) {
        createTable(TableId::CookLogEntries);
        createdCookLog = true;
    }
    if (_from == 9 && !createdCookLog) {
        addColumn(TableId::CookLogEntries, "notes");
        addColumn(TableId::CookLogEntries, "rating");
    }
    if (from(2, 10)) {
        createTable(TableId::CookLogPhotos);
    }
    if (from(2, 34)) {
        createTable(TableId::CookLogProbeSamples);
    }
    if (from(2, 11)) {
        createTable(TableId::ShoppingListItems);
    }
    if (from(2, 12)) {
        createTable(TableId::CookPreflightChecks);
    }
    if (from(2, 13)) {
        createTable(TableId::TimingPlans);
    }
    if (_from == 14) {
        addColumn(TableId::TimingPlans, "reminder_enabled");
    }
    if (from(12, 15)) {
        addColumn(TableId::ShoppingListItems, "is_manual");
    }
    if (from(14, 16)) {
        addColumn(TableId::TimingPlans, "cooking_maximum_minutes");
    }
    if (from(14, 17)) {
        addColumn(TableId::TimingPlans, "preparation_maximum_minutes");
        addColumn(TableId::TimingPlans, "grill_heating_maximum_minutes");
        addColumn(TableId::TimingPlans, "resting_maximum_minutes");
    }
    if (from(2, 18)) {
        createTable(TableId::GrillEvents);
        createTable(TableId::GrillEventItems);
    }
    if (_from == 19) {
        addColumn(TableId::GrillEvents, "reminder_enabled");
    }
    if (from(2, 20)) {
        createTable(TableId::GrillEventStepChecks);
    }
    // Events written before this upgrade (a file from version 19 on).
    const bool oldGrillEvents = _from >= 19 && tableExists("grill_events");
    if (oldGrillEvents && _from <= 25) {
        addColumn(TableId::GrillEvents, "grill_profile_id");
        addColumn(TableId::GrillEvents, "grill_name_snapshot");
    }
    if (from(2, 26)) { // An event's one chosen grill becomes its first grill
        createTable(TableId::GrillEventGrills);
        if (oldGrillEvents) {
            // An event without a chosen grill has NULL in these columns and gets no row. One with
            // a grill and a cooking_capacity of 3 gets a row at position 0 with 3 cooking zones.
            exec("INSERT INTO grill_event_grills (account_scope, event_id, position, grill_profile_id, "
                 "grill_name_snapshot, cooking_zones) SELECT 'anonymous', event_id, 0, grill_profile_id, "
                 "grill_name_snapshot, cooking_capacity FROM grill_events WHERE grill_profile_id IS NOT NULL AND "
                 "grill_name_snapshot IS NOT NULL");
        }
    }
    if (_from == 27) {
        addColumn(TableId::GrillEventGrills, "heating_minutes");
        addColumn(TableId::GrillEventGrills, "target_temperature_celsius");
    }
    if (from(2, 28)) {
        createTable(TableId::GrillEventRecipeAssignments);
    }
    if (_from == 29) {
        addColumn(TableId::GrillEventRecipeAssignments, "grill_zone_number");
    }
    if (from(2, 30)) {
        createTable(TableId::GrillEventGrillZoneTargets);
    }
    if (from(19, 31) && oldGrillEvents) {
        addColumn(TableId::GrillEvents, "preparation_capacity");
    }
    // The lower bound of 19 sits in oldGrillEvents. Older files get this table from the rebuild
    // below.
    if (_from <= 32 && oldGrillEvents) {
        createTable(TableId::GrillEventPreparationStations);
    }
    if (from(2, 33)) {
        // For versions 2 to 18 grill_events was created a few steps up, so the rebuild runs there
        // too: it finds no rows to copy but supplies the tables not created yet, such as the
        // preparation stations.
        if (oldGrillEvents || tableExists("grill_events") || tableExists("grill_event_items")
            || tableExists("grill_event_grills") || tableExists("grill_event_step_checks")) {
            migrateGrillEventsToAccountScope();
        }
        createTable(TableId::PendingGrillEventOperations);
        createTable(TableId::GrillEventConflicts);
    }
    if (from(2, 21)) {
        createTable(TableId::CachedAccountProfiles);
    }
    if (from(2, 22)) {
        createTable(TableId::PendingAccountProfileUpdates);
    }
    if (_from == 24) {
        movePrimaryGrill();
    }
    if (from(2, 23)) {
        createTable(TableId::GrillProfiles);
    }
    // Runs for every accepted version, after the steps that create or fill grill_profiles.
    createPrimaryGrillIndex();
}

} // namespace

void upgrade(SqliteConnection &connection, int fromVersion)
{
    Upgrade(connection, fromVersion).run();
}

} // namespace schemaupgrade
