/*
 * Turns the payload text of a selected notification into a typed launch intent. The prefix picks
 * the variant's alternative, and the rest must pass the identifier rule; an absent payload, an
 * unknown prefix or a bad identifier gives no intent.
 */
#include "data/services/notifications/local_notification_launch_intent.h"

#include <QRegularExpression>

namespace {

// The whole text, not a prefix of it: anchoredPattern's end does not match
// before a final line break.
bool isSafeNotificationIdentifier(const QString &text)
{
    static const QRegularExpression rule(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9][A-Za-z0-9._-]{0,127}")));
    return rule.match(text).hasMatch();
}

// The four intents each hold one string, so the template argument alone tells the kinds apart in
// the variant.
template<typename Intent>
std::optional<LocalNotificationLaunchIntent> intentOf(const QString &identifier)
{
    if (!isSafeNotificationIdentifier(identifier)) {
        return std::nullopt;
    }
    return LocalNotificationLaunchIntent(Intent{identifier});
}

} // namespace

std::optional<LocalNotificationLaunchIntent> parseLocalNotificationLaunchIntent(const std::optional<QString> &payload)
{
    if (!payload) {
        return std::nullopt;
    }
    const QString &text = *payload;
    // Cuts the prefix by its length: "cook-timer:t-1" loses 11 characters and leaves "t-1". A bare
    // "cook-timer:" leaves empty text, which the identifier rule refuses because it needs a first
    // letter or digit.
    const auto after = [&text](QLatin1StringView prefix) { return text.mid(prefix.size()); };
    static constexpr QLatin1StringView probeTarget("probe-target:");
    static constexpr QLatin1StringView cookTimer("cook-timer:");
    static constexpr QLatin1StringView timingPlan("timing-plan:");
    static constexpr QLatin1StringView grillEvent("grill-event:");
    if (text.startsWith(probeTarget)) {
        return intentOf<ProbeTargetNotificationLaunchIntent>(after(probeTarget));
    }
    if (text.startsWith(cookTimer)) {
        return intentOf<CookTimerNotificationLaunchIntent>(after(cookTimer));
    }
    if (text.startsWith(timingPlan)) {
        return intentOf<TimingPlanNotificationLaunchIntent>(after(timingPlan));
    }
    if (text.startsWith(grillEvent)) {
        return intentOf<GrillEventNotificationLaunchIntent>(after(grillEvent));
    }
    return std::nullopt;
}
