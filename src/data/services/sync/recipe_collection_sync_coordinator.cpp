/*
 * Runs one collection sync from start to end: device id, registration, push, then pull, each step
 * waiting for the one before. The shared step helpers drive the batches and pages, while this
 * class supplies the store and client calls. An exception from any step ends the run and reaches
 * every caller waiting on it through the shared task.
 */
#include "data/services/sync/recipe_collection_sync_coordinator.h"

#include "core/clock.h"
#include "data/repositories/device_identity_repository.h"
#include "data/repositories/recipe_collection_repository.h"
#include "data/services/sync/http/http_recipe_collection_sync_api.h"
#include "data/services/sync/sync_run_steps.h"

namespace {

// Has to throw: the pull loop would otherwise go on to apply the page it has just refused.
[[noreturn]] void failCollectionProtocol(const QString &message)
{
    throw FavoriteSyncProtocolException(message);
}

void verifyPushResults(const QList<PendingRecipeCollectionOperation> &sent,
                       const QList<RecipeCollectionPushResult> &results)
{
    // The size check comes first because the loop below indexes both lists by the same position.
    // Results in another order are refused even if the set is complete, and a recipe id present on
    // one side only counts as a mismatch.
    if (results.size() != sent.size()) {
        failCollectionProtocol(QStringLiteral("Recipe collection push response is incomplete."));
    }
    for (qsizetype i = 0; i < sent.size(); ++i) {
        const PendingRecipeCollectionOperation &operation = sent[i];
        const RecipeCollectionPushResult &result = results[i];
        if (result.operationId != operation.operationId || result.kind != operation.kind
            || result.collectionId != operation.collectionId || result.recipeId != operation.recipeId) {
            failCollectionProtocol(QStringLiteral("Recipe collection push response does not match the request."));
        }
    }
}

} // namespace

RecipeCollectionSyncCoordinator::RecipeCollectionSyncCoordinator(std::shared_ptr<RecipeCollectionRepository> store,
                                                                 std::shared_ptr<DeviceIdentityRepository> devices,
                                                                 std::unique_ptr<HttpRecipeCollectionSyncApi> api,
                                                                 std::shared_ptr<UuidSource> ids, QString platform)
    : _store(std::move(store))
    , _devices(std::move(devices))
    , _api(std::move(api))
    , _ids(std::move(ids))
    , _platform(std::move(platform))
{
}

RecipeCollectionSyncCoordinator::~RecipeCollectionSyncCoordinator() = default;

QCoro::Task<> RecipeCollectionSyncCoordinator::synchronize(QString accountScopeKey)
{
    // Only a missing or finished run is replaced, so a joining call's scope key goes unused. The
    // local copy keeps this caller on its own run even if a later call replaces the member.
    if (!_running.isValid() || _running.isDone()) {
        _running = SharedTask<>(run(std::move(accountScopeKey)));
    }
    const SharedTask<> running = _running;
    co_await running.get();
}

QCoro::Task<> RecipeCollectionSyncCoordinator::dispose()
{
    // Closing comes before the wait, and the wait is needed because the run still uses this object
    // and its client.
    _api->close();
    co_await syncrun::awaitEnd(_running);
}

QCoro::Task<std::optional<int>>
RecipeCollectionSyncCoordinator::sendBatch(QString deviceId, QList<PendingRecipeCollectionOperation> operations)
{
    const QString batchId = _ids->next();
    // The operations are passed as a copy, since they are needed again to check the answer. If the
    // push or the check throws, nothing is acknowledged, although the batch is already marked
    // attempted.
    const QList<RecipeCollectionPushResult> results = co_await _api->push(batchId, deviceId, operations);
    verifyPushResults(operations, results);
    co_await _store->acknowledgeOperations(syncrun::operationIdsOf(results));
    co_return int(results.size());
}

QCoro::Task<> RecipeCollectionSyncCoordinator::run(QString accountScopeKey)
{
    const QString deviceId = co_await _devices->getOrCreateDeviceIdForAccountScope(accountScopeKey);
    co_await _api->registerDevice(deviceId, _platform);

    syncrun::PushSteps<PendingRecipeCollectionOperation> push{
        .readPending = [this](int limit) { return _store->getPendingOperations(limit); },
        .markAttempted = [this](QStringList ids) { return _store->markOperationsAttempted(std::move(ids)); },
        .sendBatch = [this, deviceId](QList<PendingRecipeCollectionOperation> operations) {
            return sendBatch(deviceId, std::move(operations));
        }};
    // With 250 queued operations that are acknowledged as they go, this sends 100, 100 and 50, and
    // the short third batch ends the pushing. A conflict arrives here as an exception, so the pull
    // below is not reached.
    co_await syncrun::pushQueue(std::move(push));

    syncrun::PullSteps<RecipeCollectionChangePage> pull{
        .storedCursor = [this] { return _store->getSyncCursor(); },
        .fetchPage = [this, deviceId](std::optional<QString> cursor) { return _api->pull(std::move(cursor), deviceId); },
        .applyPage = [this](RecipeCollectionChangePage page) {
            // Changes and cursor go to the store in one call, so a run that fails on a later page
            // resumes after the last page applied.
            return _store->applyRemoteChanges(std::move(page.changes), std::move(page.nextCursor));
        },
        .fail = failCollectionProtocol,
        .cursorStalledMessage = QStringLiteral("Recipe collection cursor did not advance."),
        .pageLimitMessage = QStringLiteral("Recipe collection pull exceeded the safety page limit.")};
    co_await syncrun::pullChanges(std::move(pull));
}
