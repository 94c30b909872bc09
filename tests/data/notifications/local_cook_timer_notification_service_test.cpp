/*
 * Checks notification ids and the behaviour of the local notification service against the
 * in-memory facility, with a manual clock at 12:00. The service tests run the returned tasks and
 * then read the fake's lists. Reconciliation tests seed pending ids first, because the choice to
 * cancel depends on them. Launch tests also go the other way: they feed responses into the
 * callback that initialization left in the fake and collect the published intents through a
 * subscription. A failure is remembered by the service, so the order of calls inside a test
 * matters.
 */
#include "core/clock.h"
#include "core/errors.h"
#include "core/keyed_hash.h"
#include "data/services/notifications/local_cook_timer_notification_service.h"
#include "domain/services/multi_recipe_timing_engine.h"
#include "fake_notification_facility.h"
#include "support/day_times.h"
#include "support/task_helpers.h"
#include "support/utf8.h"
#include "support/unowned.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using Status = CookTimerNotificationStatus;
using ProbeStatus = TemperatureProbeAlertNotificationStatus;

const AppLocale english(s("en"));
const AppLocale hungarian(s("hu"));

// Builds a ten-minute timer backwards from its deadline: a deadline of 12:30 gives a creation time
// of 12:20.
CookTimer timer(const char *id, const char *label, QDateTime deadline)
{
    return CookTimer(CookTimer::Fields{.timerId = s(id),
                                       .sessionId = s("session-1"),
                                       .label = s(label),
                                       .duration = 600s,
                                       .deadline = deadline,
                                       .createdAt = deadline.addSecs(-600),
                                       .stepIndex = 0});
}

// Served at 18:00 after 10 + 15 + 30 + 5 minutes and a 10-minute buffer:
// the reminder is due at 16:50.
TimingPlan plan(const char *recipeId, bool reminder, QDateTime servingAt = at(18, 0))
{
    // Each maximum equals its minimum, so there is no spread between a fast and a slow run and the
    // due time is one fixed value. The stages take 60 minutes and the buffer 10, which moves a
    // 20:00 serving back to 18:50.
    return TimingPlan(TimingPlan::Fields{
        .recipeId = s(recipeId),
        .recipeTitle = LocalizedText({{s("hu"), s("Tarja")}, {s("en"), s("Pork neck")}}, s("hu")),
        .servingAtUtc = servingAt,
        .preparationMinutes = 10,
        .preparationMaximumMinutes = 10,
        .grillHeatingMinutes = 15,
        .grillHeatingMaximumMinutes = 15,
        .cookingMinutes = 30,
        .cookingMaximumMinutes = 30,
        .restingMinutes = 5,
        .restingMaximumMinutes = 5,
        .bufferMinutes = 10,
        .reminderEnabled = reminder,
        .updatedAtUtc = at(9, 0),
    });
}

// The default event needs plans for both r1 and r2 before it can be timed; a test passes another
// list to break that.
GrillEvent event(const char *eventId, bool reminder, QStringList recipeIds = {s("r1"), s("r2")})
{
    return GrillEvent(GrillEvent::Fields{
        .eventId = s(eventId),
        .name = s("Saturday & friends"),
        .servingAtUtc = at(19, 0),
        .cookingCapacity = 2,
        .preparationCapacity = std::nullopt,
        .preparationStationNames = {},
        .recipeIds = recipeIds,
        .grills = {},
        .recipeGrillAssignments = {},
        .recipeGrillZoneAssignments = {},
        .reminderEnabled = reminder,
        .createdAtUtc = at(9, 0),
        .updatedAtUtc = at(9, 0),
    });
}

class NotificationServiceTest : public ::testing::Test
{
protected:
    // Reads the log of requests rather than pendingById, so the result keeps the request order and
    // would show a duplicate.
    std::vector<int> scheduledIds() const
    {
        std::vector<int> ids;
        for (const auto &entry : facility.scheduled) {
            ids.push_back(entry.content.id);
        }
        return ids;
    }

    // The facility and the clock are declared before the service that uses them, so they are built
    // first and, as members are destroyed in reverse order, outlive it.
    FakeNotificationFacility facility;
    ManualClock clock{at(12, 0)};
    LocalCookTimerNotificationService service{unowned(facility), unowned(clock)};
};

// The fixed number pins the id of a given text. Ids must come out the same in every run, since a
// reminder left by an earlier run is found again by computing its id. A timer's id is that of its
// bare key, while a plan and an event with the same key get other ids.
TEST(NotificationIdTest, HashesTheKeyTextAndKeepsTheKindsApart)
{
    EXPECT_EQ(notificationIdForTimer(s("abc")), 980948671);
    EXPECT_EQ(notificationIdFor(s("abc")), 980948671);
    EXPECT_NE(notificationIdForTimingPlan(s("abc")), 980948671);
    EXPECT_NE(notificationIdForGrillEvent(s("abc")), notificationIdForTimingPlan(s("abc")));
    // The null characters keep the parts apart. Without them, session "s1" with key "1x" and
    // session "s11" with key "x" would give the same text and so the same id.
    EXPECT_EQ(notificationIdForProbeTarget(s("s1"), s("manual::d::1")),
              notificationIdFor(s("probe-target") + QChar(u'\0') + s("s1") + QChar(u'\0') + s("manual::d::1")));
}

// Both calls are made before either result is awaited, and still the second caller shares the
// first one's start. A second start would raise initializeCalls to 2.
TEST_F(NotificationServiceTest, InitializesOnceAsPyrelloForEveryCaller)
{
    auto first = service.initialize();
    auto second = service.requestAuthorization();

    EXPECT_EQ(runTask(std::move(first)), Status::Ready);
    EXPECT_EQ(runTask(std::move(second)), Status::Ready);
    EXPECT_EQ(facility.initializeCalls, 1);
    EXPECT_EQ(facility.identity.displayName, s("Pyrello"));
    EXPECT_EQ(service.notificationStatus(), Status::Ready);
}

// The label goes into the title with its angle brackets untouched, the recipe title becomes the
// body, and the payload carries the timer id in the form the launch intent parser reads. The label
// comes first in English and last in Hungarian, so the title needs a whole pattern per language.
TEST_F(NotificationServiceTest, CookTimerIsScheduledAtItsDeadlineInTheLocaleLanguage)
{
    runTask(service.schedule(english, s("Brisket"), timer("t1", "Wrap <it>", at(12, 30))));
    runTask(service.schedule(hungarian, s("Marhaszegy"), timer("t2", "Csomagolás", at(12, 40))));

    ASSERT_EQ(facility.scheduled.size(), 2u);
    const NotificationContent &en = facility.scheduled[0].content;
    EXPECT_EQ(en.id, notificationIdForTimer(s("t1")));
    EXPECT_EQ(en.title, s("Wrap <it> expired"));
    EXPECT_EQ(en.body, s("Brisket"));
    EXPECT_EQ(en.payload, s("cook-timer:t1"));
    EXPECT_EQ(en.channelId, s("cook_timers_v1"));
    EXPECT_EQ(facility.scheduled[0].dueAt, at(12, 30));
    EXPECT_EQ(facility.scheduled[1].content.title, s("Lejárt: Csomagolás"));
    EXPECT_EQ(facility.scheduled[1].content.body, s("Marhaszegy"));
}

// A deadline must lie strictly after now: at 12:00 the timer due at 12:00 is dropped, while the
// one due at 12:00:01 is kept. Reconcile follows the order of the timers it is given, hence
// "later" before "soon".
TEST_F(NotificationServiceTest, TimerDueNowOrEarlierIsNotScheduled)
{
    runTask(service.schedule(english, s("Brisket"), timer("t1", "Wrap", at(12, 0))));
    runTask(service.reconcile(english, at(12, 0), s("Brisket"),
                              {timer("past", "A", at(11, 0)), timer("later", "B", at(13, 0)),
                               timer("soon", "C", at(12, 0, 1))}));

    EXPECT_EQ(scheduledIds(), (std::vector<int>{notificationIdForTimer(s("later")), notificationIdForTimer(s("soon"))}));
    // Nothing was pending, so the past timer causes no cancel request.
    EXPECT_TRUE(facility.cancelled.empty());
}

// After a failed start, scheduling ends without an error and without reaching the facility.
// Cancelling differs: the request is passed on even then, and an error from it reaches the caller.
TEST_F(NotificationServiceTest, AfterAFailedStartNothingIsScheduledButCancelStillAsks)
{
    facility.failInitialize = true;

    EXPECT_EQ(runTask(service.requestAuthorization()), Status::Failed);
    runTask(service.schedule(english, s("Brisket"), timer("t1", "Wrap", at(12, 30))));
    runTask(service.scheduleTimingPlan(english, plan("r1", true), at(16, 50)));
    runTask(service.reconcileTimingPlans(english, at(12, 0), {plan("r1", true)}));
    runTask(service.cancel(s("t1")));

    EXPECT_TRUE(facility.scheduled.empty());
    EXPECT_EQ(facility.cancelled, std::vector<int>{notificationIdForTimer(s("t1"))});

    facility.failCancel = true;
    const StateError error = expectThrows<StateError>(service.cancelTimingPlan(s("r1")));
    EXPECT_EQ(error.message(), s("the notification server went away"));
    // The failInitialize flag is still set, so asking again cannot give Ready.
    EXPECT_EQ(runTask(service.requestAuthorization()), Status::Failed);
}

// A scheduling error is both thrown to the caller and remembered as the status. While that is
// Failed, a plan reminder is skipped without an error even though the facility would accept it
// again; a new authorization request brings back Ready.
TEST_F(NotificationServiceTest, AFailedScheduleReportsFailedUntilAuthorizationIsAskedAgain)
{
    facility.failSchedule = true;
    expectThrows<StateError>(service.schedule(english, s("Brisket"), timer("t1", "Wrap", at(12, 30))));
    EXPECT_EQ(service.notificationStatus(), Status::Failed);

    facility.failSchedule = false;
    runTask(service.scheduleTimingPlan(english, plan("r1", true), at(16, 50))); // failed forbids reminders
    EXPECT_TRUE(facility.scheduled.empty());

    EXPECT_EQ(runTask(service.requestAuthorization()), Status::Ready);
    runTask(service.scheduleTimingPlan(english, plan("r1", true), at(16, 50)));
    EXPECT_EQ(scheduledIds(), std::vector<int>{notificationIdForTimingPlan(s("r1"))});
}

// What holds the service (a screen's deletion still running as the window
// closes) keeps what it works with alive once the application has let go.
TEST(NotificationServiceLifetimeTest, WorkEndingAfterTheApplicationLetGoStillReachesTheFacility)
{
    auto facility = std::make_shared<FakeNotificationFacility>();
    // A weak pointer observes the facility without owning it; a shared one would keep it alive and
    // make the last check fail.
    const std::weak_ptr<FakeNotificationFacility> watched = facility;
    auto service = std::make_shared<LocalCookTimerNotificationService>(facility, std::make_shared<ManualClock>(at(12, 0)));
    // The interface pointer shares ownership with service. After both resets the test holds the
    // service through it, and the service holds the facility.
    std::shared_ptr<GrillEventNotificationService> held = service;
    facility.reset();
    service.reset();

    runTask(held->cancelGrillEvent(s("e1")));
    // Ends the test here if the facility is gone, because lock() would then return null and the
    // next check dereferences it.
    ASSERT_FALSE(watched.expired());
    EXPECT_EQ(watched.lock()->cancelled, std::vector<int>{notificationIdForGrillEvent(s("e1"))});
    held.reset();
    EXPECT_TRUE(watched.expired()) << "the last holder lets the facility go";
}

// Entries follow the order of the calls: two for the plan, then two for the event. The last two
// calls add nothing, one because its reminder is off, the other because 12:00 is not after the
// clock's 12:00. The event name is a single text and appears unchanged in both titles, while the
// recipe title switches from Pork neck to Tarja.
TEST_F(NotificationServiceTest, RemindersCarryTheirTextsInBothLanguages)
{
    runTask(service.scheduleTimingPlan(english, plan("r1", true), at(16, 50)));
    runTask(service.scheduleTimingPlan(hungarian, plan("r1", true), at(16, 50)));
    runTask(service.scheduleGrillEvent(event("e1", true), english, at(17, 0)));
    runTask(service.scheduleGrillEvent(event("e1", true), hungarian, at(17, 0)));
    runTask(service.scheduleTimingPlan(english, plan("off", false), at(16, 50)));
    runTask(service.scheduleGrillEvent(event("past", true), english, at(12, 0)));

    ASSERT_EQ(facility.scheduled.size(), 4u);
    const auto &planEn = facility.scheduled[0].content;
    EXPECT_EQ(planEn.title, s("Time to begin: Pork neck"));
    EXPECT_EQ(planEn.body, s("Your serving plan has reached its recommended start."));
    EXPECT_EQ(planEn.payload, s("timing-plan:r1"));
    EXPECT_EQ(planEn.channelId, s("timing_plans_v1"));
    EXPECT_EQ(facility.scheduled[1].content.title, s("Ideje kezdeni: Tarja"));
    EXPECT_EQ(facility.scheduled[1].content.body, s("Elérkezett a tálalási terv ajánlott kezdése."));
    const auto &eventEn = facility.scheduled[2].content;
    EXPECT_EQ(eventEn.id, notificationIdForGrillEvent(s("e1")));
    EXPECT_EQ(eventEn.title, s("Time to begin: Saturday & friends"));
    EXPECT_EQ(eventEn.body, s("Your shared grill run has reached its start with contingency."));
    EXPECT_EQ(eventEn.payload, s("grill-event:e1"));
    EXPECT_EQ(eventEn.channelId, s("grill_events_v1"));
    EXPECT_EQ(facility.scheduled[3].content.title, s("Ideje kezdeni: Saturday & friends"));
    EXPECT_EQ(facility.scheduled[3].content.body, s("Elérkezett a közös grillmenet biztonsági tartalékos kezdése."));
}

// Pending notifications are listed by id alone, and a hashed id cannot be turned back into a plan.
// Reconcile therefore works from the plans it is given: it cancels the pending ids of those that
// are off or late, and leaves an id that matches none of them.
TEST_F(NotificationServiceTest, PlanReconcileCancelsWhatItKnowsAndLeavesUnknownIdsAlone)
{
    const int unknown = notificationIdForTimingPlan(s("deleted-while-closed"));
    facility.addPending(unknown);
    facility.addPending(notificationIdForTimingPlan(s("off")));
    facility.addPending(notificationIdForTimingPlan(s("past")));
    facility.addPending(notificationIdForTimingPlan(s("r1")));

    // The plan "past" is served at 12:30, so its start at 11:20 lies before the 12:00 passed in.
    // The plan r1 occurs twice: serving at 18:00 would give 16:50, but the later entry, served at
    // 19:00, wins with 17:50 and keeps the first position.
    runTask(service.reconcileTimingPlans(english, at(12, 0),
                                         {plan("r1", true), plan("off", false), plan("past", true, at(12, 30)),
                                          plan("r2", true, at(20, 0)), plan("r1", true, at(19, 0))}));

    // The matcher ignores the order of the requests but fails on an extra one, so it also shows
    // that the pending r1 is overwritten without a cancel.
    EXPECT_THAT(facility.cancelled, ::testing::UnorderedElementsAre(notificationIdForTimingPlan(s("off")),
                                                                     notificationIdForTimingPlan(s("past"))));
    // The later plan of r1 replaced the earlier one in its place.
    ASSERT_EQ(facility.scheduled.size(), 2u);
    EXPECT_EQ(facility.scheduled[0].content.id, notificationIdForTimingPlan(s("r1")));
    EXPECT_EQ(facility.scheduled[0].dueAt, at(17, 50));
    EXPECT_EQ(facility.scheduled[1].content.id, notificationIdForTimingPlan(s("r2")));
    EXPECT_EQ(facility.scheduled[1].dueAt, at(18, 50));
    EXPECT_TRUE(facility.pendingById.contains(unknown));
}

// An event needs a plan for each of its recipes. The event "no-plans" names r9, which has none, so
// its pending reminder is cancelled like that of the disabled event, and the run goes on to e1.
// The plans' own reminders are off here, which does not keep e1 from being scheduled.
TEST_F(NotificationServiceTest, EventReconcileSkipsEventsItCannotTimeAndCancelsTheirReminders)
{
    facility.addPending(notificationIdForGrillEvent(s("no-plans")));
    facility.addPending(notificationIdForGrillEvent(s("off")));
    facility.addPending(notificationIdForTimingPlan(s("r1"))); // another kind: left alone
    const std::vector<TimingPlan> plans{plan("r1", false), plan("r2", false)};

    runTask(service.reconcileGrillEvents({event("no-plans", true, {s("r1"), s("r9")}), event("off", false),
                                          event("e1", true)},
                                         english, at(12, 0), plans));

    EXPECT_THAT(facility.cancelled, ::testing::UnorderedElementsAre(notificationIdForGrillEvent(s("no-plans")),
                                                                     notificationIdForGrillEvent(s("off"))));
    ASSERT_EQ(facility.scheduled.size(), 1u);
    EXPECT_EQ(facility.scheduled[0].content.id, notificationIdForGrillEvent(s("e1")));
    // The expected time comes from the timing engine instead of a literal, which pins down the
    // result the service has to use: the conservative start, buffer included.
    EXPECT_EQ(facility.scheduled[0].dueAt,
              MultiRecipeTimingEngine().buildEvent(event("e1", true), plans).conservative().startWithBuffer());
}

// The clock still reads 12:00 while the call is given 18:59, so it is the passed time that makes
// the reminder late. Each recipe needs 60 minutes plus the buffer, so an event served at 19:00
// starts well before 18:59.
TEST_F(NotificationServiceTest, EventReminderWhoseStartHasPassedIsCancelledAndNotScheduledAgain)
{
    facility.addPending(notificationIdForGrillEvent(s("e1")));

    runTask(service.reconcileGrillEvents({event("e1", true)}, english, at(18, 59),
                                         {plan("r1", false), plan("r2", false)}));

    EXPECT_EQ(facility.cancelled, std::vector<int>{notificationIdForGrillEvent(s("e1"))});
    EXPECT_TRUE(facility.scheduled.empty());
}

// Temperatures are written with one decimal and a point in both languages: 72 becomes 72.0 and
// 70.04 becomes 70.0. The battery and interruption alerts take a target but no reading. Mind the
// argument order: the show calls take the key before the session, the id function takes the
// session first.
TEST_F(NotificationServiceTest, ProbeAlertsShowAtOnceWithTheirTextsInBothLanguages)
{
    runTask(service.showProbeTargetReached(s("manual::d::1"), s("Probe 1"), english, s("Brisket"), s("s1"), 72, 74.5));
    runTask(service.showProbeTargetReached(s("manual::d::1"), s("Probe 1"), hungarian, s("Brisket"), s("s1"), 72,
                                           74.5));
    runTask(service.showProbeTargetApproaching(s("k"), s("P"), english, s("R"), s("s1"), 70.04, 74));
    runTask(service.showProbeTargetBatteryLow(s("k"), s("P"), hungarian, s("R"), s("s1"), 74));
    runTask(service.showProbeTargetMonitoringInterrupted(s("k"), s("P"), english, s("R"), s("s1"), 74));

    ASSERT_EQ(facility.shown.size(), 5u);
    EXPECT_EQ(facility.shown[0].title, s("Manual core target reached"));
    EXPECT_EQ(facility.shown[0].body, s("Brisket · Probe 1: 72.0 °C (manual target: 74.5 °C). Check the food."));
    EXPECT_EQ(facility.shown[0].payload, s("probe-target:s1"));
    EXPECT_EQ(facility.shown[0].id, notificationIdForProbeTarget(s("s1"), s("manual::d::1")));
    EXPECT_EQ(facility.shown[1].title, s("Elérted a kézi maghőcélt"));
    EXPECT_EQ(facility.shown[1].body, s("Brisket · Probe 1: 72.0 °C (kézi cél: 74.5 °C). Ellenőrizd az ételt."));
    EXPECT_EQ(facility.shown[2].title, s("Manual core target is close"));
    EXPECT_EQ(facility.shown[2].body, s("R · P: 70.0 °C (manual target: 74.0 °C). Get ready to check the food."));
    EXPECT_EQ(facility.shown[3].title, s("Merül a szonda akkumulátora"));
    EXPECT_EQ(facility.shown[3].body, s("R · P: a provider merülő akkumulátort jelez a 74.0 °C-os kézi cél figyelése "
                                        "közben. Ellenőrizd vagy töltsd fel a szondát."));
    EXPECT_EQ(facility.shown[4].title, s("Core temperature monitoring paused"));
    EXPECT_EQ(facility.shown[4].body,
              s("R · P: no fresh reading for the 74.0 °C manual target. Check the probe and its connection."));
}

// Probe alerts report through their own status. A failed alert throws and sets it to Failed, but
// unlike a failed timer schedule it does not block the next attempt: the same alert is shown
// without a new authorization request, and the status ends as Ready.
TEST_F(NotificationServiceTest, AFailedProbeAlertLastsOnlyUntilTheNextProbeOperation)
{
    facility.failShow = true;
    expectThrows<StateError>(service.showProbeTargetBatteryLow(s("k"), s("P"), english, s("R"), s("s1"), 74));
    EXPECT_EQ(service.probeAlertNotificationStatus(), ProbeStatus::Failed);

    facility.failShow = false;
    runTask(service.showProbeTargetBatteryLow(s("k"), s("P"), english, s("R"), s("s1"), 74));
    runTask(service.cancelProbeTargetAlert(s("k"), s("s1")));

    EXPECT_EQ(facility.shown.size(), 1u);
    EXPECT_EQ(facility.cancelled, std::vector<int>{notificationIdForProbeTarget(s("s1"), s("k"))});
    EXPECT_EQ(service.probeAlertNotificationStatus(), ProbeStatus::Ready);
}

// An alert after a failed start is dropped without an error, as a timer is.
TEST_F(NotificationServiceTest, ProbeAlertsFailWithTheFacilityStart)
{
    facility.failInitialize = true;

    EXPECT_EQ(runTask(service.requestProbeAlertAuthorization()), ProbeStatus::Failed);
    runTask(service.showProbeTargetBatteryLow(s("k"), s("P"), english, s("R"), s("s1"), 74));

    EXPECT_TRUE(facility.shown.empty());
}

// Launch intents: listeners hear a selection while it is handled.
class LaunchIntentTest : public NotificationServiceTest
{
protected:
    // Subscribes before the test body runs, so that an intent published during initialization is
    // heard as well.
    void SetUp() override
    {
        subscription = service.watchNotificationLaunchIntents().listen(nullptr, [this](const auto &intent) {
            heard.push_back(intent);
        });
    }

    NotificationResponse selected(const char *payload)
    {
        return {NotificationResponseKind::NotificationSelected, s("default"), s(payload)};
    }

    std::vector<LocalNotificationLaunchIntent> heard;
    // Declared last and so destroyed first, before the list its callback writes to and before the
    // service in the base class.
    Subscription subscription;
};

// The launch details have their flag set to true, which is what makes the stored response count.
// The second call does not read them again; otherwise the same tap would be published twice.
TEST_F(LaunchIntentTest, TheLaunchingNotificationIsPublishedOnce)
{
    facility.launch = NotificationLaunchDetails{true, selected("cook-timer:t1")};

    runTask(service.initializeNotificationLaunchIntents());
    runTask(service.initializeNotificationLaunchIntents());

    EXPECT_EQ(heard, std::vector<LocalNotificationLaunchIntent>{CookTimerNotificationLaunchIntent{s("t1")}});
    EXPECT_EQ(facility.launchDetailsCalls, 1);
}

TEST_F(LaunchIntentTest, OnlySelectingTheNotificationWithAValidPayloadPublishes)
{
    runTask(service.initializeNotificationLaunchIntents());
    // Calling an empty std::function throws, so the test ends here if initialization left no
    // callback.
    ASSERT_TRUE(facility.onResponse);

    // Three responses that must stay silent come first: an action, even with a valid payload, an
    // id that contains a path, and a selection without a payload. The valid one comes last, which
    // shows that rejected responses do not end the listening.
    facility.onResponse({NotificationResponseKind::ActionSelected, s("snooze"), s("cook-timer:t1")});
    facility.onResponse(selected("cook-timer:../t1"));
    facility.onResponse({NotificationResponseKind::NotificationSelected, s("default"), std::nullopt});
    facility.onResponse(selected("grill-event:3f2a"));

    EXPECT_EQ(heard, std::vector<LocalNotificationLaunchIntent>{GrillEventNotificationLaunchIntent{s("3f2a")}});
}

// The payload itself is valid, so the silence comes from the failed start and the false flag, not
// from parsing. The failed start is not thrown to the caller.
TEST_F(LaunchIntentTest, AStartWithoutNotificationOrAFailedStartPublishesNothing)
{
    facility.failInitialize = true;
    facility.launch = NotificationLaunchDetails{false, selected("cook-timer:t1")};

    runTask(service.initializeNotificationLaunchIntents());

    EXPECT_TRUE(heard.empty());
}

} // namespace
