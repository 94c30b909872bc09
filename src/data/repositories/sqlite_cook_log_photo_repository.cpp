/*
 * Keeps the records of cook-log photos and offers a live watch, a single read, a capped insert and
 * a delete. The watch and the single read share one query helper, so both give the same photos in
 * the same order. Adding and removing look at the table and change it inside one transaction. Ids
 * that arrive as plain text are trimmed before they are compared, while an added photo supplies
 * its own ids unchanged.
 */
#include "data/repositories/sqlite_cook_log_photo_repository.h"

#include "core/errors.h"
#include "data/local/cook_log_tables.h"
#include "data/local/pyrello_database.h"
#include "domain/models/text_trim.h"

// Each database call becomes a task in its own statement before it is
// awaited: g++ 12 mishandles temporaries inside a co_await expression.

namespace {

// Width and height are converted to int for the model; the other columns pass through as stored.
CookLogPhoto fromRow(const CookLogPhotoRow &row)
{
    return CookLogPhoto(row.photoId, row.logId, row.storageKey, row.byteLength, int(row.width), int(row.height),
                        row.addedAtUtc);
}

// Gives the log's photos oldest first, and an empty vector for a log that has none.
std::vector<CookLogPhoto> photosOf(SqlExecutor &executor, const QString &logId)
{
    std::vector<CookLogPhoto> photos;
    for (const CookLogPhotoRow &row :
         executor.selectRows<CookLogPhotosTable>("WHERE log_id = ? ORDER BY added_at_utc ASC", {logId})) {
        photos.push_back(fromRow(row));
    }
    return photos;
}

} // namespace

SqliteCookLogPhotoRepository::SqliteCookLogPhotoRepository(std::shared_ptr<PyrelloDatabase> database)
    : _database(std::move(database))
{
}

Subscription SqliteCookLogPhotoRepository::watchForLog(QObject *context, QString logId,
                                                       std::function<void(std::vector<CookLogPhoto>)> onPhotos,
                                                       std::function<void(std::exception_ptr)> onError)
{
    const QString id = trimEcmaScriptWhitespace(logId);
    // The query can run after this method has returned, so it holds its own copy of the trimmed
    // id.
    auto watch = _database->watch(TableId::CookLogPhotos, [id](SqlExecutor &executor) { return photosOf(executor, id); });
    // The returned Subscription's callback shares ownership of the listener, which keeps it
    // reachable until it is cancelled.
    auto subscription =
        std::make_shared<WatchSubscription>(watch.listen(context, std::move(onPhotos), std::move(onError)));
    return Subscription([subscription] { subscription->cancel(); });
}

QCoro::Task<std::vector<CookLogPhoto>> SqliteCookLogPhotoRepository::loadForLog(QString logId)
{
    const QString id = trimEcmaScriptWhitespace(logId);
    auto read = _database->read([id](SqlExecutor &executor) { return photosOf(executor, id); });
    co_return co_await std::move(read);
}

QCoro::Task<> SqliteCookLogPhotoRepository::add(CookLogPhoto photo)
{
    auto write = _database->transaction([photo](SqlExecutor &executor) {
        // Counting in the same transaction as the insert keeps two adds from both taking the last
        // free place. With one place left the insert goes ahead; with none left the exception
        // comes before anything is written.
        const auto existing = executor.selectRows<CookLogPhotosTable>("WHERE log_id = ?", {photo.logId()});
        if (existing.size() >= std::size_t(maximumPhotosPerLog)) {
            throw StateError(QStringLiteral("A cook log cannot contain more local photos."));
        }
        executor.insert(CookLogPhotoRow{
            .photoId = photo.photoId(),
            .logId = photo.logId(),
            .storageKey = photo.storageKey(),
            .byteLength = photo.byteLength(),
            .width = photo.width(),
            .height = photo.height(),
            .addedAtUtc = photo.addedAt(),
        });
    });
    co_await std::move(write);
}

QCoro::Task<std::optional<CookLogPhoto>> SqliteCookLogPhotoRepository::remove(QString photoId)
{
    const QString id = trimEcmaScriptWhitespace(photoId);
    if (id.isEmpty()) {
        co_return std::nullopt;
    }
    auto write = _database->transaction([id](SqlExecutor &executor) -> std::optional<CookLogPhoto> {
        // The row is read before it is deleted because the caller gets it back, storage key
        // included. An unknown id gives none.
        const auto row = executor.selectFirst<CookLogPhotosTable>("WHERE photo_id = ?", {id});
        if (!row) {
            return std::nullopt;
        }
        executor.deleteWhere<CookLogPhotosTable>("WHERE photo_id = ?", {id});
        return fromRow(*row);
    });
    co_return co_await std::move(write);
}

QCoro::Task<QSet<QString>> SqliteCookLogPhotoRepository::storageKeys()
{
    auto read = _database->read([](SqlExecutor &executor) {
        QSet<QString> keys;
        // There is no filter by log, so the set covers the photos of all logs.
        for (const SqlRow &row : executor.select("SELECT storage_key FROM cook_log_photos")) {
            keys.insert(row.at(0).toText());
        }
        return keys;
    });
    co_return co_await std::move(read);
}
