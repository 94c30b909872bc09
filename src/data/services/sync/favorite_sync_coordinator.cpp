/*
 * Drives one favorites run as a fixed sequence: registerDevice yields the device id,
 * syncrun::pushQueue sends queued operations through sendBatch, then syncrun::pullChanges hands
 * the server's pages to the store. The same device id goes through push and pull, so both speak
 * for one registration. _running is the state shared between calls: synchronize starts or joins
 * it, and dispose awaits it after closing the client. Apart from the first registration conflict,
 * nothing here catches an error, so it reaches the callers.
 */
#include "data/services/sync/favorite_sync_coordinator.h"

#include "core/clock.h"
#include "data/repositories/favorite_repository.h"
#include "data/services/sync/http/http_favorite_sync_api.h"
#include "data/services/sync/sync_run_steps.h"

namespace {

// Also handed to the pull steps as their fail callback, so push and pull report a broken answer
// with the same exception type.
[[noreturn]] void failFavoriteProtocol(const QString &message)
{
    throw FavoriteSyncProtocolException(message);
}

void verifyPushResults(const QList<PendingFavoriteOperation> &sent, const QList<FavoritePushResult> &results)
{
    // The sizes must be equal before the loop, which indexes both lists with the same i.
    if (results.size() != sent.size()) {
        failFavoriteProtocol(QStringLiteral("Push response does not acknowledge every operation."));
    }
    for (qsizetype i = 0; i < sent.size(); ++i) {
        const PendingFavoriteOperation &operation = sent[i];
        const FavoritePushResult &result = results[i];
        // Matching goes by position: for sent operations A, B an answer of B, A fails at index 0
        // even though both ids are present.
        if (result.operationId != operation.operationId || result.recipeId != operation.recipeId
            || result.isFavorite != operation.isFavorite) {
            failFavoriteProtocol(QStringLiteral("Push response does not match the ordered request."));
        }
    }
}

} // namespace

FavoriteSyncCoordinator::FavoriteSyncCoordinator(std::shared_ptr<FavoriteRepository> store,
                                                 std::unique_ptr<HttpFavoriteSyncApi> api,
                                                 std::shared_ptr<UuidSource> ids, QString platform)
    : _store(std::move(store))
    , _api(std::move(api))
    , _ids(std::move(ids))
    , _platform(std::move(platform))
{
}

FavoriteSyncCoordinator::~FavoriteSyncCoordinator() = default;

QCoro::Task<FavoriteSyncReport> FavoriteSyncCoordinator::synchronize()
{
    // There is no suspension between this test and the assignment, so a second call cannot slip in
    // and start a parallel run.
    if (!_running.isValid() || _running.isDone()) {
        _running = SharedTask<FavoriteSyncReport>(run());
    }
    // A local copy keeps this caller on its own run, since a later call may replace _running once
    // that run is done.
    const SharedTask<FavoriteSyncReport> running = _running;
    co_return co_await running.get();
}

QCoro::Task<> FavoriteSyncCoordinator::dispose()
{
    _api->close();
    co_await syncrun::awaitEnd(_running);
}

QCoro::Task<QString> FavoriteSyncCoordinator::registerDevice()
{
    QString deviceId = co_await _store->getOrCreateDeviceId();
    bool conflict = false;
    try {
        co_await _api->registerDevice(deviceId, _platform);
    } catch (const FavoriteSyncConflict &) {
        // Only a flag is set here because co_await is not allowed inside a catch handler; the
        // rotation follows after it.
        conflict = true;
    }
    if (conflict) {
        // The id is another account's: this scope takes a new one (and pulls
        // from the beginning); a second refusal ends the run.
        deviceId = co_await _store->rotateDeviceIdentity();
        co_await _api->registerDevice(deviceId, _platform);
    }
    co_return deviceId;
}

QCoro::Task<std::optional<int>> FavoriteSyncCoordinator::sendBatch(QString deviceId,
                                                                   QList<PendingFavoriteOperation> operations)
{
    const QString batchId = _ids->next();
    const QList<FavoritePushResult> results = co_await _api->pushFavorites(batchId, deviceId, operations);
    // Must come before the acknowledgement: a mismatch throws, so the store is never told that
    // these operations went through.
    verifyPushResults(operations, results);
    co_await _store->acknowledgeOperations(syncrun::operationIdsOf(results));
    // The optional is needed for the signature the push steps share with the grill event sync;
    // this engine always returns a count.
    co_return int(results.size());
}

QCoro::Task<FavoriteSyncReport> FavoriteSyncCoordinator::run()
{
    const QString deviceId = co_await registerDevice();

    syncrun::PushSteps<PendingFavoriteOperation> push{
        .readPending = [this](int limit) { return _store->getPendingOperations(limit); },
        .markAttempted = [this](QStringList ids) { return _store->markOperationsAttempted(std::move(ids)); },
        .sendBatch = [this, deviceId](QList<PendingFavoriteOperation> operations) {
            return sendBatch(deviceId, std::move(operations));
        }};
    const syncrun::PushOutcome pushed = co_await syncrun::pushQueue(std::move(push));

    syncrun::PullSteps<FavoriteChangePage> pull{
        .storedCursor = [this] { return _store->getSyncCursor(); },
        .fetchPage = [this, deviceId](std::optional<QString> cursor) {
            return _api->getFavoriteChanges(std::move(cursor), deviceId);
        },
        .applyPage = [this](FavoriteChangePage page) {
            return _store->applyRemoteChanges(std::move(page.changes), std::move(page.nextCursor));
        },
        .fail = failFavoriteProtocol,
        .cursorStalledMessage = QStringLiteral("The sync cursor did not advance while more pages were reported."),
        .pageLimitMessage = QStringLiteral("Favorite pull exceeded the safety page limit.")};
    const int pulled = co_await syncrun::pullChanges(std::move(pull));

    co_return FavoriteSyncReport{.pushed = pushed.acknowledged, .pulled = pulled, .disabled = false};
}
