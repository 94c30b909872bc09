/*
 * Shows the profile of the signed-in account, combining the local store, the sync service and the
 * profile API. activate() runs the whole sequence of loading, pushing, fetching, storing and
 * reading back; edits and conflict decisions write to the store first and then push through
 * flushPending. Steps carry the owner and generation they began with, and isCurrent() compares
 * these after a wait, so work begun for an earlier activation does not overwrite a later one.
 * Signals from background sync passes are taken up only while the status is settled.
 */
#include "ui/settings/view_models/profile_view_model.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/settle.h"
#include "data/repositories/user_profile_repository.h"
#include "data/services/auth/auth_gateway.h"
#include "data/services/profile/profile_api.h"
#include "data/services/profile/profile_sync_service.h"
#include "data/services/profile/profile_sync_step.h"
#include "domain/models/text_trim.h"

namespace {

// What a loaded state shows once nothing more is going on.
ProfileStatus restingStatusOf(const UserProfileLocalState &state)
{
    // A conflict is also a pending update, so it has to be tested before the plain pending case.
    if (state.pending && state.pending->requiresResolution) {
        return ProfileStatus::Conflict;
    }
    return state.pending ? ProfileStatus::Queued : ProfileStatus::Ready;
}

} // namespace

ProfileViewModel::ProfileViewModel(ProfileViewModelDependencies dependencies, QObject *parent)
    : QObject(parent)
    , _deps(std::move(dependencies))
{
    // The background passes are optional; without them the state changes only through this
    // object's own steps and the gateway's session signal.
    if (_deps.passes) {
        connect(_deps.passes.get(), &ProfileSyncStep::synchronized, this, &ProfileViewModel::takeSyncedProfile);
        connect(_deps.passes.get(), &ProfileSyncStep::syncFailed, this, &ProfileViewModel::takeFailedSync);
    }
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
    // Conflict is left out, so a new name is refused until the user has decided about the waiting
    // edit. Offline and Queued are allowed because an edit goes to the local store first.
    return _localState
           && (_status == ProfileStatus::Ready || _status == ProfileStatus::Offline || _status == ProfileStatus::Queued);
}

bool ProfileViewModel::canResolveConflict() const
{
    return _status == ProfileStatus::Conflict && _localState && _localState->pending
           && _localState->pending->requiresResolution;
}

bool ProfileViewModel::isCurrent(const AuthSession &session, quint64 generation) const
{
    // The account key alone would not be enough: a retry for the same account keeps the key but
    // raises the generation, and the older run must still be dropped.
    return !_disposed && generation == _generation && _owner
           && _owner->accountScopeKey() == session.accountScopeKey();
}

void ProfileViewModel::setLocalState(std::optional<UserProfileLocalState> state)
{
    // Compares before assigning, because profile() reads the old state. The revision follows the
    // visible profile only: a reload with equal values leaves it alone, while a retry that clears
    // a shown profile and loads it again moves it by two.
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

void ProfileViewModel::failWith(Failure failure, ProfileStatus otherwise)
{
    // Read before the failure is moved away. Forbidden overrides whatever status the caller
    // suggests.
    const bool forbidden = failure.kind == FailureKind::Forbidden;
    _failure = std::move(failure);
    setStatus(forbidden ? ProfileStatus::Forbidden : otherwise);
}

void ProfileViewModel::failActivation(Failure failure)
{
    // With nothing stored there is nothing to show, hence Failed. Otherwise the stored profile
    // stays visible as Queued or Offline, and canSave() accepts both, so editing goes on without
    // the server.
    failWith(std::move(failure), !_localState         ? ProfileStatus::Failed
                                 : hasPendingUpdate() ? ProfileStatus::Queued
                                                      : ProfileStatus::Offline);
}

QCoro::Task<> ProfileViewModel::initialize()
{
    if (_disposed) {
        co_return;
    }
    QObject::disconnect(_subscription);
    // Connected before the current session is read, so a change that arrives while the first
    // activation waits is not missed; it starts a newer activation that supersedes the first. A
    // signal handler cannot await, hence the detached task.
    _subscription = connect(_deps.gateway.get(), &AuthGateway::sessionChanged, this,
                            [this](const std::optional<AuthSession> &session) { detach(activate(session)); });
    co_await activate(_deps.gateway->currentSession());
}

QCoro::Task<> ProfileViewModel::retry()
{
    if (_disposed) {
        co_return;
    }
    co_await activate(_deps.gateway->currentSession());
}

QCoro::Task<> ProfileViewModel::activate(std::optional<AuthSession> session)
{
    if (_disposed) {
        co_return;
    }
    // Raised for a sign-out too, which cuts off steps still running for the previous account. If
    // run 5 waits for the server when a signal starts run 6, run 5 finds the mismatch on resuming
    // and stops.
    const quint64 generation = ++_generation;
    _owner = session;
    // Cleared before any wait, so the previous account's profile is not shown while the next one
    // loads.
    setLocalState(std::nullopt);
    if (!session) {
        setStatus(ProfileStatus::SignedOut);
        co_return;
    }
    setStatus(ProfileStatus::Loading);

    // Owner, scope and services are copied into the coroutine, where they outlive the view model;
    // the lambda below refers to this copy of the owner.
    const AuthSession owner = *session;
    const QString scope = owner.accountScopeKey();
    const ProfileViewModelDependencies deps = _deps;
    // Whether a step ends the activation: the view model is gone, the
    // activation was superseded (its result and failure are dropped alike),
    // or the step failed, which is shown.
    const auto ends = [this, &owner, generation](const auto &step) {
        // gone() must be tested first, since isCurrent() reads members of an object that may no
        // longer exist.
        if (step.gone() || !isCurrent(owner, generation)) {
            return true;
        }
        if (step.failed()) {
            failActivation(step.failure());
            return true;
        }
        return false;
    };
    auto loading = co_await settle(this, deps.store->load(scope));
    if (ends(loading)) {
        co_return;
    }
    const std::optional<UserProfileLocalState> state = loading.take();
    // A stored profile is shown before the server is asked, so a slow connection does not hold the
    // display in Loading. Without one, the status stays Loading until a later step ends.
    if (state) {
        setLocalState(state);
        setStatus(restingStatusOf(*state));
    }
    if (!deps.api->isConfigured() || !deps.sync->isConfigured()) {
        setStatus(!state ? ProfileStatus::Failed : state->pending ? ProfileStatus::Queued : ProfileStatus::Offline);
        co_return;
    }
    if (state && state->pending && state->pending->requiresResolution) {
        co_return; // the user settles the conflict first
    }
    // Pushes waiting edits before fetching; the other way round, the fetched profile would predate
    // them.
    auto syncing = co_await settle(this, deps.sync->synchronize(scope));
    if (ends(syncing)) {
        co_return;
    }
    const ProfileSyncResult result = syncing.take();
    if (result.kind == ProfileSyncResultKind::Conflict) {
        // Ends without fetching: the state that came with the conflict is what the user has to
        // decide on.
        setLocalState(result.localState);
        setStatus(ProfileStatus::Conflict);
        co_return;
    }
    auto fetching = co_await settle(this, deps.api->getProfile());
    if (ends(fetching)) {
        co_return;
    }
    UserProfile server = fetching.take();
    auto saving = co_await settle(this, deps.store->saveRemote(scope, std::move(server)));
    if (ends(saving)) {
        co_return;
    }
    // Reads the store again instead of showing the server's answer directly, because an edit may
    // have been queued during the waits. In that case the run ends as Queued, not Ready.
    auto reloading = co_await settle(this, reloadIfCurrent(owner, generation));
    if (ends(reloading)) {
        co_return;
    }
    std::optional<std::optional<UserProfileLocalState>> freshRead = reloading.take();
    // The outer optional is empty when the run was superseded; the inner one is empty when the
    // store holds nothing for the account. Only the first case ends here.
    if (!freshRead) {
        co_return;
    }
    std::optional<UserProfileLocalState> fresh = std::move(*freshRead);
    // Has to be read before the state is moved into setLocalState.
    const bool pending = fresh && fresh->pending;
    setLocalState(std::move(fresh));
    setStatus(pending ? ProfileStatus::Queued : ProfileStatus::Ready);
}

// Keeps the failure but leaves the status alone, so after a failed store write the user can still
// save again or decide the conflict again.
ProfileEditResult ProfileViewModel::keepEditFailure(Failure failure)
{
    _failure = std::move(failure);
    if (!_disposed) {
        Q_EMIT changed();
    }
    return ProfileEditResult::Failed;
}

QCoro::Task<ProfileEditResult> ProfileViewModel::saveDisplayName(QString text)
{
    if (_disposed || !_owner || !_localState || !canSave()) {
        co_return ProfileEditResult::Done;
    }
    const QString trimmed = trimEcmaScriptWhitespace(text);
    if (codePointCount(trimmed) > kMaxDisplayNameCodePoints) {
        co_return ProfileEditResult::NameTooLong;
    }
    // A name of blanks only becomes no name at all, which is how a display name is removed. A name
    // that differs from the current one only by surrounding blanks ends below as Done, with
    // nothing queued.
    const std::optional<QString> name = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    const UserProfile effective = _localState->effective();
    if (name == effective.displayName) {
        co_return ProfileEditResult::Done;
    }

    const quint64 generation = _generation;
    const AuthSession owner = *_owner;
    const ProfileViewModelDependencies deps = _deps;
    // The update names the cached version as its base and repeats the locale and measurement
    // system now in effect, so that only the name changes.
    auto queueing = co_await settle(
        this, deps.store->queueUpdate(owner.accountScopeKey(), name, _localState->cached.version, effective.locale,
                                      effective.measurementSystem, deps.uuids->next(), deps.clock->nowUtc()));
    if (queueing.gone() || !isCurrent(owner, generation)) {
        co_return ProfileEditResult::Done;
    }
    if (queueing.failed()) {
        co_return keepEditFailure(queueing.failure());
    }
    setLocalState(queueing.take());
    setStatus(ProfileStatus::Saving);
    // The edit counts as Done once it is in the store. How the push went shows in the status and
    // the failure, not in the result.
    co_await flushPending(owner, generation);
    co_return ProfileEditResult::Done;
}

QCoro::Task<ProfileEditResult> ProfileViewModel::keepLocalAfterConflict()
{
    co_return co_await resolveConflict(true);
}

QCoro::Task<ProfileEditResult> ProfileViewModel::useServerAfterConflict()
{
    co_return co_await resolveConflict(false);
}

QCoro::Task<ProfileEditResult> ProfileViewModel::resolveConflict(bool keepLocal)
{
    if (_disposed || !_owner || !canResolveConflict()) {
        co_return ProfileEditResult::Done;
    }
    const quint64 generation = _generation;
    const AuthSession owner = *_owner;
    const QString scope = owner.accountScopeKey();
    const ProfileViewModelDependencies deps = _deps;
    // Keeping the local edit queues it again under a new id and time; using the server's version
    // drops the edit, so no push is needed afterwards.
    auto resolving = keepLocal ? deps.store->requeueConflict(scope, deps.uuids->next(), deps.clock->nowUtc())
                               : deps.store->discardPending(scope);
    auto resolved = co_await settle(this, std::move(resolving));
    if (resolved.gone()) {
        co_return ProfileEditResult::Done;
    }
    if (resolved.failed()) {
        co_return keepEditFailure(resolved.failure());
    }
    // Whether the account is still the current one is checked inside this call, which returns an
    // empty outer value if not.
    auto loading = co_await settle(this, reloadIfCurrent(owner, generation));
    if (loading.gone()) {
        co_return ProfileEditResult::Done;
    }
    if (loading.failed()) {
        co_return keepEditFailure(loading.failure());
    }
    std::optional<std::optional<UserProfileLocalState>> stateRead = loading.take();
    if (!stateRead) {
        co_return ProfileEditResult::Done;
    }
    std::optional<UserProfileLocalState> state = std::move(*stateRead);
    const bool cached = state.has_value();
    setLocalState(std::move(state));
    if (!keepLocal) {
        // With the edit discarded, only the cached profile is left to show; if there is none, the
        // status is Failed.
        setStatus(cached ? ProfileStatus::Ready : ProfileStatus::Failed);
        co_return ProfileEditResult::Done;
    }
    setStatus(ProfileStatus::Saving);
    co_await flushPending(owner, generation);
    co_return ProfileEditResult::Done;
}

// Checks twice: before the read to spare a useless one, and after it because the session may have
// changed during the wait. A failing load is not handled here; callers run this under settle and
// test failed().
QCoro::Task<std::optional<std::optional<UserProfileLocalState>>>
ProfileViewModel::reloadIfCurrent(AuthSession owner, quint64 generation)
{
    if (!isCurrent(owner, generation)) {
        co_return std::nullopt;
    }
    const std::shared_ptr<UserProfileRepository> store = _deps.store;
    auto loading = co_await settle(this, store->load(owner.accountScopeKey()));
    std::optional<UserProfileLocalState> state = loading.take();
    if (loading.gone() || !isCurrent(owner, generation)) {
        co_return std::nullopt;
    }
    co_return std::optional<std::optional<UserProfileLocalState>>(std::move(state));
}

// Expects the edit to be in the store and the status to be Saving. The sync service receives only
// the account key, not the edit, and every path that is still current replaces Saving with a final
// status.
QCoro::Task<> ProfileViewModel::flushPending(AuthSession owner, quint64 generation)
{
    const std::shared_ptr<ProfileSyncService> sync = _deps.sync;
    auto syncing = co_await settle(this, sync->synchronize(owner.accountScopeKey()));
    if (syncing.gone()) {
        co_return;
    }
    if (syncing.failed()) {
        // Passed on without checking the generation, because showFailedPush does that first.
        auto showing = showFailedPush(owner, generation, syncing.failure());
        co_await std::move(showing);
        co_return;
    }
    const ProfileSyncResult result = syncing.take();
    auto loading = co_await settle(this, reloadIfCurrent(owner, generation));
    if (loading.gone()) {
        co_return;
    }
    if (loading.failed()) {
        co_await showFailedPush(owner, generation, loading.failure());
        co_return;
    }
    std::optional<std::optional<UserProfileLocalState>> stateRead = loading.take();
    if (!stateRead) {
        co_return;
    }
    std::optional<UserProfileLocalState> state = std::move(*stateRead);
    const bool pending = state && state->pending;
    setLocalState(std::move(state));
    // The conflict is taken from the sync result. Without one, an update still waiting in the
    // store after the push, such as one added meanwhile, gives Queued.
    setStatus(result.kind == ProfileSyncResultKind::Conflict ? ProfileStatus::Conflict
              : pending                                      ? ProfileStatus::Queued
                                                             : ProfileStatus::Ready);
}

bool ProfileViewModel::isSettled() const
{
    // Loading and Saving belong to a running step that sets the status at its end, and SignedOut
    // has no profile to refresh. Offline, Failed, Forbidden and Conflict count as settled, so a
    // later background pass can replace them.
    return _status != ProfileStatus::SignedOut && _status != ProfileStatus::Loading && _status != ProfileStatus::Saving;
}

void ProfileViewModel::takeSyncedProfile(const QString &accountScopeKey)
{
    // A pass may end after the account has changed, so its key is compared with the current owner.
    // The signal carries no profile; it is read from the store.
    if (_disposed || !_owner || _owner->accountScopeKey() != accountScopeKey || !isSettled()) {
        return;
    }
    detach(showSyncedProfile(*_owner, _generation));
}

void ProfileViewModel::takeFailedSync(const QString &accountScopeKey, const Failure &failure)
{
    if (_disposed || !_owner || _owner->accountScopeKey() != accountScopeKey || !isSettled()) {
        return;
    }
    // These two are not connection trouble, so they are not shown as Offline or Queued: Forbidden
    // gets its own status in failWith, Unauthenticated becomes Failed.
    if (failure.kind == FailureKind::Forbidden || failure.kind == FailureKind::Unauthenticated) {
        failWith(failure, ProfileStatus::Failed);
        return;
    }
    failActivation(failure);
}

QCoro::Task<> ProfileViewModel::showSyncedProfile(AuthSession owner, quint64 generation)
{
    auto loading = co_await settle(this, reloadIfCurrent(owner, generation));
    // A failed read leaves the state shown as it was.
    if (loading.gone() || loading.failed()) {
        co_return;
    }
    std::optional<std::optional<UserProfileLocalState>> stateRead = loading.take();
    // An edit or a retry that started meanwhile shows its own end.
    if (!stateRead || !*stateRead || !isSettled()) {
        co_return;
    }
    UserProfileLocalState state = std::move(**stateRead);
    // Worked out before the move below empties the local state.
    const ProfileStatus status = restingStatusOf(state);
    setLocalState(std::move(state));
    setStatus(status);
}

QCoro::Task<> ProfileViewModel::showFailedPush(AuthSession owner, quint64 generation, Failure failure)
{
    if (!isCurrent(owner, generation)) {
        co_return;
    }
    if (failure.kind == FailureKind::Forbidden || failure.kind == FailureKind::Unauthenticated) {
        failWith(std::move(failure), ProfileStatus::Failed);
        co_return;
    }
    // The edit stays in the store; show what the store holds now. When that
    // read fails, the state shown stays the last one read.
    const std::shared_ptr<UserProfileRepository> store = _deps.store;
    auto reloading = co_await settle(this, store->load(owner.accountScopeKey()));
    if (reloading.gone() || !isCurrent(owner, generation)) {
        co_return;
    }
    if (!reloading.failed()) {
        setLocalState(reloading.take());
    }
    // Also read before the failure is moved. An unreachable server leaves the edit Queued for a
    // later push, Forbidden is picked out by failWith, and any other kind ends as Failed.
    const bool unreachable = failure.kind == FailureKind::Unreachable;
    failWith(std::move(failure), unreachable ? ProfileStatus::Queued : ProfileStatus::Failed);
}
