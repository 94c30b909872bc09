#pragma once

#include "domain/models/user_profile.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// How a profile sync ended: nothing was queued, the queued edit went through,
// or it met a different server version and waits for the user.
enum class ProfileSyncResultKind { NoPending, Completed, Conflict };

struct ProfileSyncResult
{
    ProfileSyncResultKind kind = ProfileSyncResultKind::NoPending;
    // The server's accepted profile, with Completed.
    std::optional<UserProfile> profile;
    // The scope's state with the edit marked for resolution, with Conflict.
    std::optional<UserProfileLocalState> localState;
};

// The profile sync engine: pushes the account scope's queued profile edit and
// takes the server's profile. Fails with the ProfileException family.
class ProfileSyncService
{
public:
    virtual ~ProfileSyncService() = default;

    // False only for the disabled service of a build without accounts.
    virtual bool isConfigured() const = 0;

    virtual QCoro::Task<ProfileSyncResult> synchronize(QString accountScopeKey) = 0;

    virtual QCoro::Task<> dispose() = 0;
};

// The service of a build without accounts: nothing is ever pending.
class DisabledProfileSyncService final : public ProfileSyncService
{
public:
    bool isConfigured() const override { return false; }
    QCoro::Task<ProfileSyncResult> synchronize(QString accountScopeKey) override;
    QCoro::Task<> dispose() override;
};
