#pragma once

#include "data/services/notifications/notification_status.h"
#include "domain/models/app_locale.h"
#include "domain/models/cook_timer.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <vector>

// Expiry notifications of the manual cook timers, scheduled at each timer's
// deadline so they appear while the application is closed too.
class CookTimerNotificationService
{
public:
    virtual ~CookTimerNotificationService() = default;

    // Prepares the platform once; every later call gets the first call's result.
    virtual QCoro::Task<CookTimerNotificationStatus> initialize() = 0;
    // Initializes and reports ready (or the initialization's unsupported or failed).
    virtual QCoro::Task<CookTimerNotificationStatus> requestAuthorization() = 0;
    virtual CookTimerNotificationStatus notificationStatus() const = 0;

    // Schedules the timer's expiry notification at its deadline; a deadline not
    // after now does nothing.
    virtual QCoro::Task<> schedule(AppLocale locale, QString sessionTitle, CookTimer timer) = 0;
    // Cancels the timer's notification; a timer with none pending is no error.
    virtual QCoro::Task<> cancel(QString timerId) = 0;
    // Schedules, in order, every timer whose deadline is after `now`; cancels nothing.
    virtual QCoro::Task<> reconcile(AppLocale locale, QDateTime now, QString sessionTitle,
                                    std::vector<CookTimer> timers) = 0;
};
