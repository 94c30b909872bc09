#pragma once

#include "core/load_state.h"
#include "data/repositories/grill_event_repository.h"
#include "domain/models/grill_event_sync.h"
#include "ui/planner/view_models/watched_list.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class GrillEventSyncLifecycle;

// Which side of a conflicting grill event the user keeps.
enum class GrillEventConflictChoice { KeepLocal, UseRemote };

// How a resolution ended: applied and synced; applied here only, waiting for
// the next sync (none could run, or it failed); or not applied at all.
enum class GrillEventConflictResolutionResult { Synchronized, SavedForRetry, Failed };

// The grill events changed both here and on another device, as the store
// lists them (newest change first), and the user's choice for one of them at
// a time. A resolved conflict leaves the list through the store's watch.
class GrillEventConflictsViewModel : public QObject
{
    Q_OBJECT
public:
    GrillEventConflictsViewModel(std::shared_ptr<GrillEventSyncRepository> repository,
                                 std::shared_ptr<GrillEventSyncLifecycle> lifecycle, QObject *parent = nullptr);
    ~GrillEventConflictsViewModel() override;

    // Loading until the first list, Ready with each list, Failed after a
    // failed read (the last list stays, and the next list makes it Ready).
    LoadState state() const { return _conflicts.state(); }
    std::optional<Failure> failure() const { return _conflicts.failure(); }
    const std::vector<GrillEventConflict> &conflicts() const { return _conflicts.items(); }

    // The event whose resolution is running, if any.
    const std::optional<QString> &resolvingEventId() const { return _resolvingEventId; }
    bool isResolving(const GrillEventConflict &conflict) const { return _resolvingEventId == conflict.eventId; }

    // (Re)subscribes to the store's conflicts.
    void load();

    // Applies `choice` to `conflict` in the store, then syncs when the
    // lifecycle can. Failed at once, without touching the store, while
    // another resolution runs or when the conflict is no longer listed.
    QCoro::Task<GrillEventConflictResolutionResult> resolve(GrillEventConflict conflict,
                                                            GrillEventConflictChoice choice);

    void dispose();

Q_SIGNALS:
    void changed();

private:
    bool lists(const QString &eventId) const;
    // Ends the running resolution when it is still the one of `eventId`.
    void finishResolving(const QString &eventId);

    std::shared_ptr<GrillEventSyncRepository> _repository;
    std::shared_ptr<GrillEventSyncLifecycle> _lifecycle;
    WatchedList<GrillEventConflict> _conflicts;
    std::optional<QString> _resolvingEventId;
};

// The conflicts view model the planner shows, owned by `owner` and loading;
// none when the store's sync side or the sync lifecycle is missing (a build
// without an account configuration), so no conflict section ever shows there.
GrillEventConflictsViewModel *createGrillEventConflictsViewModel(std::shared_ptr<GrillEventSyncRepository> repository,
                                                                 std::shared_ptr<GrillEventSyncLifecycle> lifecycle,
                                                                 QObject *owner);
