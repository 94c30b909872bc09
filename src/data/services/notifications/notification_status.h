#pragma once

// How far cook-timer notifications and reminders can be scheduled. This
// service produces notRequested, ready and failed; the other values belong to
// the roles, and every check treats them as stated.
enum class CookTimerNotificationStatus { NotRequested, Ready, Approximate, Denied, Unsupported, Failed };

// How far probe alerts can be shown.
enum class TemperatureProbeAlertNotificationStatus { NotRequested, Ready, Denied, Unsupported, Failed };
