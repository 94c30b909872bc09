#pragma once

#include "data/services/notifications/notification_status.h"
#include "domain/models/app_locale.h"
#include "domain/models/timing_plan.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <vector>

// The reminder that a timing plan should begin.
class TimingPlanNotificationService
{
public:
    virtual ~TimingPlanNotificationService() = default;

    virtual QCoro::Task<CookTimerNotificationStatus> initialize() = 0;
    virtual QCoro::Task<CookTimerNotificationStatus> requestAuthorization() = 0;

    // Schedules the plan's reminder at `startAt`: nothing when its reminder is
    // off, scheduling is not ready, or `startAt` is not in the future.
    virtual QCoro::Task<> scheduleTimingPlan(AppLocale locale, TimingPlan plan, QDateTime startAt) = 0;
    virtual QCoro::Task<> cancelTimingPlan(QString recipeId) = 0;
    // Brings the pending plan reminders in line with `plans`.
    virtual QCoro::Task<> reconcileTimingPlans(AppLocale locale, QDateTime now, std::vector<TimingPlan> plans) = 0;
};
