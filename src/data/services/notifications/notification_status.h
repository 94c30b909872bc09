#pragma once

// How far cook-timer notifications and reminders can be scheduled. This
// service produces notRequested, ready and failed; the other values belong to
// the roles, and every check treats them as stated.
enum class CookTimerNotificationStatus { notRequested, ready, approximate, denied, unsupported, failed };

// How far probe alerts can be shown.
enum class TemperatureProbeAlertNotificationStatus { notRequested, ready, denied, unsupported, failed };
