#include "ui/planner/view_models/grill_events_view_model.h"

#include "core/clock.h"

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

QCoro::Task<GrillEvent> GrillEventsViewModel::create(GrillEventRepository::NewEvent values)
{
    const auto store = _store;
    co_return co_await store->create(std::move(values));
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

QCoro::Task<> GrillEventsViewModel::update(GrillEvent event, Update changes)
{
    const auto store = _store;
    GrillEvent updated = updatedGrillEvent(event, changes, _clock->nowUtc());
    co_await store->save(std::move(updated));
}

QCoro::Task<> GrillEventsViewModel::remove(QString eventId)
{
    const auto store = _store;
    co_await store->deleteEvent(std::move(eventId));
}

void GrillEventsViewModel::dispose()
{
    _events.cancel();
}
