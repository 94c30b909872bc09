/*
 * Wires the cook-log page into the application through two registrations: a photo service built on
 * demand, and a screen factory that receives its dependencies from the registry. The factory packs
 * them into one struct and hands it to the screen with the id taken from the route.
 */
#include "ui/cook_log/cook_log_registration.h"

#include "core/clock.h"
#include "core/local_data_status.h"
#include "core/registry.h"
#include "data/repositories/cook_log_photo_repository.h"
#include "data/repositories/cook_log_repository.h"
#include "data/repositories/temperature_probe_history_repository.h"
#include "routing/route_paths.h"
#include "routing/screen_registration.h"
#include "ui/cook_log/cook_log_detail_screen.h"
#include "ui/cook_log/widgets/dialog_image_picker.h"

void registerCookLog(Registry &registry)
{
    registry.lazy<CookLogPhotoService>(BuildWhen::FirstLookup, [](Registry &r) -> std::shared_ptr<CookLogPhotoService> {
        // Only CookLogPhotoException selects the fallback; any other exception leaves the factory.
        try {
            auto store = ManagedCookLogPhotoService::create(std::make_shared<DialogImagePicker>(), r.get<Clock>(),
                                                            r.get<UuidSource>());
            // The lambda keeps the repository rather than a list of keys, so each call asks for
            // the keys current at that moment.
            store->setReferencedKeys([rows = r.get<CookLogPhotoRepository>()] { return rows->storageKeys(); });
            return store;
        } catch (const CookLogPhotoException &) {
            return std::make_shared<UnavailableCookLogPhotoService>();
        }
    });
    // The type list and the lambda's parameters must stay in the same order. An Optional one can
    // arrive as null.
    registerScreen<Optional<TemperatureProbeHistoryRepository>, CookLogRepository, CookLogPhotoRepository,
                   CookLogPhotoService, Optional<LocalDataStatus>>(
        registry, routes::cookLogDetail,
        [](const RouteMatch &match, QWidget *parent, std::shared_ptr<TemperatureProbeHistoryRepository> history,
           std::shared_ptr<CookLogRepository> logs, std::shared_ptr<CookLogPhotoRepository> photos,
           std::shared_ptr<CookLogPhotoService> photoService, std::shared_ptr<LocalDataStatus> localData) -> QWidget * {
            // A null history is replaced here, so the view model can call it without a check;
            // localData is passed on as it came.
            CookLogDetailDependencies dependencies{
                std::move(logs),
                std::move(photos),
                std::move(photoService),
                history ? std::move(history) : DisabledTemperatureProbeHistoryRepository::instance(),
                std::move(localData),
            };
            return new CookLogDetailScreen(match.parameter(QStringLiteral("logId")), std::move(dependencies), parent);
        });
}
