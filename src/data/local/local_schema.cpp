/*
 * Gathers the schemas of the tables into one ordered list that the other functions here index or
 * walk. The order carries two rules at once: a table's position must equal the number of its
 * TableId, and a parent must stand before the tables that cascade from it.
 */
#include "data/local/local_schema.h"

#include "data/local/database_tables.h"
#include "data/local/sqlite_connection.h"

#include <array>

namespace localschema {

std::span<const TableSchema *const> allTables()
{
    // The array has tableCount slots, and an entry left out would leave a null pointer at the end,
    // which create() and withCascadeChildren() would dereference.
    static const std::array<const TableSchema *, tableCount> tables = {
        &FavoriteStatesTable::schema(),
        &PendingFavoriteOperationsTable::schema(),
        &AppMetadataTable::schema(),
        &AppPreferencesEntriesTable::schema(),
        &RecipeCollectionsTable::schema(),
        &RecipeCollectionItemsTable::schema(),
        &PendingRecipeCollectionOperationsTable::schema(),
        &RecipeMediaManifestsTable::schema(),
        &ActiveCookSessionsTable::schema(),
        &ActiveCookTimersTable::schema(),
        &ActiveCookProbeSamplesTable::schema(),
        &CookLogEntriesTable::schema(),
        &CookLogProbeSamplesTable::schema(),
        &CookLogPhotosTable::schema(),
        &ShoppingListItemsTable::schema(),
        &CookPreflightChecksTable::schema(),
        &TimingPlansTable::schema(),
        &GrillEventsTable::schema(),
        &GrillEventItemsTable::schema(),
        &GrillEventPreparationStationsTable::schema(),
        &GrillEventGrillsTable::schema(),
        &GrillEventGrillZoneTargetsTable::schema(),
        &GrillEventRecipeAssignmentsTable::schema(),
        &GrillEventStepChecksTable::schema(),
        &PendingGrillEventOperationsTable::schema(),
        &GrillEventConflictsTable::schema(),
        &CachedAccountProfilesTable::schema(),
        &PendingAccountProfileUpdatesTable::schema(),
        &GrillProfilesTable::schema(),
    };
    return tables;
}

const TableSchema &table(TableId id)
{
    // No search and no bounds check: the id is the position in the list, so an entry out of
    // TableId order would return another table's schema.
    return *allTables()[std::size_t(id)];
}

void create(SqliteConnection &connection)
{
    for (const TableSchema *schema : allTables()) {
        connection.exec(createTableSql(*schema).toStdString());
    }
    // Comes last because the index is built on grill_profiles, which must exist by then.
    connection.exec(primaryGrillIndexSql);
}

TableSet withCascadeChildren(TableSet tables)
{
    // Parents come before their children in creation order, so one pass
    // reaches grandchildren too (grill_events → grill_event_grills → zone targets).
    for (const TableSchema *schema : allTables()) {
        // Tests the set being grown, not the one passed in, so a child added earlier in the pass
        // pulls in its own children.
        if (schema->cascadeParent && tables.contains(*schema->cascadeParent)) {
            tables |= schema->id;
        }
    }
    return tables;
}

} // namespace localschema
