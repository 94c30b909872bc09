#pragma once

#include "core/errors.h"
#include "domain/models/cook_log_photo.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

enum class CookLogPhotoSource { File, Camera };

enum class CookLogPhotoFailureReason { TooLarge, Unsupported, DecodeFailed, Storage };

// The one failure of the photo service; `cause` is kept for diagnosis only.
class CookLogPhotoException : public PyrelloError
{
public:
    explicit CookLogPhotoException(CookLogPhotoFailureReason reason, std::exception_ptr cause = nullptr);

    CookLogPhotoFailureReason reason() const { return _reason; }
    std::exception_ptr cause() const { return _cause; }

private:
    CookLogPhotoFailureReason _reason;
    std::exception_ptr _cause;
};

// What the account erasure needs of the photo store: removing all of it.
class CookLogPhotoErasureGateway
{
public:
    virtual ~CookLogPhotoErasureGateway() = default;
    virtual QCoro::Task<> eraseManagedPhotoStore() = 0;
};

// The files of the cook-log photos: picks an image, checks and normalises it
// into a JPEG and stores it under a storage key; resolves keys to paths,
// deletes single files and erases the whole store.
class CookLogPhotoService : public CookLogPhotoErasureGateway
{
public:
    virtual bool supportsCamera() const = 0;

    // The stored photo (not yet registered as a row), or nothing when the
    // user cancelled. Fails with CookLogPhotoException.
    virtual QCoro::Task<std::optional<CookLogPhoto>> pickAndStore(QString logId, CookLogPhotoSource source) = 0;

    // A photo left by an interrupted camera capture; none on this desktop.
    virtual QCoro::Task<std::optional<CookLogPhoto>> recoverPendingCameraPhoto() = 0;

    // The absolute path of a key of the managed form, or nothing. The file's
    // existence is not checked.
    virtual std::optional<QString> resolvePath(const QString &storageKey) const = 0;

    // Removes the file and, when that left it empty, its entry folder; a key
    // not of the managed form does nothing. File-system failures propagate.
    virtual QCoro::Task<> remove(QString storageKey) = 0;

    // Removes, once a run, what a run that ended mid-write left in the store
    // and no photo row refers to. A start asks for it after its first frame;
    // what cannot be read or removed stays, and it never fails.
    virtual QCoro::Task<> removeStrays() = 0;
};

// Stands in when the photo store's folder cannot be had: stores nothing,
// resolves nothing, deletes nothing.
class UnavailableCookLogPhotoService final : public CookLogPhotoService
{
public:
    bool supportsCamera() const override { return false; }
    QCoro::Task<std::optional<CookLogPhoto>> pickAndStore(QString logId, CookLogPhotoSource source) override;
    QCoro::Task<std::optional<CookLogPhoto>> recoverPendingCameraPhoto() override;
    std::optional<QString> resolvePath(const QString &storageKey) const override;
    QCoro::Task<> remove(QString storageKey) override;
    QCoro::Task<> removeStrays() override;
    QCoro::Task<> eraseManagedPhotoStore() override;
};
