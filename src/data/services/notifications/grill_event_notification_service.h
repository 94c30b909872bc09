#pragma once

#include "data/services/notifications/notification_status.h"
#include "domain/models/app_locale.h"
#include "domain/models/grill_event.h"
#include "domain/models/timing_plan.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <vector>

// The reminder that a grill event should begin.
class GrillEventNotificationService
{
public:
    virtual ~GrillEventNotificationService() = default;

    virtual QCoro::Task<CookTimerNotificationStatus> requestAuthorization() = 0;

    // Schedules the event's reminder at `startAt` under the same rules as a plan's.
    virtual QCoro::Task<> scheduleGrillEvent(GrillEvent event, AppLocale locale, QDateTime startAt) = 0;
    virtual QCoro::Task<> cancelGrillEvent(QString eventId) = 0;
    // Brings the pending event reminders in line with `events`, timed with `plans`.
    virtual QCoro::Task<> reconcileGrillEvents(std::vector<GrillEvent> events, AppLocale locale, QDateTime now,
                                               std::vector<TimingPlan> plans) = 0;
};
