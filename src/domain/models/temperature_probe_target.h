#pragma once

#include "domain/models/temperature_probe.h"

#include <QString>

// The cook's core-temperature goal for one channel (kept in memory only).
class TemperatureProbeTarget
{
public:
    static constexpr double minimumCelsius = 0.0;
    static constexpr double maximumCelsius = 150.0;

    // ArgumentError "channelKey" when blank; RangeError "targetCelsius" outside 0..150.
    TemperatureProbeTarget(QString channelKey, double targetCelsius);

    const QString &channelKey() const { return _channelKey; }
    double targetCelsius() const { return _targetCelsius; }

    bool operator==(const TemperatureProbeTarget &other) const = default;

private:
    QString _channelKey;
    double _targetCelsius;
};

struct TemperatureProbeTargetAssessment
{
    TemperatureProbeTarget target;
    TemperatureProbeTargetState state;
    double currentCelsius; // the latest reading, also when Unavailable

    bool operator==(const TemperatureProbeTargetAssessment &other) const = default;
};

// Assesses a food-core channel against its target: reached at or above it,
// approaching within 3.0 degrees below it, below target further down, and
// unavailable while the reading is not usable.
class TemperatureProbeTargetPolicy
{
public:
    static constexpr double approachMarginCelsius = 3.0;

    explicit TemperatureProbeTargetPolicy(TemperatureProbeFreshnessPolicy freshness = {}) : _freshness(freshness) {}

    const TemperatureProbeFreshnessPolicy &freshnessPolicy() const { return _freshness; }

    // ArgumentError when the target is another channel's or the channel is not a food core.
    TemperatureProbeTargetAssessment assess(const TemperatureProbeChannelSnapshot &channel, const QDateTime &nowUtc,
                                            const TemperatureProbeTarget &target) const;

private:
    TemperatureProbeFreshnessPolicy _freshness;
};
