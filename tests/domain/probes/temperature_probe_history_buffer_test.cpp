/*
 * Tests the in-memory temperature history of one cook session, along with the metadata rules of a
 * persisted series. Readings enter the buffer through record, which judges them against a given
 * current time, or in bulk through seed. Both ways lead to a series per channel key, read back
 * oldest first and limited to 1440 points, a full day at one point per minute.
 */
#include "domain/models/temperature_probe_history.h"
#include "domain/probes/probe_fixtures.h"

#include <gtest/gtest.h>

using namespace probe_fixtures;

namespace {

using Point = TemperatureProbeHistoryPoint;

// Gives a connected Bluetooth channel of session-1, the kind of reading the buffer accepts while
// it is fresh.
ChannelInput liveAt(QDateTime measuredAt, double celsius)
{
    ChannelInput input;
    input.measuredAt = std::move(measuredAt);
    input.celsius = celsius;
    return input;
}

TEST(ProbeHistoryBufferTest, KeepsTheLatestReadingOfEachMinute)
{
    TemperatureProbeHistoryBuffer buffer(QStringLiteral("session-1"));
    const auto first = channel(liveAt(at(12, 0, 10), 40.0));
    const auto second = channel(liveAt(at(12, 0, 50), 41.0));
    const auto nextMinute = channel(liveAt(at(12, 1, 5), 42.0));

    EXPECT_TRUE(buffer.record(first, at(12, 0, 10)));
    EXPECT_TRUE(buffer.record(second, at(12, 0, 50)));
    EXPECT_FALSE(buffer.record(first, at(12, 0, 51))) << "an older reading never replaces a newer one";
    EXPECT_FALSE(buffer.record(second, at(12, 0, 51))) << "the same reading twice adds nothing";
    EXPECT_TRUE(buffer.record(nextMinute, at(12, 1, 5)));

    // The point kept for a minute retains its real measuring time, 12:00:50, and is not rounded to
    // the minute.
    EXPECT_EQ(buffer.seriesFor(first.key()), (std::vector<Point>{{41.0, at(12, 0, 50)}, {42.0, at(12, 1, 5)}}));
}

TEST(ProbeHistoryBufferTest, TakesOnlyUsableReadingsOfItsSession)
{
    TemperatureProbeHistoryBuffer buffer(QStringLiteral("session-1"));

    // Measured and recorded at the same moment, so age plays no part and the session alone causes
    // the refusal.
    ChannelInput otherSession = liveAt(at(12, 0), 40.0);
    otherSession.sessionId = QStringLiteral("session-2");
    EXPECT_FALSE(buffer.record(channel(otherSession), at(12, 0)));

    EXPECT_FALSE(buffer.record(channel(liveAt(at(12, 0), 40.0)), at(12, 1, 40))) << "Bluetooth 100 s old";
    ChannelInput degraded = liveAt(at(12, 0), 40.0);
    // This reading is only 10 s old, which leaves the degraded link as the reason for the refusal.
    degraded.connection = TemperatureProbeConnectionState::Degraded;
    EXPECT_FALSE(buffer.record(channel(degraded), at(12, 0, 10)));

    // The same age of 100 s that is too old for Bluetooth is accepted for a manual reading, so the
    // age limit depends on the transport.
    const auto manual = channel(manualSpec(40.0, at(12, 0)));
    EXPECT_TRUE(buffer.record(manual, at(12, 1, 40))) << "manual 100 s old";
    EXPECT_EQ(buffer.seriesFor(manual.key()).size(), 1u);
    EXPECT_TRUE(buffer.seriesFor(channel(degraded).key()).empty());
}

TEST(ProbeHistoryBufferTest, DropsTheOldestMinutePastTheLimit)
{
    TemperatureProbeHistoryBuffer buffer(QStringLiteral("session-1"));
    const QDateTime start = at(0, 0);
    QString key;
    // Minutes 0 to 1440 make 1441 readings, one more than fits. The first is dropped, so the
    // series starts at minute 1 and ends at midnight of the next day.
    for (int minute = 0; minute < 1441; ++minute) {
        const auto probe = channel(liveAt(start.addSecs(minute * 60), 20.0 + minute * 0.01));
        key = probe.key();
        ASSERT_TRUE(buffer.record(probe, start.addSecs(minute * 60)));
    }
    const auto points = buffer.seriesFor(key);
    ASSERT_EQ(points.size(), 1440u);
    EXPECT_EQ(points.front().measuredAtUtc, start.addSecs(60));
    EXPECT_EQ(points.back().measuredAtUtc, start.addSecs(1440 * 60));

    buffer.clear();
    EXPECT_TRUE(buffer.seriesFor(key).empty());
}

TEST(ProbeHistoryBufferTest, SeedSortsFoldsEqualTimesAndKeepsTheNewest)
{
    TemperatureProbeHistoryBuffer buffer(QStringLiteral("session-1"));
    const QString key = QStringLiteral("k");
    // The points arrive unsorted and 12:01 occurs twice, so four points become three. The checks
    // below leave open whether 2.0 or 2.5 survives and compare only the time of that point.
    buffer.seed(key, {{3.0, at(12, 2)}, {1.0, at(12, 0)}, {2.0, at(12, 1)}, {2.5, at(12, 1)}});
    const auto seeded = buffer.seriesFor(key);
    ASSERT_EQ(seeded.size(), 3u);
    EXPECT_EQ(seeded[0], (Point{1.0, at(12, 0)}));
    EXPECT_EQ(seeded[1].measuredAtUtc, at(12, 1));
    EXPECT_EQ(seeded[2], (Point{3.0, at(12, 2)}));

    std::vector<Point> day;
    // Runs from 1499 down to 0, so the points are seeded newest first. The temperature equals the
    // minute number: of 1500 points the oldest 60 are cut, which leaves 60.0 in front and 1499.0
    // at the end.
    for (int minute = 1500; minute-- > 0;) {
        day.push_back({double(minute), at(0, 0).addSecs(minute * 60)});
    }
    buffer.seed(key, day);
    const auto kept = buffer.seriesFor(key);
    ASSERT_EQ(kept.size(), 1440u);
    EXPECT_EQ(kept.front().celsius, 60.0);
    EXPECT_EQ(kept.back().celsius, 1499.0);
}

TEST(ProbeHistoryBufferTest, NeedsASession)
{
    // A single space shows that a blank session ID is treated like an empty one.
    expectArgumentError([] { TemperatureProbeHistoryBuffer(QStringLiteral(" ")); },
                        {false, "sessionId", "must not be empty"});
}

TEST(ProbeHistorySeriesTest, RequiresSafeMetadata)
{
    const QString hash(64, QLatin1Char('a'));
    EXPECT_NO_THROW(TemperatureProbeHistorySeries(hash, QStringLiteral("p"), TemperatureProbeReadingKind::FoodCore, {}));
    // Only one value is wrong in each pair: a hash of 63 characters where 64 pass, or a blank
    // second argument. Both give the same message without an argument name.
    for (const auto &bad : {std::pair{QString(63, QLatin1Char('a')), QStringLiteral("p")},
                            std::pair{hash, QStringLiteral("  ")}}) {
        expectArgumentError(
            [&] { TemperatureProbeHistorySeries(bad.first, bad.second, TemperatureProbeReadingKind::FoodCore, {}); },
            {false, "", "A persisted probe series requires safe metadata."});
    }
}

} // namespace
