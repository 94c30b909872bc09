/*
 * Turns a live food-core channel, its target and its stored points into a time window for reaching
 * the attention point, or into a status that says why there is none. Cheap checks on the channel
 * come first, then recentRun picks the usable points, then the trend must be long, steep and even
 * enough. Two rates, the median of the rising segments and the overall one, give the early and
 * late edges. Each gate relies on the ones before it, so their order matters for the divisions
 * further down.
 */
#include "domain/services/temperature_probe_attention_forecast_policy.h"

#include "core/errors.h"

#include <algorithm>
#include <cmath>

namespace {

using Status = TemperatureProbeAttentionForecastStatus;
using Confidence = TemperatureProbeAttentionForecastConfidence;
using Point = TemperatureProbeHistoryPoint;

// Largest ratio allowed between the fastest and slowest rate, and between the
// median and overall rate.
constexpr double rateSpreadLimit = 3.0;
// The early edge assumes a 40 % faster rise, the late edge a 40 % slower one.
constexpr double earlyEdgeFactor = 1.4;
constexpr double lateEdgeFactor = 0.6;
constexpr int mediumMinimumSamples = 7;
constexpr qint64 mediumMinimumSpanMs = 360'000;
constexpr double mediumSpreadLimit = 1.5;

double minutesOf(qint64 ms)
{
    return double(ms) / 60'000.0;
}

// The last stretch of points, within the window before the reading's time M
// and ending exactly at M, with no gap over the maximum between neighbours.
std::vector<Point> recentRun(const std::vector<Point> &points, const QDateTime &measuredAt)
{
    const qint64 anchor = measuredAt.toMSecsSinceEpoch();
    std::vector<Point> kept;
    kept.reserve(std::min<std::size_t>(points.size(), 32));
    for (const Point &point : points) {
        // Points newer than the reading get a negative age and drop out, so the run can't extend
        // past M.
        const qint64 age = anchor - point.measuredAtUtc.toMSecsSinceEpoch();
        if (age >= 0 && age <= TemperatureProbeAttentionForecastPolicy::windowMs) {
            kept.push_back(point);
        }
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Point &a, const Point &b) { return a.measuredAtUtc < b.measuredAtUtc; });
    // Without a point at exactly M the history doesn't include the current reading; the empty run
    // then makes the forecast report CollectingSamples.
    if (kept.empty() || kept.back().measuredAtUtc != measuredAt) {
        return {};
    }
    // Walks back from the newest point to the first gap that is too long. Points at minutes 0, 1,
    // 4, 5 and 6 keep 4, 5 and 6, as the step from 1 to 4 exceeds two minutes.
    std::size_t start = kept.size() - 1;
    while (start > 0
           && kept[start - 1].measuredAtUtc.msecsTo(kept[start].measuredAtUtc)
                  <= TemperatureProbeAttentionForecastPolicy::maximumGapMs) {
        --start;
    }
    kept.erase(kept.begin(), kept.begin() + std::ptrdiff_t(start));
    return kept;
}

// Needs a sorted, non-empty list: {0.8, 1.0, 1.2, 1.4} gives 1.1. The caller has ruled out an
// empty one by then.
double median(const std::vector<double> &sorted)
{
    const std::size_t n = sorted.size();
    return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
}

} // namespace

TemperatureProbeAttentionForecast TemperatureProbeAttentionForecastPolicy::forecast(
    const TemperatureProbeChannelSnapshot &channel, const std::vector<TemperatureProbeHistoryPoint> &points,
    const QDateTime &nowUtc, const TemperatureProbeTarget &target) const
{
    requireUtc(nowUtc, "nowUtc");
    if (target.channelKey() != channel.key()) {
        throw ArgumentError(QString(), QStringLiteral("Probe target does not belong to this channel."));
    }
    if (channel.kind() != TemperatureProbeReadingKind::FoodCore) {
        throw ArgumentError(QString(), QStringLiteral("Attention forecast requires a food-core channel."));
    }
    if (channel.transport() == TemperatureProbeTransport::Manual || !_freshness.mayBePresentedAsLive(channel, nowUtc)) {
        return TemperatureProbeAttentionForecast::withoutWindow(Status::RequiresLiveProbe);
    }

    const double current = channel.latestReading().celsius();
    const double attentionPoint = target.targetCelsius() - approachMarginCelsius;
    // Past this check the remaining rise is above zero, which keeps both edges positive.
    if (current >= attentionPoint) {
        return TemperatureProbeAttentionForecast::withoutWindow(Status::AttentionAlreadyNeeded);
    }

    const std::vector<Point> run = recentRun(points, channel.latestReading().measuredAtUtc());
    const int n = int(run.size());
    const qint64 spanMs = n < 2 ? 0 : run.front().measuredAtUtc.msecsTo(run.back().measuredAtUtc);
    const std::chrono::milliseconds span{spanMs};
    const auto without = [n, span](Status status) {
        return TemperatureProbeAttentionForecast::withoutWindow(status, n, span);
    };
    // Five points one minute apart just pass, as they span exactly 240,000 ms.
    if (n < minimumSamples || spanMs < minimumSpanMs) {
        return without(Status::CollectingSamples);
    }

    const double spanMinutes = minutesOf(spanMs);
    const double rise = run.back().celsius - run.front().celsius;
    if (spanMinutes <= 0 || rise < minimumRiseCelsius) {
        return without(Status::UncertainTrend);
    }

    std::vector<double> positiveRates;
    int nonPositiveSegments = 0;
    for (int i = 1; i < n; ++i) {
        const double minutes = minutesOf(run[i - 1].measuredAtUtc.msecsTo(run[i].measuredAtUtc));
        const double rate = (run[i].celsius - run[i - 1].celsius) / minutes;
        if (rate > 0) {
            positiveRates.push_back(rate);
        } else {
            ++nonPositiveSegments;
        }
    }
    const int positiveCount = int(positiveRates.size());
    // At least one flat or falling segment is tolerated, and one per three rising ones beyond
    // that: 3 rising and 1 flat pass, 2 and 2 do not, 6 and 2 do.
    if (positiveCount == 0 || nonPositiveSegments > std::max(1, positiveCount / 3)) {
        return without(Status::UncertainTrend);
    }
    std::sort(positiveRates.begin(), positiveRates.end());
    // Sorted, so this is fastest over slowest: 0.5 and 1.5 °C per minute pass at 3.0, 0.5 and 1.6
    // do not.
    const double spread = positiveRates.back() / positiveRates.front();
    if (spread > rateSpreadLimit) {
        return without(Status::UncertainTrend);
    }

    const double medianRate = median(positiveRates);
    const double overallRate = rise / spanMinutes;
    const double slow = std::min(medianRate, overallRate);
    const double fast = std::max(medianRate, overallRate);
    if (slow <= 0) {
        return without(Status::UncertainTrend);
    }
    const double ratio = fast / slow;
    if (ratio > rateSpreadLimit) {
        return without(Status::UncertainTrend);
    }

    // With 10 °C to go and both rates at 1 °C per minute, the edges are 10 / 1.4 = 7.1 and 10 /
    // 0.6 = 16.7 minutes, rounded outwards below to 7 and 17.
    const double remaining = attentionPoint - current;
    const double earliestMinutes = remaining / (fast * earlyEdgeFactor);
    const double latestMinutes = remaining / (slow * lateEdgeFactor);
    // Testing the late edge against the 240 minutes is enough, since the early edge is the smaller
    // one.
    if (!std::isfinite(earliestMinutes) || !std::isfinite(latestMinutes) || latestMinutes > minutesOf(horizonMs)) {
        return without(Status::BeyondForecastHorizon);
    }

    // Keeps the window in the future and at least a minute wide: edges of 0.07 and 0.17 minutes
    // become 1 and 2.
    const qint64 early = std::max<qint64>(1, qint64(std::floor(earliestMinutes)));
    const qint64 late = std::max<qint64>(early + 1, qint64(std::ceil(latestMinutes)));
    // Seven points a minute apart span exactly the six minutes asked for; a single flat or falling
    // segment already lowers the confidence to Low.
    const bool medium = n >= mediumMinimumSamples && spanMs >= mediumMinimumSpanMs && nonPositiveSegments == 0
        && ratio <= mediumSpreadLimit && spread <= mediumSpreadLimit;
    return TemperatureProbeAttentionForecast::available(nowUtc.addSecs(early * 60), nowUtc.addSecs(late * 60),
                                                        medium ? Confidence::Medium : Confidence::Low, n, span);
}
