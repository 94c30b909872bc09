#include "data/services/sync/grill_event_sync_lifecycle.h"

QCoro::Task<std::optional<GrillEventSyncResult>> LocalOnlyGrillEventSyncLifecycle::synchronizeNow()
{
    co_return std::nullopt;
}
