/*
 * Feeds selected notifications to NotificationLaunchRouting and checks which location it opens,
 * with the cook and its timers held in memory. The selection comes from a
 * LocalCookTimerNotificationService over a fake facility in the table test, goes straight to
 * handle() in the superseding test, and comes from FakeLaunchIntents in the last. What decides is
 * the match of ids between the intent, the active session and the timers. The routing is given
 * pointers and references to the fakes, so they are declared before it and outlive it.
 */
#include "app/notification_launch_routing.h"
#include "core/clock.h"
#include "data/repositories/cook_session_repository.h"
#include "data/repositories/cook_timer_repository.h"
#include "data/services/notifications/local_cook_timer_notification_service.h"
#include "../data/notifications/fake_notification_facility.h"
#include "fake_launch_intents.h"
#include "support/gate.h"
#include "support/task_helpers.h"
#include "support/utf8.h"
#include "support/unowned.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A fixed instant, used by the sessions, the timers and the manual clock alike, so no result
// depends on the time of the run.
const QDateTime noon = QDateTime(QDate(2025, 6, 14), QTime(12, 0), Qt::UTC);

// Sessions differ in their id alone, which is what timers and probe alerts refer to; the remaining
// fields are filler.
ActiveCookSession session(const char *id)
{
    return ActiveCookSession(ActiveCookSession::Fields{
        s(id), s("cec43eda-095b-5254-815b-ac50af160c18"), LocalizedText({{s("hu"), s("Tarja")}}, s("hu")),
        LocalizedText({{s("hu"), s("Alcím")}}, s("hu")), {s("Első")}, 0, noon, s("hu"), std::nullopt, false,
        std::nullopt, {}});
}

// The active cook, which another start may replace between two reads.
class FakeCookSessions final : public CookSessionRepository
{
public:
    QCoro::Task<std::optional<ActiveCookSession>> loadActiveSession() override
    {
        ++loads;
        // The answer is fixed before the wait at the gate. A load held there returns the cook that
        // was active when it was asked for, even if another has taken its place since.
        auto current = active;
        co_await gate.passed();
        // The replacement happens as the first load finishes: that load still returns the old cook
        // and the next returns the new one. The count is read after the gate, so this works only
        // if no second load has begun meanwhile.
        if (loads == 1 && replaceAfterFirstLoad) {
            active = replaceAfterFirstLoad;
        }
        co_return current;
    }
    // No co_ keyword makes this a plain function, so an unexpected call throws at the call itself
    // and not when the task is awaited.
    QCoro::Task<ActiveCookSession> start(RecipeDetail, bool) override { throw StateError(s("unused")); }
    QCoro::Task<ActiveCookSession> moveToStep(QString, int) override { throw StateError(s("unused")); }
    QCoro::Task<ActiveCookSession> setDismissedCoachTipIds(QString, QSet<QString>) override
    {
        throw StateError(s("unused"));
    }
    QCoro::Task<> finish(QString) override { co_return; }
    QCoro::Task<> discard() override { co_return; }

    // Closing it holds loads in midair, which lets a test begin a second lookup before the first
    // has ended.
    Gate gate;
    std::optional<ActiveCookSession> active;
    std::optional<ActiveCookSession> replaceAfterFirstLoad;
    int loads = 0;
};

class FakeCookTimers final : public CookTimerRepository
{
public:
    QCoro::Task<CookTimer> create(std::chrono::milliseconds, QString, QString, int) override
    {
        throw StateError(s("unused"));
    }
    // Filters by owner: with t1 belonging to s1, asking for s2 gives an empty list.
    QCoro::Task<QList<CookTimer>> loadForSession(QString sessionId) override
    {
        QList<CookTimer> owned;
        for (const CookTimer &timer : timers) {
            if (timer.sessionId() == sessionId) {
                owned.append(timer);
            }
        }
        co_return owned;
    }
    QCoro::Task<> remove(QString, QString) override { co_return; }
    QCoro::Task<CookTimer> snoozeExpired(std::chrono::milliseconds, QString, QString) override
    {
        throw StateError(s("unused"));
    }

    QList<CookTimer> timers;
};

// The two instants lie 600 seconds apart, matching the duration, and the later one is the noon at
// which the tests set their clock.
CookTimer timer(const char *id, const char *sessionId)
{
    return CookTimer(CookTimer::Fields{s(id), s(sessionId), s("Wrap"), 600s, noon, noon.addSecs(-600), 0});
}

// One row of the table. An empty active means that no cook runs, and an empty replacedBy that the
// cook stays the same between reads. A location of /discover means the routing went nowhere,
// because that is where the app begins.
struct LaunchCase
{
    const char *label;
    const char *payload;
    std::optional<const char *> active;
    std::optional<const char *> replacedBy;
    std::vector<std::pair<const char *, const char *>> timers;
    const char *expectedLocation;
};

// The app starts at "/discover" from a selected notification's payload.
const LaunchCase launchCases[] = {
    {"timer of the active cook", "cook-timer:t1", "s1", std::nullopt, {{"t1", "s1"}}, "/cook"},
    {"timer removed from the active cook", "cook-timer:t1", "s1", std::nullopt, {{"t2", "s1"}}, "/discover"},
    {"timer of an earlier cook", "cook-timer:t1", "s2", std::nullopt, {{"t1", "s1"}}, "/discover"},
    {"no cook", "cook-timer:t1", std::nullopt, std::nullopt, {{"t1", "s1"}}, "/discover"},
    {"cook replaced while its timers were read", "cook-timer:t1", "s1", "s2", {{"t1", "s1"}}, "/discover"},
    {"probe alert of the active cook", "probe-target:s1", "s1", std::nullopt, {}, "/cook"},
    {"probe alert of a finished cook", "probe-target:s0", "s1", std::nullopt, {}, "/discover"},
    {"malformed payload", "cook-timer:t1\n", "s1", std::nullopt, {{"t1", "s1"}}, "/discover"},
};

TEST(NotificationLaunchRoutingTest, OpensTheCookOnlyWhileItsTargetStillQualifies)
{
    for (const LaunchCase &c : launchCases) {
        FakeNotificationFacility facility;
        // Set before the service is asked for the launching notification, which it can learn of
        // only from the facility.
        facility.launch = NotificationLaunchDetails{
            true, NotificationResponse{NotificationResponseKind::NotificationSelected, s("default"), s(c.payload)}};
        ManualClock clock(noon);
        LocalCookTimerNotificationService service(unowned(facility), unowned(clock));
        FakeCookSessions sessions;
        if (c.active) {
            sessions.active = session(*c.active);
        }
        if (c.replacedBy) {
            // For the row with s1 and s2, the first load gives s1 and t1 is found among its
            // timers, yet the active cook is s2 by then. Staying on /discover therefore takes a
            // second look at the session after the timers are read.
            sessions.replaceAfterFirstLoad = session(*c.replacedBy);
        }
        FakeCookTimers timers;
        for (const auto &[timerId, sessionId] : c.timers) {
            timers.timers.append(timer(timerId, sessionId));
        }
        QString location = s("/discover");
        NotificationLaunchRouting routing(service, {&sessions, &timers, nullptr, {}},
                                          [&](const QString &to) { location = to; });

        routing.start();
        // Awaiting the request and then giving the event loop a turn lets the lookup finish before
        // the location is compared.
        runTask(service.initializeNotificationLaunchIntents());
        QTest::qWait(0);

        EXPECT_EQ(location, s(c.expectedLocation)) << c.label;
    }
}

TEST(NotificationLaunchRoutingTest, ANewerSelectionSupersedesOneStillBeingLookedUp)
{
    FakeNotificationFacility facility;
    ManualClock clock(noon);
    LocalCookTimerNotificationService service(unowned(facility), unowned(clock));
    FakeCookSessions sessions;
    sessions.active = session("s1");
    FakeCookTimers timers;
    timers.timers.append(timer("t1", "s1"));
    // Records every visit, since a last location alone would hide one that was opened and then
    // replaced.
    std::vector<QString> visited;
    NotificationLaunchRouting routing(service, {&sessions, &timers, nullptr, {}},
                                      [&](const QString &to) { visited.push_back(to); });

    // Closed before either call, so the first lookup is still waiting when the second arrives.
    sessions.gate.close();

    auto first = routing.handle(CookTimerNotificationLaunchIntent{s("t1")});
    // Names s0 while s1 is active, so it opens nothing itself. An entry in visited could thus come
    // only from the first selection, which would have led to /cook on its own.
    auto second = routing.handle(ProbeTargetNotificationLaunchIntent{s("s0")});
    sessions.gate.open(); // both lookups end now, the first one's first
    runTask(std::move(first));
    runTask(std::move(second));

    // The first was superseded although its cook still runs; the second names a finished cook.
    EXPECT_TRUE(visited.empty());
}

// The notification that started the app cannot be asked for (the agent is
// out of reach): nothing is reported, and later selections still open.
TEST(NotificationLaunchRoutingTest, AFailedRequestForTheLaunchingNotificationIsIgnored)
{
    FakeLaunchIntents intents;
    // Has to be set before start(), which makes the request.
    intents.failInitialization = true;
    FakeCookSessions sessions;
    sessions.active = session("s1");
    QString location = s("/discover");
    // The timers are left null because the only intent published here is a probe alert, which is
    // matched against the session id.
    NotificationLaunchRouting routing(intents, {&sessions, nullptr, nullptr, {}},
                                      [&](const QString &to) { location = to; });

    routing.start(); // a failure reported as unhandled fails the test
    QTest::qWait(0);
    // Shows that the request was really made and failed, so the unchanged location below is not
    // due to a start that did nothing.
    EXPECT_EQ(intents.initializations, 1);
    EXPECT_EQ(location, s("/discover"));

    // Reaches the routing only if its subscription survived the failed request.
    intents.publish(ProbeTargetNotificationLaunchIntent{s("s1")});
    QTest::qWait(0);
    EXPECT_EQ(location, s("/cook"));
}

} // namespace
