/*
 * Tests the policy that predicts when a food-core probe will need attention, given its current
 * reading, its recent history and a target. Most of the work is in a table whose cases supply a
 * history and the expected status, evidence and time window; the shared test builds the channel
 * and runs the policy. Helper functions generate evenly rising histories that end at the common
 * reading time, because a history whose newest point is not the reading yields no samples.
 * Separate tests cover manual channels, refused arguments and the rounding of the remaining
 * minutes.
 */
#include "domain/probes/probe_fixtures.h"
#include "domain/services/temperature_probe_attention_forecast_policy.h"

#include <gtest/gtest.h>

#include <optional>

using namespace probe_fixtures;

namespace {

using Status = TemperatureProbeAttentionForecastStatus;
using Confidence = TemperatureProbeAttentionForecastConfidence;
using Point = TemperatureProbeHistoryPoint;

// Shared end of the generated histories and measuring time of the channel in the table test. The
// two must match for the points to count as evidence.
const QDateTime reading = at(12, 30);

// `count` points `stepSeconds` apart ending at the reading, rising `rate` °C per minute to `last`.
std::vector<Point> steady(int count, int stepSeconds, double rate, double last, QDateTime end = reading)
{
    std::vector<Point> points;
    // Counts down so that the points come out oldest first and the last one is exactly `last` at
    // `end`. For steady(5, 60, 0.5, 47.0) the first point is 47 - 0.5 * 4 = 45.0 at 12:26 and the
    // last is 47.0 at 12:30.
    for (int i = count - 1; i >= 0; --i) {
        points.push_back({last - rate * i * stepSeconds / 60.0, end.addSecs(-qint64(i) * stepSeconds)});
    }
    return points;
}

// Appends without sorting, so the older run has to be passed first.
std::vector<Point> join(std::vector<Point> a, const std::vector<Point> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A case without a window leaves early, late and confidence empty, and the test then requires the
// forecast to have none of them either.
struct ForecastCase
{
    const char *label;
    std::vector<Point> points;
    double current;
    double target = 70.0;
    Status status;
    int sampleCount = 0;
    qint64 spanSeconds = 0;
    // Whole minutes counted from the moment of the forecast, not from the reading. Set late
    // whenever this is set: the test reads both after checking only this one.
    std::optional<int> early = {};
    std::optional<int> late = {};
    std::optional<Confidence> confidence = {};
    TemperatureProbeConnectionState connection = TemperatureProbeConnectionState::Connected;
};

// The table works along the edges of the rules. Four points, or five over 239 s, are too little
// evidence, while five over 240 s are enough. A gap of 121 s discards the older run and leaves 5
// points, but 120 s keeps all 9. A late edge of 239 minutes is forecast and one of 241 is beyond
// the horizon. The cases for a degraded link and for attention already needed expect zero samples
// despite ten good points, so those outcomes come without evidence counts.
class AttentionForecastTest : public ::testing::TestWithParam<ForecastCase>
{
};

TEST_P(AttentionForecastTest, Forecasts)
{
    const ForecastCase &c = GetParam();
    ChannelInput input;
    input.celsius = c.current;
    input.measuredAt = reading;
    input.connection = c.connection;
    const auto probe = channel(input);
    // Ten seconds after the reading, so the reading is still fresh and an expected window counted
    // from the reading by mistake would be 10 s off.
    const QDateTime now = reading.addSecs(10);

    // The target must carry the key of this very channel, or the policy refuses the call.
    const auto forecast = TemperatureProbeAttentionForecastPolicy().forecast(
        probe, c.points, now, TemperatureProbeTarget(probe.key(), c.target));

    EXPECT_EQ(forecast.status(), c.status);
    EXPECT_EQ(forecast.sampleCount(), c.sampleCount);
    EXPECT_EQ(forecast.evidenceSpan(), std::chrono::seconds(c.spanSeconds));
    EXPECT_EQ(forecast.confidence(), c.confidence);
    if (c.early) {
        // Take 47 degrees rising by 0.5 per minute: the 20 degrees up to 67 need 40 minutes, and
        // the expected window runs from 28 to 67 minutes around that. These edges agree with 40 /
        // 1.4 = 28.6 rounded down and 40 / 0.6 = 66.7 rounded up.
        EXPECT_EQ(forecast.earliestAttentionAtUtc(), now.addSecs(*c.early * 60));
        EXPECT_EQ(forecast.latestAttentionAtUtc(), now.addSecs(*c.late * 60));
    } else {
        EXPECT_FALSE(forecast.earliestAttentionAtUtc().has_value());
        EXPECT_FALSE(forecast.latestAttentionAtUtc().has_value());
    }
}

// Attention point 67 (target 70); 47 leaves 20 degrees to go.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttentionForecastTest,
    ::testing::Values(
        ForecastCase{"steady half degree per minute", steady(10, 60, 0.5, 47.0), 47.0, 70.0, Status::Available, 10,
                     540, 28, 67, Confidence::Medium},
        ForecastCase{"five points over four minutes", steady(5, 60, 0.5, 47.0), 47.0, 70.0, Status::Available, 5, 240,
                     28, 67, Confidence::Low},
        ForecastCase{"four points", steady(4, 60, 0.5, 47.0), 47.0, 70.0, Status::CollectingSamples, 4, 180},
        ForecastCase{"five points over 3 min 59 s",
                     {{45.0, reading.addSecs(-239)}, {45.5, reading.addSecs(-180)}, {46.0, reading.addSecs(-120)},
                      {46.5, reading.addSecs(-60)}, {47.0, reading}},
                     47.0, 70.0, Status::CollectingSamples, 5, 239},
        ForecastCase{"gap of 121 s restarts the run",
                     join(steady(4, 60, 0.5, 44.0, reading.addSecs(-4 * 60 - 121)), steady(5, 60, 0.5, 47.0)), 47.0,
                     70.0, Status::Available, 5, 240, 28, 67, Confidence::Low},
        ForecastCase{"gap of exactly 120 s does not",
                     join(steady(4, 60, 0.5, 44.0, reading.addSecs(-4 * 60 - 120)), steady(5, 60, 0.5, 47.0)), 47.0,
                     70.0, Status::Available, 9, 540, 28, 67, Confidence::Medium},
        ForecastCase{"points older than 15 minutes are ignored",
                     join(steady(3, 60, 0.5, 30.0, reading.addSecs(-16 * 60)), steady(4, 60, 0.5, 47.0)), 47.0, 70.0,
                     Status::CollectingSamples, 4, 180},
        ForecastCase{"newest point is not the reading", steady(10, 60, 0.5, 46.5, reading.addSecs(-60)), 47.0, 70.0,
                     Status::CollectingSamples, 0, 0},
        ForecastCase{"no points", {}, 47.0, 70.0, Status::CollectingSamples, 0, 0},
        ForecastCase{"flat curve", steady(6, 60, 0.1, 47.0), 47.0, 70.0, Status::UncertainTrend, 6, 300},
        ForecastCase{"rates of 0.5 and 2.0 per minute",
                     {{40.0, reading.addSecs(-300)}, {40.5, reading.addSecs(-240)}, {41.0, reading.addSecs(-180)},
                      {43.0, reading.addSecs(-120)}, {45.0, reading.addSecs(-60)}, {47.0, reading}},
                     47.0, 70.0, Status::UncertainTrend, 6, 300},
        ForecastCase{"too many flat segments",
                     {{44.0, reading.addSecs(-300)}, {44.0, reading.addSecs(-240)}, {45.0, reading.addSecs(-180)},
                      {45.0, reading.addSecs(-120)}, {46.0, reading.addSecs(-60)}, {47.0, reading}},
                     47.0, 70.0, Status::UncertainTrend, 6, 300},
        ForecastCase{"one flat segment among many rises",
                     join(steady(5, 60, 0.5, 45.0, reading.addSecs(-300)), steady(5, 60, 0.5, 47.0)), 47.0, 70.0,
                     Status::Available, 10, 540, 28, 75, Confidence::Low},
        ForecastCase{"late edge at 241 minutes", steady(5, 60, 0.25, 30.0), 30.0, 69.15,
                     Status::BeyondForecastHorizon, 5, 240},
        ForecastCase{"late edge at 239 minutes", steady(5, 60, 0.25, 30.0), 30.0, 68.85, Status::Available, 5, 240,
                     102, 239, Confidence::Low},
        ForecastCase{"early and late never coincide", steady(5, 60, 2.0, 66.5), 66.5, 70.0, Status::Available, 5,
                     240, 1, 2, Confidence::Low},
        ForecastCase{"67.0 against 70 needs attention", steady(10, 60, 0.5, 67.0), 67.0, 70.0,
                     Status::AttentionAlreadyNeeded},
        ForecastCase{"66.9 against 70 does not", {}, 66.9, 70.0, Status::CollectingSamples},
        ForecastCase{"degraded link", steady(10, 60, 0.5, 47.0), 47.0, 70.0, Status::RequiresLiveProbe, 0, 0, {}, {},
                     {}, TemperatureProbeConnectionState::Degraded}),
    labelName<::testing::TestParamInfo<ForecastCase>>);

// The history would be good enough for a forecast on a live probe, as the first table case shows.
// Only the manual channel stands in the way, and no samples are counted.
TEST(AttentionForecastPolicyTest, ManualChannelsNeedALiveProbe)
{
    const auto manual = channel(manualSpec(47.0, reading));
    const auto forecast = TemperatureProbeAttentionForecastPolicy().forecast(
        manual, steady(10, 60, 0.5, 47.0), reading.addSecs(5), TemperatureProbeTarget(manual.key(), 70.0));
    EXPECT_EQ(forecast.status(), Status::RequiresLiveProbe);
    EXPECT_EQ(forecast.sampleCount(), 0);
}

TEST(AttentionForecastPolicyTest, RejectsBadArguments)
{
    const TemperatureProbeAttentionForecastPolicy policy;
    const auto core = channel({});
    const TemperatureProbeTarget target(core.key(), 70.0);
    // A QDateTime built without a time specification is in local time. The target fits the
    // channel, so the time is the only thing wrong.
    expectArgumentError([&] { policy.forecast(core, {}, QDateTime(QDate(2025, 6, 14), QTime(12, 0)), target); },
                        {false, "nowUtc", "must use UTC"});
    // The empty name in the expected error means that the exception carries no argument name.
    expectArgumentError([&] { policy.forecast(core, {}, at(12, 0), TemperatureProbeTarget(QStringLiteral("x"), 70)); },
                        {false, "", "Probe target does not belong to this channel."});
    // The target is made from the ambient channel's own key, so the ownership check passes and the
    // kind of reading is what gets refused.
    ChannelInput ambientSpec;
    ambientSpec.kind = TemperatureProbeReadingKind::Ambient;
    const auto ambient = channel(ambientSpec);
    expectArgumentError(
        [&] { policy.forecast(ambient, {}, at(12, 0), TemperatureProbeTarget(ambient.key(), 70.0)); },
        {false, "", "Attention forecast requires a food-core channel."});
}

TEST(AttentionForecastTest, MinutesUntilTheEdges)
{
    const QDateTime now = at(12, 0);
    const auto forecast = TemperatureProbeAttentionForecast::available(
        now.addSecs(28 * 60), now.addSecs(67 * 60), Confidence::Medium, 10, std::chrono::minutes(9));

    EXPECT_EQ(forecast.minutesUntilEarliest(now), 28);
    // The earliest edge rounds down: 27.5 minutes left gives 27. Once the edge has passed, as in
    // the next check, the result stays at 1 and does not turn negative.
    EXPECT_EQ(forecast.minutesUntilEarliest(now.addSecs(30)), 27);
    EXPECT_EQ(forecast.minutesUntilEarliest(now.addSecs(40 * 60)), 1);
    // The latest edge rounds up, so 66.5 minutes left gives 67.
    EXPECT_EQ(forecast.minutesUntilLatest(now.addSecs(30)), 67);
    // 67 minutes less 60.999 s leaves 65 minutes and 59.001 s, which rounds up to 66.
    EXPECT_EQ(forecast.minutesUntilLatest(now.addMSecs(60'999)), 66);
    EXPECT_EQ(forecast.minutesUntilLatest(now.addSecs(67 * 60)), 1);

    // A forecast without a window has no edges to count to, so asking for the minutes is a
    // StateError; check the status first.
    const auto none = TemperatureProbeAttentionForecast::withoutWindow(Status::UncertainTrend, 6);
    EXPECT_THROW(none.minutesUntilEarliest(now), StateError);
    EXPECT_THROW(none.minutesUntilLatest(now), StateError);
}

} // namespace
