#pragma once

#include "core/errors.h"
#include "core/failure.h"
#include "domain/models/auth_session.h"
#include "domain/models/user_profile.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class AuthGateway;
class Clock;
class ProfileApi;
class ProfileSyncService;
class ProfileSyncStep;
class UserProfileRepository;
class UuidSource;

enum class ProfileStatus { SignedOut, Loading, Ready, Saving, Queued, Offline, Conflict, Forbidden, Failed };

// What an edit of the card came to: done (queued and pushed, or nothing to
// change), refused for a display name of more than 100 code points after
// trimming, or failed in the store, whose failure the view model keeps.
enum class ProfileEditResult { Done, NameTooLong, Failed };

struct ProfileViewModelDependencies
{
    std::shared_ptr<UserProfileRepository> store;
    std::shared_ptr<ProfileApi> api;
    std::shared_ptr<ProfileSyncService> sync;
    std::shared_ptr<AuthGateway> gateway;
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<UuidSource> uuids;
    // The sync passes' profile step (optional): what each of its syncs
    // stored for the shown account is shown as it ends.
    std::shared_ptr<ProfileSyncStep> passes = nullptr;
};

// The signed-in account's profile as the settings card edits it: the cached
// profile of the session's account scope with its queued edit, refreshed from
// the server on every session value. Edits are queued in the store first and
// then pushed; a version conflict waits for the user to keep this device's
// edit or take the server's. A sync pass that went through shows at once,
// unless an activation or a push of the card's own is running. Every
// asynchronous step remembers the activation it started in and drops its
// result once another session value, retry or sign-out has superseded it.
class ProfileViewModel : public QObject
{
    Q_OBJECT
public:
    explicit ProfileViewModel(ProfileViewModelDependencies dependencies, QObject *parent = nullptr);
    ~ProfileViewModel() override;

    ProfileStatus status() const { return _status; }
    // The cached profile with the queued edit applied, or none.
    std::optional<UserProfile> profile() const;
    bool hasPendingUpdate() const { return _localState && _localState->pending; }
    bool canSave() const;
    bool canResolveConflict() const;
    // Moves whenever the effective profile changes; the card resets its field then.
    quint64 profileRevision() const { return _profileRevision; }
    // The failure behind the last forbidden, failed, offline or queued
    // status, or of the last edit the store refused (none before any).
    std::optional<Failure> failure() const { return _failure; }

    // Follows the gateway's session and activates with the current one. Never throws.
    QCoro::Task<> initialize();
    // Activates again with the gateway's current session. Never throws.
    QCoro::Task<> retry();
    // Queues the trimmed name (empty clears it) and pushes it; nothing above
    // 100 code points. A failure of the store while queueing is kept without
    // a status change; a failed push ends in the status.
    QCoro::Task<ProfileEditResult> saveDisplayName(QString text);
    // Sends this device's conflicting edit again, based on the server's
    // version. A failure of the store is kept without a status change.
    QCoro::Task<ProfileEditResult> keepLocalAfterConflict();
    // Drops this device's conflicting edit and shows the server's profile.
    QCoro::Task<ProfileEditResult> useServerAfterConflict();

    // Stops following the session; nothing changes or notifies afterwards.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> activate(std::optional<AuthSession> session);
    QCoro::Task<> flushPending(AuthSession owner, quint64 generation);
    // Shows what a sync pass stored for `accountScopeKey`, when that is the shown account's.
    void takeSyncedProfile(const QString &accountScopeKey);
    QCoro::Task<> showSyncedProfile(AuthSession owner, quint64 generation);
    // Shows how a sync pass failed for `accountScopeKey`, when that is the
    // shown account's and the card is at rest: as a failed push of its own.
    void takeFailedSync(const QString &accountScopeKey, const Failure &failure);
    // Neither an activation nor a push of the card is running, and someone is signed in.
    bool isSettled() const;
    // Ends a failed push that is still current: the store's state read again
    // where the edit stays queued, then the status the failure calls for.
    QCoro::Task<> showFailedPush(AuthSession owner, quint64 generation, Failure failure);
    // The scope's state read again; none when the step was superseded before or meanwhile.
    QCoro::Task<std::optional<std::optional<UserProfileLocalState>>> reloadIfCurrent(AuthSession owner,
                                                                                     quint64 generation);
    // Requeues this device's conflicting edit and pushes it, or drops it for the server's profile.
    QCoro::Task<ProfileEditResult> resolveConflict(bool keepLocal);
    // Keeps a failure of the store during an edit; the status stays.
    ProfileEditResult keepEditFailure(Failure failure);
    bool isCurrent(const AuthSession &session, quint64 generation) const;
    void setLocalState(std::optional<UserProfileLocalState> state);
    void setStatus(ProfileStatus status);
    // Ends a failed activation or push in the status its failure calls for.
    void failWith(Failure failure, ProfileStatus otherwise);
    // Ends a failed activation by what it could show.
    void failActivation(Failure failure);

    ProfileViewModelDependencies _deps;
    QMetaObject::Connection _subscription;
    std::optional<AuthSession> _owner;
    std::optional<UserProfileLocalState> _localState;
    ProfileStatus _status = ProfileStatus::SignedOut;
    quint64 _generation = 0;
    quint64 _profileRevision = 0;
    bool _disposed = false;
    std::optional<Failure> _failure;
};
