/*
 * Moves an event's serving time, stores the moved copy with one save and then brings its reminder
 * into line. The timing engine runs on the moved copy first, and the start it yields picks the
 * path when the reminder is on. On each path the save is awaited before any notification call, so
 * a failed save leaves the notifications untouched, while a failed notification call becomes an
 * outcome and the save stands.
 */
#include "data/services/grill_events/grill_event_schedule_shift_service.h"

#include "core/errors.h"
#include "data/repositories/grill_event_repository.h"
#include "data/services/notifications/grill_event_notification_service.h"

// A call given a braced or closure temporary becomes a task in its own
// statement before it is awaited: g++ 12 destroys such a temporary twice
// inside a co_await expression.

GrillEventScheduleShiftService::GrillEventScheduleShiftService(
    std::shared_ptr<GrillEventRepository> events, std::shared_ptr<GrillEventNotificationService> notifications)
    : _events(std::move(events))
    , _notifications(std::move(notifications))
{
}

QCoro::Task<GrillEventScheduleShiftResult> GrillEventScheduleShiftService::shift(int delayMinutes, GrillEvent event,
                                                                                 AppLocale locale, QDateTime now,
                                                                                 std::vector<TimingPlan> plans)
{
    if (delayMinutes < 1 || delayMinutes > 180) {
        throw ArgumentError(QStringLiteral("delayMinutes"), QStringLiteral("must be between 1 and 180"));
    }
    const QDateTime nowUtc = now.toUTC();
    const GrillEvent shifted = event.copyWith(
        {.servingAtUtc = event.servingAtUtc().addSecs(qint64(delayMinutes) * 60), .updatedAtUtc = nowUtc});
    // Scheduled before anything is saved: a failure here changes nothing.
    const QDateTime start = _engine.buildEvent(shifted, plans).conservative().startWithBuffer();

    if (!shifted.reminderEnabled()) {
        co_await _events->save(shifted);
        co_return GrillEventScheduleShiftResult{GrillEventShiftReminderOutcome::Unchanged};
    }
    // The comparison is strict: a start equal to nowUtc counts as passed and takes the switch-off
    // path below.
    if (start > nowUtc) {
        co_await _events->save(shifted);
        try {
            // The event is already saved with its reminder on, so a failure here reaches the
            // caller only as the outcome.
            co_await _notifications->scheduleGrillEvent(shifted, locale, start);
        } catch (...) {
            co_return GrillEventScheduleShiftResult{GrillEventShiftReminderOutcome::SchedulingFailed};
        }
        co_return GrillEventScheduleShiftResult{GrillEventShiftReminderOutcome::Rescheduled};
    }
    // The cleared flag and the new serving time go into the same save, so the stored event has its
    // reminder off even when the cancellation below fails.
    auto save = _events->save(shifted.copyWith({.reminderEnabled = false}));
    co_await std::move(save);
    try {
        co_await _notifications->cancelGrillEvent(shifted.eventId());
    } catch (...) {
        co_return GrillEventScheduleShiftResult{GrillEventShiftReminderOutcome::CancellationFailed};
    }
    co_return GrillEventScheduleShiftResult{GrillEventShiftReminderOutcome::Disabled};
}
