/*
 * Declares the photo store, which keeps no state of its own between calls beyond the shared
 * database handle.
 */
#pragma once

#include "data/repositories/cook_log_photo_repository.h"

#include <memory>

class PyrelloDatabase;

// The photo rows in the table cook_log_photos.
class SqliteCookLogPhotoRepository final : public CookLogPhotoRepository
{
public:
    explicit SqliteCookLogPhotoRepository(std::shared_ptr<PyrelloDatabase> database);

    Subscription watchForLog(QObject *context, QString logId, std::function<void(std::vector<CookLogPhoto>)> onPhotos,
                             std::function<void(std::exception_ptr)> onError) override;
    QCoro::Task<std::vector<CookLogPhoto>> loadForLog(QString logId) override;
    // Fails with a StateError when the log already holds maximumPhotosPerLog photos.
    QCoro::Task<> add(CookLogPhoto photo) override;
    // Gives back the deleted photo, or none for a blank or unknown id.
    QCoro::Task<std::optional<CookLogPhoto>> remove(QString photoId) override;
    QCoro::Task<QSet<QString>> storageKeys() override;

private:
    std::shared_ptr<PyrelloDatabase> _database;
};
