/*
 * Models profile editing without a database or server: an in-memory store, a profile endpoint and
 * a sync engine over that store. An edit enters through queueUpdate, which needs an entry for its
 * scope, and synchronize then accepts it or records a conflict. A conflicted edit stays queued and
 * is held back from later runs until, say, requeueConflict frees it. The sync engine reads the
 * store's map directly but writes through its methods, so a failure set on the store can end a run
 * too.
 */
#pragma once

#include "core/errors.h"
#include "data/repositories/user_profile_repository.h"
#include "data/services/profile/profile_api.h"
#include "data/services/profile/profile_sync_service.h"
#include "support/gate.h"

#include <QMap>
#include <QStringList>

#include <exception>
#include <memory>

// The profile store in memory, per account scope, with the store's rules for
// the one queued edit. Reads wait at `loadGate`; a set failure is thrown by
// every call until cleared.
class FakeUserProfileRepository final : public UserProfileRepository
{
public:
    QCoro::Task<std::optional<UserProfileLocalState>> load(QString accountScopeKey) override
    {
        // Counted before the gate, so a load still waiting is already included.
        ++loads;
        co_await loadGate.passed();
        throwIfFailing();
        // The contains check matters: value() alone would give a default state for an unknown
        // scope instead of none.
        co_return states.contains(accountScopeKey) ? std::optional(states.value(accountScopeKey)) : std::nullopt;
    }

    QCoro::Task<> saveRemote(QString accountScopeKey, UserProfile profile) override
    {
        throwIfFailing();
        // Creates the scope's entry on first use and leaves a queued edit untouched.
        states[accountScopeKey].cached = std::move(profile);
        co_return;
    }

    QCoro::Task<UserProfileLocalState> queueUpdate(QString accountScopeKey, std::optional<QString> displayName,
                                                   qint64 expectedVersion, QString locale,
                                                   MeasurementSystem measurementSystem, QString operationId,
                                                   QDateTime queuedAt) override
    {
        co_await queueGate.passed();
        // Checked after the gate, so a failure or a missing scope that arises during the wait
        // still counts.
        throwIfFailing();
        if (!states.contains(accountScopeKey)) {
            throw StateError(QStringLiteral("A verified profile is required before queuing edits."));
        }
        UserProfileLocalState &state = states[accountScopeKey];
        // Replaces any edit already queued, so a scope holds at most one.
        state.pending = PendingUserProfileUpdate{std::move(operationId), std::move(displayName), std::move(locale),
                                                 measurementSystem, expectedVersion, false};
        queuedTimes << queuedAt;
        co_return UserProfileLocalState(state); // a copy: co_return moves from an lvalue
    }

    QCoro::Task<> markAttempted(QString, QString) override { co_return; }

    QCoro::Task<> acceptRemoteResult(QString accountScopeKey, QString operationId, UserProfile profile) override
    {
        throwIfFailing();
        UserProfileLocalState &state = states[accountScopeKey];
        state.cached = std::move(profile);
        // Only the edit that was sent is cleared. If "b" was queued while "a" was under way,
        // accepting "a" updates the cached profile and leaves "b" pending.
        if (state.pending && state.pending->operationId == operationId) {
            state.pending.reset();
        }
        co_return;
    }

    QCoro::Task<> recordConflict(QString accountScopeKey, QString, UserProfile serverProfile) override
    {
        throwIfFailing();
        UserProfileLocalState &state = states[accountScopeKey];
        state.cached = std::move(serverProfile);
        // The edit is kept and only marked, whatever its operation id, while the server's profile
        // becomes the cached one that requeueConflict builds on.
        if (state.pending) {
            state.pending->requiresResolution = true;
        }
        co_return;
    }

    QCoro::Task<> requeueConflict(QString accountScopeKey, QString operationId, QDateTime) override
    {
        throwIfFailing();
        UserProfileLocalState &state = states[accountScopeKey];
        if (state.pending) {
            state.pending->operationId = std::move(operationId);
            // Rebases the edit on the cached profile: after a conflict that cached version 7, it
            // expects 7 and can be accepted as version 8.
            state.pending->expectedVersion = state.cached.version;
            state.pending->requiresResolution = false;
        }
        co_return;
    }

    QCoro::Task<> discardPending(QString accountScopeKey) override
    {
        throwIfFailing();
        states[accountScopeKey].pending.reset();
        co_return;
    }

    QMap<QString, UserProfileLocalState> states;
    std::exception_ptr failure;
    Gate loadGate;
    Gate queueGate;
    int loads = 0;
    QList<QDateTime> queuedTimes;

private:
    void throwIfFailing() const
    {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
};

// The profile resource: answers `serverProfile`, or throws `failure`.
class FakeProfileApi final : public ProfileApi
{
public:
    bool isConfigured() const override { return configured; }

    QCoro::Task<UserProfile> getProfile() override
    {
        ++gets;
        co_await gate.passed();
        if (failure) {
            std::rethrow_exception(failure);
        }
        // Read after the gate, so a profile changed while the call waits is the one returned.
        co_return UserProfile(serverProfile);
    }

    QCoro::Task<UserProfile> updateProfile(std::optional<QString>, qint64, QString, MeasurementSystem) override
    {
        throw StateError(QStringLiteral("the profile card pushes through the sync service"));
        // Never reached, but a co_return makes this function a coroutine, so the error comes out
        // when the task is awaited rather than from the call itself.
        co_return UserProfile(serverProfile);
    }

    void close() override {}

    bool configured = true;
    UserProfile serverProfile;
    std::exception_ptr failure;
    Gate gate;
    int gets = 0;
};

// The profile sync engine over a FakeUserProfileRepository: a queued edit is
// accepted as the server's next version, or, with `conflictWith` set, meets
// that server profile and waits for the user; `failure` ends a run instead.
// Runs wait at `gate`.
class FakeProfileSyncService final : public ProfileSyncService
{
public:
    // The store is shared so that a test can queue edits in it and see what a run did to them.
    explicit FakeProfileSyncService(std::shared_ptr<FakeUserProfileRepository> store)
        : _store(std::move(store))
    {
    }

    bool isConfigured() const override { return configured; }

    QCoro::Task<ProfileSyncResult> synchronize(QString accountScopeKey) override
    {
        runs << accountScopeKey;
        co_await gate.passed();
        if (failure) {
            std::rethrow_exception(failure);
        }
        // A copy taken after the gate: it includes edits queued during the wait, and it keeps the
        // pending edit readable below after the store has cleared or marked its own.
        const std::optional<UserProfileLocalState> state =
            _store->states.contains(accountScopeKey) ? std::optional(_store->states.value(accountScopeKey))
                                                     : std::nullopt;
        // Nothing is pushed in these cases: no state or no edit gives NoPending, and an edit still
        // awaiting resolution gives Conflict again.
        if (!state || !state->pending || state->pending->requiresResolution) {
            co_return ProfileSyncResult{
                state && state->pending ? ProfileSyncResultKind::Conflict : ProfileSyncResultKind::NoPending,
                std::nullopt, state};
        }
        // Recorded before the outcome is known, so edits that meet a conflict are listed too.
        pushed << *state->pending;
        if (conflictWith) {
            auto recording = _store->recordConflict(accountScopeKey, state->pending->operationId, *conflictWith);
            co_await std::move(recording);
            // Read from the store again, because the earlier copy lacks the conflict mark and the
            // server's profile.
            co_return ProfileSyncResult{ProfileSyncResultKind::Conflict, std::nullopt,
                                        _store->states.value(accountScopeKey)};
        }
        UserProfile accepted = state->pending->applyTo(state->cached);
        // The new version follows from the edit alone: one that expects version 4 is accepted as
        // 5, with no comparison against the cached version.
        accepted.version = state->pending->expectedVersion + 1;
        auto accepting = _store->acceptRemoteResult(accountScopeKey, state->pending->operationId, accepted);
        co_await std::move(accepting);
        co_return ProfileSyncResult{ProfileSyncResultKind::Completed, accepted, std::nullopt};
    }

    QCoro::Task<> dispose() override { co_return; }

    bool configured = true;
    std::exception_ptr failure;
    std::optional<UserProfile> conflictWith;
    Gate gate;
    QStringList runs;
    QList<PendingUserProfileUpdate> pushed;

private:
    std::shared_ptr<FakeUserProfileRepository> _store;
};
