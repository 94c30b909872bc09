#pragma once

#include "domain/models/temperature_probe.h"
#include "domain/models/temperature_probe_attention_forecast.h"
#include "domain/models/temperature_probe_history.h"
#include "domain/models/temperature_probe_target.h"

#include <vector>

// Estimates from a live food-core channel's recent heat curve (one point per
// minute) when the core will come within the approach margin of its target,
// and says plainly when it cannot. A trend estimate only: no side effects.
class TemperatureProbeAttentionForecastPolicy
{
public:
    static constexpr int minimumSamples = 5;
    static constexpr qint64 minimumSpanMs = 240'000;
    static constexpr qint64 maximumGapMs = 120'000;
    static constexpr qint64 windowMs = 900'000;
    static constexpr qint64 horizonMs = 14'400'000;
    static constexpr double minimumRiseCelsius = 1.0;
    static constexpr double approachMarginCelsius = TemperatureProbeTargetPolicy::approachMarginCelsius;

    explicit TemperatureProbeAttentionForecastPolicy(TemperatureProbeFreshnessPolicy freshness = {})
        : _freshness(freshness)
    {
    }

    // `points` in any order and of any age. ArgumentError when `nowUtc` is not
    // UTC, the target is another channel's, or the channel is not a food core.
    TemperatureProbeAttentionForecast forecast(const TemperatureProbeChannelSnapshot &channel,
                                               const std::vector<TemperatureProbeHistoryPoint> &points,
                                               const QDateTime &nowUtc, const TemperatureProbeTarget &target) const;

private:
    TemperatureProbeFreshnessPolicy _freshness;
};
