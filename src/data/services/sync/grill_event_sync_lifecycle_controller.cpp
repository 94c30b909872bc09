/*
 * Keeps event syncs in step with the account session, one run at a time. initialize() joins the
 * coordinator; when a switch has settled, scopeSettled() publishes a status and starts syncNow(),
 * which hands its callers the one run held in _running. runSync() does the work and publishes the
 * outcome. dispose() raises _disposed first, which silences publish() and turns later calls away,
 * then waits out the switch and the run. After a settle(this, ...) no member may be touched until
 * gone() has been ruled out.
 */
#include "data/services/sync/grill_event_sync_lifecycle_controller.h"

#include "core/settle.h"
#include "data/repositories/grill_event_progress_repository.h"
#include "data/services/account_scope/account_scope_coordinator.h"
#include "data/services/sync/grill_event_sync_service.h"
#include "data/services/sync/http/grill_event_sync_errors.h"

namespace {

// Needs a non-null failure, since it is rethrown to get its type back. Only the grill event family
// is told apart, by kind: a 401 arrives as Unauthenticated and becomes SignInRequired. Everything
// else drops out of the try block and ends as Failed.
GrillEventSyncStatus statusOfFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const GrillEventSyncException &error) {
        switch (error.kind()) {
        case SyncErrorKind::Unavailable:
            return GrillEventSyncStatus::Unavailable;
        case SyncErrorKind::DeviceRevoked:
            return GrillEventSyncStatus::DeviceRevoked;
        case SyncErrorKind::Forbidden:
            return GrillEventSyncStatus::Forbidden;
        case SyncErrorKind::Unauthenticated:
            return GrillEventSyncStatus::SignInRequired;
        case SyncErrorKind::Conflict: // at device registration
        case SyncErrorKind::Protocol:
            return GrillEventSyncStatus::Failed;
        }
    } catch (...) {
        // A store error, or another client's.
    }
    return GrillEventSyncStatus::Failed;
}

} // namespace

GrillEventSyncLifecycleController::GrillEventSyncLifecycleController(GrillEventSyncLifecycleDependencies deps,
                                                                     QObject *parent)
    : QObject(parent)
    , _deps(std::move(deps))
{
}

GrillEventSyncLifecycleController::~GrillEventSyncLifecycleController() = default;

bool GrillEventSyncLifecycleController::canSync() const
{
    // Speaks for this moment only: neither a switch under way nor a remembered _switchFailure
    // counts here, so syncNow() can still wait or fail after a true.
    return !_disposed && _deps.sync->isConfigured() && _activeScope.has_value();
}

void GrillEventSyncLifecycleController::publish(GrillEventSyncStatus status)
{
    // _status starts as Disabled, so a signed-out start without a sync engine publishes Disabled
    // and emits nothing.
    if (_disposed || status == _status) {
        return;
    }
    // Stored before the signal, so a watcher that reads status() from its callback sees the new
    // value.
    _status = status;
    Q_EMIT statusChanged(status);
}

Subscription GrillEventSyncLifecycleController::watchStatus(QObject *context,
                                                            std::function<void(GrillEventSyncStatus)> onStatus)
{
    // Direct, so the callback runs inside publish(), before the controller takes its next step.
    // The present status is not delivered on subscribing; a watcher reads status() for that.
    const QMetaObject::Connection connection = connect(this, &GrillEventSyncLifecycleController::statusChanged, context,
                                                       std::move(onStatus), Qt::DirectConnection);
    return Subscription([connection] { QObject::disconnect(connection); });
}

QCoro::Task<> GrillEventSyncLifecycleController::initialize()
{
    if (_disposed || _initialized) {
        co_return;
    }
    // Set before the first wait: a second call made meanwhile returns at once, without waiting for
    // the scope.
    _initialized = true;
    AccountScopeParticipant participant;
    participant.context = this;
    // Every session change counts, a repeated one for the same account too:
    // it makes the follow-ups of the earlier ones stale.
    participant.requested = [this](const AccountScopeChange &) { ++_generation; };
    participant.drain = [this] { return waitForRunningSync(); };
    participant.enter = [this](AccountScopeChange change) { return enterScope(std::move(change)); };
    participant.settled = [this](const AccountScopeChange &change, std::exception_ptr failure) {
        scopeSettled(change, std::move(failure));
    };
    _participation = _deps.accountScope->join(std::move(participant));
    co_await _deps.accountScope->settled();
}

QCoro::Task<> GrillEventSyncLifecycleController::waitForRunningSync() const
{
    // Serves as the drain step of a switch and as the last wait of dispose(), so neither goes on
    // while runSync() still works in the old scope.
    return awaitQuietly(_running);
}

QCoro::Task<> GrillEventSyncLifecycleController::enterScope(AccountScopeChange change)
{
    // The coordinator has just switched the grill event store; its day
    // progress follows it.
    _deps.progress->activateAccountScope(change.scope);
    // Taken over only after the progress store accepted the scope; if that throws, the former
    // value stays. A sign-out carries no scope and empties it.
    _activeScope = change.scope;
    co_return;
}

void GrillEventSyncLifecycleController::scopeSettled(const AccountScopeChange &change, std::exception_ptr failure)
{
    if (_disposed) {
        return;
    }
    // Stored on success too: the null pointer clears an earlier failure, and syncNow() works
    // again.
    _switchFailure = failure;
    if (failure) {
        publish(GrillEventSyncStatus::Failed);
        return;
    }
    if (!change.scope) {
        publish(_deps.sync->isConfigured() ? GrillEventSyncStatus::SignedOut : GrillEventSyncStatus::Disabled);
        return;
    }
    // Without a sync engine Idle remains, because syncNow() then returns before it starts a run.
    publish(GrillEventSyncStatus::Idle);
    // The follow-up sync of this scope; its failure is in the status already.
    detach(syncNow(), [](std::exception_ptr) {});
}

QCoro::Task<std::optional<GrillEventSyncResult>> GrillEventSyncLifecycleController::syncNow()
{
    if (_disposed) {
        co_return std::nullopt;
    }
    // The outcome of the wait is not read here; a failed switch is known from _switchFailure.
    // Scope and _disposed are read afterwards, as both can change meanwhile.
    const auto switched = co_await settle(this, _deps.accountScope->settled());
    if (switched.gone() || _disposed) {
        co_return std::nullopt;
    }
    if (_switchFailure) {
        std::rethrow_exception(_switchFailure);
    }
    if (!_activeScope || !_deps.sync->isConfigured()) {
        co_return std::nullopt;
    }
    // No wait stands between this check and the assignment, so a second caller resumed after the
    // switch finds the first one's run and shares its result. A finished run is replaced by a new
    // one.
    if (!_running.isValid() || _running.isDone()) {
        publish(GrillEventSyncStatus::Synchronizing);
        _running = SharedTask<GrillEventSyncResult>(runSync(*_activeScope));
    }
    // A local copy, since _running may hold a later run by the time this one ends. No member is
    // used after the wait, so it needs no gone() check.
    const SharedTask<GrillEventSyncResult> running = _running;
    const GrillEventSyncResult result = co_await running.get();
    co_return result;
}

QCoro::Task<GrillEventSyncResult> GrillEventSyncLifecycleController::runSync(QString scope)
{
    // Keeps the service alive for its own coroutine, even if the controller goes first.
    const std::shared_ptr<GrillEventSyncService> sync = _deps.sync;
    auto synced = co_await settle(this, sync->synchronize(scope));
    if (synced.gone()) {
        co_return synced.take();
    }
    // The status comes first, then take() below passes the failure on to the callers of syncNow():
    // a 410 shows as DeviceRevoked and also reaches them as an exception.
    if (synced.failed()) {
        publish(statusOfFailure(synced.error()));
    }
    const GrillEventSyncResult result = synced.take();
    // Events moved or deleted elsewhere must not ring here at their old
    // times. Still part of the run, so no switch comes in between; a failure
    // leaves the reminders as they were and the run stands.
    if (result.pulled > 0 && _deps.reconcileEventReminders) {
        // The copy keeps the closure, and the services it captured, alive until its task ends,
        // even when the controller is destroyed meanwhile.
        const auto reconcile = _deps.reconcileEventReminders;
        const auto reconciled = co_await settle(this, reconcile());
        if (reconciled.gone()) {
            co_return result;
        }
    }
    // Last, so that watchers see the final status only after the reminders had their turn.
    publish(result.kind == GrillEventSyncResultKind::Conflict ? GrillEventSyncStatus::Conflict
                                                              : GrillEventSyncStatus::Synchronized);
    co_return result;
}

QCoro::Task<> GrillEventSyncLifecycleController::dispose()
{
    if (_disposed) {
        co_return;
    }
    // Before the first wait, so a run still under way publishes nothing more. A repeated dispose()
    // returns at once and does not wait.
    _disposed = true;
    ++_generation;
    _participation.cancel();
    const std::shared_ptr<AccountScopeCoordinator> accountScope = _deps.accountScope;
    const auto switched = co_await settle(this, accountScope->settled());
    if (switched.gone()) {
        co_return;
    }
    const auto drained = co_await settle(this, waitForRunningSync());
    if (drained.gone()) {
        co_return;
    }
    disconnect(this, &GrillEventSyncLifecycleController::statusChanged, nullptr, nullptr);
}
