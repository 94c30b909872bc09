/*
 * Registers the favorite store under its concrete type with two interface aliases, so favorites
 * and device identity are served by one object. The collection store is registered under its
 * interface alone. Dependencies are fetched on first lookup.
 */
#include "data/stores/favorite_store_registration.h"

#include "core/clock.h"
#include "core/registry.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_favorite_repository.h"
#include "data/repositories/sqlite_recipe_collection_repository.h"

void registerFavoriteStores(Registry &registry)
{
    registry.lazy<SqliteFavoriteRepository>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<SqliteFavoriteRepository>(r.get<PyrelloDatabase>(), r.get<Clock>(), r.get<UuidSource>());
    });
    registry.alias<FavoriteRepository, SqliteFavoriteRepository>();
    registry.alias<DeviceIdentityRepository, SqliteFavoriteRepository>();
    registry.lazy<RecipeCollectionRepository>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<SqliteRecipeCollectionRepository>(r.get<PyrelloDatabase>(), r.get<Clock>(), r.get<UuidSource>());
    });
}
