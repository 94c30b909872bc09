#pragma once

#include <QPointer>

#include "domain/models/app_locale.h"
#include "domain/models/grill_event.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <vector>

class Clock;
class GrillEventRepository;
class GrillEventNotificationService;
class TimingPlanNotificationService;
class TimingPlanRepository;

// The grill events of the scope active at start-up (the store's first list),
// or none while no grill event store is registered.
using FirstGrillEvents = std::function<QCoro::Task<std::vector<GrillEvent>>()>;

// Brings the scheduled reminders in line with the stored data at start-up:
// the plans' reminders from the first list of every stored plan, then, with
// those plans, the events' reminders (the time read anew for each). A failure
// ends the step and reaches the caller, who ignores it.
QCoro::Task<> reconcileStartupReminders(AppLocale locale, const Clock &clock, TimingPlanRepository &plans,
                                        TimingPlanNotificationService &planReminders,
                                        GrillEventNotificationService &eventReminders, FirstGrillEvents firstEvents);

// The first list `events` delivers: the grill events of the scope active now.
// With `giveUpWith`, the wait fails with a StateError once that object is
// destroyed (a shut-down that comes before the store delivered).
FirstGrillEvents firstGrillEventsOf(std::shared_ptr<GrillEventRepository> events, QPointer<QObject> giveUpWith = {});

// Brings the pending event reminders in line with the events of the scope
// active now (after a sync took changes from the server), timed with the
// stored plans. A failure ends the step and reaches the caller.
QCoro::Task<> reconcileEventReminders(AppLocale locale, const Clock &clock, TimingPlanRepository &plans,
                                      GrillEventNotificationService &eventReminders, FirstGrillEvents firstEvents);
