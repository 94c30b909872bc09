#include "cook_session_test_support.h"

#include "data/repositories/sqlite_cook_log_repository.h"

#include <QSignalSpy>

using namespace std::chrono_literals;

// --- load ----------------------------------------------------------------

TEST_F(CookSessionViewModelTest, LoadWithoutACookIsEmptyAndStartsNoTickerNorReconcile)
{
    CookSessionViewModel &model = loaded();

    EXPECT_EQ(model.state(), CookSessionLoadState::empty);
    EXPECT_FALSE(model.session().has_value());
    EXPECT_TRUE(model.timers().isEmpty());
    EXPECT_FALSE(model.isTickerRunning());
    EXPECT_EQ(facility.initializeCalls, 0); // nothing was reconciled
    EXPECT_FALSE(model.lastCookCompleted());
}

TEST_F(CookSessionViewModelTest, LoadShowsTheCookWithItsRecipeAndSchedulesItsRunningTimersAgain)
{
    const ActiveCookSession cook = startCook(recipeA);
    const CookTimer running = runTask(timers->create(10min, QStringLiteral("Flip"), cook.sessionId(), 0));
    runTask(timers->create(1s, QStringLiteral("Done"), cook.sessionId(), 0));
    clock->advanceSeconds(5); // the second one has run out

    CookSessionViewModel &model = loaded();

    EXPECT_EQ(model.state(), CookSessionLoadState::active);
    ASSERT_TRUE(model.recipe().has_value());
    EXPECT_EQ(model.timers().size(), 2);
    ASSERT_EQ(facility.scheduled.size(), 1u); // only the one still counting down
    EXPECT_EQ(facility.scheduled.front().content.id, notificationIdForTimer(running.timerId()));
    EXPECT_TRUE(model.isTickerRunning());
}

TEST_F(CookSessionViewModelTest, ACookWhoseRecipeLeftTheCatalogIsActiveWithoutTips)
{
    startCook(recipeA);
    catalog->recipe.reset();

    CookSessionViewModel &model = loaded();

    EXPECT_EQ(model.state(), CookSessionLoadState::active);
    EXPECT_FALSE(model.recipe().has_value());
    EXPECT_TRUE(model.currentCoachTips().isEmpty());
    EXPECT_EQ(model.session()->steps().size(), 3);
}

TEST_F(CookSessionViewModelTest, ACookStartedOrReplacedElsewhereShowsAtTheNextLoad)
{
    CookSessionViewModel &model = loaded();
    startCook(recipeA);
    runTask(model.load());
    ASSERT_EQ(model.session()->recipeId(), recipeA);

    startCook(recipeB);
    runTask(model.load());

    EXPECT_EQ(model.session()->recipeId(), recipeB);
    EXPECT_EQ(model.recipe()->id, recipeB);
}

// --- steps and coach tips ------------------------------------------------

TEST_F(CookSessionViewModelTest, StepsMoveWithinTheRecipeOneActionAtATime)
{
    startCook(recipeA, 2);
    CookSessionViewModel &model = loaded();

    runTask(model.previous()); // already on step 0
    EXPECT_EQ(model.session()->currentStepIndex(), 0);

    auto first = model.next();
    auto second = model.next(); // while the first is saving
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(model.session()->currentStepIndex(), 1);
    EXPECT_EQ(runTask(sessions->loadActiveSession())->currentStepIndex(), 1);

    runTask(model.next()); // the last step
    EXPECT_EQ(model.session()->currentStepIndex(), 1);
    EXPECT_FALSE(model.isBusy());
    EXPECT_EQ(model.actionError(), nullptr);
}

TEST_F(CookSessionViewModelTest, AScreenLeftFromAReplacedCookCannotMoveTheNewOne)
{
    startCook(recipeA);
    CookSessionViewModel &model = loaded();
    startCook(recipeB); // replaced from a recipe page

    runTask(model.next());

    EXPECT_NE(model.actionError(), nullptr);
    EXPECT_EQ(runTask(sessions->loadActiveSession())->currentStepIndex(), 0);
}

TEST_F(CookSessionViewModelTest, OnlyANonSafetyTipOfTheCurrentStepIsHiddenAndRestored)
{
    startCook(recipeA);
    CookSessionViewModel &model = loaded();
    ASSERT_EQ(model.currentCoachTips().size(), 2);

    for (const char *ignored : {"tip-safety", "tip-rest", "no-such-tip"}) {
        runTask(model.dismissCoachTip(QString::fromLatin1(ignored)));
        EXPECT_TRUE(runTask(sessions->loadActiveSession())->dismissedCoachTipIds().isEmpty()) << ignored;
    }

    runTask(model.dismissCoachTip(QStringLiteral("tip-technique")));
    EXPECT_EQ(model.dismissedCurrentCoachTipCount(), 1);
    ASSERT_EQ(model.currentCoachTips().size(), 1);
    EXPECT_EQ(model.currentCoachTips().front().id, QStringLiteral("tip-safety"));

    runTask(model.restoreCurrentCoachTips());
    EXPECT_EQ(model.dismissedCurrentCoachTipCount(), 0);
    EXPECT_EQ(model.currentCoachTips().size(), 2);
    EXPECT_TRUE(runTask(sessions->loadActiveSession())->dismissedCoachTipIds().isEmpty());
}

// --- timers --------------------------------------------------------------

TEST_F(CookSessionViewModelTest, OnlyTheFirstOfTwoDueTimersCanBeSnoozedAndItRunsFiveMinutesMore)
{
    const ActiveCookSession cook = startCook(recipeA);
    const CookTimer first = runTask(timers->create(60s, QStringLiteral("First"), cook.sessionId(), 0));
    const CookTimer second = runTask(timers->create(120s, QStringLiteral("Second"), cook.sessionId(), 0));
    clock->advanceSeconds(200);
    CookSessionViewModel &model = loaded();
    ASSERT_EQ(model.nextIntervention()->dueCount(), 2);

    runTask(model.snoozeDueTimer(second.timerId()));
    EXPECT_EQ(runTask(timers->loadForSession(cook.sessionId())), model.timers());
    EXPECT_TRUE(model.isExpired(model.timers().at(1)));

    runTask(model.snoozeDueTimer(first.timerId()));
    const auto rearmed = std::find_if(model.timers().begin(), model.timers().end(),
                                      [&](const CookTimer &t) { return t.timerId() == first.timerId(); });
    ASSERT_NE(rearmed, model.timers().end());
    EXPECT_EQ(rearmed->deadline(), clock->nowUtc().addSecs(300));
    EXPECT_EQ(model.actionError(), nullptr);
    EXPECT_TRUE(model.isTickerRunning());
    ASSERT_FALSE(facility.scheduled.empty());
    EXPECT_EQ(facility.scheduled.back().dueAt, clock->nowUtc().addSecs(300));
}

TEST_F(CookSessionViewModelTest, ATimerAddedWhileNotificationsFailIsKeptAndSchedulesNothing)
{
    facility.failInitialize = true;
    startCook(recipeA);
    CookSessionViewModel &model = loaded();

    runTask(model.addTimer(5min, QStringLiteral("Flip")));

    ASSERT_EQ(model.timers().size(), 1);
    EXPECT_EQ(model.timers().front().label(), QStringLiteral("Flip"));
    EXPECT_TRUE(facility.scheduled.empty());
    EXPECT_EQ(model.actionError(), nullptr);
    EXPECT_TRUE(model.isTickerRunning());
}

TEST_F(CookSessionViewModelTest, TheTickerStopsAfterTheTickThatFindsNothingCountingDown)
{
    startCook(recipeA);
    CookSessionViewModel &model = loaded();
    runTask(model.addTimer(1min, QStringLiteral("Flip")));
    ASSERT_TRUE(model.isTickerRunning());

    clock->advanceSeconds(30);
    model.tick();
    EXPECT_TRUE(model.isTickerRunning());

    clock->advanceSeconds(30);
    model.tick();
    EXPECT_FALSE(model.isTickerRunning());
    EXPECT_EQ(model.nextIntervention()->state(), CookInterventionState::due);
}

TEST_F(CookSessionViewModelTest, RemovingATimerDeletesItAndCancelsItsNotification)
{
    startCook(recipeA);
    CookSessionViewModel &model = loaded();
    runTask(model.addTimer(5min, QStringLiteral("Flip")));
    const QString timerId = model.timers().front().timerId();

    runTask(model.removeTimer(timerId));

    EXPECT_TRUE(model.timers().isEmpty());
    EXPECT_TRUE(facility.pendingById.isEmpty());
    EXPECT_FALSE(model.isTickerRunning());
}

// --- probe targets and alerts --------------------------------------------

TEST_F(CookSessionViewModelTest, AReadingRisingThroughTheWindowAlertsOnceApproachingAndOnceReached)
{
    startCook(recipeA);
    CookSessionViewModel &model = loaded();
    runTask(model.recordManualCoreTemperature(60.0));
    runTask(model.setProbeTarget(manualChannel(model), 70.0));
    settle();

    for (const double reading : {66.0, 67.5, 68.0, 70.5, 71.0, 64.0, 68.0, 71.0}) {
        clock->advanceSeconds(20);
        runTask(model.recordManualCoreTemperature(reading));
        model.tick();
        settle();
    }

    EXPECT_EQ(shownWithTitle(approachingTitle), 1);
    EXPECT_EQ(shownWithTitle(reachedTitle), 1);
    EXPECT_EQ(model.probeTargetAssessment(manualChannel(model))->state, TemperatureProbeTargetState::Reached);
}

TEST_F(CookSessionViewModelTest, ATargetBelowTheReadingAlertsAtOnceAndSettingItAgainAlertsAgain)
{
    startCook(recipeA);
    CookSessionViewModel &model = loaded();
    runTask(model.recordManualCoreTemperature(72.0));

    runTask(model.setProbeTarget(manualChannel(model), 68.5));
    settle();
    ASSERT_EQ(shownWithTitle(reachedTitle), 1);
    EXPECT_TRUE(facility.shown.back().body.contains(QStringLiteral("68.5")));

    runTask(model.setProbeTarget(manualChannel(model), 70.0));
    settle();
    EXPECT_EQ(shownWithTitle(reachedTitle), 2);
    EXPECT_EQ(facility.cancelled.size(), 1u);
}

TEST_F(CookSessionViewModelTest, InvalidTargetsAndTargetsOnOtherChannelsAreRefused)
{
    startCook(recipeA);
    CookSessionViewModel &model = loaded();
    runTask(model.recordManualCoreTemperature(40.0));
    const TemperatureProbeChannelSnapshot channel = manualChannel(model);

    for (const double refused : {150.5, -1.0}) {
        runTask(model.setProbeTarget(channel, refused));
        EXPECT_NE(model.probeAlertError(), nullptr) << refused;
        EXPECT_FALSE(model.probeTargetAssessment(channel).has_value()) << refused;
    }
    runTask(model.setProbeTarget(channel, 150.0));
    EXPECT_EQ(model.probeAlertError(), nullptr);
    EXPECT_EQ(model.probeTargetAssessment(channel)->target.targetCelsius(), 150.0);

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
    EXPECT_FALSE(model.probeTargetAssessment(ambientChannel).has_value());
}

TEST_F(CookSessionViewModelTest, ClearingATargetWhileItsAlertIsQueuedShowsNothingAndCancelsIt)
{
    startCook(recipeA);
    CookSessionViewModel &model = loaded();
    runTask(model.recordManualCoreTemperature(72.0));
    const TemperatureProbeChannelSnapshot channel = manualChannel(model);

    auto setting = model.setProbeTarget(channel, 68.0);
    ASSERT_FALSE(model.isUpdatingProbeTarget()); // the reached alert waits for its turn
    auto clearing = model.clearProbeTarget(channel);
    runTask(std::move(setting));
    runTask(std::move(clearing));
    settle();

    EXPECT_TRUE(facility.shown.empty());
    EXPECT_EQ(facility.cancelled.size(), 1u);
    EXPECT_FALSE(model.probeTargetAssessment(channel).has_value());
}

// A Bluetooth food core of the cook, read at `at`.
static TemperatureProbeSnapshot bluetoothSnapshot(const ActiveCookSession &cook, double celsius, const QDateTime &at,
                                                  TemperatureProbeBatteryState battery)
{
    TemperatureProbeReading reading({.providerId = QStringLiteral("ble"), .deviceId = QStringLiteral("SN1"),
                                     .channelId = QStringLiteral("t1"), .sessionId = cook.sessionId(),
                                     .recipeId = cook.recipeId(), .kind = TemperatureProbeReadingKind::FoodCore,
                                     .celsius = celsius, .measuredAtUtc = at, .receivedAtUtc = at});
    TemperatureProbeChannelSnapshot channel({.providerId = QStringLiteral("ble"), .providerName = QStringLiteral("BLE"),
                                             .transport = TemperatureProbeTransport::Bluetooth,
                                             .deviceId = QStringLiteral("SN1"), .deviceName = QStringLiteral("Probe"),
                                             .channelId = QStringLiteral("t1"), .channelName = QStringLiteral("T1"),
                                             .kind = TemperatureProbeReadingKind::FoodCore,
                                             .connectionState = TemperatureProbeConnectionState::Connected,
                                             .batteryState = battery, .latestReading = reading});
    return TemperatureProbeSnapshot({channel});
}

TEST_F(CookSessionViewModelTest, ALiveProbeGoingStaleAlertsOncePerOutageAndALowBatteryOncePerEpisode)
{
    const auto published = std::make_shared<PublishedProbes>();
    probes = published;
    const ActiveCookSession cook = startCook(recipeA);
    CookSessionViewModel &model = loaded();
    const auto publish = [&](double celsius, TemperatureProbeBatteryState battery) {
        published->snapshots.publish(bluetoothSnapshot(cook, celsius, clock->nowUtc(), battery));
    };
    publish(40.0, TemperatureProbeBatteryState::Okay);
    runTask(model.setProbeTarget(model.probeChannels().front(), 70.0));

    // Two outages, each noticed by the ticker once the reading is no longer live.
    for (int outage = 0; outage < 2; ++outage) {
        clock->advanceSeconds(31);
        model.tick();
        model.tick();
        settle();
        publish(41.0, TemperatureProbeBatteryState::Okay);
    }
    EXPECT_EQ(shownWithTitle(interruptedTitle), 2);

    // Low, low again, unknown, low: one alert; okay, then low: a second one.
    for (const auto battery : {TemperatureProbeBatteryState::Low, TemperatureProbeBatteryState::Low,
                               TemperatureProbeBatteryState::Unknown, TemperatureProbeBatteryState::Low,
                               TemperatureProbeBatteryState::Okay, TemperatureProbeBatteryState::Low}) {
        clock->advanceSeconds(5);
        publish(42.0, battery);
        settle();
    }
    EXPECT_EQ(shownWithTitle("Probe battery is low"), 2);
}

// --- the end of a cook ---------------------------------------------------

TEST_F(CookSessionViewModelTest, FinishCancelsEveryAlertAndLeavesTheLogEntryWithItsHeatCurve)
{
    const ActiveCookSession cook = startCook(recipeA);
    CookSessionViewModel &model = loaded();
    runTask(model.setProbeHistoryPersistence(true));
    ASSERT_TRUE(model.session()->persistProbeHistory());
    runTask(model.addTimer(10min, QStringLiteral("Flip")));
    for (const double reading : {60.0, 64.0, 69.0}) {
        runTask(model.recordManualCoreTemperature(reading));
        clock->advanceSeconds(60);
    }
    runTask(model.setProbeTarget(manualChannel(model), 68.0));
    settle();
    ASSERT_EQ(shownWithTitle(reachedTitle), 1);
    const int alertId = notificationIdForProbeTarget(cook.sessionId(), ManualTemperatureProbeProvider::channelKey());
    const int timerId = notificationIdForTimer(model.timers().front().timerId());

    runTask(model.finish());
    settle();

    EXPECT_EQ(model.state(), CookSessionLoadState::empty);
    EXPECT_TRUE(model.lastCookCompleted());
    EXPECT_FALSE(model.isTickerRunning());
    EXPECT_TRUE(model.probeChannels().empty());
    EXPECT_NE(std::find(facility.cancelled.begin(), facility.cancelled.end(), alertId), facility.cancelled.end());
    EXPECT_NE(std::find(facility.cancelled.begin(), facility.cancelled.end(), timerId), facility.cancelled.end());
    EXPECT_TRUE(manualProbe->currentSnapshot().forSession(cook.sessionId()).empty());

    SqliteCookLogRepository log(database);
    EXPECT_TRUE(runTask(log.loadById(cook.sessionId())).has_value());
    const auto curves = runTask(history->loadArchived(cook.sessionId()));
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves.front().points().size(), 3u);
}

TEST_F(CookSessionViewModelTest, DiscardEndsWithoutALogEntryAndSaysNoCookWasCompleted)
{
    const ActiveCookSession cook = startCook(recipeA);
    CookSessionViewModel &model = loaded();

    runTask(model.discard());

    EXPECT_EQ(model.state(), CookSessionLoadState::empty);
    EXPECT_FALSE(model.lastCookCompleted());
    EXPECT_FALSE(runTask(sessions->loadActiveSession()).has_value());
    SqliteCookLogRepository log(database);
    EXPECT_FALSE(runTask(log.loadById(cook.sessionId())).has_value());
}

TEST_F(CookSessionViewModelTest, AStaleScreenCannotEndTheCookThatReplacedItsOwn)
{
    startCook(recipeA);
    CookSessionViewModel &model = loaded();
    const ActiveCookSession replacement = startCook(recipeB);

    runTask(model.discard());

    EXPECT_NE(model.actionError(), nullptr);
    EXPECT_EQ(runTask(sessions->loadActiveSession())->sessionId(), replacement.sessionId());
    runTask(model.load());
    EXPECT_EQ(model.session()->sessionId(), replacement.sessionId());
}
