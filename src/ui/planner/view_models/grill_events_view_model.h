#pragma once

#include "data/repositories/grill_event_repository.h"
#include "domain/models/grill_event.h"
#include "core/settle.h"
#include "ui/planner/view_models/watched_list.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>
#include <vector>

class Clock;

// What an update or a deletion of an event came to; a failure is kept as
// writeFailure().
enum class GrillEventWriteResult { Done, Failed };

// The grill events of the current account scope, as the store delivers them,
// with their create, update and delete. A failed read keeps the last list;
// writes are not serialised, and the last write that failed is kept.
class GrillEventsViewModel : public QObject
{
    Q_OBJECT
public:
    // What update() changes; an absent value keeps the event's own.
    struct Update
    {
        std::optional<int> cookingCapacity = std::nullopt;
        std::optional<std::vector<GrillEventGrill>> grills = std::nullopt;
        std::optional<QString> name = std::nullopt;
        std::optional<int> preparationCapacity = std::nullopt;
        std::optional<GrillEvent::StationNames> preparationStationNames = std::nullopt;
        std::optional<GrillEvent::GrillAssignments> recipeGrillAssignments = std::nullopt;
        std::optional<GrillEvent::ZoneAssignments> recipeGrillZoneAssignments = std::nullopt;
        std::optional<QStringList> recipeIds = std::nullopt;
        std::optional<bool> reminderEnabled = std::nullopt;
        std::optional<QDateTime> servingAtUtc = std::nullopt;
        // The preparation capacity is replaced as a whole: without a new one
        // it and the station names are cleared; with one, the names given or none.
        bool replacePreparationCapacity = false;
    };

    GrillEventsViewModel(std::shared_ptr<GrillEventRepository> store, std::shared_ptr<const Clock> clock,
                         QObject *parent = nullptr);
    ~GrillEventsViewModel() override;

    // Loading, Ready or Failed.
    LoadState state() const { return _events.state(); }
    std::optional<Failure> failure() const { return _events.failure(); }
    const std::vector<GrillEvent> &events() const { return _events.items(); }

    // (Re)subscribes to the store's events.
    void load();
    // Why the last write that failed did (none before any).
    std::optional<Failure> writeFailure() const { return _writeFailure; }
    // A new event from these values, its reminder off, as the store saved
    // it; none when it could not be saved.
    QCoro::Task<std::optional<GrillEvent>> create(GrillEventRepository::NewEvent values);
    // Saves a copy of `event` with the given values, updated now; a value the
    // event refuses fails like the store.
    QCoro::Task<GrillEventWriteResult> update(GrillEvent event, Update changes);
    QCoro::Task<GrillEventWriteResult> remove(QString eventId);
    void dispose();

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<GrillEventRepository> _store;
    std::shared_ptr<const Clock> _clock;
    // Keeps a write's failure and tells the listeners.
    void keepWriteFailure(Failure failure);
    // What a settled update or deletion came to; endWrite() also keeps its
    // failure, and is called only while the view model is still there.
    static GrillEventWriteResult writeResultOf(const Settled<> &write);
    GrillEventWriteResult endWrite(const Settled<> &write);

    WatchedList<GrillEvent> _events;
    std::optional<Failure> _writeFailure;
};

// The copy update() saves: `event` with `changes`, updated at `now`.
GrillEvent updatedGrillEvent(const GrillEvent &event, const GrillEventsViewModel::Update &changes,
                             const QDateTime &now);
