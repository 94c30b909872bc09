/*
 * Plays cooks through the view model, from loading through steps, coach tips, timers and probe
 * readings to finishing or discarding. A test usually puts a cook in the stores, calls loaded(),
 * acts on the model and then compares what the model shows with what the stores or the
 * notification facility hold. Time is moved by advancing the manual clock and calling tick() by
 * hand, so changes of the ticker fall at known points.
 */
#include "cook_session_test_support.h"

#include "data/repositories/sqlite_cook_log_repository.h"

#include <QSignalSpy>

using namespace std::chrono_literals;

// --- load ----------------------------------------------------------------

TEST_F(CookSessionViewModelTest, LoadWithoutACookIsEmptyAndStartsNoTickerNorReconcile)
{
    // No cook was started, and finding none is a normal result: Ready without a session, not a
    // failure.
    CookSessionViewModel &model = loaded();

    EXPECT_EQ(model.loadState(), LoadState::Ready);
    EXPECT_FALSE(model.session().has_value());
    EXPECT_FALSE(model.failure().has_value());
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

    // The timers went straight into the store, which schedules nothing, so what the facility holds
    // below comes from this load.
    CookSessionViewModel &model = loaded();

    EXPECT_EQ(model.loadState(), LoadState::Ready);
    ASSERT_TRUE(model.session().has_value());
    ASSERT_TRUE(model.recipe().has_value());
    // The expired timer stays in the list although it gets no notification.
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

    EXPECT_EQ(model.loadState(), LoadState::Ready);
    ASSERT_TRUE(model.session().has_value());
    EXPECT_FALSE(model.recipe().has_value());
    EXPECT_TRUE(model.currentCoachTips().isEmpty());
    // The steps come from the saved session and not from the catalog, so all 3 are still there.
    EXPECT_EQ(model.session()->steps().size(), 3);
}

TEST_F(CookSessionViewModelTest, ACookThatCannotBeReadFailsWithAStorageFailureUntilItCanBeReadAgain)
{
    startCook(recipeA);
    // Renaming the table makes the next read fail but keeps its rows, so renaming it back brings
    // the same cook into reach again.
    runTask(database->customStatement("ALTER TABLE active_cook_sessions RENAME TO kept_aside", {},
                                      TableId::ActiveCookSessions));
    CookSessionViewModel &model = loaded();
    EXPECT_EQ(model.loadState(), LoadState::Failed);
    ASSERT_TRUE(model.failure().has_value());
    EXPECT_EQ(model.failure()->kind, FailureKind::Storage);
    EXPECT_FALSE(model.failure()->message.isEmpty());

    runTask(database->customStatement("ALTER TABLE kept_aside RENAME TO active_cook_sessions", {},
                                      TableId::ActiveCookSessions));
    // The same model is loaded again, so this also shows that a successful load clears the earlier
    // failure.
    runTask(model.load());

    EXPECT_EQ(model.loadState(), LoadState::Ready);
    EXPECT_EQ(model.failure(), std::nullopt);
    EXPECT_EQ(model.session()->recipeId(), recipeA);
}

TEST_F(CookSessionViewModelTest, ACookStartedOrReplacedElsewhereShowsAtTheNextLoad)
{
    // Loaded before there is a cook, so the first load() below has to pick up a start and the
    // second a replacement.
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

    // The tasks start when called, not when awaited, so holding both before running either puts
    // the second call inside the save of the first. In a recipe of 2 steps the pair must end on
    // index 1.
    auto first = model.next();
    auto second = model.next(); // while the first is saving
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(model.session()->currentStepIndex(), 1);
    // Read from the store beneath the wrapper, to show that the step was saved and not just
    // displayed.
    EXPECT_EQ(runTask(sessions->loadActiveSession())->currentStepIndex(), 1);

    // Moving past either end leaves the index alone and is not an error: it stays at 1 and
    // actionFailure() stays empty.
    runTask(model.next()); // the last step
    EXPECT_EQ(model.session()->currentStepIndex(), 1);
    EXPECT_FALSE(model.isBusy());
    EXPECT_EQ(model.actionFailure(), std::nullopt);
}

TEST_F(CookSessionViewModelTest, AScreenLeftFromAReplacedCookCannotMoveTheNewOne)
{
    startCook(recipeA);
    CookSessionViewModel &model = loaded();
    startCook(recipeB); // replaced from a recipe page

    // The model still holds the session of recipe A, which is no longer the active one, so the
    // move is refused and the new cook stays on step 0.
    runTask(model.next());

    EXPECT_EQ(model.actionFailure(), (Failure{FailureKind::State, QStringLiteral("There is no active cook session.")}));
    EXPECT_EQ(runTask(sessions->loadActiveSession())->currentStepIndex(), 0);
}

TEST_F(CookSessionViewModelTest, OnlyANonSafetyTipOfTheCurrentStepIsHiddenAndRestored)
{
    startCook(recipeA);
    CookSessionViewModel &model = loaded();
    ASSERT_EQ(model.currentCoachTips().size(), 2);

    // Each id is ignored for a different reason: a safety tip cannot be hidden, tip-rest belongs
    // to step 1, and the last one is not in the recipe.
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
    // 200 s lies past both deadlines, 60 s and 120 s, so both timers are due and First, with the
    // earlier deadline, comes first.
    clock->advanceSeconds(200);
    CookSessionViewModel &model = loaded();
    ASSERT_EQ(model.nextIntervention()->dueCount(), 2);

    // Second is due but not first in line, so the call changes nothing: the stored timers still
    // equal the shown ones.
    runTask(model.snoozeDueTimer(second.timerId()));
    EXPECT_EQ(runTask(timers->loadForSession(cook.sessionId())), model.timers());
    EXPECT_TRUE(model.isExpired(model.timers().at(1)));

    runTask(model.snoozeDueTimer(first.timerId()));
    // Looked up by id, because a new deadline may change the timer's place in the list.
    const auto rearmed = std::find_if(model.timers().begin(), model.timers().end(),
                                      [&](const CookTimer &t) { return t.timerId() == first.timerId(); });
    ASSERT_NE(rearmed, model.timers().end());
    // The five minutes count from now and not from the old deadline: 200 + 300 = 500 s after the
    // timer was created, not 60 + 300 = 360 s.
    EXPECT_EQ(rearmed->deadline(), clock->nowUtc().addSecs(300));
    EXPECT_EQ(model.actionFailure(), std::nullopt);
    EXPECT_TRUE(model.isTickerRunning());
    ASSERT_FALSE(facility.scheduled.empty());
    EXPECT_EQ(facility.scheduled.back().dueAt, clock->nowUtc().addSecs(300));
}

TEST_F(CookSessionViewModelTest, ATimerAddedWhileNotificationsFailIsKeptAndSchedulesNothing)
{
    // Set before the model is built and loaded, so notifications fail from the start. Keeping a
    // timer must not depend on them, and their failure is not reported as a failed action.
    facility.failInitialize = true;
    startCook(recipeA);
    CookSessionViewModel &model = loaded();

    runTask(model.addTimer(5min, QStringLiteral("Flip")));

    ASSERT_EQ(model.timers().size(), 1);
    EXPECT_EQ(model.timers().front().label(), QStringLiteral("Flip"));
    EXPECT_TRUE(facility.scheduled.empty());
    EXPECT_EQ(model.actionFailure(), std::nullopt);
    EXPECT_TRUE(model.isTickerRunning());
}

TEST_F(CookSessionViewModelTest, TheTickerStopsAfterTheTickThatFindsNothingCountingDown)
{
    startCook(recipeA);
    CookSessionViewModel &model = loaded();
    runTask(model.addTimer(1min, QStringLiteral("Flip")));
    ASSERT_TRUE(model.isTickerRunning());

    // Half of the 60 s is gone, so the first tick finds a timer still running. The next 30 s reach
    // the deadline exactly, which already counts as due, and that tick stops the ticker.
    clock->advanceSeconds(30);
    model.tick();
    EXPECT_TRUE(model.isTickerRunning());

    clock->advanceSeconds(30);
    model.tick();
    EXPECT_FALSE(model.isTickerRunning());
    EXPECT_EQ(model.nextIntervention()->state(), CookInterventionState::Due);
}

TEST_F(CookSessionViewModelTest, RemovingATimerDeletesItAndCancelsItsNotification)
{
    startCook(recipeA);
    CookSessionViewModel &model = loaded();
    runTask(model.addTimer(5min, QStringLiteral("Flip")));
    // Copied before the removal, since the list no longer holds the timer afterwards.
    const QString timerId = model.timers().front().timerId();

    runTask(model.removeTimer(timerId));

    EXPECT_TRUE(model.timers().isEmpty());
    // Adding the timer scheduled a notification, so the removal has to leave nothing pending.
    EXPECT_TRUE(facility.pendingById.isEmpty());
    EXPECT_FALSE(model.isTickerRunning());
}

// --- the probes' clock ------------------------------------------------------

TEST_F(CookSessionViewModelTest, AFreshProbeReadingRunsTheTickerWhoseTicksMoveTheProbesOnUntilTheReadingIsStale)
{
    const auto published = std::make_shared<PublishedProbes>();
    // Swapped in before loaded(), which hands `probes` to the monitor.
    probes = published;
    const ActiveCookSession cook = startCook(recipeA);
    CookSessionViewModel &model = loaded();
    ASSERT_FALSE(model.isTickerRunning());

    clock->advanceSeconds(10);
    // There are no timers, so the reading alone has to start the ticker. The checks follow without
    // settle(), so the snapshot must get from the provider through the monitor to the view model
    // within publish().
    published->snapshots.publish(bluetoothSnapshot(cook, 40.0, clock->nowUtc(), TemperatureProbeBatteryState::Okay));
    EXPECT_TRUE(model.isTickerRunning());
    EXPECT_EQ(model.now(), clock->nowUtc()); // the timers' clock moved with the reading

    // The reading is 60 s old here and Aging, then 60 + 90 = 150 s old and Stale. An Aging reading
    // can still change with time, so the ticker goes on; once it is Stale and no timer runs, the
    // ticker stops.
    clock->advanceSeconds(60);
    model.tick();
    EXPECT_EQ(monitor->snapshot().now, clock->nowUtc());
    EXPECT_EQ(monitor->snapshot().channels.front().freshness, TemperatureProbeFreshness::Aging);
    EXPECT_TRUE(model.isTickerRunning());

    clock->advanceSeconds(90);
    model.tick();
    EXPECT_EQ(monitor->snapshot().channels.front().freshness, TemperatureProbeFreshness::Stale);
    EXPECT_FALSE(model.isTickerRunning());
}

// --- the end of a cook ---------------------------------------------------

TEST_F(CookSessionViewModelTest, FinishCancelsEveryAlertAndLeavesTheLogEntryWithItsHeatCurve)
{
    const ActiveCookSession cook = startCook(recipeA);
    CookSessionViewModel &model = loaded();
    // Turned on before the readings are recorded, so that all three go into the history that
    // finish() archives.
    runTask(monitor->setProbeHistoryPersistence(true));
    // The choice is made on the monitor, yet the view model's own session has to show it too.
    ASSERT_TRUE(model.session()->persistProbeHistory());
    ASSERT_TRUE(monitor->snapshot().historyKept);
    runTask(model.addTimer(10min, QStringLiteral("Flip")));
    for (const double reading : {60.0, 64.0, 69.0}) {
        runTask(monitor->recordManualCoreTemperature(reading));
        clock->advanceSeconds(60);
    }
    // The last reading, 69.0, is already above 68.0, so setting the target is enough to raise the
    // alert, and settle() lets it be shown.
    runTask(monitor->setProbeTarget(manualChannel(), 68.0));
    settle();
    ASSERT_EQ(shownWithTitle(reachedTitle), 1);
    // Both ids are worked out before finish(), because the model has no session afterwards.
    const int alertId = notificationIdForProbeTarget(cook.sessionId(), ManualTemperatureProbeProvider::channelKey());
    const int timerId = notificationIdForTimer(model.timers().front().timerId());

    runTask(model.finish());
    settle();

    EXPECT_EQ(model.loadState(), LoadState::Ready);
    EXPECT_FALSE(model.session().has_value());
    EXPECT_TRUE(model.lastCookCompleted());
    EXPECT_FALSE(model.isTickerRunning());
    EXPECT_TRUE(monitor->snapshot().channels.empty());
    // The alert that has already been shown is cancelled as well as the timer, which still has 7
    // of its 10 minutes to run.
    EXPECT_NE(std::find(facility.cancelled.begin(), facility.cancelled.end(), alertId), facility.cancelled.end());
    EXPECT_NE(std::find(facility.cancelled.begin(), facility.cancelled.end(), timerId), facility.cancelled.end());
    EXPECT_TRUE(manualProbe->currentSnapshot().forSession(cook.sessionId()).empty());

    // The log entry and the archived curve are both found under the id of the session. One manual
    // channel gives one curve, and three readings give its 3 points.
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

    EXPECT_EQ(model.loadState(), LoadState::Ready);
    EXPECT_FALSE(model.session().has_value());
    // The session is gone after a finish and after a discard alike, so this flag is what tells the
    // two apart.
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

    // The model asks to end the session it holds, not whichever one is active, so the request
    // fails and the replacement lives on.
    runTask(model.discard());

    EXPECT_EQ(model.actionFailure(), (Failure{FailureKind::State, QStringLiteral("There is no active cook session.")}));
    EXPECT_EQ(runTask(sessions->loadActiveSession())->sessionId(), replacement.sessionId());
    // The refused action leaves the model usable: the next load() takes it to the replacement.
    runTask(model.load());
    EXPECT_EQ(model.session()->sessionId(), replacement.sessionId());
}
