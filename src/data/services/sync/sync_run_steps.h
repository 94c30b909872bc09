#pragma once

#include "core/async.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The steps every sync engine takes in the same way: the queue is pushed in
// bounded batches, then the server's changes are pulled page by page under
// the stored cursor. The engines supply the store and client calls.
namespace syncrun {

inline constexpr int operationsPerBatch = 100;
inline constexpr int batchesPerRun = 10;
inline constexpr int pagesPerRun = 100;

template<typename Operation>
QStringList operationIdsOf(const QList<Operation> &operations)
{
    QStringList ids;
    ids.reserve(operations.size());
    for (const Operation &operation : operations) {
        ids << operation.operationId;
    }
    return ids;
}

// What pushing the queue did.
struct PushOutcome
{
    int acknowledged = 0;
    bool conflict = false; // a batch ended in a conflict; pushing stopped there
};

template<typename Operation>
struct PushSteps
{
    std::function<QCoro::Task<QList<Operation>>(int)> readPending;
    std::function<QCoro::Task<>(QStringList)> markAttempted;
    // Sends one batch, checks the answer and acknowledges it; the number
    // acknowledged, or none when the batch ended in a conflict.
    std::function<QCoro::Task<std::optional<int>>(QList<Operation>)> sendBatch;
};

// Up to batchesPerRun batches of up to operationsPerBatch operations, oldest
// first; each batch is marked attempted before it is sent. A short batch ends
// the pushing; what is left after the last batch stays queued.
template<typename Operation>
QCoro::Task<PushOutcome> pushQueue(PushSteps<Operation> steps)
{
    PushOutcome outcome;
    for (int batch = 0; batch < batchesPerRun; ++batch) {
        QList<Operation> operations = co_await steps.readPending(operationsPerBatch);
        if (operations.isEmpty()) {
            break;
        }
        const qsizetype read = operations.size();
        co_await steps.markAttempted(operationIdsOf(operations));
        const std::optional<int> acknowledged = co_await steps.sendBatch(std::move(operations));
        if (!acknowledged) {
            outcome.conflict = true;
            break;
        }
        outcome.acknowledged += *acknowledged;
        if (read < operationsPerBatch) {
            break;
        }
    }
    co_return outcome;
}

template<typename Page>
struct PullSteps
{
    std::function<QCoro::Task<std::optional<QString>>()> storedCursor;
    std::function<QCoro::Task<Page>(std::optional<QString>)> fetchPage;
    // Applies the page's changes and stores its next cursor, as one write.
    std::function<QCoro::Task<>(Page)> applyPage;
    // Throws the engine's protocol error with the message.
    std::function<void(const QString &)> fail;
    QString cursorStalledMessage;
    QString pageLimitMessage;
};

// Pulls from the stored cursor until a page reports no more; returns the
// number of changes applied. A page that reports more under the cursor it was
// asked with is refused before anything of it is applied, and so is the run
// that would need more than pagesPerRun pages.
template<typename Page>
QCoro::Task<int> pullChanges(PullSteps<Page> steps)
{
    std::optional<QString> cursor = co_await steps.storedCursor();
    int pulled = 0;
    for (int page = 0; page < pagesPerRun; ++page) {
        Page received = co_await steps.fetchPage(cursor);
        if (received.hasMore && cursor && received.nextCursor == *cursor) {
            steps.fail(steps.cursorStalledMessage);
        }
        const qsizetype changes = received.changes.size();
        const bool hasMore = received.hasMore;
        QString next = received.nextCursor;
        co_await steps.applyPage(std::move(received));
        pulled += int(changes);
        if (!hasMore) {
            co_return pulled;
        }
        cursor = std::move(next);
    }
    steps.fail(steps.pageLimitMessage);
    co_return pulled;
}

// Waits for a run that may still be going to end, whichever way: an engine's
// disposal, after its client is closed. The run's callers have its error.
template<typename T>
QCoro::Task<> awaitEnd(SharedTask<T> run)
{
    if (!run.isValid()) {
        co_return;
    }
    try {
        co_await run.get();
    } catch (...) {
    }
}

} // namespace syncrun
