#pragma once

#include "data/repositories/user_profile_repository.h"

#include <memory>

class PyrelloDatabase;

// The profile of each account scope in cached_account_profiles (one row: the
// server's last confirmed profile) and pending_account_profile_updates (one
// row: the edit not confirmed yet). Reads and writes that depend on each
// other run in one transaction; a display name is bounded in code points, as
// the profile card and the server count it.
class SqliteUserProfileRepository final : public UserProfileRepository
{
public:
    explicit SqliteUserProfileRepository(std::shared_ptr<PyrelloDatabase> database);

    QCoro::Task<std::optional<UserProfileLocalState>> load(QString accountScopeKey) override;
    QCoro::Task<> saveRemote(QString accountScopeKey, UserProfile profile) override;
    QCoro::Task<UserProfileLocalState> queueUpdate(QString accountScopeKey, std::optional<QString> displayName,
                                                   qint64 expectedVersion, QString locale,
                                                   MeasurementSystem measurementSystem, QString operationId,
                                                   QDateTime queuedAt) override;
    QCoro::Task<> markAttempted(QString accountScopeKey, QString operationId) override;
    QCoro::Task<> acceptRemoteResult(QString accountScopeKey, QString operationId, UserProfile profile) override;
    QCoro::Task<> recordConflict(QString accountScopeKey, QString operationId, UserProfile serverProfile) override;
    QCoro::Task<> requeueConflict(QString accountScopeKey, QString operationId, QDateTime queuedAt) override;
    QCoro::Task<> discardPending(QString accountScopeKey) override;

private:
    std::shared_ptr<PyrelloDatabase> _database;
};
