#pragma once

#include "core/async.h"
#include "data/services/profile/profile_sync_service.h"

#include <QHash>

#include <memory>

class ProfileApi;
class UserProfileRepository;

// Pushes a scope's queued profile edit with the version it was based on. A
// 409 is settled when the server already holds the edit's values; otherwise
// the edit waits for the user. One run at a time per account scope: a second
// caller joins the running one and gets its result.
class ProfileSyncCoordinator final : public ProfileSyncService
{
public:
    ProfileSyncCoordinator(std::shared_ptr<UserProfileRepository> store, std::shared_ptr<ProfileApi> api);
    ~ProfileSyncCoordinator() override;

    bool isConfigured() const override;
    QCoro::Task<ProfileSyncResult> synchronize(QString accountScopeKey) override;
    // Closes the client and waits for the runs still going to end.
    QCoro::Task<> dispose() override;

private:
    QCoro::Task<ProfileSyncResult> run(QString accountScopeKey);

    std::shared_ptr<UserProfileRepository> _store;
    std::shared_ptr<ProfileApi> _api;
    QHash<QString, SharedTask<ProfileSyncResult>> _running;
};
