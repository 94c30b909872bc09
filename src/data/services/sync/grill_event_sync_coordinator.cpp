/*
 * Runs the grill event sync for one account scope at a time: register the device, push through
 * sendBatch, then pull pages into the store. synchronize guards the shared pair _running and
 * _runningScope, which together tell whether a caller may join, must wait or can start. A version
 * conflict does not end the run as an error; sendBatch reports it as an empty optional, and run
 * still pulls before returning kind Conflict. Other errors leave the run and reach the callers
 * that await it.
 */
#include "data/services/sync/grill_event_sync_coordinator.h"

#include "core/clock.h"
#include "data/repositories/device_identity_repository.h"
#include "data/repositories/grill_event_repository.h"
#include "data/services/sync/http/http_grill_event_sync_api.h"
#include "data/services/sync/sync_run_steps.h"

namespace {

[[noreturn]] void failGrillEventProtocol(const QString &message)
{
    throw GrillEventSyncProtocolException(message);
}

void verifyPushResults(const QList<PendingGrillEventOperation> &sent, const QList<GrillEventPushResult> &results)
{
    // Checked first because the loop reads results at each index of sent.
    if (results.size() != sent.size()) {
        failGrillEventProtocol(QStringLiteral("Grill event push response is incomplete."));
    }
    for (qsizetype i = 0; i < sent.size(); ++i) {
        const PendingGrillEventOperation &operation = sent[i];
        const GrillEventPushResult &result = results[i];
        // The deleted flag must agree with the operation kind: true for DeleteEvent and false for
        // any other kind, so an update answered as deleted is rejected.
        if (result.operationId != operation.operationId || result.kind != operation.kind
            || result.eventId != operation.eventId
            || result.deleted != (operation.kind == GrillEventOperationKind::DeleteEvent)) {
            failGrillEventProtocol(QStringLiteral("Grill event push response does not match the request."));
        }
    }
}

} // namespace

GrillEventSyncCoordinator::GrillEventSyncCoordinator(std::shared_ptr<GrillEventSyncRepository> store,
                                                     std::shared_ptr<DeviceIdentityRepository> devices,
                                                     std::unique_ptr<HttpGrillEventSyncApi> api,
                                                     std::shared_ptr<UuidSource> ids, QString platform)
    : _store(std::move(store))
    , _devices(std::move(devices))
    , _api(std::move(api))
    , _ids(std::move(ids))
    , _platform(std::move(platform))
{
}

GrillEventSyncCoordinator::~GrillEventSyncCoordinator() = default;

QCoro::Task<GrillEventSyncResult> GrillEventSyncCoordinator::synchronize(QString accountScopeKey)
{
    // A run for another scope ends first, whichever way.
    while (_running.isValid() && !_running.isDone() && _runningScope != accountScopeKey) {
        // The copy keeps the awaited run in hand even if another caller replaces _running
        // meanwhile.
        const SharedTask<GrillEventSyncResult> other = _running;
        try {
            co_await other.get();
        } catch (...) {
            // That run's callers have its error.
        }
    }
    // A run still going at this point has the requested scope, so joining it is right. Nothing
    // suspends between the loop's last test and the assignment, which keeps runs from overlapping.
    if (!_running.isValid() || _running.isDone()) {
        _runningScope = accountScopeKey;
        _running = SharedTask<GrillEventSyncResult>(run(accountScopeKey));
    }
    const SharedTask<GrillEventSyncResult> running = _running;
    co_return co_await running.get();
}

QCoro::Task<> GrillEventSyncCoordinator::dispose()
{
    // The client is closed before the wait; awaiting first would leave it open for the whole
    // remaining run.
    _api->close();
    co_await syncrun::awaitEnd(_running);
}

QCoro::Task<std::optional<int>> GrillEventSyncCoordinator::sendBatch(QString deviceId,
                                                                     QList<PendingGrillEventOperation> operations)
{
    const QString batchId = _ids->next();
    bool conflict = false;
    int acknowledged = 0;
    try {
        QList<GrillEventPushResult> results = co_await _api->push(batchId, deviceId, operations);
        verifyPushResults(operations, results);
        // Taken now because the next statement moves results away.
        acknowledged = int(results.size());
        co_await _store->acknowledgeOperations(std::move(results));
    } catch (const GrillEventSyncConflict &) {
        // co_await is not allowed in a catch handler, so the store work for a conflict waits until
        // after it. Errors of other types pass through and skip that work.
        conflict = true;
    }
    if (!conflict) {
        co_return acknowledged;
    }
    // The whole batch is marked, not just one operation: if five were sent and the server refused
    // the batch, all five ids go to resolution.
    co_await _store->markOperationsForResolution(syncrun::operationIdsOf(operations));
    // This has to happen before run reaches its pull, whose storedCursor step reads the cursor
    // from the store.
    co_await _store->clearSyncCursor();
    // The empty value stands for a conflict, which a count of 0 could not express.
    co_return std::nullopt;
}

QCoro::Task<GrillEventSyncResult> GrillEventSyncCoordinator::run(QString accountScopeKey)
{
    const QString deviceId = co_await _devices->getOrCreateDeviceIdForAccountScope(accountScopeKey);
    // Outside any catch: unlike the favorites sync, a refused registration is not answered with a
    // new device id but ends the run before anything is pushed.
    co_await _api->registerDevice(deviceId, _platform);

    syncrun::PushSteps<PendingGrillEventOperation> push{
        .readPending = [this](int limit) { return _store->getPendingOperations(limit); },
        .markAttempted = [this](QStringList ids) { return _store->markOperationsAttempted(std::move(ids)); },
        .sendBatch = [this, deviceId](QList<PendingGrillEventOperation> operations) {
            return sendBatch(deviceId, std::move(operations));
        }};
    const syncrun::PushOutcome pushed = co_await syncrun::pushQueue(std::move(push));

    // After a conflict this check is skipped, so operations still pending do not prevent the pull
    // that the resolution needs.
    if (!pushed.conflict) {
        // More than a run may push (or an event edited while its batch was in
        // flight): pulling now could meet those edits, so the next run goes first.
        const QList<PendingGrillEventOperation> left = co_await _store->getPendingOperations(1);
        if (!left.isEmpty()) {
            failGrillEventProtocol(QStringLiteral("Grill event push exceeded the safety batch limit."));
        }
    }

    syncrun::PullSteps<GrillEventChangePage> pull{
        .storedCursor = [this] { return _store->getSyncCursor(); },
        .fetchPage = [this, deviceId](std::optional<QString> cursor) { return _api->pull(std::move(cursor), deviceId); },
        .applyPage = [this](GrillEventChangePage page) {
            return _store->applyRemoteChanges(std::move(page.changes), std::move(page.nextCursor));
        },
        .fail = failGrillEventProtocol,
        .cursorStalledMessage = QStringLiteral("Grill event cursor did not advance."),
        .pageLimitMessage = QStringLiteral("Grill event pull exceeded the safety page limit.")};
    const int pulled = co_await syncrun::pullChanges(std::move(pull));

    // A conflict changes only the kind; both counts are still reported, so a Conflict result can
    // carry a pulled count above zero.
    co_return GrillEventSyncResult{.kind = pushed.conflict ? GrillEventSyncResultKind::Conflict
                                                           : GrillEventSyncResultKind::Synchronized,
                                   .pushed = pushed.acknowledged,
                                   .pulled = pulled};
}
