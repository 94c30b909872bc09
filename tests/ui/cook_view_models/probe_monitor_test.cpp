/*
 * Drives the probe monitor without the view model above it and checks what it makes of readings:
 * target assessments, notifications shown or cancelled, and the snapshots its listeners see. A
 * test starts a cook and then gets the monitor from followed(); one that publishes Bluetooth
 * readings sets `probes` before both. Readings come in through recordManualCoreTemperature or a
 * published snapshot, while advanceTo tells the monitor that time has passed. Alerts are shown
 * asynchronously, so settle() has to run before they are counted.
 */
#include "cook_session_test_support.h"

#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

// The probe monitor on its own, following the active cook as the cook
// session view model has it follow one.
class ProbeMonitorTest : public CookSessionViewModelTest
{
protected:
    // Brings a new monitor to its working state in a fixed order: start it, hand it the active
    // cook, then load the history of that cook. The cook is whatever the store returns at this
    // moment, so startCook must come before this call.
    ProbeMonitor &followed()
    {
        ProbeMonitor &probeMonitor = makeMonitor();
        runTask(probeMonitor.start());
        probeMonitor.followCook(runTask(sessionStore->loadActiveSession()), clock->nowUtc());
        runTask(probeMonitor.loadHistory());
        return probeMonitor;
    }

    // Matches by channel key and not by reading, so a channel snapshot taken earlier still finds
    // the current state. The result is empty both when the channel is not in the monitor's
    // snapshot and when it is there without an assessment.
    std::optional<TemperatureProbeTargetAssessment> assessmentOf(const TemperatureProbeChannelSnapshot &channel) const
    {
        for (const ProbeChannelState &state : monitor->snapshot().channels) {
            if (state.channel.key() == channel.key()) {
                return state.assessment;
            }
        }
        return std::nullopt;
    }
};

} // namespace

// --- targets and alerts --------------------------------------------------

TEST_F(ProbeMonitorTest, AReadingRisingThroughTheWindowAlertsOnceApproachingAndOnceReached)
{
    startCook(recipeA);
    ProbeMonitor &model = followed();
    runTask(model.recordManualCoreTemperature(60.0));
    runTask(model.setProbeTarget(manualChannel(), 70.0));
    settle();

    // The readings pass 70.0 with 70.5, stay above it at 71.0, drop to 64.0 and climb back to
    // 71.0. Both counts must still be one at the end, so neither staying above the target nor
    // coming up to it a second time repeats an alert.
    for (const double reading : {66.0, 67.5, 68.0, 70.5, 71.0, 64.0, 68.0, 71.0}) {
        clock->advanceSeconds(20);
        runTask(model.recordManualCoreTemperature(reading));
        model.advanceTo(clock->nowUtc());
        settle();
    }

    EXPECT_EQ(shownWithTitle(approachingTitle), 1);
    EXPECT_EQ(shownWithTitle(reachedTitle), 1);
    EXPECT_EQ(assessmentOf(manualChannel())->state, TemperatureProbeTargetState::Reached);
}

TEST_F(ProbeMonitorTest, ATargetBelowTheReadingAlertsAtOnceAndSettingItAgainAlertsAgain)
{
    startCook(recipeA);
    ProbeMonitor &model = followed();
    runTask(model.recordManualCoreTemperature(72.0));

    // 72.0 is already past 68.5, so setting the target is enough to set off the alert; no new
    // reading and no advanceTo is needed.
    runTask(model.setProbeTarget(manualChannel(), 68.5));
    settle();
    ASSERT_EQ(shownWithTitle(reachedTitle), 1);
    EXPECT_TRUE(facility.shown.back().body.contains(QStringLiteral("68.5")));

    // The new target is below 72.0 as well. It is treated as a fresh one, so the alert already
    // shown for 68.5 does not silence this one.
    runTask(model.setProbeTarget(manualChannel(), 70.0));
    settle();
    EXPECT_EQ(shownWithTitle(reachedTitle), 2);
    EXPECT_EQ(facility.cancelled.size(), 1u);
}

TEST_F(ProbeMonitorTest, InvalidTargetsAndTargetsOnOtherChannelsAreRefused)
{
    startCook(recipeA);
    ProbeMonitor &model = followed();
    runTask(model.recordManualCoreTemperature(40.0));
    const TemperatureProbeChannelSnapshot channel = manualChannel();

    // One value beyond each end of the range. setProbeTarget does not throw for them: the refusal
    // appears as probeAlertFailure in the snapshot, and the channel stays without a target.
    for (const double refused : {150.5, -1.0}) {
        runTask(model.setProbeTarget(channel, refused));
        EXPECT_EQ(model.snapshot().probeAlertFailure,
                  (Failure{FailureKind::Invalid, QStringLiteral("must be between 0 and 150")})) << refused;
        EXPECT_FALSE(assessmentOf(channel).has_value()) << refused;
    }
    // The upper bound itself is allowed, and setting it also clears the failure left by the
    // refused values.
    runTask(model.setProbeTarget(channel, 150.0));
    EXPECT_EQ(model.snapshot().probeAlertFailure, std::nullopt);
    EXPECT_EQ(assessmentOf(channel)->target.targetCelsius(), 150.0);

    // The session and recipe ids are copied from the manual channel's reading, so this ambient
    // reading belongs to the running cook. The 100.0 tried on it below lies within 0 to 150.
    TemperatureProbeReading::Fields reading{.providerId = QStringLiteral("probe"), .deviceId = QStringLiteral("dev"),
                                            .channelId = QStringLiteral("air"),
                                            .sessionId = channel.latestReading().sessionId(),
                                            .recipeId = channel.latestReading().recipeId(),
                                            .kind = TemperatureProbeReadingKind::Ambient, .celsius = 180.0,
                                            .measuredAtUtc = clock->nowUtc(), .receivedAtUtc = clock->nowUtc()};
    TemperatureProbeChannelSnapshot::Fields ambient{
        .providerId = QStringLiteral("probe"), .providerName = QStringLiteral("Probe"),
        .transport = TemperatureProbeTransport::Bluetooth, .deviceId = QStringLiteral("dev"),
        .deviceName = QStringLiteral("Dev"), .channelId = QStringLiteral("air"), .channelName = QStringLiteral("Air"),
        .kind = TemperatureProbeReadingKind::Ambient, .connectionState = TemperatureProbeConnectionState::Connected,
        .batteryState = TemperatureProbeBatteryState::Okay, .latestReading = TemperatureProbeReading(reading)};
    const TemperatureProbeChannelSnapshot ambientChannel(ambient);
    runTask(model.setProbeTarget(ambientChannel, 100.0));
    EXPECT_FALSE(assessmentOf(ambientChannel).has_value());
}

TEST_F(ProbeMonitorTest, ClearingATargetWhileItsAlertIsQueuedShowsNothingAndCancelsIt)
{
    startCook(recipeA);
    ProbeMonitor &model = followed();
    runTask(model.recordManualCoreTemperature(72.0));
    const TemperatureProbeChannelSnapshot channel = manualChannel();

    // The task is started but not yet awaited. It runs until its alert has to wait, with the
    // update of the target already over, so clearing gets in before anything is shown.
    auto setting = model.setProbeTarget(channel, 68.0);
    ASSERT_FALSE(model.snapshot().isUpdatingProbeTarget); // the reached alert waits for its turn
    auto clearing = model.clearProbeTarget(channel);
    runTask(std::move(setting));
    runTask(std::move(clearing));
    settle();

    EXPECT_TRUE(facility.shown.empty());
    // The cancellation is sent even though no notification was ever shown.
    EXPECT_EQ(facility.cancelled.size(), 1u);
    EXPECT_FALSE(assessmentOf(channel).has_value());
}

TEST_F(ProbeMonitorTest, ALiveProbeGoingStaleAlertsOncePerOutageAndALowBatteryOncePerEpisode)
{
    const auto published = std::make_shared<PublishedProbes>();
    probes = published;
    const ActiveCookSession cook = startCook(recipeA);
    ProbeMonitor &model = followed();
    // The measuring time is read from the clock at each call, so publishing after a gap makes the
    // probe live again.
    const auto publish = [&](double celsius, TemperatureProbeBatteryState battery) {
        published->snapshots.publish(bluetoothSnapshot(cook, celsius, clock->nowUtc(), battery));
    };
    publish(40.0, TemperatureProbeBatteryState::Okay);
    runTask(model.setProbeTarget(probeChannels().front(), 70.0));

    // Two outages, each noticed by the ticker once the reading is no longer live.
    for (int outage = 0; outage < 2; ++outage) {
        // After 31 seconds the last reading no longer counts as live. The second advanceTo at the
        // same instant must not alert again, and the reading published at the end of the round
        // closes the outage, so the next round counts as a new one.
        clock->advanceSeconds(31);
        model.advanceTo(clock->nowUtc());
        model.advanceTo(clock->nowUtc());
        settle();
        publish(41.0, TemperatureProbeBatteryState::Okay);
    }
    EXPECT_EQ(shownWithTitle(interruptedTitle), 2);

    // Low, low again, unknown, low: one alert; okay, then low: a second one.
    for (const auto battery : {TemperatureProbeBatteryState::Low, TemperatureProbeBatteryState::Low,
                               TemperatureProbeBatteryState::Unknown, TemperatureProbeBatteryState::Low,
                               TemperatureProbeBatteryState::Okay, TemperatureProbeBatteryState::Low}) {
        // Steps of 5 seconds give each reading a newer time and stay well under the 31 seconds
        // that made an outage above.
        clock->advanceSeconds(5);
        publish(42.0, battery);
        settle();
    }
    EXPECT_EQ(shownWithTitle("Probe battery is low"), 2);
}


// --- the snapshot ----------------------------------------------------------

// A listener sees each reading together with what it set off: the target's
// state assessed from that very reading, in the one change the reading makes,
// and the failed alert beside the same reading once its turn has come.
TEST_F(ProbeMonitorTest, AReadingAndTheAlertItSetsOffReachListenersAsOneConsistentSnapshot)
{
    const auto published = std::make_shared<PublishedProbes>();
    probes = published;
    const ActiveCookSession cook = startCook(recipeA);
    ProbeMonitor &model = followed();
    published->snapshots.publish(bluetoothSnapshot(cook, 60.0, clock->nowUtc(), TemperatureProbeBatteryState::Okay));
    runTask(model.setProbeTarget(probeChannels().front(), 70.0));
    settle();
    // Switched on only after the target is set and settled, so the failure can come only from the
    // alert for 71.0.
    facility.failShow = true;
    std::vector<ProbeMonitorSnapshot> seen;
    // Copies the snapshot at each signal, so the checks below see what a listener saw then and not
    // just the final state.
    QObject::connect(&model, &ProbeMonitor::changed, &model, [&] { seen.push_back(model.snapshot()); });

    clock->advanceSeconds(5);
    published->snapshots.publish(bluetoothSnapshot(cook, 71.0, clock->nowUtc(), TemperatureProbeBatteryState::Okay));
    // Counted before settle() runs the queued alert: publishing alone makes the first change, and
    // the failed alert makes the second.
    const size_t changesForTheReading = seen.size();
    settle();

    EXPECT_EQ(changesForTheReading, 1u);
    ASSERT_EQ(seen.size(), 2u);
    for (const ProbeMonitorSnapshot &snapshot : seen) {
        ASSERT_EQ(snapshot.channels.size(), 1u);
        const ProbeChannelState &core = snapshot.channels.front();
        EXPECT_EQ(core.channel.latestReading().celsius(), 71.0);
        // The test does not call advanceTo, so it is the reading that moved the snapshot's time on
        // by 5 seconds.
        EXPECT_EQ(snapshot.now, clock->nowUtc());
        ASSERT_TRUE(core.assessment.has_value());
        EXPECT_EQ(core.assessment->state, TemperatureProbeTargetState::Reached);
        EXPECT_EQ(core.assessment->currentCelsius, 71.0);
    }
    EXPECT_EQ(seen.front().probeAlertFailure, std::nullopt);
    EXPECT_EQ(seen.back().probeAlertFailure,
              (Failure{FailureKind::State, QStringLiteral("the notification server went away")}));
}
