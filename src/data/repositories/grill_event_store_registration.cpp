/*
 * Builds the grill event store on first lookup and publishes that one object under three
 * interfaces, so planner, scope switches and sync work on the same current account scope.
 */
#include "data/repositories/grill_event_store_registration.h"

#include "core/clock.h"
#include "core/registry.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_grill_event_repository.h"

void registerGrillEventStore(Registry &registry)
{
    registry.lazy<SqliteGrillEventRepository>(BuildWhen::FirstLookup, [](Registry &r) {
        // Resolved when the factory runs; a default made below belongs to this store and is not
        // registered.
        auto clock = r.find<Clock>();
        auto ids = r.find<UuidSource>();
        return std::make_shared<SqliteGrillEventRepository>(
            r.get<PyrelloDatabase>(), clock ? clock : std::make_shared<SystemClock>(),
            ids ? ids : std::make_shared<RandomUuidSource>());
    });
    registry.alias<GrillEventRepository, SqliteGrillEventRepository>();
    registry.alias<AccountScopedGrillEventRepository, SqliteGrillEventRepository>();
    registry.alias<GrillEventSyncRepository, SqliteGrillEventRepository>();
}
