#include "data/services/sync/http/favorite_sync_errors.h"
#include "data/services/sync/http/grill_event_sync_errors.h"

namespace {

template<typename Unauthenticated, typename Forbidden, typename Unavailable, typename Conflict, typename Revoked,
         typename Protocol>
[[noreturn]] void throwOf(SyncErrorKind kind, QString message, std::optional<int> statusCode)
{
    switch (kind) {
    case SyncErrorKind::Unauthenticated:
        throw Unauthenticated(std::move(message), statusCode);
    case SyncErrorKind::Forbidden:
        throw Forbidden(std::move(message), statusCode);
    case SyncErrorKind::Unavailable:
        throw Unavailable(std::move(message), statusCode);
    case SyncErrorKind::Conflict:
        throw Conflict(std::move(message), statusCode);
    case SyncErrorKind::DeviceRevoked:
        throw Revoked(std::move(message), statusCode);
    case SyncErrorKind::Protocol:
        break;
    }
    throw Protocol(std::move(message), statusCode);
}

} // namespace

void throwFavoriteSyncError(SyncErrorKind kind, QString message, std::optional<int> statusCode)
{
    throwOf<FavoriteSyncUnauthenticated, FavoriteSyncForbidden, FavoriteSyncUnavailable, FavoriteSyncConflict,
            FavoriteSyncDeviceRevoked, FavoriteSyncProtocolException>(kind, std::move(message), statusCode);
}

void throwGrillEventSyncError(SyncErrorKind kind, QString message, std::optional<int> statusCode)
{
    throwOf<GrillEventSyncUnauthenticated, GrillEventSyncForbidden, GrillEventSyncUnavailable, GrillEventSyncConflict,
            GrillEventSyncDeviceRevoked, GrillEventSyncProtocolException>(kind, std::move(message), statusCode);
}
