#include "data/services/sync/sync_service_registration.h"

#include "core/registry.h"
#include "data/services/sync/favorite_sync_service.h"
#include "data/services/sync/recipe_collection_sync_service.h"

void registerFavoriteSyncServices(Registry &registry)
{
    registry.lazy<FavoriteSyncService>(
        BuildWhen::FirstLookup, [](Registry &) { return std::make_shared<DisabledFavoriteSyncService>(); },
        [](FavoriteSyncService &service) { return service.dispose(); });
    registry.lazy<RecipeCollectionSyncService>(
        BuildWhen::FirstLookup, [](Registry &) { return std::make_shared<DisabledRecipeCollectionSyncService>(); },
        [](RecipeCollectionSyncService &service) { return service.dispose(); });
}
