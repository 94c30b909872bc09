#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Registry;

// Registers the desktop notification facility (DbusNotificationFacility as
// LocalNotificationFacility, over the session bus, with `launchPayload` as the
// notification that started this run) and the one
// LocalCookTimerNotificationService over it and the registered Clock, under
// CookTimerNotificationService, TimingPlanNotificationService,
// GrillEventNotificationService, TemperatureProbeAlertNotificationService and
// NotificationLaunchIntentService. Nothing touches the bus before the first
// notification operation.
// `agentCommand` starts the notification agent when it is not on the bus;
// empty, none is started and no autostart entry is written.
void registerNotifications(Registry &registry, std::optional<QString> launchPayload, QStringList agentCommand);
