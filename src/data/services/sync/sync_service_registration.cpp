/*
 * Puts the three sync services into the registry under their general types, so code that looks one
 * up does not see which implementation it gets. The configuration is judged once, at registration:
 * if it is incomplete, all three become disabled services, otherwise coordinators wired to their
 * stores and an HTTP client. Only build functions are stored here; the stores, gateway and id
 * source are fetched from the registry when a service is first looked up.
 */
#include "data/services/sync/sync_service_registration.h"

#include "core/clock.h"
#include "core/registry.h"
#include "data/repositories/device_identity_repository.h"
#include "data/repositories/favorite_repository.h"
#include "data/repositories/grill_event_repository.h"
#include "data/repositories/recipe_collection_repository.h"
#include "data/services/auth/auth_configuration.h"
#include "data/services/auth/auth_gateway.h"
#include "data/services/sync/favorite_sync_coordinator.h"
#include "data/services/sync/grill_event_sync_coordinator.h"
#include "data/services/sync/recipe_collection_sync_coordinator.h"
#include "data/services/sync/grill_event_sync_service.h"
#include "data/services/sync/http/http_favorite_sync_api.h"
#include "data/services/sync/http/http_grill_event_sync_api.h"
#include "data/services/sync/http/http_recipe_collection_sync_api.h"
#include "data/services/sync/http/sync_client_factory.h"
#include "data/services/http/sync_request_discipline.h"
#include "data/services/sync/recipe_collection_sync_service.h"

namespace {

// Service cannot be deduced from a lambda, so callers must name it. That named type is also the
// lookup key, which keeps the disabled and the real variant interchangeable.
template<typename Service>
void registerService(Registry &registry, std::function<std::shared_ptr<Service>(Registry &)> build)
{
    registry.lazy<Service>(BuildWhen::FirstLookup, std::move(build), [](Service &service) { return service.dispose(); });
}

// Each engine has a client (and a transport) of its own, closed with it.
template<typename Api>
std::unique_ptr<Api> clientFor(Registry &r, const QUrl &apiBaseUrl)
{
    // The gateway is fetched while an engine is being built, so it has to be registered by the
    // first lookup, not before registerSyncServices() runs.
    return makeSyncClient<Api>(apiBaseUrl, *r.get<AuthGateway>());
}

} // namespace

void registerSyncServices(Registry &registry, const AuthConfiguration &configuration)
{
    // The early return below keeps the two sets apart, so no service type is registered twice.
    if (!configuration.isConfigured()) {
        registerService<FavoriteSyncService>(registry, [](Registry &) {
            return std::make_shared<DisabledFavoriteSyncService>();
        });
        registerService<RecipeCollectionSyncService>(registry, [](Registry &) {
            return std::make_shared<DisabledRecipeCollectionSyncService>();
        });
        registerService<GrillEventSyncService>(registry, [](Registry &) {
            return std::make_shared<DisabledGrillEventSyncService>();
        });
        return;
    }
    // Every area registers the installation under the running system's name.
    const QUrl api = configuration.apiBaseUrl();
    // The URL is captured by copy because the build function runs after this function has
    // returned, when the configuration reference may no longer be valid.
    registerService<FavoriteSyncService>(registry, [api](Registry &r) {
        return std::make_shared<FavoriteSyncCoordinator>(r.get<FavoriteRepository>(),
                                                         clientFor<HttpFavoriteSyncApi>(r, api), r.get<UuidSource>(),
                                                         currentSyncPlatform());
    });
    registerService<RecipeCollectionSyncService>(registry, [api](Registry &r) {
        return std::make_shared<RecipeCollectionSyncCoordinator>(
            r.get<RecipeCollectionRepository>(), r.get<DeviceIdentityRepository>(),
            clientFor<HttpRecipeCollectionSyncApi>(r, api), r.get<UuidSource>(), currentSyncPlatform());
    });
    // The store is looked up as GrillEventSyncRepository, so it must be registered under exactly
    // that type.
    registerService<GrillEventSyncService>(registry, [api](Registry &r) {
        return std::make_shared<GrillEventSyncCoordinator>(r.get<GrillEventSyncRepository>(),
                                                           r.get<DeviceIdentityRepository>(),
                                                           clientFor<HttpGrillEventSyncApi>(r, api),
                                                           r.get<UuidSource>(), currentSyncPlatform());
    });
}
