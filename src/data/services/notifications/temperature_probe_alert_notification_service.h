/*
 * Declares the interface through which core-temperature alerts are prepared, shown and withdrawn.
 * Preparing and asking for authorization report a status, and the show calls then take the texts'
 * parts as plain values. A channel key and a session id together name the alert to replace or
 * cancel.
 */
#pragma once

#include "data/services/notifications/notification_status.h"
#include "domain/models/app_locale.h"

#include <QCoro/QCoroTask>
#include <QString>

// Core-temperature alerts, shown at once. The four alerts of one probe
// channel in one cook share a slot: a new one replaces the last.
class TemperatureProbeAlertNotificationService
{
public:
    virtual ~TemperatureProbeAlertNotificationService() = default;

    // The strings of these tasks are taken by value, so a coroutine keeps its own copies while it
    // is suspended and the caller's may go away.
    virtual QCoro::Task<TemperatureProbeAlertNotificationStatus> initializeProbeAlerts() = 0;
    virtual QCoro::Task<TemperatureProbeAlertNotificationStatus> requestProbeAlertAuthorization() = 0;
    // Answers at once, without a task to await.
    virtual TemperatureProbeAlertNotificationStatus probeAlertNotificationStatus() const = 0;

    virtual QCoro::Task<> showProbeTargetReached(QString channelKey, QString channelName, AppLocale locale,
                                                 QString recipeTitle, QString sessionId, double currentCelsius,
                                                 double targetCelsius) = 0;
    virtual QCoro::Task<> showProbeTargetApproaching(QString channelKey, QString channelName, AppLocale locale,
                                                     QString recipeTitle, QString sessionId, double currentCelsius,
                                                     double targetCelsius) = 0;
    // Takes no current temperature, and neither does the interruption alert: their texts mention
    // only the target.
    virtual QCoro::Task<> showProbeTargetBatteryLow(QString channelKey, QString channelName, AppLocale locale,
                                                    QString recipeTitle, QString sessionId, double targetCelsius) = 0;
    virtual QCoro::Task<> showProbeTargetMonitoringInterrupted(QString channelKey, QString channelName,
                                                               AppLocale locale, QString recipeTitle,
                                                               QString sessionId, double targetCelsius) = 0;
    // Needs no kind of alert: the four share one slot, so the channel and session are enough.
    virtual QCoro::Task<> cancelProbeTargetAlert(QString channelKey, QString sessionId) = 0;
};
