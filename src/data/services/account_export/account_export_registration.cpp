#include "data/services/account_export/account_export_registration.h"

#include "core/clock.h"
#include "core/registry.h"
#include "data/local/pyrello_database.h"
#include "data/services/account_export/account_export_archive_builder.h"
#include "data/services/account_export/device_account_export_service.h"
#include "data/services/account_export/sqlite_device_account_export_repository.h"
#include "data/services/cook_log_photos/cook_log_photo_service.h"

#include <QFile>

PhotoBytesReader cookLogPhotoBytesReader(std::shared_ptr<const CookLogPhotoService> photos)
{
    // Called on a pooled thread; resolving a key only reads the service's fixed root.
    return [photos = std::move(photos)](const QString &storageKey) -> std::optional<QByteArray> {
        const std::optional<QString> path = photos->resolvePath(storageKey);
        if (!path) {
            return std::nullopt;
        }
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        return file.readAll();
    };
}

void registerAccountExport(Registry &registry)
{
    registry.lazy<DeviceAccountExportRepository>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<SqliteDeviceAccountExportRepository>(r.get<PyrelloDatabase>(), r.get<Clock>());
    });
    registry.lazy<DeviceAccountExportService>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<DeviceAccountExportService>(r.get<DeviceAccountExportRepository>(),
                                                            cookLogPhotoBytesReader(r.get<CookLogPhotoService>()));
    });
    registry.value(std::make_shared<AccountExportArchiveBuilder>());
}
