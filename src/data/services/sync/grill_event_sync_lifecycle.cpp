/*
 * Without a sync engine, a request completes at once with no result.
 */
#include "data/services/sync/grill_event_sync_lifecycle.h"

QCoro::Task<std::optional<GrillEventSyncResult>> LocalOnlyGrillEventSyncLifecycle::syncNow()
{
    co_return std::nullopt;
}
