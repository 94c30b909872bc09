#include "data/services/cook_log_photos/cook_log_photo_service.h"

namespace {

QString reasonMessage(CookLogPhotoFailureReason reason)
{
    switch (reason) {
    case CookLogPhotoFailureReason::TooLarge:
        return QStringLiteral("The image is too large.");
    case CookLogPhotoFailureReason::Unsupported:
        return QStringLiteral("The image type is not supported.");
    case CookLogPhotoFailureReason::DecodeFailed:
        return QStringLiteral("The image could not be decoded.");
    case CookLogPhotoFailureReason::Storage:
        // Leaves the switch for the shared return below, which also covers a value outside the
        // enumeration.
        break;
    }
    return QStringLiteral("The photo store is unavailable.");
}

} // namespace

CookLogPhotoException::CookLogPhotoException(CookLogPhotoFailureReason reason, std::exception_ptr cause)
    : PyrelloError(reasonMessage(reason))
    , _reason(reason)
    , _cause(std::move(cause))
{
}

QCoro::Task<std::optional<CookLogPhoto>> UnavailableCookLogPhotoService::pickAndStore(QString, CookLogPhotoSource)
{
    throw CookLogPhotoException(CookLogPhotoFailureReason::Storage);
    // Never reached, but it makes this function a coroutine: the exception is kept in the task and
    // raised when it is awaited, not at the call.
    co_return std::nullopt;
}

QCoro::Task<std::optional<CookLogPhoto>> UnavailableCookLogPhotoService::recoverPendingCameraPhoto()
{
    co_return std::nullopt;
}

std::optional<QString> UnavailableCookLogPhotoService::resolvePath(const QString &) const
{
    return std::nullopt;
}

QCoro::Task<> UnavailableCookLogPhotoService::remove(QString)
{
    co_return;
}

QCoro::Task<> UnavailableCookLogPhotoService::removeStrays()
{
    co_return;
}

QCoro::Task<> UnavailableCookLogPhotoService::eraseManagedPhotoStore()
{
    // Throws instead of finishing quietly, so an account erasure cannot take the store for erased.
    throw CookLogPhotoException(CookLogPhotoFailureReason::Storage);
    co_return;
}
