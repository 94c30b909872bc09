/*
 * Validates a channel's core-temperature goal and rates the channel's latest reading against it.
 * The target checks its own key and range on construction, so the policy only has to check that
 * target and channel belong together. It then picks one state, with usability decided before any
 * temperature is compared.
 */
#include "domain/models/temperature_probe_target.h"

#include "core/errors.h"
#include "domain/models/text_trim.h"

#include <cmath>

TemperatureProbeTarget::TemperatureProbeTarget(QString channelKey, double targetCelsius)
    : _channelKey(std::move(channelKey))
    , _targetCelsius(targetCelsius)
{
    if (trimEcmaScriptWhitespace(_channelKey).isEmpty()) {
        throw ArgumentError(QStringLiteral("channelKey"), QStringLiteral("must not be empty"));
    }
    // NaN compares false with both bounds, so it needs the finite test; 0 and 150 themselves pass.
    if (!std::isfinite(targetCelsius) || targetCelsius < minimumCelsius || targetCelsius > maximumCelsius) {
        throw RangeError(QStringLiteral("targetCelsius"), QStringLiteral("must be between 0 and 150"));
    }
}

TemperatureProbeTargetAssessment TemperatureProbeTargetPolicy::assess(const TemperatureProbeChannelSnapshot &channel,
                                                                      const QDateTime &nowUtc,
                                                                      const TemperatureProbeTarget &target) const
{
    if (target.channelKey() != channel.key()) {
        throw ArgumentError(QString(), QStringLiteral("Probe target does not belong to this channel."));
    }
    if (channel.kind() != TemperatureProbeReadingKind::FoodCore) {
        throw ArgumentError(QString(), QStringLiteral("Only a food-core channel can own a core target."));
    }
    const double current = channel.latestReading().celsius();
    TemperatureProbeTargetState state;
    // Tested first so that an unusable reading is never reported as Reached.
    if (!_freshness.isUsable(channel, nowUtc)) {
        state = TemperatureProbeTargetState::Unavailable;
    } else if (current >= target.targetCelsius()) {
        state = TemperatureProbeTargetState::Reached;
    } else if (target.targetCelsius() - current > approachMarginCelsius) {
        // With a target of 60, a reading of 56 is 4 below and gives BelowTarget, while 57 is
        // exactly 3 below and already counts as approaching.
        state = TemperatureProbeTargetState::BelowTarget;
    } else {
        state = TemperatureProbeTargetState::ApproachingTarget;
    }
    return {target, state, current};
}
