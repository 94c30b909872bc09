/*
 * Puts one notification facility and one service over it into the registry. The facility object is
 * made during the call, while the service waits for its first lookup and only then takes the
 * facility and the Clock from the registry, so the Clock must be registered by that time.
 */
#include "data/services/notifications/notification_registration.h"

#include "core/clock.h"
#include "core/registry.h"
#include "data/services/notifications/dbus_notification_facility.h"
#include "data/services/notifications/local_cook_timer_notification_service.h"

void registerNotifications(Registry &registry, std::optional<QString> launchPayload, QStringList agentCommand)
{
    DbusNotificationFacility::Options options = DbusNotificationFacility::defaultOptions(std::move(launchPayload));
    // Read before agentCommand is moved into the options below; after the move its emptiness would
    // no longer tell whether a command was given.
    if (agentCommand.isEmpty()) {
        options.autostartFile.clear();
    }
    options.agentCommand = std::move(agentCommand);
    registry.value<LocalNotificationFacility>(
        std::make_shared<DbusNotificationFacility>(std::move(options)));
    registry.lazy<LocalCookTimerNotificationService>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<LocalCookTimerNotificationService>(r.get<LocalNotificationFacility>(),
                                                                   r.get<Clock>());
    });
    registry.alias<CookTimerNotificationService, LocalCookTimerNotificationService>();
    registry.alias<TimingPlanNotificationService, LocalCookTimerNotificationService>();
    registry.alias<GrillEventNotificationService, LocalCookTimerNotificationService>();
    registry.alias<TemperatureProbeAlertNotificationService, LocalCookTimerNotificationService>();
    registry.alias<NotificationLaunchIntentService, LocalCookTimerNotificationService>();
}
