/*
 * Settles grill event conflicts one at a time against the store's watched list. A resolution
 * claims the single slot _resolvingEventId, runs the store write and the sync in a free coroutine
 * that holds no reference to the view model, then frees the slot if the view model still exists.
 * Both the list and the slot report through changed(). load() has to deliver a list before
 * resolve() can work, because an unlisted event is refused.
 */
#include "ui/planner/view_models/grill_event_conflicts_view_model.h"

#include "core/settle.h"
#include "data/services/sync/grill_event_sync_lifecycle.h"

#include <algorithm>
#include <functional>

namespace {

// Applies the choice in the store, then syncs when the lifecycle can. Runs to
// its end with the collaborators alone, whether or not the view model stays.
QCoro::Task<GrillEventConflictResolutionResult>
applyConflictChoice(std::shared_ptr<GrillEventSyncRepository> repository,
                    std::shared_ptr<GrillEventSyncLifecycle> lifecycle, QString eventId,
                    GrillEventConflictChoice choice)
{
    using Result = GrillEventConflictResolutionResult;
    bool applied = true;
    try {
        if (choice == GrillEventConflictChoice::KeepLocal) {
            co_await repository->resolveConflictWithLocal(eventId);
        } else {
            co_await repository->resolveConflictWithRemote(eventId);
        }
    } catch (...) {
        // A choice the store did not take ends as Failed before any sync is tried.
        applied = false;
    }
    if (!applied) {
        co_return Result::Failed;
    }
    // From here on the choice is stored, so a sync that cannot run or throws gives SavedForRetry,
    // not Failed.
    if (!lifecycle->canSync()) {
        co_return Result::SavedForRetry;
    }
    std::optional<GrillEventSyncResult> synced;
    try {
        synced = co_await lifecycle->syncNow();
    } catch (...) {
        co_return Result::SavedForRetry;
    }
    co_return synced ? Result::Synchronized : Result::SavedForRetry;
}

} // namespace

GrillEventConflictsViewModel::GrillEventConflictsViewModel(std::shared_ptr<GrillEventSyncRepository> repository,
                                                           std::shared_ptr<GrillEventSyncLifecycle> lifecycle,
                                                           QObject *parent)
    : QObject(parent)
    , _repository(std::move(repository))
    , _lifecycle(std::move(lifecycle))
{
}

GrillEventConflictsViewModel::~GrillEventConflictsViewModel()
{
    _conflicts.cancel();
}

void GrillEventConflictsViewModel::load()
{
    // bind_front keeps its own shared_ptr copy, so the callable itself keeps the repository alive.
    _conflicts.load(this, std::bind_front(&GrillEventSyncRepository::watchConflicts, _repository),
                    [this] { Q_EMIT changed(); });
}

void GrillEventConflictsViewModel::dispose()
{
    _conflicts.cancel();
}

bool GrillEventConflictsViewModel::lists(const QString &eventId) const
{
    return std::ranges::any_of(conflicts(),
                               [&eventId](const GrillEventConflict &listed) { return listed.eventId == eventId; });
}

void GrillEventConflictsViewModel::finishResolving(const QString &eventId)
{
    if (_resolvingEventId == eventId) {
        _resolvingEventId.reset();
        Q_EMIT changed();
    }
}

QCoro::Task<GrillEventConflictResolutionResult> GrillEventConflictsViewModel::resolve(GrillEventConflict conflict,
                                                                                      GrillEventConflictChoice choice)
{
    using Result = GrillEventConflictResolutionResult;
    // The slot is taken below before the first co_await, so a second call made during the wait
    // stops here.
    if (_resolvingEventId || !lists(conflict.eventId)) {
        co_return Result::Failed;
    }
    const QString eventId = conflict.eventId;
    _resolvingEventId = eventId;
    Q_EMIT changed();

    // The collaborators stay alive to the end even when this view model goes.
    auto resolved = co_await settle(this, applyConflictChoice(_repository, _lifecycle, eventId, choice));
    // The result moves into a local first, because `this` may be destroyed by now and no member
    // may be touched until gone() has been asked.
    const Result result = resolved.take();
    if (!resolved.gone()) {
        finishResolving(eventId);
    }
    co_return result;
}

GrillEventConflictsViewModel *createGrillEventConflictsViewModel(std::shared_ptr<GrillEventSyncRepository> repository,
                                                                 std::shared_ptr<GrillEventSyncLifecycle> lifecycle,
                                                                 QObject *owner)
{
    // resolve() uses both pointers without checking them again, so a missing one has to stop here.
    if (!repository || !lifecycle) {
        return nullptr;
    }
    auto *model = new GrillEventConflictsViewModel(std::move(repository), std::move(lifecycle), owner);
    model->load();
    return model;
}
