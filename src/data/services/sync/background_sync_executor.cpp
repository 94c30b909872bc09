/*
 * Runs one background sync for the signed-in account and reduces it to a single outcome. run()
 * checks that accounts are configured and leaves the work to runSyncs(), which takes favorites,
 * collections, profile and grill events in turn. An exception ends that sequence at once, and
 * outcomeOf() translates it.
 */
#include "data/services/sync/background_sync_executor.h"

#include "data/services/auth/auth_gateway.h"
#include "data/services/http/sync_exception.h"
#include "data/services/profile/profile_sync_service.h"
#include "data/services/sync/favorite_sync_service.h"
#include "data/services/sync/grill_event_sync_service.h"
#include "data/services/sync/recipe_collection_sync_service.h"

BackgroundSyncExecutor::BackgroundSyncExecutor(BackgroundSyncExecutorDeps deps) : _deps(std::move(deps)) {}

QCoro::Task<BackgroundSyncOutcome> BackgroundSyncExecutor::run()
{
    // The profile service's answer stands for the whole run: without it, not even the gateway is
    // initialized.
    if (!_deps.profile->isConfigured()) {
        co_return BackgroundSyncOutcome::Disabled;
    }
    std::exception_ptr failure;
    try {
        // The await has to stay inside the try block, since that is where a failure of runSyncs()
        // surfaces.
        co_return co_await runSyncs();
    } catch (...) {
        failure = std::current_exception();
    }
    co_return outcomeOf(failure);
}

QCoro::Task<BackgroundSyncOutcome> BackgroundSyncExecutor::runSyncs()
{
    co_await _deps.gateway->initialize();
    const std::optional<AuthSession> session = _deps.gateway->currentSession();
    if (!session) {
        co_return BackgroundSyncOutcome::SignedOut;
    }
    const QString scope = session->accountScopeKey();
    // All stores switch before the first sync starts. This matters most for favorites, whose
    // synchronize() is given no scope.
    for (const auto &activate : _deps.activateAccountScope) {
        co_await activate(scope);
    }
    co_await _deps.favorites->synchronize();
    co_await _deps.collections->synchronize(scope);
    const ProfileSyncResult profile = co_await _deps.profile->synchronize(scope);
    // Returning here leaves the grill events unsynced in this run, while favorites and collections
    // are already done.
    if (profile.kind == ProfileSyncResultKind::Conflict) {
        co_return BackgroundSyncOutcome::UserActionRequired;
    }
    const GrillEventSyncResult grillEvents = co_await _deps.grillEvents->synchronize(scope);
    if (grillEvents.kind == GrillEventSyncResultKind::Conflict) {
        co_return BackgroundSyncOutcome::UserActionRequired;
    }
    co_return BackgroundSyncOutcome::Completed;
}

BackgroundSyncOutcome BackgroundSyncExecutor::outcomeOf(std::exception_ptr failure)
{
    // Every client of the account API, the collections' and the profile's
    // included, reports through a SyncException family.
    try {
        // Rethrowing is the way to get at the type behind an exception_ptr; the pointer must not
        // be null.
        std::rethrow_exception(failure);
    } catch (const SyncException &error) {
        // For example, a profile request answered with 503 arrives as Unavailable and asks for a
        // retry, while a 401 arrives as Unauthenticated and needs the user.
        switch (error.kind()) {
        case SyncErrorKind::Unavailable:
            return BackgroundSyncOutcome::RetryRequested;
        case SyncErrorKind::DeviceRevoked:
        case SyncErrorKind::Forbidden:
        case SyncErrorKind::Unauthenticated:
            return BackgroundSyncOutcome::UserActionRequired;
        case SyncErrorKind::Conflict:
        case SyncErrorKind::Protocol:
            return BackgroundSyncOutcome::Failed;
        }
    } catch (...) {
    }
    // Exceptions outside the SyncException family end up here through the empty handler above.
    return BackgroundSyncOutcome::Failed;
}
