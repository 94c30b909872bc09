/*
 * Two stateless subclasses whose overrides are coroutines that drop their arguments and finish
 * without awaiting anything, so the calls need no particular order and a scheduled reminder leaves
 * nothing behind to cancel.
 */
#pragma once

// Reminder services for the planner's benchmarks: every request succeeds at
// once and nothing is shown.

#include "data/services/notifications/grill_event_notification_service.h"
#include "data/services/notifications/timing_plan_notification_service.h"

class QuietPlanReminders final : public TimingPlanNotificationService
{
public:
    // Gives the same status as requestAuthorization(), whichever is called first.
    QCoro::Task<CookTimerNotificationStatus> initialize() override { co_return CookTimerNotificationStatus::Ready; }
    QCoro::Task<CookTimerNotificationStatus> requestAuthorization() override
    {
        co_return CookTimerNotificationStatus::Ready;
    }
    // The co_return is what makes this body a coroutine; with empty braces no task would be
    // returned, which is undefined behaviour.
    QCoro::Task<> scheduleTimingPlan(AppLocale, TimingPlan, QDateTime) override { co_return; }
    QCoro::Task<> cancelTimingPlan(QString) override { co_return; }
    QCoro::Task<> reconcileTimingPlans(AppLocale, QDateTime, std::vector<TimingPlan>) override { co_return; }
};

class QuietEventReminders final : public GrillEventNotificationService
{
public:
    QCoro::Task<CookTimerNotificationStatus> requestAuthorization() override
    {
        co_return CookTimerNotificationStatus::Ready;
    }
    QCoro::Task<> scheduleGrillEvent(GrillEvent, AppLocale, QDateTime) override { co_return; }
    QCoro::Task<> cancelGrillEvent(QString) override { co_return; }
    // Both lists are taken by value, so passing an lvalue still costs a copy although the body
    // ignores it.
    QCoro::Task<> reconcileGrillEvents(std::vector<GrillEvent>, AppLocale, QDateTime, std::vector<TimingPlan>) override
    {
        co_return;
    }
};
