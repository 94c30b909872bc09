#pragma once

#include "domain/models/user_profile.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

// Per account scope: the last profile the server confirmed and at most one
// edit waiting for it. State errors are PyrelloErrors with the texts the
// profile card and the sync engine rely on.
class UserProfileRepository
{
public:
    virtual ~UserProfileRepository() = default;

    // The scope's cached profile and pending edit; none when nothing is cached.
    virtual QCoro::Task<std::optional<UserProfileLocalState>> load(QString accountScopeKey) = 0;

    // Caches a profile the server returned.
    virtual QCoro::Task<> saveRemote(QString accountScopeKey, UserProfile profile) = 0;

    // Queues (or replaces) the scope's edit; fails without a cached profile.
    virtual QCoro::Task<UserProfileLocalState> queueUpdate(QString accountScopeKey,
                                                           std::optional<QString> displayName,
                                                           qint64 expectedVersion, QString locale,
                                                           MeasurementSystem measurementSystem,
                                                           QString operationId, QDateTime queuedAt) = 0;

    virtual QCoro::Task<> markAttempted(QString accountScopeKey, QString operationId) = 0;

    // Caches the confirmed profile; drops that edit, or rebases a newer one on it.
    virtual QCoro::Task<> acceptRemoteResult(QString accountScopeKey, QString operationId,
                                             UserProfile profile) = 0;

    // Caches the server's profile and marks the edit for the user to resolve.
    virtual QCoro::Task<> recordConflict(QString accountScopeKey, QString operationId,
                                         UserProfile serverProfile) = 0;

    // Sends a conflicting edit again, based on the cached server version, under a new operation id.
    virtual QCoro::Task<> requeueConflict(QString accountScopeKey, QString operationId,
                                          QDateTime queuedAt) = 0;

    virtual QCoro::Task<> discardPending(QString accountScopeKey) = 0;
};
