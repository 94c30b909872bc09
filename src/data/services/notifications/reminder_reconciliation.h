#pragma once

#include "domain/models/app_locale.h"
#include "domain/models/grill_event.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

class Clock;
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
                                        GrillEventNotificationService &eventReminders,
                                        FirstGrillEvents firstEvents);
