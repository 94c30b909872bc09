/*
 * Sends an account scope's queued profile edit to the server and records the answer in the store.
 * synchronize() keeps one shared run per scope in _running, and run() does the work: it loads the
 * edit, marks the attempt, pushes, and then either accepts the server's profile or records a
 * conflict. Any other failure leaves run() as an exception before the store is told of an
 * acceptance.
 */
#include "data/services/profile/profile_sync_coordinator.h"

#include "data/repositories/user_profile_repository.h"
#include "data/services/profile/profile_api.h"
#include "data/services/profile/profile_errors.h"

ProfileSyncCoordinator::ProfileSyncCoordinator(std::shared_ptr<UserProfileRepository> store,
                                               std::shared_ptr<ProfileApi> api)
    : _store(std::move(store))
    , _api(std::move(api))
{
}

ProfileSyncCoordinator::~ProfileSyncCoordinator() = default;

bool ProfileSyncCoordinator::isConfigured() const
{
    return _api->isConfigured();
}

QCoro::Task<ProfileSyncResult> ProfileSyncCoordinator::synchronize(QString accountScopeKey)
{
    // Runs that have ended are forgotten; a running one is joined.
    _running.removeIf([](const auto &entry) { return entry.value().isDone(); });
    auto found = _running.constFind(accountScopeKey);
    if (found == _running.constEnd()) {
        found = _running.insert(accountScopeKey, SharedTask<ProfileSyncResult>(run(accountScopeKey)));
    }
    // Copied out of the hash, because another call may change _running while this one is suspended
    // and so invalidate the iterator.
    const SharedTask<ProfileSyncResult> running = found.value();
    co_return co_await running.get();
}

QCoro::Task<> ProfileSyncCoordinator::dispose()
{
    _api->close();
    // A copy again, as _running may change during the awaits below.
    const QList<SharedTask<ProfileSyncResult>> running = _running.values();
    for (const SharedTask<ProfileSyncResult> &task : running) {
        // Its callers have its error.
        try {
            co_await task.get();
        } catch (...) {
        }
    }
    _running.clear();
}

QCoro::Task<ProfileSyncResult> ProfileSyncCoordinator::run(QString accountScopeKey)
{
    const std::optional<UserProfileLocalState> state = co_await _store->load(accountScopeKey);
    // An unknown scope and a scope without a queued edit both end as NoPending, with no request
    // sent.
    if (!state || !state->pending) {
        co_return ProfileSyncResult{};
    }
    const PendingUserProfileUpdate edit = *state->pending;
    // An edit already marked for the user is not pushed again.
    if (edit.requiresResolution) {
        co_return ProfileSyncResult{.kind = ProfileSyncResultKind::Conflict, .profile = std::nullopt, .localState = state};
    }
    // Marked before the request, so that a push that fails is counted too.
    co_await _store->markAttempted(accountScopeKey, edit.operationId);

    std::optional<UserProfile> accepted;
    // C++ allows no co_await inside a catch block, so the handler only sets this flag and the
    // conflict is settled after it.
    bool conflicted = false;
    try {
        auto pushing =
            _api->updateProfile(edit.displayName, edit.expectedVersion, edit.locale, edit.measurementSystem);
        accepted = co_await std::move(pushing);
    } catch (const ProfileException &error) {
        if (error.kind() != SyncErrorKind::Conflict) {
            throw;
        }
        conflicted = true;
    }
    if (conflicted) {
        const UserProfile server = co_await _api->getProfile();
        // Say an edit based on version 3 was stored as version 4 but the answer got lost: the
        // retry still sends 3 and conflicts, yet the values match, so it counts as accepted.
        if (!edit.matches(server)) {
            co_await _store->recordConflict(accountScopeKey, edit.operationId, server);
            // Loaded again, because `state` dates from before the conflict was recorded.
            const std::optional<UserProfileLocalState> fresh = co_await _store->load(accountScopeKey);
            co_return ProfileSyncResult{.kind = ProfileSyncResultKind::Conflict, .profile = std::nullopt, .localState = fresh};
        }
        // The server already holds these values (an earlier answer was lost).
        accepted = server;
    }
    co_await _store->acceptRemoteResult(accountScopeKey, edit.operationId, *accepted);
    co_return ProfileSyncResult{.kind = ProfileSyncResultKind::Completed, .profile = accepted, .localState = std::nullopt};
}
