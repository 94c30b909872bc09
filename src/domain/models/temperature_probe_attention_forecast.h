#pragma once

#include "domain/models/temperature_probe.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

// When a food core is expected to come within the approach margin of its
// target: a window of UTC times with a confidence, or why there is none.
class TemperatureProbeAttentionForecast
{
public:
    // An outcome without a window (every status but Available).
    static TemperatureProbeAttentionForecast withoutWindow(TemperatureProbeAttentionForecastStatus status,
                                                           int sampleCount = 0,
                                                           std::chrono::milliseconds evidenceSpan = {});
    static TemperatureProbeAttentionForecast available(QDateTime earliestAttentionAtUtc,
                                                       QDateTime latestAttentionAtUtc,
                                                       TemperatureProbeAttentionForecastConfidence confidence,
                                                       int sampleCount, std::chrono::milliseconds evidenceSpan);

    TemperatureProbeAttentionForecastStatus status() const { return _status; }
    bool isAvailable() const { return _status == TemperatureProbeAttentionForecastStatus::Available; }
    const std::optional<QDateTime> &earliestAttentionAtUtc() const { return _earliest; }
    const std::optional<QDateTime> &latestAttentionAtUtc() const { return _latest; }
    const std::optional<TemperatureProbeAttentionForecastConfidence> &confidence() const { return _confidence; }
    int sampleCount() const { return _sampleCount; }
    std::chrono::milliseconds evidenceSpan() const { return _evidenceSpan; }

    // Whole minutes from `now` to the earliest time, truncated, at least 1.
    // StateError unless available.
    int minutesUntilEarliest(const QDateTime &now) const;
    // Whole seconds from `now` to the latest time over 60, rounded up, at least 1.
    // StateError unless available.
    int minutesUntilLatest(const QDateTime &now) const;

    bool operator==(const TemperatureProbeAttentionForecast &other) const = default;

private:
    TemperatureProbeAttentionForecast() = default;

    TemperatureProbeAttentionForecastStatus _status = TemperatureProbeAttentionForecastStatus::CollectingSamples;
    std::optional<QDateTime> _earliest;
    std::optional<QDateTime> _latest;
    std::optional<TemperatureProbeAttentionForecastConfidence> _confidence;
    int _sampleCount = 0;
    std::chrono::milliseconds _evidenceSpan{0};
};
