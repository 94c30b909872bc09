#pragma once

#include "core/async.h"
#include "data/services/cook_log_photos/cook_log_photo_normalizer.h"
#include "data/services/cook_log_photos/cook_log_photo_service.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class UuidSource;

// Lets the user choose one image file (JPEG, PNG or WebP): its path, or
// nothing when cancelled.
class CookLogImagePicker
{
public:
    virtual ~CookLogImagePicker() = default;
    virtual QCoro::Task<std::optional<QString>> pickImage() = 0;
};

// "cook_log_photos/" + the first 24 hex digits of the SHA-256 of the trimmed
// log id + "/" + the photo id + ".jpg".
QString cookLogPhotoStorageKey(const QString &logId, const QString &photoId);

// Whether `key` is of the managed form, the only form turned into a path:
// three "/"-separated segments, "cook_log_photos", a segment of [a-zA-Z0-9_-]
// and such a segment followed by ".jpg". No such key can leave the store.
bool isManagedCookLogPhotoKey(const QString &key);

// The photo store under the application-data folder: one folder per entry,
// one JPEG per photo. A file is written under its name plus ".part", synced
// and then moved to its name, so a failure never leaves a partial file under
// a final name. The normalisation runs on a pooled thread, in the photos
// module, which the first photo loads.
class ManagedCookLogPhotoService final : public CookLogPhotoService
{
public:
    static constexpr qint64 maximumInputBytes = 25 * 1024 * 1024;

    // `photosModule` normalises the pictures (see normalizeCookLogPhoto()).
    ManagedCookLogPhotoService(QString rootFolder, std::shared_ptr<CookLogImagePicker> picker,
                               std::shared_ptr<Clock> clock, std::shared_ptr<UuidSource> uuids,
                               QString photosModule = photosModuleBesideApp(),
                               CookLogPhotoNormalizerLimits limits = {});

    // Over the application-data folder; fails with CookLogPhotoException
    // (storage) when the platform gives none. Creates nothing on disk.
    static std::shared_ptr<ManagedCookLogPhotoService> create(std::shared_ptr<CookLogImagePicker> picker,
                                                              std::shared_ptr<Clock> clock,
                                                              std::shared_ptr<UuidSource> uuids);

    const QString &rootFolder() const { return _root; }

    // The storage keys the photo rows refer to, read when asked.
    using ReferencedKeys = std::function<QCoro::Task<QSet<QString>>()>;
    // With the rows' keys, removeStrays() removes what no row refers to: the
    // partial files of a write a run did not finish, and photos without a row
    // (a run that ended between storing a photo and adding its row). The
    // start asks for it after its first frame; a photo stored or removed
    // before that asks for it first. A file this run stores is never taken
    // for one, nor is anything when the rows cannot be read. The files are
    // looked through and removed on a pooled thread, and every use of them
    // waits for that.
    void setReferencedKeys(ReferencedKeys referencedKeys) { _referencedKeys = std::move(referencedKeys); }

    bool supportsCamera() const override { return false; }
    QCoro::Task<std::optional<CookLogPhoto>> pickAndStore(QString logId, CookLogPhotoSource source) override;
    QCoro::Task<std::optional<CookLogPhoto>> recoverPendingCameraPhoto() override;
    std::optional<QString> resolvePath(const QString &storageKey) const override;
    QCoro::Task<> remove(QString storageKey) override;
    QCoro::Task<> removeStrays() override;
    QCoro::Task<> eraseManagedPhotoStore() override;

    // Checks, normalises and stores the image file at `path` for the entry.
    QCoro::Task<CookLogPhoto> storePicked(QString logId, QString path);

private:
    QString _root;
    std::shared_ptr<CookLogImagePicker> _picker;
    std::shared_ptr<Clock> _clock;
    std::shared_ptr<UuidSource> _uuids;
    QString _photosModule;
    CookLogPhotoNormalizerLimits _limits;
    ReferencedKeys _referencedKeys;
    bool _straysLookedFor = false;
    SharedTask<bool> _strays; // the removal of the strays, once the rows are read
    QSet<QString> _storedThisRun; // the paths of this run's photos and of their partial files
};
