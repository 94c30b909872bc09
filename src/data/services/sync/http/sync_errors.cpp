/*
 * Maps a sync error kind to the exception class of one family, so that shared request code can
 * raise errors without knowing which client it serves. Both lists follow the order of the
 * SyncErrorKind enumerators; keep them aligned.
 */
#include "data/services/sync/http/favorite_sync_errors.h"
#include "data/services/sync/http/grill_event_sync_errors.h"

void throwFavoriteSyncError(SyncErrorKind kind, QString message, std::optional<int> statusCode)
{
    throwSyncErrorOf<FavoriteSyncUnauthenticated, FavoriteSyncForbidden, FavoriteSyncUnavailable, FavoriteSyncConflict,
                     FavoriteSyncDeviceRevoked, FavoriteSyncProtocolException>(kind, std::move(message), statusCode);
}

void throwGrillEventSyncError(SyncErrorKind kind, QString message, std::optional<int> statusCode)
{
    throwSyncErrorOf<GrillEventSyncUnauthenticated, GrillEventSyncForbidden, GrillEventSyncUnavailable,
                     GrillEventSyncConflict, GrillEventSyncDeviceRevoked, GrillEventSyncProtocolException>(
        kind, std::move(message), statusCode);
}
