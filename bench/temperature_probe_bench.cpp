// Cost of keeping a cook's heat curve and forecasting from it: recording one
// reading into the in-memory buffer (one point per minute, 1440 kept) and into
// the local database through SqliteTemperatureProbeHistoryRepository (one
// transaction on the database worker: session check, newest-sample check,
// upsert, and a prune once a channel holds 1440 minutes), reading a full curve
// back, and the attention forecast over a full day-long series.
//
// The database file goes to $PYRELLO_BENCH_DIR when set, else to the temporary
// folder; commit times there include the file system's flush.

#include "data/local/active_cook_tables.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_temperature_probe_history_repository.h"
#include "domain/models/temperature_probe.h"
#include "domain/models/temperature_probe_history.h"
#include "domain/models/temperature_probe_target.h"
#include "domain/services/temperature_probe_attention_forecast_policy.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <type_traits>
#include <vector>

namespace {

const QDateTime start(QDate(2025, 6, 14), QTime(0, 0), Qt::UTC);
const QString sessionId = QStringLiteral("session-1");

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
            .sessionId = sessionId,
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

// Runs a task to its end on a local event loop (the database answers through it).
template<typename T>
T await(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    std::exception_ptr error;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
            } else {
                result.emplace(co_await std::move(task));
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    }();
    if (!done) {
        loop.exec();
    }
    if (error) {
        std::rethrow_exception(error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*result);
    }
}


// A database whose active session keeps its heat curve, with one channel
// already holding `storedMinutes` minutes up to the start of minute 1440.
struct KeepingDatabase
{
    explicit KeepingDatabase(int storedMinutes)
    {
        const QString parent = qEnvironmentVariable("PYRELLO_BENCH_DIR", QDir::tempPath());
        dir.emplace(parent + QStringLiteral("/pyrello-probe-bench-XXXXXX"));
        database = std::make_shared<PyrelloDatabase>(dir->filePath(QStringLiteral("bench.sqlite")));
        await(database->insert(ActiveCookSessionsCompanion{
            .singletonId = 1,
            .sessionId = sessionId,
            .recipeId = QStringLiteral("recipe-1"),
            .titleJson = QStringLiteral("{}"),
            .titleFallbackLanguageCode = QStringLiteral("hu"),
            .subtitleJson = QStringLiteral("{}"),
            .subtitleFallbackLanguageCode = QStringLiteral("hu"),
            .stepsJson = QStringLiteral("[]"),
            .startedAtUtc = start,
            .updatedAtUtc = start,
            .persistProbeHistory = true,
            .probeHistoryEnabledAtUtc = std::optional(start),
        }));
        const QString hash = temperatureProbeChannelKeyHash(liveChannel(start, 20.0).key());
        std::vector<ActiveCookProbeSampleRow> rows;
        for (int minute = 1440 - storedMinutes; minute < 1440; ++minute) {
            const QDateTime time = start.addSecs(qint64(minute) * 60);
            rows.push_back({sessionId, hash, QStringLiteral("combustion-ble"), QStringLiteral("bluetooth"),
                            QStringLiteral("foodCore"), 20000 + minute, time, time, time});
        }
        await(database->insertAll(rows));
        store = std::make_shared<SqliteTemperatureProbeHistoryRepository>(database, std::make_shared<SystemClock>());
    }

    ~KeepingDatabase() { await(database->close()); }

    std::optional<QTemporaryDir> dir;
    std::shared_ptr<PyrelloDatabase> database;
    std::shared_ptr<SqliteTemperatureProbeHistoryRepository> store;
};

constexpr int recordsPerRun = 5000;

// Each reading a new minute. With a full day stored (range 1440) every record
// also prunes the oldest minute; under a day (720) nothing needs pruning.
void BM_StoreRecordNewMinute(benchmark::State &state)
{
    KeepingDatabase db(int(state.range(0)));
    std::vector<TemperatureProbeChannelSnapshot> readings;
    for (int i = 0; i < recordsPerRun; ++i) {
        readings.push_back(liveChannel(start.addSecs(qint64(1440 + i) * 60), 30.0 + (i % 100) * 0.1));
    }
    std::size_t i = 0;
    bool stored = true;
    for (auto _ : state) {
        const auto &channel = readings[i++];
        stored = await(db.store->record(channel, channel.latestReading().measuredAtUtc().addSecs(1), sessionId))
            && stored;
    }
    if (!stored) {
        state.SkipWithError("a reading was refused");
    }
}
BENCHMARK(BM_StoreRecordNewMinute)->Arg(720)->Arg(1440)->Iterations(recordsPerRun)->UseRealTime();

// Readings a second apart: most overwrite the sample of the current minute.
void BM_StoreRecordEverySecond(benchmark::State &state)
{
    KeepingDatabase db(1440);
    std::vector<TemperatureProbeChannelSnapshot> readings;
    for (int i = 0; i < recordsPerRun; ++i) {
        readings.push_back(liveChannel(start.addSecs(1440 * 60 + i), 30.0 + (i % 100) * 0.1));
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const auto &channel = readings[i++];
        benchmark::DoNotOptimize(
            await(db.store->record(channel, channel.latestReading().measuredAtUtc().addSecs(1), sessionId)));
    }
}
BENCHMARK(BM_StoreRecordEverySecond)->Iterations(recordsPerRun)->UseRealTime();

void BM_StoreLoadFullCurve(benchmark::State &state)
{
    KeepingDatabase db(1440);
    for (auto _ : state) {
        benchmark::DoNotOptimize(await(db.store->loadActive(sessionId)));
    }
}
BENCHMARK(BM_StoreLoadFullCurve)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
