/*
 * Puts the profile's store, client, sync engine and sync step into the registry as lazy entries,
 * each built at its first lookup. The configuration is asked once, at registration, whether the
 * client and engine are the working or the disabled ones; the store and the step are registered
 * either way. The factories take what they need from the registry, so looking up the step builds
 * the others on the way.
 */
#include "data/services/profile/profile_registration.h"

#include "core/registry.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_user_profile_repository.h"
#include "data/services/auth/auth_configuration.h"
#include "data/services/auth/auth_gateway.h"
#include "data/services/http/network_module_sync_transport.h"
#include "data/services/profile/http_profile_api.h"
#include "data/services/profile/profile_sync_coordinator.h"
#include "data/services/profile/profile_sync_step.h"

namespace {

QCoro::Task<> closeApi(ProfileApi &api)
{
    api.close();
    co_return;
}

// The profile's step of the sync passes, over the client and engine registered before it.
void registerProfileSyncStep(Registry &registry)
{
    registry.lazy<ProfileSyncStep>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<ProfileSyncStep>(r.get<UserProfileRepository>(), r.get<ProfileApi>(),
                                                 r.get<ProfileSyncService>(), r.get<AuthGateway>());
    });
}

} // namespace

void registerProfile(Registry &registry, const AuthConfiguration &configuration)
{
    registry.lazy<UserProfileRepository>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<SqliteUserProfileRepository>(r.get<PyrelloDatabase>());
    });
    // Hands on the task of dispose() instead of dropping it, because the coordinator's task ends
    // only after its running syncs have.
    const auto disposeService = [](ProfileSyncService &service) { return service.dispose(); };
    if (!configuration.isConfigured()) {
        registry.lazy<ProfileApi>(
            BuildWhen::FirstLookup, [](Registry &) { return std::make_shared<DisabledProfileApi>(); }, closeApi);
        registry.lazy<ProfileSyncService>(
            BuildWhen::FirstLookup, [](Registry &) { return std::make_shared<DisabledProfileSyncService>(); },
            disposeService);
        registerProfileSyncStep(registry);
        return;
    }
    // Captured by value below, since the factory runs later than this function and must not depend
    // on the configuration reference.
    const QUrl api = configuration.apiBaseUrl();
    registry.lazy<ProfileApi>(
        BuildWhen::FirstLookup,
        [api](Registry &r) {
            // The gateway is passed by reference, which gives the client no share in its lifetime.
            // Time-out and deadline stay at their defaults of 20 and 60 seconds.
            return std::make_shared<HttpProfileApi>(api, *r.get<AuthGateway>(),
                                                    std::make_unique<NetworkModuleSyncTransport>());
        },
        closeApi);
    registry.lazy<ProfileSyncService>(
        BuildWhen::FirstLookup,
        [](Registry &r) {
            return std::make_shared<ProfileSyncCoordinator>(r.get<UserProfileRepository>(), r.get<ProfileApi>());
        },
        disposeService);
    registerProfileSyncStep(registry);
}
