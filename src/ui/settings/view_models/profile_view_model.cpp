#include "ui/settings/view_models/profile_view_model.h"

#include "core/async.h"
#include "core/clock.h"
#include "data/repositories/user_profile_repository.h"
#include "data/services/auth/auth_gateway.h"
#include "data/services/profile/profile_api.h"
#include "data/services/profile/profile_errors.h"
#include "data/services/profile/profile_sync_service.h"
#include "domain/models/text_trim.h"

#include <QPointer>

namespace {

enum class ProfileFailureKind { forbidden, unauthenticated, unavailable, other };

ProfileFailureKind kindOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ProfileForbidden &) {
        return ProfileFailureKind::forbidden;
    } catch (const ProfileUnauthenticated &) {
        return ProfileFailureKind::unauthenticated;
    } catch (const ProfileUnavailable &) {
        return ProfileFailureKind::unavailable;
    } catch (...) {
        return ProfileFailureKind::other;
    }
}

// What a loaded state shows once nothing more is going on.
ProfileStatus restingStatusOf(const UserProfileLocalState &state)
{
    if (state.pending && state.pending->requiresResolution) {
        return ProfileStatus::conflict;
    }
    return state.pending ? ProfileStatus::queued : ProfileStatus::ready;
}

} // namespace

ProfileViewModel::ProfileViewModel(ProfileViewModelDependencies dependencies, QObject *parent)
    : QObject(parent)
    , _deps(std::move(dependencies))
{
}

ProfileViewModel::~ProfileViewModel()
{
    QObject::disconnect(_subscription);
}

void ProfileViewModel::dispose()
{
    _disposed = true;
    ++_generation; // late results of running steps are dropped
    QObject::disconnect(_subscription);
}

std::optional<UserProfile> ProfileViewModel::profile() const
{
    if (!_localState) {
        return std::nullopt;
    }
    return _localState->effective();
}

bool ProfileViewModel::canSave() const
{
    return _localState
           && (_status == ProfileStatus::ready || _status == ProfileStatus::offline || _status == ProfileStatus::queued);
}

bool ProfileViewModel::canResolveConflict() const
{
    return _status == ProfileStatus::conflict && _localState && _localState->pending
           && _localState->pending->requiresResolution;
}

bool ProfileViewModel::isCurrent(const AuthSession &session, quint64 generation) const
{
    return !_disposed && generation == _generation && _owner
           && _owner->accountScopeKey() == session.accountScopeKey();
}

void ProfileViewModel::setLocalState(std::optional<UserProfileLocalState> state)
{
    if (profile() != (state ? std::optional<UserProfile>(state->effective()) : std::nullopt)) {
        ++_profileRevision;
    }
    _localState = std::move(state);
}

void ProfileViewModel::setStatus(ProfileStatus status)
{
    _status = status;
    if (!_disposed) {
        Q_EMIT changed();
    }
}

void ProfileViewModel::failWith(std::exception_ptr failure, ProfileStatus otherwise)
{
    _lastError = failure;
    setStatus(kindOf(failure) == ProfileFailureKind::forbidden ? ProfileStatus::forbidden : otherwise);
}

QCoro::Task<> ProfileViewModel::initialize()
{
    if (_disposed) {
        co_return;
    }
    QObject::disconnect(_subscription);
    _subscription = connect(_deps.gateway.get(), &AuthGateway::sessionChanged, this,
                            [this](const std::optional<AuthSession> &session) { detach(activate(session)); });
    auto activating = activate(_deps.gateway->currentSession());
    co_await std::move(activating);
}

QCoro::Task<> ProfileViewModel::retry()
{
    if (_disposed) {
        co_return;
    }
    auto activating = activate(_deps.gateway->currentSession());
    co_await std::move(activating);
}

QCoro::Task<> ProfileViewModel::activate(std::optional<AuthSession> session)
{
    if (_disposed) {
        co_return;
    }
    const quint64 generation = ++_generation;
    _owner = session;
    setLocalState(std::nullopt);
    if (!session) {
        setStatus(ProfileStatus::signedOut);
        co_return;
    }
    setStatus(ProfileStatus::loading);

    const QPointer<ProfileViewModel> self(this);
    const AuthSession owner = *session;
    const QString scope = owner.accountScopeKey();
    const ProfileViewModelDependencies deps = _deps;
    std::exception_ptr failure;
    try {
        auto loading = deps.store->load(scope);
        std::optional<UserProfileLocalState> state = co_await std::move(loading);
        if (!self || !isCurrent(owner, generation)) {
            co_return;
        }
        if (state) {
            setLocalState(state);
            setStatus(restingStatusOf(*state));
        }
        if (!deps.api->isConfigured() || !deps.sync->isConfigured()) {
            setStatus(!state ? ProfileStatus::failed : state->pending ? ProfileStatus::queued : ProfileStatus::offline);
            co_return;
        }
        if (state && state->pending && state->pending->requiresResolution) {
            co_return; // the user settles the conflict first
        }
        auto syncing = deps.sync->synchronize(scope);
        ProfileSyncResult result = co_await std::move(syncing);
        if (!self || !isCurrent(owner, generation)) {
            co_return;
        }
        if (result.kind == ProfileSyncResultKind::Conflict) {
            setLocalState(result.localState);
            setStatus(ProfileStatus::conflict);
            co_return;
        }
        auto fetching = deps.api->getProfile();
        const UserProfile server = co_await std::move(fetching);
        if (!self || !isCurrent(owner, generation)) {
            co_return;
        }
        auto saving = deps.store->saveRemote(scope, server);
        co_await std::move(saving);
        if (!self) {
            co_return;
        }
        auto reloading = reloadIfCurrent(owner, generation);
        std::optional<std::optional<UserProfileLocalState>> freshRead = co_await std::move(reloading);
        if (!freshRead) {
            co_return;
        }
        std::optional<UserProfileLocalState> fresh = std::move(*freshRead);
        const bool pending = fresh && fresh->pending;
        setLocalState(std::move(fresh));
        setStatus(pending ? ProfileStatus::queued : ProfileStatus::ready);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(owner, generation)) {
        co_return; // a superseded activation drops its failure
    }
    failWith(failure, !_localState         ? ProfileStatus::failed
                      : hasPendingUpdate() ? ProfileStatus::queued
                                           : ProfileStatus::offline);
}

QCoro::Task<> ProfileViewModel::saveDisplayName(QString text)
{
    if (_disposed || !_owner || !_localState || !canSave()) {
        co_return;
    }
    const QString trimmed = trimEcmaScriptWhitespace(text);
    if (codePointCount(trimmed) > kMaxDisplayNameCodePoints) {
        throw ProfileDisplayNameInvalid();
    }
    const std::optional<QString> name = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    const UserProfile effective = _localState->effective();
    if (name == effective.displayName) {
        co_return;
    }

    const QPointer<ProfileViewModel> self(this);
    const quint64 generation = _generation;
    const AuthSession owner = *_owner;
    const ProfileViewModelDependencies deps = _deps;
    auto queueing = deps.store->queueUpdate(owner.accountScopeKey(), name, _localState->cached.version,
                                            effective.locale, effective.measurementSystem, deps.uuids->next(),
                                            deps.clock->nowUtc());
    UserProfileLocalState state = co_await std::move(queueing);
    if (!self || !isCurrent(owner, generation)) {
        co_return;
    }
    setLocalState(std::move(state));
    setStatus(ProfileStatus::saving);
    auto flushing = flushPending(owner, generation);
    co_await std::move(flushing);
}

QCoro::Task<> ProfileViewModel::keepLocalAfterConflict()
{
    auto resolving = resolveConflict(true);
    co_await std::move(resolving);
}

QCoro::Task<> ProfileViewModel::useServerAfterConflict()
{
    auto resolving = resolveConflict(false);
    co_await std::move(resolving);
}

QCoro::Task<> ProfileViewModel::resolveConflict(bool keepLocal)
{
    if (_disposed || !_owner || !canResolveConflict()) {
        co_return;
    }
    const QPointer<ProfileViewModel> self(this);
    const quint64 generation = _generation;
    const AuthSession owner = *_owner;
    const QString scope = owner.accountScopeKey();
    const ProfileViewModelDependencies deps = _deps;
    if (keepLocal) {
        auto requeueing = deps.store->requeueConflict(scope, deps.uuids->next(), deps.clock->nowUtc());
        co_await std::move(requeueing);
    } else {
        auto discarding = deps.store->discardPending(scope);
        co_await std::move(discarding);
    }
    if (!self) {
        co_return;
    }
    auto loading = reloadIfCurrent(owner, generation);
    std::optional<std::optional<UserProfileLocalState>> stateRead = co_await std::move(loading);
    if (!stateRead) {
        co_return;
    }
    std::optional<UserProfileLocalState> state = std::move(*stateRead);
    const bool cached = state.has_value();
    setLocalState(std::move(state));
    if (!keepLocal) {
        setStatus(cached ? ProfileStatus::ready : ProfileStatus::failed);
        co_return;
    }
    setStatus(ProfileStatus::saving);
    auto flushing = flushPending(owner, generation);
    co_await std::move(flushing);
}

QCoro::Task<std::optional<std::optional<UserProfileLocalState>>>
ProfileViewModel::reloadIfCurrent(AuthSession owner, quint64 generation)
{
    const QPointer<ProfileViewModel> self(this);
    if (!isCurrent(owner, generation)) {
        co_return std::nullopt;
    }
    const std::shared_ptr<UserProfileRepository> store = _deps.store;
    auto loading = store->load(owner.accountScopeKey());
    std::optional<UserProfileLocalState> state = co_await std::move(loading);
    if (!self || !isCurrent(owner, generation)) {
        co_return std::nullopt;
    }
    co_return std::optional<std::optional<UserProfileLocalState>>(std::move(state));
}

QCoro::Task<> ProfileViewModel::flushPending(AuthSession owner, quint64 generation)
{
    const QPointer<ProfileViewModel> self(this);
    const QString scope = owner.accountScopeKey();
    const ProfileViewModelDependencies deps = _deps;
    std::exception_ptr failure;
    try {
        auto syncing = deps.sync->synchronize(scope);
        const ProfileSyncResult result = co_await std::move(syncing);
        if (!self) {
            co_return;
        }
        auto loading = reloadIfCurrent(owner, generation);
        std::optional<std::optional<UserProfileLocalState>> stateRead = co_await std::move(loading);
        if (!stateRead) {
            co_return;
        }
        std::optional<UserProfileLocalState> state = std::move(*stateRead);
        const bool pending = state && state->pending;
        setLocalState(std::move(state));
        setStatus(result.kind == ProfileSyncResultKind::Conflict ? ProfileStatus::conflict
                  : pending                                      ? ProfileStatus::queued
                                                                 : ProfileStatus::ready);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(owner, generation)) {
        co_return;
    }
    const ProfileFailureKind kind = kindOf(failure);
    if (kind == ProfileFailureKind::forbidden || kind == ProfileFailureKind::unauthenticated) {
        failWith(failure, ProfileStatus::failed);
        co_return;
    }
    // The edit stays in the store; show what the store holds now.
    try {
        auto reloading = deps.store->load(scope);
        std::optional<UserProfileLocalState> state = co_await std::move(reloading);
        if (!self || !isCurrent(owner, generation)) {
            co_return;
        }
        setLocalState(std::move(state));
    } catch (...) {
        if (!self || !isCurrent(owner, generation)) {
            co_return;
        }
        // The state shown stays the last one read.
    }
    failWith(failure, kind == ProfileFailureKind::unavailable ? ProfileStatus::queued : ProfileStatus::failed);
}
