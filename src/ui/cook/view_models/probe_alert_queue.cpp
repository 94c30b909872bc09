/*
 * Chains each channel's operations by letting a new one await the shared task stored before it, so
 * the hash needs to hold only the last task per channel.
 */
#include "ui/cook/view_models/probe_alert_queue.h"

#include "core/settle.h"

namespace {

QCoro::Task<> runAfter(SharedTask<> previous, std::function<QCoro::Task<>()> operation)
{
    co_await awaitQuietly(std::move(previous));
    co_await operation();
}

} // namespace

QCoro::Task<> ProbeAlertQueue::enqueue(const QString &channelKey, std::function<QCoro::Task<>()> operation)
{
    SharedTask<> shared(runAfter(_queued.value(channelKey).task, std::move(operation)));
    const quint64 id = ++_nextId;
    _queued.insert(channelKey, {id, shared});
    detach(forget(channelKey, id, shared), [](std::exception_ptr) {});
    return shared.get();
}

QCoro::Task<> ProbeAlertQueue::forget(QString channelKey, quint64 id, SharedTask<> operation)
{
    auto done = co_await settle(this, awaitQuietly(std::move(operation)));
    // With ids 1 and 2 queued for one channel, the end of 1 finds id 2 stored and leaves the
    // entry.
    if (!done.gone() && _queued.value(channelKey).id == id) {
        _queued.remove(channelKey);
    }
}
