#pragma once

#include <QString>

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
void registerNotifications(Registry &registry, std::optional<QString> launchPayload);
