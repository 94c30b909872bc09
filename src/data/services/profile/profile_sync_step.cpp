/*
 * Runs the profile's share of a sync pass: the queued edit is pushed through the engine, then the
 * server's profile is read into the store. syncNow() finds the signed-in scope and calls
 * synchronize(), which announces its success with a signal; a failure is announced by syncNow()
 * and then rethrown. Both await through settle() and ask gone() before they emit.
 */
#include "data/services/profile/profile_sync_step.h"

#include "core/settle.h"
#include "data/repositories/user_profile_repository.h"
#include "data/services/auth/auth_gateway.h"
#include "data/services/profile/profile_api.h"

namespace {

// A free function holding its own shared pointers, so that it never reaches through the step
// object while suspended.
QCoro::Task<ProfileSyncResult> pushThenReadProfile(std::shared_ptr<UserProfileRepository> store,
                                                   std::shared_ptr<ProfileApi> api,
                                                   std::shared_ptr<ProfileSyncService> sync, QString scope)
{
    ProfileSyncResult result = co_await sync->synchronize(scope);
    if (result.kind == ProfileSyncResultKind::Conflict) {
        co_return result;
    }
    // Read after the push, so that the stored copy reflects an edit just accepted. It is read with
    // nothing pending too, which brings in changes made elsewhere.
    UserProfile server = co_await api->getProfile();
    co_await store->saveRemote(scope, std::move(server));
    co_return result;
}

} // namespace

ProfileSyncStep::ProfileSyncStep(std::shared_ptr<UserProfileRepository> store, std::shared_ptr<ProfileApi> api,
                                 std::shared_ptr<ProfileSyncService> sync, std::shared_ptr<AuthGateway> gateway)
    : _store(std::move(store))
    , _api(std::move(api))
    , _sync(std::move(sync))
    , _gateway(std::move(gateway))
{
}

ProfileSyncStep::~ProfileSyncStep() = default;

bool ProfileSyncStep::isConfigured() const
{
    return _api->isConfigured() && _sync->isConfigured();
}

QCoro::Task<ProfileSyncResult> ProfileSyncStep::synchronize(QString accountScopeKey)
{
    auto syncing = co_await settle(this, pushThenReadProfile(_store, _api, _sync, accountScopeKey));
    ProfileSyncResult result = syncing.take();
    // A conflict gets here as well, so the signal does not prove that the edit was accepted.
    if (!syncing.gone()) {
        Q_EMIT synchronized(accountScopeKey);
    }
    co_return result;
}

QCoro::Task<> ProfileSyncStep::dispose()
{
    co_return;
}

QCoro::Task<> ProfileSyncStep::syncNow()
{
    if (!isConfigured()) {
        co_return;
    }
    const std::optional<AuthSession> session = _gateway->currentSession();
    if (!session) {
        co_return;
    }
    // Kept in a local, so that syncFailed names the scope that was synced even if the session
    // changes meanwhile.
    const QString scope = session->accountScopeKey();
    auto syncing = co_await settle(this, synchronize(scope));
    if (syncing.failed() && !syncing.gone()) {
        Q_EMIT syncFailed(scope, syncing.failure());
    }
    syncing.rethrowFailure();
}
