/*
 * Registers each repository directly under its interface, with no entry for the concrete type, so
 * consumers look up the interface. The database is fetched inside the lambdas, at first lookup.
 */
#include "data/stores/cook_log_store_registration.h"

#include "core/registry.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_cook_log_photo_repository.h"
#include "data/repositories/sqlite_cook_log_repository.h"

void registerCookLogStores(Registry &registry)
{
    registry.lazy<CookLogRepository>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<SqliteCookLogRepository>(r.get<PyrelloDatabase>());
    });
    registry.lazy<CookLogPhotoRepository>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<SqliteCookLogPhotoRepository>(r.get<PyrelloDatabase>());
    });
}
