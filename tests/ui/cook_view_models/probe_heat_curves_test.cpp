/*
 * Checks how heat curves are kept for one cook, first in memory by ProbeHeatCurves and then by
 * ProbeHeatCurveKeeper, which also writes points to the history store and switches that storing on
 * and off. Curves take no readings until they follow a cook, so the tests call follow before
 * setStored and record. The keeper tests call setKept and go on with the cook that the cookReread
 * signal hands over. Time comes from the fixture's clock, which moves only when a test advances
 * it.
 */
#include "cook_session_test_support.h"

#include "ui/cook/view_models/probe_heat_curve_keeper.h"
#include "ui/cook/view_models/probe_heat_curves.h"

#include <QSignalSpy>

namespace {

using Points = std::vector<TemperatureProbeHistoryPoint>;

// The heat curves of the cook started in each test, fed with readings of
// one Bluetooth food core.
class ProbeHeatCurvesTest : public CookSessionViewModelTest
{
protected:
    TemperatureProbeChannelSnapshot coreAt(const ActiveCookSession &cook, double celsius) const
    {
        return bluetoothSnapshot(cook, celsius, clock->nowUtc(), TemperatureProbeBatteryState::Okay).channels().front();
    }
};

TEST_F(ProbeHeatCurvesTest, AChannelStartsFromItsStoredCurveOnceAndTakesEachNewerReading)
{
    const ActiveCookSession cook = startCook(recipeA);
    const TemperatureProbeChannelSnapshot first = coreAt(cook, 40.0);
    const QDateTime start = clock->nowUtc();
    const QDateTime earlier = start.addSecs(-300);
    // The stored series names its channel by the hash of the channel key, so it must be built from
    // the live channel's own key to become the start of that channel's curve.
    const TemperatureProbeHistorySeries stored(temperatureProbeChannelKeyHash(first.key()),
                                               QStringLiteral("ble"), TemperatureProbeReadingKind::FoodCore,
                                                              {{30.0, earlier}});
    ProbeHeatCurves curves;
    curves.follow(cook.sessionId());
    curves.setStored({stored});

    EXPECT_EQ(curves.record({first}, start).size(), 1u);
    EXPECT_TRUE(curves.record({first}, start).empty()); // nothing newer
    clock->advanceSeconds(60);
    // Following the same cook again must keep 30.0 and 40.0, and the second setStored must neither
    // replace the grown curve nor insert 30.0 twice. Either mistake would break the three-point
    // comparison below.
    curves.follow(cook.sessionId()); // the cook read again, its stored curve with it
    curves.setStored({stored});
    EXPECT_EQ(curves.record({coreAt(cook, 45.0)}, clock->nowUtc()).size(), 1u);

    EXPECT_EQ(curves.seriesFor(first.key()), (Points{{30.0, earlier}, {40.0, start}, {45.0, clock->nowUtc()}}));
}

TEST_F(ProbeHeatCurvesTest, AnotherCookOrNoneDropsTheCurvesWhileTheSameCookKeepsThem)
{
    const ActiveCookSession cook = startCook(recipeA);
    const TemperatureProbeChannelSnapshot core = coreAt(cook, 40.0);
    ProbeHeatCurves curves;
    EXPECT_TRUE(curves.record({core}, clock->nowUtc()).empty()); // no cook followed yet

    curves.follow(cook.sessionId());
    curves.record({core}, clock->nowUtc());
    curves.follow(cook.sessionId());
    EXPECT_EQ(curves.seriesFor(core.key()).size(), 1u);

    curves.follow(QStringLiteral("another-cook"));
    EXPECT_TRUE(curves.seriesFor(core.key()).empty());
    EXPECT_TRUE(curves.record({core}, clock->nowUtc()).empty()); // not that cook's reading

    // A point is recorded again so that follow(std::nullopt) has a curve to drop; without it the
    // empty series below would prove nothing.
    curves.follow(cook.sessionId());
    curves.record({core}, clock->nowUtc());
    curves.follow(std::nullopt);
    EXPECT_TRUE(curves.seriesFor(core.key()).empty());
    EXPECT_TRUE(curves.record({core}, clock->nowUtc()).empty());
}

TEST_F(ProbeHeatCurvesTest, AKeptCurveIsStoredPointByPointAndStartsTheCurveOfTheCookReadAgain)
{
    const ActiveCookSession cook = startCook(recipeA);
    ProbeHeatCurveKeeper keeper(history, sessionStore);
    std::optional<ActiveCookSession> reread;
    QObject::connect(&keeper, &ProbeHeatCurveKeeper::cookReread, &keeper,
                     [&](const ActiveCookSession &again) { reread = again; });
    runTask(keeper.load(cook));

    // `cook` was read before this switch, so the steps below use `reread`, whose
    // persistProbeHistory is already on.
    runTask(keeper.setKept(cook.sessionId(), true));
    ASSERT_TRUE(reread.has_value());
    ASSERT_TRUE(reread->persistProbeHistory());
    EXPECT_FALSE(keeper.isSwitching());
    const TemperatureProbeChannelSnapshot core = coreAt(*reread, 52.0);
    const QDateTime measured = clock->nowUtc();
    keeper.record(*reread, {core}, measured);
    settle(); // the point is written
    ASSERT_EQ(runTask(history->loadActive(cook.sessionId())).size(), 1u);

    // A second keeper on the same stores shares no memory with the first, so the 52.0 point can
    // reach its curve only through load.
    ProbeHeatCurveKeeper later(history, sessionStore);
    runTask(later.load(reread));
    clock->advanceSeconds(60);
    later.record(*reread, {coreAt(*reread, 55.0)}, clock->nowUtc());

    EXPECT_EQ(later.seriesFor(core.key()), (Points{{52.0, measured}, {55.0, clock->nowUtc()}}));
    EXPECT_EQ(later.failure(), std::nullopt);
}

TEST_F(ProbeHeatCurvesTest, ASwitchTheStoreRefusesIsTheFailureAndRereadsNoCook)
{
    const ActiveCookSession cook = startCook(recipeA);
    ProbeHeatCurveKeeper keeper(history, sessionStore);
    QSignalSpy rereads(&keeper, &ProbeHeatCurveKeeper::cookReread);
    QSignalSpy changes(&keeper, &ProbeHeatCurveKeeper::changed);
    // Starting recipeB leaves setKept with the id of a cook that is no longer the active one,
    // which is what the store refuses.
    startCook(recipeB); // the cook was replaced meanwhile

    runTask(keeper.setKept(cook.sessionId(), true));

    ASSERT_TRUE(keeper.failure().has_value());
    EXPECT_EQ(keeper.failure()->message, QStringLiteral("The active cook session changed."));
    EXPECT_FALSE(keeper.isSwitching());
    EXPECT_EQ(rereads.count(), 0);
    EXPECT_EQ(changes.count(), 2); // the switch began and ended
}

} // namespace
