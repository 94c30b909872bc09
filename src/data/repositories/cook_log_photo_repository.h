#pragma once

#include "core/subscription.h"
#include "domain/models/cook_log_photo.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QObject;

// The rows of the cook-log photos (the files are the photo service's). An
// entry holds at most 6; deleting the entry deletes its rows.
class CookLogPhotoRepository
{
public:
    static constexpr int maximumPhotosPerLog = 6;

    virtual ~CookLogPhotoRepository() = default;

    // The entry's photos in the order they were added: delivered at once and
    // again after every committed change of the photo rows. Callbacks run only
    // while `context` lives.
    [[nodiscard]] virtual Subscription watchForLog(QObject *context, QString logId,
                                                   std::function<void(std::vector<CookLogPhoto>)> onPhotos,
                                                   std::function<void(std::exception_ptr)> onError) = 0;

    // The entry's photos now, in the order they were added.
    virtual QCoro::Task<std::vector<CookLogPhoto>> loadForLog(QString logId) = 0;

    // Counts and inserts in one transaction: with 6 rows already, fails with
    // StateError "A cook log cannot contain more local photos." and inserts
    // nothing. A duplicate id or key, or an unknown entry, fails with the
    // database's constraint error.
    virtual QCoro::Task<> add(CookLogPhoto photo) = 0;

    // Reads and deletes the row in one transaction and gives it back; nothing
    // for a blank (no query) or unknown id. The file is not touched.
    virtual QCoro::Task<std::optional<CookLogPhoto>> remove(QString photoId) = 0;

    // The storage keys every photo row refers to, of every entry and account.
    virtual QCoro::Task<QSet<QString>> storageKeys() = 0;
};
