/*
 * Checks the SQLite timer repository against a started cook: what creating and snoozing accept,
 * what they store and which error they give. Each test gets a fresh database with one cook at step
 * 0, since SetUp starts it after the base class has built the stores. The manual clock decides
 * when a timer is due, so expiry is tested by moving the clock and not by waiting. After the
 * refused creations a load shows which timers are stored.
 */
#include "cook_store_fixture.h"

#include "core/errors.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class CookTimerRepositoryTest : public CookStoreTest
{
protected:
    void SetUp() override
    {
        CookStoreTest::SetUp();
        session = start(recipeA).sessionId();
    }

    // Asks for step 0 in every call, so it works only while the cook is still there; after a move
    // to another step the repository refuses it.
    CookTimer create(milliseconds duration, const QString &label = QStringLiteral("Fordítás"))
    {
        return runTask(timers->create(duration, label, session, 0));
    }

    QString session;
};

TEST_F(CookTimerRepositoryTest, CreateStoresTheTrimmedLabelAndWholeSeconds)
{
    // Both ends are trimmed, the trailing U+3000 included, and the half second is dropped: 90'500
    // ms become 90 s.
    const CookTimer timer = create(milliseconds(90'500), QStringLiteral("  Fordítás \u3000"));

    EXPECT_EQ(timer.label(), QStringLiteral("Fordítás"));
    EXPECT_EQ(timer.sessionId(), session);
    EXPECT_EQ(timer.stepIndex(), 0);
    EXPECT_EQ(timer.duration(), seconds(90));
    EXPECT_EQ(timer.createdAt(), at(t0));
    EXPECT_EQ(timer.deadline(), at(t0 + 90)); // 90.5 s ahead, stored in whole seconds
    EXPECT_EQ(runTask(timers->loadForSession(session)), QList<CookTimer>{timer});
}

TEST_F(CookTimerRepositoryTest, CreateChecksLabelAndDurationBeforeTheDatabase)
{
    struct Case
    {
        milliseconds duration;
        QString label;
        const char *error; // the argument's name; empty: accepted
    };
    // The accepted cases sit on the limits: 48 characters with 1 s, and 86'400 s. Just beyond them
    // a call fails: 49 characters, 86'401 s, or 999 ms, which holds no whole second.
    const Case cases[] = {
        {seconds(1), QString(48, u'x'), ""},
        {seconds(86'400), QStringLiteral("Pihentetés"), ""},
        {seconds(60), QString(49, u'x'), "label"},
        {seconds(60), QStringLiteral("   "), "label"},
        {milliseconds(999), QStringLiteral("Fordítás"), "durationSeconds"},
        {seconds(86'401), QStringLiteral("Fordítás"), "durationSeconds"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.label.left(10) + QStringLiteral(" ") + QString::number(c.duration.count())).toStdString());
        if (*c.error == '\0') {
            EXPECT_NO_THROW(create(c.duration, c.label));
            continue;
        }
        try {
            create(c.duration, c.label);
            ADD_FAILURE() << "accepted";
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.name(), QString::fromLatin1(c.error));
        }
    }
    EXPECT_EQ(runTask(timers->loadForSession(session)).size(), 2);
}

TEST_F(CookTimerRepositoryTest, CreateAndSnoozeRecheckTheCook)
{
    const CookTimer timer = create(seconds(60));
    // From here on step 1 is current, which makes the first case's step 0 stale while its session
    // id is still right.
    runTask(sessions->moveToStep(session, 1));

    struct Case
    {
        std::function<QCoro::Task<CookTimer>()> call;
        const char *message;
    };
    // The calls are wrapped so that they start in the loop, after the clock has moved.
    const Case cases[] = {
        {[&] { return timers->create(seconds(60), QStringLiteral("x"), session, 0); },
         "The active cook step changed before the timer was saved."},
        {[&] { return timers->create(seconds(60), QStringLiteral("x"), QStringLiteral("old"), 1); },
         "The active cook session changed before the timer was saved."},
        {[&] { return timers->snoozeExpired(seconds(60), QStringLiteral("old"), timer.timerId()); },
         "The active cook session changed before the timer was snoozed."},
        {[&] { return timers->snoozeExpired(seconds(60), session, QStringLiteral("gone")); },
         "The timer no longer exists."},
    };
    // Past the 60 s deadline, so the snooze cases cannot fail merely for being early.
    clock->advanceSeconds(120);
    for (const Case &c : cases) {
        const auto error = expectThrows<CookTimerUnavailableException>(c.call());
        EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(runTask(timers->loadForSession(session)), QList<CookTimer>{timer});

    // With no cook left, even the formerly valid session and step are refused, with the same
    // message as for a changed session.
    runTask(sessions->discard());
    const auto error = expectThrows<CookTimerUnavailableException>(
        timers->create(seconds(60), QStringLiteral("x"), session, 1));
    EXPECT_EQ(error.message(), QStringLiteral("The active cook session changed before the timer was saved."));
}

TEST_F(CookTimerRepositoryTest, SnoozeWorksFromTheDeadlineOn)
{
    const CookTimer timer = create(seconds(60));

    clock->set(at(t0 + 59));
    const auto early = expectThrows<CookTimerUnavailableException>(
        timers->snoozeExpired(seconds(30), session, timer.timerId()));
    EXPECT_EQ(early.message(), QStringLiteral("Only an expired timer can be snoozed."));

    // The exact deadline already counts as expired; the new one is t0 + 60 + 30.
    clock->set(at(t0 + 60));
    const CookTimer snoozed = runTask(timers->snoozeExpired(milliseconds(30'500), session, timer.timerId()));
    EXPECT_EQ(snoozed.timerId(), timer.timerId());
    EXPECT_EQ(snoozed.label(), timer.label());
    EXPECT_EQ(snoozed.duration(), seconds(30));
    EXPECT_EQ(snoozed.createdAt(), at(t0 + 60));
    EXPECT_EQ(snoozed.deadline(), at(t0 + 90));

    // The timer now ends at t0 + 90 and the clock stands at t0 + 60, so it is not expired; getting
    // RangeError shows that the delay is checked first.
    for (const milliseconds delay : {milliseconds(999), milliseconds(seconds(86'401))}) {
        const auto error = expectThrows<RangeError>(timers->snoozeExpired(delay, session, timer.timerId()));
        EXPECT_EQ(error.name(), QStringLiteral("delaySeconds"));
    }
}

TEST_F(CookTimerRepositoryTest, LoadOrdersByDeadlineThenCreationAndRemoveIsQuiet)
{
    // Deadlines are t0 + 300, then t0 + 10 + 60 = t0 + 70, then t0 + 10 + 290 = t0 + 300; the tie
    // is settled by creation time.
    const CookTimer later = create(seconds(300));
    clock->advanceSeconds(10);
    const CookTimer sooner = create(seconds(60));
    const CookTimer sameDeadline = create(seconds(290)); // created after `later`, due at the same instant

    EXPECT_EQ(runTask(timers->loadForSession(session)), (QList<CookTimer>{sooner, later, sameDeadline}));
    EXPECT_TRUE(runTask(timers->loadForSession(QString())).isEmpty());

    runTask(timers->remove(session, later.timerId()));
    runTask(timers->remove(session, later.timerId()));
    runTask(timers->remove(QStringLiteral("other"), sooner.timerId())); // another cook's id removes nothing
    EXPECT_EQ(runTask(timers->loadForSession(session)), (QList<CookTimer>{sooner, sameDeadline}));
}

} // namespace
