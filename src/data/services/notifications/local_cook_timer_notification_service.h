#pragma once

#include "core/async.h"
#include "data/services/notifications/cook_timer_notification_service.h"
#include "data/services/notifications/grill_event_notification_service.h"
#include "data/services/notifications/local_notification_facility.h"
#include "data/services/notifications/notification_launch_intent_service.h"
#include "data/services/notifications/temperature_probe_alert_notification_service.h"
#include "data/services/notifications/timing_plan_notification_service.h"

#include <memory>

class Clock;

// The notification ids: the first four bytes of SHA-256 of each key text,
// big-endian, top bit cleared. A timer's key is its id alone.
int notificationIdForTimer(const QString &timerId);
int notificationIdForTimingPlan(const QString &recipeId);
int notificationIdForGrillEvent(const QString &eventId);
int notificationIdForProbeTarget(const QString &sessionId, const QString &channelKey);

// The application's one bridge to the platform's notifications, published
// under all five roles. It keeps its facility and clock alive: work that ends
// after the application has let go of them (a deleted event's reminder
// cancelled while the window closes) still finds them.
class LocalCookTimerNotificationService final : public CookTimerNotificationService,
                                                public TimingPlanNotificationService,
                                                public GrillEventNotificationService,
                                                public TemperatureProbeAlertNotificationService,
                                                public NotificationLaunchIntentService
{
public:
    LocalCookTimerNotificationService(std::shared_ptr<LocalNotificationFacility> facility,
                                      std::shared_ptr<const Clock> clock);
    ~LocalCookTimerNotificationService() override;

    // Sets the facility up once: ready, or failed (the error is swallowed).
    QCoro::Task<CookTimerNotificationStatus> initialize() override;
    QCoro::Task<CookTimerNotificationStatus> requestAuthorization() override;
    CookTimerNotificationStatus notificationStatus() const override { return _status; }

    QCoro::Task<> schedule(AppLocale locale, QString sessionTitle, CookTimer timer) override;
    QCoro::Task<> cancel(QString timerId) override;
    QCoro::Task<> reconcile(AppLocale locale, QDateTime now, QString sessionTitle,
                            std::vector<CookTimer> timers) override;

    QCoro::Task<> scheduleTimingPlan(AppLocale locale, TimingPlan plan, QDateTime startAt) override;
    QCoro::Task<> cancelTimingPlan(QString recipeId) override;
    QCoro::Task<> reconcileTimingPlans(AppLocale locale, QDateTime now, std::vector<TimingPlan> plans) override;

    QCoro::Task<> scheduleGrillEvent(GrillEvent event, AppLocale locale, QDateTime startAt) override;
    QCoro::Task<> cancelGrillEvent(QString eventId) override;
    QCoro::Task<> reconcileGrillEvents(std::vector<GrillEvent> events, AppLocale locale, QDateTime now,
                                       std::vector<TimingPlan> plans) override;

    QCoro::Task<TemperatureProbeAlertNotificationStatus> initializeProbeAlerts() override;
    QCoro::Task<TemperatureProbeAlertNotificationStatus> requestProbeAlertAuthorization() override;
    TemperatureProbeAlertNotificationStatus probeAlertNotificationStatus() const override { return _probeStatus; }
    QCoro::Task<> showProbeTargetReached(QString channelKey, QString channelName, AppLocale locale,
                                         QString recipeTitle, QString sessionId, double currentCelsius,
                                         double targetCelsius) override;
    QCoro::Task<> showProbeTargetApproaching(QString channelKey, QString channelName, AppLocale locale,
                                             QString recipeTitle, QString sessionId, double currentCelsius,
                                             double targetCelsius) override;
    QCoro::Task<> showProbeTargetBatteryLow(QString channelKey, QString channelName, AppLocale locale,
                                            QString recipeTitle, QString sessionId, double targetCelsius) override;
    QCoro::Task<> showProbeTargetMonitoringInterrupted(QString channelKey, QString channelName, AppLocale locale,
                                                       QString recipeTitle, QString sessionId,
                                                       double targetCelsius) override;
    QCoro::Task<> cancelProbeTargetAlert(QString channelKey, QString sessionId) override;

    QCoro::Task<> initializeNotificationLaunchIntents() override;
    Stream<LocalNotificationLaunchIntent> watchNotificationLaunchIntents() override;

private:
    struct LaunchChannel;
    struct Reminder
    {
        NotificationContent content;
        QDateTime startAt;
    };

    QCoro::Task<CookTimerNotificationStatus> runInitialization();
    QCoro::Task<> runLaunchInitialization();
    void handleNotificationResponse(const NotificationResponse &response);

    // Schedules a plan's or an event's reminder unless the status forbids it
    // or its start is not in the future.
    QCoro::Task<> scheduleReminder(Reminder reminder);
    // Cancels the pending ids that are not wanted and either carry
    // `payloadPrefix` or are known, then schedules the wanted in order.
    QCoro::Task<> applyReminders(QString payloadPrefix, QSet<int> known, std::vector<Reminder> wanted);
    // A facility call of the timer side: a failure sets the status to failed
    // and is passed on.
    QCoro::Task<> timerSide(QCoro::Task<> call);
    QCoro::Task<> cancelId(int id);
    QCoro::Task<> showProbeTargetNotification(QString channelKey, QString sessionId, QString title, QString body);

    std::shared_ptr<LocalNotificationFacility> _facility;
    std::shared_ptr<const Clock> _clock;
    CookTimerNotificationStatus _status = CookTimerNotificationStatus::NotRequested;
    TemperatureProbeAlertNotificationStatus _probeStatus = TemperatureProbeAlertNotificationStatus::NotRequested;
    SharedTask<CookTimerNotificationStatus> _initialization;
    SharedTask<> _launchInitialization;
    std::shared_ptr<LaunchChannel> _launchChannel;
};
