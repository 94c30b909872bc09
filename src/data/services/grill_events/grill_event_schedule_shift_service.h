#pragma once

#include "domain/models/app_locale.h"
#include "domain/models/grill_event.h"
#include "domain/models/timing_plan.h"
#include "domain/services/multi_recipe_timing_engine.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <memory>
#include <vector>

class GrillEventNotificationService;
class GrillEventRepository;

// What happened to the event's reminder when the event moved.
enum class GrillEventShiftReminderOutcome {
    Unchanged,          // the reminder is off; only the event moved
    Rescheduled,        // the reminder was handed over at the new recommended start
    SchedulingFailed,   // the event moved, but scheduling its reminder failed
    Disabled,           // the new recommended start has passed: the reminder was switched off and cancelled
    CancellationFailed, // the reminder was switched off, but cancelling its notification failed
};

struct GrillEventScheduleShiftResult
{
    GrillEventShiftReminderOutcome reminder;
};

// Moves a whole grill event later when the day runs late: the serving time
// and every phase follow, and the event's reminder is rescheduled at the new
// cautious start, or switched off when even that start has passed. Keeps no
// state between calls.
class GrillEventScheduleShiftService
{
public:
    GrillEventScheduleShiftService(std::shared_ptr<GrillEventRepository> events,
                                   std::shared_ptr<GrillEventNotificationService> notifications);

    // Throws ArgumentError "delayMinutes" outside 1 … 180 before anything is
    // read or saved. The moved event is scheduled over `plans` before it is
    // saved: an invalid event or plan, or a failed save, reaches the caller
    // and this call has saved nothing. A failed notification call after the
    // save becomes the outcome.
    QCoro::Task<GrillEventScheduleShiftResult> shift(int delayMinutes, GrillEvent event, AppLocale locale,
                                                     QDateTime now, std::vector<TimingPlan> plans);

private:
    std::shared_ptr<GrillEventRepository> _events;
    std::shared_ptr<GrillEventNotificationService> _notifications;
    MultiRecipeTimingEngine _engine; // stateless
};
