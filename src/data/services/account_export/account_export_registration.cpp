/*
 * Enters the account export's parts in the registry, nearly all as factories that run on first
 * lookup. The overload without a configuration covers the device's own part, the one with a
 * configuration calls it and adds the server API, and the coordinator is registered separately on
 * top of both. The database, clock, gateway, photo and synchronisation services and the file saver
 * are only looked up here, so they have to be registered elsewhere before the first lookup that
 * needs them.
 */
#include "data/services/account_export/account_export_registration.h"

#include "core/clock.h"
#include "core/registry.h"
#include "data/local/pyrello_database.h"
#include "data/services/account_export/account_export_archive_builder.h"
#include "data/services/account_export/account_export_coordinator.h"
#include "data/services/account_export/account_export_sync_preflight.h"
#include "data/services/account_export/http_account_export_server_api.h"
#include "data/services/account_export/device_account_export_service.h"
#include "data/services/account_export/sqlite_device_account_export_repository.h"
#include "data/services/auth/auth_configuration.h"
#include "data/services/auth/auth_gateway.h"
#include "data/services/cook_log_photos/cook_log_photo_service.h"
#include "data/services/profile/profile_sync_service.h"
#include "data/services/sync/favorite_sync_service.h"
#include "data/services/sync/grill_event_sync_service.h"
#include "data/services/http/network_module_sync_transport.h"
#include "data/services/sync/recipe_collection_sync_service.h"

PhotoFileOpener cookLogPhotoFileOpener(std::shared_ptr<const CookLogPhotoService> photos)
{
    // Called on pooled threads; resolving a key only reads the service's fixed root.
    return [photos = std::move(photos)](const QString &storageKey) -> std::unique_ptr<QIODevice> {
        const std::optional<QString> path = photos->resolvePath(storageKey);
        if (!path) {
            // No file for the key gives a null device, which writePhoto() turns into a failed
            // export.
            return nullptr;
        }
        return openPhotoFile(*path);
    };
}

void registerAccountExport(Registry &registry)
{
    registry.lazy<DeviceAccountExportRepository>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<SqliteDeviceAccountExportRepository>(r.get<PyrelloDatabase>(), r.get<Clock>());
    });
    registry.lazy<DeviceAccountExportService>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<DeviceAccountExportService>(r.get<DeviceAccountExportRepository>(),
                                                            cookLogPhotoFileOpener(r.get<CookLogPhotoService>()));
    });
    // Stored at once rather than through a factory, since it depends on nothing. Its build() is
    // const and changes no member, so exports can share the one instance.
    registry.value(std::make_shared<AccountExportArchiveBuilder>());
}

void registerAccountExport(Registry &registry, const AuthConfiguration &configuration)
{
    registerAccountExport(registry);
    // Serves both server API classes through their common base. The co_return makes the lambda a
    // coroutine, which gives the task its signature asks for although there is nothing to wait
    // for.
    const auto release = [](AccountExportServerApi &api) -> QCoro::Task<> {
        api.release();
        co_return;
    };
    if (configuration.isConfigured()) {
        // Copied so that the factory can capture it by value: the configuration is only a
        // reference and may be gone by the first lookup.
        const QUrl api = configuration.apiBaseUrl();
        registry.lazy<AccountExportServerApi>(
            BuildWhen::FirstLookup,
            [api](Registry &r) {
                // The gateway goes in as a plain reference, which passes on no ownership, so it
                // has to outlive the API's use of it.
                return std::make_shared<HttpAccountExportServerApi>(api, *r.get<AuthGateway>(),
                                                                    std::make_shared<NetworkModuleSyncTransport>());
            },
            release);
    } else {
        // Without a configuration a disabled API takes the same slot, so the coordinator's lookup
        // finds an implementation either way.
        registry.lazy<AccountExportServerApi>(
            BuildWhen::FirstLookup, [](Registry &) { return std::make_shared<DisabledAccountExportServerApi>(); },
            release);
    }
}

// Relies on the overload that takes a configuration, because AccountExportServerApi is registered
// only there.
void registerAccountExportCoordinator(Registry &registry)
{
    registry.lazy<AccountExportSyncPreflight>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<AccountExportSyncPreflight>(r.get<AuthGateway>(), r.get<FavoriteSyncService>(),
                                                            r.get<RecipeCollectionSyncService>(),
                                                            r.get<ProfileSyncService>(), r.get<GrillEventSyncService>());
    });
    registry.lazy<AccountExportCoordinator>(BuildWhen::FirstLookup, [](Registry &r) {
        // The values are given by position and must follow the field order of the struct: gateway,
        // preflight, device, server, archive, saver.
        return std::make_shared<DefaultAccountExportCoordinator>(AccountExportCoordinatorDependencies{
            r.get<AuthGateway>(), r.get<AccountExportSyncPreflight>(), r.get<DeviceAccountExportService>(),
            r.get<AccountExportServerApi>(), r.get<AccountExportArchiveBuilder>(), r.get<AccountExportFileSaver>()});
    });
}
