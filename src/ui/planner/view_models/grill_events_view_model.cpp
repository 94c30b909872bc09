/*
 * Passes grill events between a repository and the listeners of `changed()`. The list comes from
 * the watch that `load()` starts, and the writes leave it alone. Each write is awaited through
 * `settle()`, then checks whether the view model is gone before touching a member; a failure that
 * still finds it there ends in `keepWriteFailure()`.
 */
#include "ui/planner/view_models/grill_events_view_model.h"

#include "core/clock.h"
#include "core/settle.h"

#include <functional>

GrillEventsViewModel::GrillEventsViewModel(std::shared_ptr<GrillEventRepository> store,
                                           std::shared_ptr<const Clock> clock, QObject *parent)
    : QObject(parent)
    , _store(std::move(store))
    , _clock(std::move(clock))
{
}

GrillEventsViewModel::~GrillEventsViewModel() = default;

void GrillEventsViewModel::load()
{
    _events.load(this, std::bind_front(&GrillEventRepository::watchEvents, _store), [this] { Q_EMIT changed(); });
}

void GrillEventsViewModel::keepWriteFailure(Failure failure)
{
    _writeFailure = std::move(failure);
    Q_EMIT changed();
}

QCoro::Task<std::optional<GrillEvent>> GrillEventsViewModel::create(GrillEventRepository::NewEvent values)
{
    // The copy lives in the coroutine frame and keeps the repository alive while the write is
    // suspended, even if the view model and its `_store` are destroyed meanwhile.
    const auto store = _store;
    auto created = co_await settle(this, store->create(std::move(values)));
    if (created.failed()) {
        // A write can also fail after the view model is gone; the failure is then dropped, as
        // there is no member left to keep it.
        if (!created.gone()) {
            keepWriteFailure(created.failure());
        }
        co_return std::nullopt;
    }
    co_return created.take();
}

GrillEvent updatedGrillEvent(const GrillEvent &event, const GrillEventsViewModel::Update &changes,
                             const QDateTime &now)
{
    GrillEvent::Changes copy;
    copy.cookingCapacity = changes.cookingCapacity;
    copy.grills = changes.grills;
    copy.name = changes.name;
    copy.recipeGrillAssignments = changes.recipeGrillAssignments;
    copy.recipeGrillZoneAssignments = changes.recipeGrillZoneAssignments;
    copy.recipeIds = changes.recipeIds;
    copy.reminderEnabled = changes.reminderEnabled;
    copy.servingAtUtc = changes.servingAtUtc;
    copy.updatedAtUtc = now.toUTC();
    // Replacing takes an absent value as a request to empty, not to keep. With the flag set,
    // capacity 3 without names gives 3 and an empty name map; no capacity clears it and ignores
    // names passed along.
    if (!changes.replacePreparationCapacity) {
        copy.preparationCapacity = changes.preparationCapacity;
        copy.preparationStationNames = changes.preparationStationNames;
    } else if (!changes.preparationCapacity) {
        copy.clearPreparationCapacity = true;
    } else {
        copy.preparationCapacity = changes.preparationCapacity;
        copy.preparationStationNames = changes.preparationStationNames.value_or(GrillEvent::StationNames{});
    }
    return event.copyWith(copy);
}

namespace {

// Saves the copy; a copy the event refuses fails as the save would.
QCoro::Task<> saveUpdatedGrillEvent(std::shared_ptr<GrillEventRepository> store, GrillEvent event,
                                    GrillEventsViewModel::Update changes, QDateTime now)
{
    // Built inside the coroutine so that an exception from the copy lands in the task and reaches
    // `settle()`, instead of escaping from `update()`.
    GrillEvent updated = updatedGrillEvent(event, changes, now);
    co_await store->save(std::move(updated));
}

} // namespace

QCoro::Task<GrillEventWriteResult> GrillEventsViewModel::update(GrillEvent event, Update changes)
{
    auto saving = saveUpdatedGrillEvent(_store, std::move(event), std::move(changes), _clock->nowUtc());
    auto saved = co_await settle(this, std::move(saving));
    // `endWrite()` may touch members, so it is out of reach here; the static `writeResultOf()`
    // needs no object and still reports how the write ended.
    if (saved.gone()) {
        co_return writeResultOf(saved);
    }
    co_return endWrite(saved);
}

QCoro::Task<GrillEventWriteResult> GrillEventsViewModel::remove(QString eventId)
{
    const auto store = _store;
    auto removed = co_await settle(this, store->deleteEvent(std::move(eventId)));
    if (removed.gone()) {
        co_return writeResultOf(removed);
    }
    co_return endWrite(removed);
}

GrillEventWriteResult GrillEventsViewModel::writeResultOf(const Settled<> &write)
{
    return write.failed() ? GrillEventWriteResult::Failed : GrillEventWriteResult::Done;
}

GrillEventWriteResult GrillEventsViewModel::endWrite(const Settled<> &write)
{
    if (write.failed()) {
        keepWriteFailure(write.failure());
    }
    return writeResultOf(write);
}

void GrillEventsViewModel::dispose()
{
    _events.cancel();
}
