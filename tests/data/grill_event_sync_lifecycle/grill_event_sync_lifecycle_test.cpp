/*
 * Drives the controller that follows the signed-in account, switches the progress store and runs
 * grill event syncs. A session set on the fake gateway reaches the scope coordinator, which
 * switches the event store; the controller then switches the progress store and syncs the new
 * account. Both fake stores write to one shared log, so the order across them can be compared, and
 * the fake sync service records the scope of its runs. Its gate holds a run open where a case
 * needs something to happen meanwhile. Because the work is asynchronous, cases await the
 * coordinator and drain the event loop before checking the outcome.
 */
#include "core/clock.h"
#include "core/errors.h"
#include "data/notifications/fake_notification_facility.h"
#include "data/repositories/account_scoped_store.h"
#include "data/repositories/grill_event_progress_repository.h"
#include "data/repositories/timing_plan_repository.h"
#include "data/services/account_scope/account_scope_coordinator.h"
#include "data/services/notifications/local_cook_timer_notification_service.h"
#include "data/services/notifications/reminder_reconciliation.h"
#include "data/services/sync/http/grill_event_sync_errors.h"
#include "data/services/sync/grill_event_sync_lifecycle_controller.h"
#include "support/fake_auth_gateway.h"
#include "support/fake_grill_event_sync_service.h"
#include "support/fake_timing_plan_repository.h"
#include "support/task_helpers.h"
#include "support/utf8.h"
#include "support/unowned.h"

#include <QCoreApplication>
#include <QObject>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

AuthSession account(const char *subject)
{
    return AuthSession{s("https://id.example"), s(subject), s("Ann"), std::nullopt};
}

// Takes the key from the session itself, so expected scopes follow the same rule as the scopes the
// stores receive.
QString scopeOf(const char *subject)
{
    return account(subject).accountScopeKey();
}

// The grill event store's switches, written to a log the progress store shares.
class FakeScopedEvents final : public AccountScopedStore
{
public:
    explicit FakeScopedEvents(QStringList &log)
        : _log(log)
    {
    }
    QCoro::Task<> activateAccountScope(std::optional<QString> scope) override
    {
        // An absent scope is logged as "anonymous", so a sign-out leaves a line that can be
        // compared like any other.
        _log << s("events:") + scope.value_or(s("anonymous"));
        co_return;
    }

private:
    QStringList &_log;
};

// Unlike the events switch this one is a plain call, so its failure comes straight out of the call
// and not out of an awaited task.
class FakeScopedProgress final : public AccountScopedGrillEventProgressRepository
{
public:
    explicit FakeScopedProgress(QStringList &log)
        : _log(log)
    {
    }
    void activateAccountScope(std::optional<QString> scope) override
    {
        // Throws before the log line is written, so a failed switch leaves no entry.
        if (fail) {
            throw ArgumentError(s("accountScope"), s("must contain 1-128 chars"));
        }
        _log << s("progress:") + scope.value_or(s("anonymous"));
    }
    bool fail = false;

private:
    QStringList &_log;
};

// Lets every queued continuation run.
void settle()
{
    // A resumed task can post another continuation, so one pass may not be enough. The fixed count
    // also ends the loop while a run is still held at the closed gate.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

class GrillEventSyncLifecycleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starts signed out and leaves the controller uninitialized, so a case can choose the
        // session that initialize() meets.
        auth->setSession(std::nullopt);
        coordinator->start();
    }

    void TearDown() override
    {
        // A case may end with the gate closed. Opening it first lets a held run finish before the
        // disposal is awaited.
        sync->gate.open();
        runTask(lifecycle->dispose());
    }

    // Collects status changes from here on. The current status is not replayed: the sign-out case
    // watches after a finished sync and still sees SignedOut alone.
    std::vector<GrillEventSyncStatus> watchAll()
    {
        watch = lifecycle->watchStatus(&context, [this](GrillEventSyncStatus status) { statuses.push_back(status); });
        return statuses;
    }

    // Declared before the two fakes, which keep a reference to it, so it is built first and
    // destroyed last.
    QStringList log;
    QObject context;
    std::shared_ptr<FakeAuthGateway> auth = std::make_shared<FakeAuthGateway>();
    std::shared_ptr<FakeScopedEvents> events = std::make_shared<FakeScopedEvents>(log);
    std::shared_ptr<FakeScopedProgress> progress = std::make_shared<FakeScopedProgress>(log);
    std::shared_ptr<FakeGrillEventSyncService> sync = std::make_shared<FakeGrillEventSyncService>();
    // The coordinator knows the event store alone. The progress store goes to the controller
    // below, which is why its switch comes second in the log.
    std::shared_ptr<AccountScopeCoordinator> coordinator =
        std::make_shared<AccountScopeCoordinator>(auth, std::vector<std::shared_ptr<AccountScopedStore>>{events});
    // The empty last member means no reminder reconciliation after a sync; the serving time case
    // supplies one.
    std::shared_ptr<GrillEventSyncLifecycleController> lifecycle = std::make_shared<GrillEventSyncLifecycleController>(
        GrillEventSyncLifecycleDependencies{coordinator, progress, sync, {}});
    std::vector<GrillEventSyncStatus> statuses;
    Subscription watch;
};

using Status = GrillEventSyncStatus;

TEST_F(GrillEventSyncLifecycleTest, SignInSwitchesBothStoresInOrderAndSyncsTheAccountOnce)
{
    runTask(lifecycle->initialize());
    watchAll();
    // Drops what the start wrote, so the comparison below covers the sign-in alone.
    log.clear();

    auth->setSession(account("ann"));
    runTask(coordinator->settled());
    settle();

    EXPECT_EQ(log, (QStringList{s("events:") + scopeOf("ann"), s("progress:") + scopeOf("ann")}));
    EXPECT_EQ(sync->runs, QStringList{scopeOf("ann")});
    EXPECT_EQ(statuses, (std::vector{Status::Idle, Status::Synchronizing, Status::Synchronized}));
    EXPECT_TRUE(lifecycle->canSync());

    // A token renewal is one more sync of the same account, with no switch.
    log.clear();
    auth->setSession(account("ann"));
    runTask(coordinator->settled());
    settle();
    EXPECT_EQ(sync->runs, (QStringList{scopeOf("ann"), scopeOf("ann")}));
}

TEST_F(GrillEventSyncLifecycleTest, SignOutSwitchesToAnonymousWithoutASync)
{
    auth->setSession(account("ann"));
    runTask(lifecycle->initialize());
    settle();
    // Initializing with a signed-in account already syncs once; that run must not count against
    // the sign-out.
    sync->runs.clear();
    log.clear();
    watchAll();

    auth->setSession(std::nullopt);
    runTask(coordinator->settled());
    settle();

    EXPECT_EQ(log, (QStringList{s("events:anonymous"), s("progress:anonymous")}));
    EXPECT_TRUE(sync->runs.isEmpty());
    EXPECT_EQ(statuses, std::vector{Status::SignedOut});
    EXPECT_FALSE(lifecycle->canSync());
    // Signed out, a requested sync yields no result instead of an error.
    EXPECT_EQ(runTask(lifecycle->syncNow()), std::nullopt);
}

TEST_F(GrillEventSyncLifecycleTest, WithoutASyncEngineSigningOutIsDisabledAndNothingSyncs)
{
    // Set before initialize(), so the controller meets an unconfigured service from the start.
    // Even a signed-in account cannot sync then, and the later sign-out gives Disabled where a
    // configured service gives SignedOut.
    sync->configured = false;
    auth->setSession(account("ann"));
    runTask(lifecycle->initialize());
    settle();
    EXPECT_FALSE(lifecycle->canSync());
    auth->setSession(std::nullopt);
    runTask(coordinator->settled());
    settle();
    EXPECT_EQ(lifecycle->status(), Status::Disabled);
    EXPECT_TRUE(sync->runs.isEmpty());
}

TEST_F(GrillEventSyncLifecycleTest, OfTwoQuickSessionChangesOnlyTheSecondApplies)
{
    runTask(lifecycle->initialize());
    // A sync of the first account holds the switches back.
    sync->gate.close();
    auth->setSession(account("ann"));
    // Returns although ann's run is held at the gate: settled() waits for the switch, not for the
    // sync that follows it.
    runTask(coordinator->settled());
    settle();
    ASSERT_EQ(sync->runs, QStringList{scopeOf("ann")});
    log.clear();

    auth->setSession(account("bob"));
    auth->setSession(account("cy"));
    settle();
    // The event store must wait as well as the progress store, otherwise the running sync would
    // see its data change account midway.
    EXPECT_TRUE(log.isEmpty()) << "switched while a sync ran";

    // Must come before settled(), since the pending switch waits for the held run. Bob is then
    // skipped entirely: he appears neither in the log nor in the runs.
    sync->gate.open();
    runTask(coordinator->settled());
    settle();

    EXPECT_EQ(log, (QStringList{s("events:") + scopeOf("cy"), s("progress:") + scopeOf("cy")}));
    EXPECT_EQ(sync->runs, (QStringList{scopeOf("ann"), scopeOf("cy")}));
    EXPECT_EQ(lifecycle->activeScope(), scopeOf("cy"));
}

TEST_F(GrillEventSyncLifecycleTest, CallsDuringARunJoinItAndASyncAskedDuringASwitchRunsInTheNewScope)
{
    auth->setSession(account("ann"));
    runTask(lifecycle->initialize());
    settle();
    sync->runs.clear();
    sync->gate.close();
    sync->result = GrillEventSyncResult{GrillEventSyncResultKind::Conflict, 2, 1};

    // Neither task is awaited yet, so the second call arrives while the first run is held. Both
    // get the same result from a single recorded run.
    auto first = lifecycle->syncNow();
    auto second = lifecycle->syncNow();
    settle();
    sync->gate.open();
    EXPECT_EQ(runTask(std::move(first)), sync->result);
    EXPECT_EQ(runTask(std::move(second)), sync->result);
    EXPECT_EQ(sync->runs, QStringList{scopeOf("ann")});
    EXPECT_EQ(lifecycle->status(), Status::Conflict);

    sync->runs.clear();
    auth->setSession(account("bob"));
    // Asked without settling first, so the switch to bob is still under way.
    auto during = lifecycle->syncNow();
    EXPECT_TRUE(runTask(std::move(during)).has_value());
    // Each() also passes on an empty list, hence this check. The number of runs is left open
    // because the switch starts a sync of its own, which the requested one may join.
    EXPECT_FALSE(sync->runs.isEmpty());
    EXPECT_THAT(sync->runs, ::testing::Each(scopeOf("bob")));
}

TEST_F(GrillEventSyncLifecycleTest, RunsInARowPublishEachStatusOnceAndFailuresMapToTheirStatus)
{
    auth->setSession(account("ann"));
    runTask(lifecycle->initialize());
    settle();
    // Watching starts after the initial sync, so the list holds the two requested runs and nothing
    // else.
    watchAll();
    runTask(lifecycle->syncNow());
    runTask(lifecycle->syncNow());
    EXPECT_EQ(statuses,
              (std::vector{Status::Synchronizing, Status::Synchronized, Status::Synchronizing, Status::Synchronized}));

    const std::vector<std::pair<std::exception_ptr, Status>> cases{
        {std::make_exception_ptr(GrillEventSyncUnavailable(s("down"))), Status::Unavailable},
        {std::make_exception_ptr(GrillEventSyncDeviceRevoked(s("gone"))), Status::DeviceRevoked},
        {std::make_exception_ptr(GrillEventSyncForbidden(s("no"))), Status::Forbidden},
        {std::make_exception_ptr(GrillEventSyncUnauthenticated(s("who"))), Status::SignInRequired},
        // A 409 at device registration is no grill event conflict.
        {std::make_exception_ptr(GrillEventSyncConflict(s("taken"))), Status::Failed},
        {std::make_exception_ptr(GrillEventSyncProtocolException(s("bad"))), Status::Failed},
    };
    for (const auto &[failure, expected] : cases) {
        sync->failure = failure;
        // A failure goes two ways: the caller gets the exception and the status keeps its meaning.
        // It does not block later attempts, as the next case runs straight away.
        EXPECT_THROW(runTask(lifecycle->syncNow()), GrillEventSyncException);
        EXPECT_EQ(lifecycle->status(), expected);
    }
}

TEST_F(GrillEventSyncLifecycleTest, AFailedSwitchFailsTheNextSyncUntilALaterSwitchSucceeds)
{
    runTask(lifecycle->initialize());
    progress->fail = true;
    auth->setSession(account("ann"));
    runTask(coordinator->settled());
    settle();
    EXPECT_EQ(lifecycle->status(), Status::Failed);
    // The caller gets the switch's own error, and no run starts, because the progress store never
    // reached ann's scope.
    EXPECT_THROW(runTask(lifecycle->syncNow()), ArgumentError);
    EXPECT_TRUE(sync->runs.isEmpty());

    progress->fail = false;
    // Setting the same account again is enough to retry the failed switch; the sync that was held
    // back then runs once.
    auth->setSession(account("ann"));
    runTask(coordinator->settled());
    settle();
    EXPECT_EQ(sync->runs, QStringList{scopeOf("ann")});
    EXPECT_EQ(lifecycle->status(), Status::Synchronized);
}

TEST_F(GrillEventSyncLifecycleTest, AfterDisposeNothingSyncsAndTheSessionIsNoLongerFollowed)
{
    auth->setSession(account("ann"));
    runTask(lifecycle->initialize());
    settle();
    runTask(lifecycle->initialize()); // a second one does nothing
    // TearDown disposes the controller again, so a repeated dispose() has to be harmless.
    runTask(lifecycle->dispose());
    sync->runs.clear();
    log.clear();

    EXPECT_FALSE(lifecycle->canSync());
    EXPECT_EQ(runTask(lifecycle->syncNow()), std::nullopt);
    auth->setSession(account("bob"));
    runTask(coordinator->settled());
    settle();
    EXPECT_EQ(log, QStringList{s("events:") + scopeOf("bob")}); // the coordinator's own switch only
    EXPECT_TRUE(sync->runs.isEmpty());
}

QDateTime at(int hour, int minute)
{
    return QDateTime(QDate(2025, 6, 14), QTime(hour, minute), Qt::UTC);
}

TimingPlan plan(const char *recipeId)
{
    return TimingPlan(TimingPlan::Fields{s(recipeId), LocalizedText({{s("en"), s("Ribs")}}, s("en")), at(18, 0), 10, 10,
                                         15, 15, 30, 30, 5, 5, 10, true, at(9, 0)});
}

// The recipe ids match the plans the reminder case stores, and the reminder is on; without it
// there would be no notification to move.
GrillEvent event(QDateTime servingAt)
{
    return GrillEvent(GrillEvent::Fields{
        .eventId = s("e1"),
        .name = s("Saturday"),
        .servingAtUtc = servingAt,
        .cookingCapacity = 2,
        .preparationCapacity = std::nullopt,
        .preparationStationNames = {},
        .recipeIds = {s("r1"), s("r2")},
        .grills = {},
        .recipeGrillAssignments = {},
        .recipeGrillZoneAssignments = {},
        .reminderEnabled = true,
        .createdAtUtc = at(9, 0),
        .updatedAtUtc = at(9, 0),
    });
}

TEST_F(GrillEventSyncLifecycleTest, ARemoteChangeOfServingTimeMovesTheEventsReminder)
{
    FakeNotificationFacility facility;
    ManualClock clock{at(12, 0)};
    LocalCookTimerNotificationService reminders{unowned(facility), unowned(clock)};
    runTask(reminders.initialize());
    FakeTimingPlanRepository plans;
    plans.plans = {plan("r1"), plan("r2")};
    std::vector<GrillEvent> stored{event(at(19, 0))};
    // The lambda returns whatever "stored" holds when it is called, so replacing the vector later
    // changes what reconciliation reads.
    FirstGrillEvents storedEvents = [&]() -> QCoro::Task<std::vector<GrillEvent>> { co_return stored; };
    // Schedules the reminder for the 19:00 serving, which gives the baseline the later due times
    // are compared with.
    runTask(reconcileEventReminders(AppLocale(s("en")), clock, plans, reminders, storedEvents));
    const int id = notificationIdForGrillEvent(s("e1"));
    const QDateTime before = facility.pendingById.value(id).dueAt;

    // A second controller on the same coordinator and stores. The fixture's own is never
    // initialized here, so it does not sync alongside.
    auto reconciling = std::make_shared<GrillEventSyncLifecycleController>(GrillEventSyncLifecycleDependencies{
        coordinator, progress, sync,
        [&] { return reconcileEventReminders(AppLocale(s("en")), clock, plans, reminders, storedEvents); }});
    auth->setSession(account("ann"));
    runTask(reconciling->initialize());
    settle();
    ASSERT_EQ(facility.pendingById.value(id).dueAt, before) << "nothing pulled, nothing moves";

    // Another machine moved the serving two hours later.
    sync->duringRun = [&]() -> QCoro::Task<> {
        // Changes the stored event inside the run, so a reconciliation made after the run already
        // finds 21:00.
        stored = {event(at(21, 0))};
        co_return;
    };
    sync->result = GrillEventSyncResult{GrillEventSyncResultKind::Synchronized, 0, 1};
    runTask(reconciling->syncNow());

    // value() gives a default entry for a missing id, and two invalid times compare equal, so
    // presence and validity are checked before the times.
    ASSERT_TRUE(facility.pendingById.contains(id));
    ASSERT_TRUE(before.isValid());
    // Serving moves from 19:00 to 21:00, so the reminder must move by the same 7200 seconds.
    EXPECT_EQ(facility.pendingById.value(id).dueAt, before.addSecs(2 * 3600));
    // The reconciliation callback refers to locals of this case, so the controller must stop
    // before they go out of scope.
    runTask(reconciling->dispose());
}

} // namespace
