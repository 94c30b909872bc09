// Cost of keeping a cook's heat curve and forecasting from it: recording one
// reading into the in-memory buffer (one point per minute, 1440 kept), and the
// attention forecast over a full day-long series.

#include "domain/models/temperature_probe.h"
#include "domain/models/temperature_probe_history.h"
#include "domain/models/temperature_probe_target.h"
#include "domain/services/temperature_probe_attention_forecast_policy.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

const QDateTime start(QDate(2025, 6, 14), QTime(0, 0), Qt::UTC);

TemperatureProbeChannelSnapshot liveChannel(const QDateTime &measuredAt, double celsius)
{
    const QString provider = QStringLiteral("combustion-ble");
    const QString device = QStringLiteral("10005A2B");
    const QString channel = QStringLiteral("virtual-core");
    return TemperatureProbeChannelSnapshot({
        .providerId = provider,
        .providerName = QStringLiteral("Combustion"),
        .transport = TemperatureProbeTransport::Bluetooth,
        .deviceId = device,
        .deviceName = QStringLiteral("Probe"),
        .channelId = channel,
        .channelName = QStringLiteral("Virtual core"),
        .kind = TemperatureProbeReadingKind::FoodCore,
        .connectionState = TemperatureProbeConnectionState::Connected,
        .latestReading = TemperatureProbeReading({
            .providerId = provider,
            .deviceId = device,
            .channelId = channel,
            .sessionId = QStringLiteral("session-1"),
            .recipeId = QStringLiteral("recipe-1"),
            .kind = TemperatureProbeReadingKind::FoodCore,
            .celsius = celsius,
            .measuredAtUtc = measuredAt,
            .receivedAtUtc = measuredAt,
        }),
    });
}

constexpr int readingsPerRun = 200'000;

// Each reading a new minute: the buffer sits at its 1440-point limit and drops
// its oldest point on every record after the first day.
void BM_BufferRecordNewMinute(benchmark::State &state)
{
    std::vector<TemperatureProbeChannelSnapshot> readings;
    readings.reserve(readingsPerRun);
    for (int i = 0; i < readingsPerRun; ++i) {
        readings.push_back(liveChannel(start.addSecs(qint64(i) * 60), 20.0 + (i % 1000) * 0.05));
    }
    TemperatureProbeHistoryBuffer buffer(QStringLiteral("session-1"));
    std::size_t i = 0;
    for (auto _ : state) {
        const auto &channel = readings[i++];
        benchmark::DoNotOptimize(buffer.record(channel, channel.latestReading().measuredAtUtc().addSecs(1)));
    }
}
BENCHMARK(BM_BufferRecordNewMinute)->Iterations(readingsPerRun);

// Readings every second: most replace the last point of the current minute.
void BM_BufferRecordEverySecond(benchmark::State &state)
{
    std::vector<TemperatureProbeChannelSnapshot> readings;
    readings.reserve(readingsPerRun);
    for (int i = 0; i < readingsPerRun; ++i) {
        readings.push_back(liveChannel(start.addSecs(i), 20.0 + (i % 1000) * 0.01));
    }
    TemperatureProbeHistoryBuffer buffer(QStringLiteral("session-1"));
    std::size_t i = 0;
    for (auto _ : state) {
        const auto &channel = readings[i++];
        benchmark::DoNotOptimize(buffer.record(channel, channel.latestReading().measuredAtUtc().addSecs(1)));
    }
}
BENCHMARK(BM_BufferRecordEverySecond)->Iterations(readingsPerRun);

struct FullDay
{
    std::vector<TemperatureProbeHistoryPoint> points;
    TemperatureProbeChannelSnapshot channel;
    QDateTime now;
};

FullDay fullDay()
{
    std::vector<TemperatureProbeHistoryPoint> points;
    for (int minute = 0; minute < 1440; ++minute) {
        // Flat for most of the day, then a steady half degree per minute.
        points.push_back({20.0 + 0.5 * std::max(0, minute - 1400), start.addSecs(qint64(minute) * 60)});
    }
    const auto &last = points.back();
    return {points, liveChannel(last.measuredAtUtc, last.celsius), last.measuredAtUtc.addSecs(10)};
}

void BM_ForecastFullSeries(benchmark::State &state)
{
    const FullDay day = fullDay();
    const TemperatureProbeTarget target(day.channel.key(), 70.0);
    const TemperatureProbeAttentionForecastPolicy policy;
    for (auto _ : state) {
        benchmark::DoNotOptimize(policy.forecast(day.channel, day.points, day.now, target));
    }
    state.SetLabel(probeEnumName(policy.forecast(day.channel, day.points, day.now, target).status()).toStdString());
}
BENCHMARK(BM_ForecastFullSeries);

// What the cook screen does each tick: copy the series out of the buffer, then forecast.
void BM_ForecastFromBuffer(benchmark::State &state)
{
    const FullDay day = fullDay();
    TemperatureProbeHistoryBuffer buffer(QStringLiteral("session-1"));
    buffer.seed(day.channel.key(), day.points);
    const TemperatureProbeTarget target(day.channel.key(), 70.0);
    const TemperatureProbeAttentionForecastPolicy policy;
    for (auto _ : state) {
        benchmark::DoNotOptimize(policy.forecast(day.channel, buffer.seriesFor(day.channel.key()), day.now, target));
    }
}
BENCHMARK(BM_ForecastFromBuffer);

} // namespace

BENCHMARK_MAIN();
