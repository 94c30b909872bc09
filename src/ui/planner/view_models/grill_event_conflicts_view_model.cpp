#include "ui/planner/view_models/grill_event_conflicts_view_model.h"

#include "data/services/sync/grill_event_sync_lifecycle.h"

#include <QPointer>

#include <algorithm>
#include <functional>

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
    if (_resolvingEventId || !lists(conflict.eventId)) {
        co_return Result::Failed;
    }
    const QString eventId = conflict.eventId;
    _resolvingEventId = eventId;
    Q_EMIT changed();

    // The collaborators stay alive to the end even when this view model goes.
    const QPointer<GrillEventConflictsViewModel> self(this);
    const auto repository = _repository;
    const auto lifecycle = _lifecycle;
    const auto finish = [self, eventId](Result result) {
        if (self) {
            self->finishResolving(eventId);
        }
        return result;
    };

    bool applied = true;
    try {
        if (choice == GrillEventConflictChoice::KeepLocal) {
            co_await repository->resolveConflictWithLocal(eventId);
        } else {
            co_await repository->resolveConflictWithRemote(eventId);
        }
    } catch (...) {
        applied = false;
    }
    if (!applied) {
        co_return finish(Result::Failed);
    }
    if (!lifecycle->canSync()) {
        co_return finish(Result::SavedForRetry);
    }
    std::optional<GrillEventSyncResult> synced;
    try {
        synced = co_await lifecycle->syncNow();
    } catch (...) {
        co_return finish(Result::SavedForRetry);
    }
    co_return finish(synced ? Result::Synchronized : Result::SavedForRetry);
}

GrillEventConflictsViewModel *createGrillEventConflictsViewModel(std::shared_ptr<GrillEventSyncRepository> repository,
                                                                 std::shared_ptr<GrillEventSyncLifecycle> lifecycle,
                                                                 QObject *owner)
{
    if (!repository || !lifecycle) {
        return nullptr;
    }
    auto *model = new GrillEventConflictsViewModel(std::move(repository), std::move(lifecycle), owner);
    model->load();
    return model;
}
