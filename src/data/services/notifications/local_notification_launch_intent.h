#pragma once

#include <QString>

#include <optional>
#include <variant>

// What a selected notification asks the application to open. Each kind holds
// the one identifier of its payload.
struct CookTimerNotificationLaunchIntent
{
    QString timerId;
    bool operator==(const CookTimerNotificationLaunchIntent &) const = default;
};

struct ProbeTargetNotificationLaunchIntent
{
    QString sessionId;
    bool operator==(const ProbeTargetNotificationLaunchIntent &) const = default;
};

struct TimingPlanNotificationLaunchIntent
{
    QString recipeId;
    bool operator==(const TimingPlanNotificationLaunchIntent &) const = default;
};

struct GrillEventNotificationLaunchIntent
{
    QString eventId;
    bool operator==(const GrillEventNotificationLaunchIntent &) const = default;
};

using LocalNotificationLaunchIntent =
    std::variant<CookTimerNotificationLaunchIntent, ProbeTargetNotificationLaunchIntent,
                 TimingPlanNotificationLaunchIntent, GrillEventNotificationLaunchIntent>;

// The intent of a payload ("cook-timer:", "probe-target:", "timing-plan:" or
// "grill-event:" and an identifier of 1 to 128 ASCII letters, digits, ".", "_"
// or "-", the first a letter or digit), or none. Compared exactly: nothing is
// trimmed and letter case counts.
std::optional<LocalNotificationLaunchIntent> parseLocalNotificationLaunchIntent(const std::optional<QString> &payload);
