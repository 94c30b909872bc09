/*
 * Answers each sync with NoPending and has nothing to wait for on disposal.
 */
#include "data/services/profile/profile_sync_service.h"

QCoro::Task<ProfileSyncResult> DisabledProfileSyncService::synchronize(QString)
{
    co_return ProfileSyncResult{};
}

QCoro::Task<> DisabledProfileSyncService::dispose()
{
    co_return;
}
