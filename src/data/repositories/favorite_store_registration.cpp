/*
 * Each factory runs at the first lookup of its store and picks up its database, clock and id
 * source then, so those may be registered after this call as long as they precede that lookup.
 */
#include "data/repositories/favorite_store_registration.h"

#include "core/clock.h"
#include "core/registry.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_favorite_repository.h"
#include "data/repositories/sqlite_recipe_collection_repository.h"

namespace {

// The fallback clock is handed to this caller alone and not registered, so two stores without a
// registered Clock each hold their own.
std::shared_ptr<Clock> clockOf(Registry &registry)
{
    auto clock = registry.find<Clock>();
    return clock ? clock : std::make_shared<SystemClock>();
}

std::shared_ptr<UuidSource> idsOf(Registry &registry)
{
    auto ids = registry.find<UuidSource>();
    return ids ? ids : std::make_shared<RandomUuidSource>();
}

} // namespace

void registerFavoriteStores(Registry &registry)
{
    registry.lazy<SqliteFavoriteRepository>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<SqliteFavoriteRepository>(r.get<PyrelloDatabase>(), clockOf(r), idsOf(r));
    });
    // Aliases rather than further factories, so one object with one active scope answers under
    // both interfaces.
    registry.alias<FavoriteRepository, SqliteFavoriteRepository>();
    registry.alias<DeviceIdentityRepository, SqliteFavoriteRepository>();
    registry.lazy<RecipeCollectionRepository>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<SqliteRecipeCollectionRepository>(r.get<PyrelloDatabase>(), clockOf(r), idsOf(r));
    });
}
