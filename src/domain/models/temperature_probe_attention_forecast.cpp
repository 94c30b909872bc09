/*
 * Builds forecast results through two factories and turns a stored window into minute counts. One
 * factory leaves the window and the confidence empty; the other fills both and sets the Available
 * status. That status therefore implies that the optionals hold values, which the minute counts
 * rely on when they check it and then dereference.
 */
#include "domain/models/temperature_probe_attention_forecast.h"

#include "core/errors.h"

#include <algorithm>
#include <cmath>

TemperatureProbeAttentionForecast TemperatureProbeAttentionForecast::withoutWindow(
    TemperatureProbeAttentionForecastStatus status, int sampleCount, std::chrono::milliseconds evidenceSpan)
{
    // Letting Available through here would break that link: the minute counts would pass their
    // check and dereference empty optionals.
    if (status == TemperatureProbeAttentionForecastStatus::Available) {
        throw ArgumentError(QStringLiteral("status"), QStringLiteral("an available forecast needs its window"));
    }
    TemperatureProbeAttentionForecast forecast;
    forecast._status = status;
    forecast._sampleCount = sampleCount;
    forecast._evidenceSpan = evidenceSpan;
    return forecast;
}

TemperatureProbeAttentionForecast TemperatureProbeAttentionForecast::available(
    QDateTime earliestAttentionAtUtc, QDateTime latestAttentionAtUtc,
    TemperatureProbeAttentionForecastConfidence confidence, int sampleCount, std::chrono::milliseconds evidenceSpan)
{
    TemperatureProbeAttentionForecast forecast;
    forecast._status = TemperatureProbeAttentionForecastStatus::Available;
    forecast._earliest = std::move(earliestAttentionAtUtc);
    forecast._latest = std::move(latestAttentionAtUtc);
    forecast._confidence = confidence;
    forecast._sampleCount = sampleCount;
    forecast._evidenceSpan = evidenceSpan;
    return forecast;
}

namespace {

void requireAvailable(const TemperatureProbeAttentionForecast &forecast)
{
    if (!forecast.isAvailable()) {
        throw StateError(QStringLiteral("The attention forecast has no window."));
    }
}

} // namespace

int TemperatureProbeAttentionForecast::minutesUntilEarliest(const QDateTime &now) const
{
    requireAvailable(*this);
    // 179,999 ms gives 2 minutes. A time already past gives zero or less, which the lower bound
    // lifts to 1.
    const qint64 minutes = now.msecsTo(*_earliest) / 60'000;
    return int(std::max<qint64>(1, minutes));
}

int TemperatureProbeAttentionForecast::minutesUntilLatest(const QDateTime &now) const
{
    requireAvailable(*this);
    // The part below a second is dropped before rounding up, so 60,900 ms gives 1 minute and
    // 61,000 ms gives 2.
    const qint64 seconds = now.msecsTo(*_latest) / 1000;
    const auto minutes = qint64(std::ceil(double(seconds) / 60.0));
    return int(std::max<qint64>(1, minutes));
}
