/*
 * Awaits the steps strictly in turn: canSync is asked only after favorites finish, and empty
 * optional steps are skipped.
 */
#include "data/services/sync/foreground_sync_pass.h"

QCoro::Task<> runForegroundSyncPass(ForegroundSyncSteps steps)
{
    co_await steps.syncFavorites();
    if (!steps.canSync()) {
        co_return;
    }
    co_await steps.syncCollections();
    if (steps.syncProfile) {
        co_await steps.syncProfile();
    }
    if (steps.syncGrillEvents) {
        co_await steps.syncGrillEvents();
    }
}
