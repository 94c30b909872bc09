/*
 * Registers one grill event repository and gives it three interface aliases, so plain,
 * account-scoped and sync users work on the same object. The store is then added to the
 * account-scoped ones through its AccountScopedGrillEventRepository alias, which is registered
 * just before.
 */
#include "data/stores/grill_event_store_registration.h"

#include "core/clock.h"
#include "core/registry.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_grill_event_repository.h"
#include "data/services/account_scope/account_scope_registration.h"

void registerGrillEventStore(Registry &registry)
{
    registry.lazy<SqliteGrillEventRepository>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<SqliteGrillEventRepository>(r.get<PyrelloDatabase>(), r.get<Clock>(),
                                                            r.get<UuidSource>());
    });
    registry.alias<GrillEventRepository, SqliteGrillEventRepository>();
    registry.alias<AccountScopedGrillEventRepository, SqliteGrillEventRepository>();
    registry.alias<GrillEventSyncRepository, SqliteGrillEventRepository>();
    // Follows the session after the favorites and collections stores.
    addAccountScopedStore<AccountScopedGrillEventRepository>(registry);
}
