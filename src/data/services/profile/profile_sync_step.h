#pragma once

#include "core/failure.h"
#include "data/services/profile/profile_sync_service.h"

#include <QObject>

#include <memory>

class AuthGateway;
class ProfileApi;
class UserProfileRepository;

// The profile's part of every sync pass, in the app and in the background
// run: the account scope's queued edit is pushed and then, unless it met a
// different server version (which waits for the person), the server's
// profile is read into the store, so a name changed on another device comes
// here without a visit to the settings. As a ProfileSyncService it answers
// with the push's result.
class ProfileSyncStep final : public QObject, public ProfileSyncService
{
    Q_OBJECT
public:
    ProfileSyncStep(std::shared_ptr<UserProfileRepository> store, std::shared_ptr<ProfileApi> api,
                    std::shared_ptr<ProfileSyncService> sync, std::shared_ptr<AuthGateway> gateway);
    ~ProfileSyncStep() override;

    // False in a build without accounts.
    bool isConfigured() const override;
    // Failures reach the caller; the edit stays queued with its attempt counted.
    QCoro::Task<ProfileSyncResult> synchronize(QString accountScopeKey) override;
    // The engine it pushes through is disposed on its own.
    QCoro::Task<> dispose() override;

    // The signed-in account's step of the foreground pass; nothing without
    // accounts or a session. A failure is told to the card (syncFailed) and
    // then ends the pass, reaching its caller as the other areas' failures
    // do, with its kind (a SyncException's for the server's answers); the
    // edit stays queued for the next pass.
    QCoro::Task<> syncNow();

Q_SIGNALS:
    // The scope's stored profile went through a sync of this step.
    void synchronized(const QString &accountScopeKey);
    // A sync pass's step for the scope failed (sign in again, refused,
    // unreachable, …), as its failure's kind says.
    void syncFailed(const QString &accountScopeKey, const Failure &failure);

private:
    std::shared_ptr<UserProfileRepository> _store;
    std::shared_ptr<ProfileApi> _api;
    std::shared_ptr<ProfileSyncService> _sync;
    std::shared_ptr<AuthGateway> _gateway;
};
