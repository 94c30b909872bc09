/*
 * Backs the sync services that do no work: each coroutine finishes without suspending and touches
 * no store or network, so callers await it like any other service.
 */
#include "data/services/sync/favorite_sync_service.h"
#include "data/services/sync/recipe_collection_sync_service.h"
#include "data/services/sync/grill_event_sync_service.h"

QCoro::Task<FavoriteSyncReport> DisabledFavoriteSyncService::synchronize()
{
    co_return FavoriteSyncReport{.pushed = 0, .pulled = 0, .disabled = true};
}

QCoro::Task<> DisabledFavoriteSyncService::dispose()
{
    co_return;
}

QCoro::Task<> DisabledRecipeCollectionSyncService::synchronize(QString)
{
    co_return;
}

QCoro::Task<> DisabledRecipeCollectionSyncService::dispose()
{
    co_return;
}

QCoro::Task<GrillEventSyncResult> DisabledGrillEventSyncService::synchronize(QString)
{
    // The default result has kind Synchronized and zero counts, so nothing in it tells a caller
    // that sync is disabled.
    co_return GrillEventSyncResult{};
}

QCoro::Task<> DisabledGrillEventSyncService::dispose()
{
    co_return;
}
