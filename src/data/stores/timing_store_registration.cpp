/*
 * Registers each timing store in two steps: a lazy factory under its concrete type, then an alias
 * for each interface that callers ask for. The factories look up the database only when they run,
 * so it may be registered later than this call, but before the first store is requested.
 */
#include "data/stores/timing_store_registration.h"

#include "core/registry.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_grill_event_progress_repository.h"
#include "data/repositories/sqlite_grill_profile_repository.h"
#include "data/repositories/sqlite_timing_plan_repository.h"

void registerTimingStores(Registry &registry)
{
    registry.lazy<SqliteTimingPlanRepository>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<SqliteTimingPlanRepository>(r.get<PyrelloDatabase>());
    });
    registry.alias<TimingPlanRepository, SqliteTimingPlanRepository>();

    registry.lazy<SqliteGrillProfileRepository>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<SqliteGrillProfileRepository>(r.get<PyrelloDatabase>());
    });
    registry.alias<GrillProfileRepository, SqliteGrillProfileRepository>();

    registry.lazy<SqliteGrillEventProgressRepository>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<SqliteGrillEventProgressRepository>(r.get<PyrelloDatabase>());
    });
    registry.alias<GrillEventProgressRepository, SqliteGrillEventProgressRepository>();
    // Both aliases name the same concrete registration, so the two interfaces share one object and
    // its state.
    registry.alias<AccountScopedGrillEventProgressRepository, SqliteGrillEventProgressRepository>();
}
