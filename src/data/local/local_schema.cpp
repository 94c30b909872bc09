#include "data/local/local_schema.h"

#include "data/local/database_tables.h"
#include "data/local/sqlite_connection.h"

#include <array>

namespace localschema {

std::span<const TableSpec *const> allTables()
{
    static const std::array<const TableSpec *, tableCount> tables = {
        &FavoriteStatesTable::spec(),
        &PendingFavoriteOperationsTable::spec(),
        &AppMetadataTable::spec(),
        &AppPreferencesEntriesTable::spec(),
        &RecipeCollectionsTable::spec(),
        &RecipeCollectionItemsTable::spec(),
        &PendingRecipeCollectionOperationsTable::spec(),
        &RecipeMediaManifestsTable::spec(),
        &ActiveCookSessionsTable::spec(),
        &ActiveCookTimersTable::spec(),
        &ActiveCookProbeSamplesTable::spec(),
        &CookLogEntriesTable::spec(),
        &CookLogProbeSamplesTable::spec(),
        &CookLogPhotosTable::spec(),
        &ShoppingListItemsTable::spec(),
        &CookPreflightChecksTable::spec(),
        &TimingPlansTable::spec(),
        &GrillEventsTable::spec(),
        &GrillEventItemsTable::spec(),
        &GrillEventPreparationStationsTable::spec(),
        &GrillEventGrillsTable::spec(),
        &GrillEventGrillZoneTargetsTable::spec(),
        &GrillEventRecipeAssignmentsTable::spec(),
        &GrillEventStepChecksTable::spec(),
        &PendingGrillEventOperationsTable::spec(),
        &GrillEventConflictsTable::spec(),
        &CachedAccountProfilesTable::spec(),
        &PendingAccountProfileUpdatesTable::spec(),
        &GrillProfilesTable::spec(),
    };
    return tables;
}

const TableSpec &table(TableId id)
{
    return *allTables()[std::size_t(id)];
}

void create(SqliteConnection &connection)
{
    for (const TableSpec *spec : allTables()) {
        connection.exec(createTableSql(*spec).toStdString());
    }
    connection.exec(primaryGrillIndexSql);
}

TableSet withCascadeChildren(TableSet tables)
{
    // Parents come before their children in creation order, so one pass
    // reaches grandchildren too (grill_events → grill_event_grills → zone targets).
    for (const TableSpec *spec : allTables()) {
        if (spec->cascadeParent && tables.contains(*spec->cascadeParent)) {
            tables |= spec->id;
        }
    }
    return tables;
}

} // namespace localschema
