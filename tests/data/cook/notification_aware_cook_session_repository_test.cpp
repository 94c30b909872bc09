/*
 * Tests that the decorator ends a cook in the inner store first and only then cancels the
 * notifications of that cook's timers. Sessions, timers and notifications are fakes that write to
 * one log, so a test compares the whole sequence of calls across them. A test sets the active
 * cook, the timer ids and, if wanted, a failure, then calls the decorator. The expected path is to
 * load the active cook, read its timers if the call would end it, call the inner store, and
 * cancel.
 */
#include "data/repositories/cook_timer_repository.h"
#include "data/stores/notification_aware_cook_session_repository.h"
#include "recording_cook_timer_notifications.h"
#include "support/task_helpers.h"

#include <gtest/gtest.h>

#include <stdexcept>

// The decorator over fakes: what it reads, in which order it calls the inner
// store, and what it cancels.

namespace {

using std::chrono::seconds;

const QString recipeA = QStringLiteral("cec43eda-095b-5254-815b-ac50af160c18");
const QString recipeB = QStringLiteral("5a1f0d3e-4f0e-5b1a-9c3e-1b2c3d4e5f60");

LocalizedText hu(const QString &text)
{
    return LocalizedText({{QStringLiteral("hu"), text}}, QStringLiteral("hu"));
}

// The session and recipe ids are the parts these tests vary; the other fields only have to make up
// a session.
ActiveCookSession sessionOf(const QString &sessionId, const QString &recipeId)
{
    return ActiveCookSession(ActiveCookSession::Fields{
        .sessionId = sessionId,
        .recipeId = recipeId,
        .title = hu(QStringLiteral("Tarja")),
        .subtitle = hu(QStringLiteral("Parázson")),
        .steps = {QStringLiteral("Gyújts be.")},
        .currentStepIndex = 0,
        .startedAt = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC),
        .sourceLocale = std::nullopt,
        .imageAssetName = std::nullopt,
        .persistProbeHistory = false,
        .probeHistoryEnabledAt = std::nullopt,
        .dismissedCoachTipIds = {},
    });
}

RecipeDetail recipeOf(const QString &id)
{
    return RecipeDetail{.id = id,
                        .title = hu(QStringLiteral("Csirke")),
                        .subtitle = hu(QStringLiteral("Nyárson")),
                        .categoryTitle = hu(QStringLiteral("Baromfi")),
                        .meta = {},
                        .ingredients = {},
                        .steps = {QStringLiteral("Süsd meg.")},
                        .warnings = {},
                        .sourceLocale = QStringLiteral("hu"),
                        .reviewStatus = QStringLiteral("reviewed"),
                        .image = QString(),
                        .recommendedCategoryTitles = {},
                        .guidanceReviewStatus = std::nullopt,
                        .equipment = {},
                        .coachTips = {}};
}

// Records every call in `log`, shared by the three fakes so the order shows.
class FakeSessions final : public CookSessionRepository
{
public:
    explicit FakeSessions(QStringList &log) : _log(log) {}

    // Set by the test and not changed by the fake: start, finish and discard leave it as it was,
    // so a later call in the same test loads the same cook.
    std::optional<ActiveCookSession> active;
    bool fails = false;

    QCoro::Task<std::optional<ActiveCookSession>> loadActiveSession() override
    {
        _log.append(QStringLiteral("load"));
        // A copy is returned, so active stays set for the next load.
        co_return std::optional<ActiveCookSession>(active);
    }
    QCoro::Task<ActiveCookSession> start(RecipeDetail recipe, bool replace) override
    {
        // Logged before the failure and the conflict check, so a refused start still shows in the
        // log.
        _log.append(QStringLiteral("start"));
        if (fails) {
            throw std::runtime_error("inner start failed");
        }
        // A different recipe without replace is a conflict; the same recipe passes whether or not
        // replace is set.
        if (active && active->recipeId() != recipe.id && !replace) {
            throw CookSessionConflictException();
        }
        co_return sessionOf(QStringLiteral("new"), recipe.id);
    }
    // A call to a method outside these tests throws instead of passing unnoticed.
    QCoro::Task<ActiveCookSession> moveToStep(QString, int) override { throw std::logic_error("not used"); }
    QCoro::Task<ActiveCookSession> setDismissedCoachTipIds(QString, QSet<QString>) override
    {
        throw std::logic_error("not used");
    }
    QCoro::Task<> finish(QString sessionId) override
    {
        _log.append(QStringLiteral("finish ") + sessionId);
        if (fails) {
            throw std::runtime_error("inner finish failed");
        }
        co_return;
    }
    QCoro::Task<> discard() override
    {
        _log.append(QStringLiteral("discard"));
        co_return;
    }

private:
    QStringList &_log;
};

class FakeTimers final : public CookTimerRepository
{
public:
    explicit FakeTimers(QStringList &log) : _log(log) {}

    // loadForSession builds one timer per id for whichever session is asked; the log tells which
    // one that was.
    QStringList timerIds;

    QCoro::Task<QList<CookTimer>> loadForSession(QString sessionId) override
    {
        _log.append(QStringLiteral("timers ") + sessionId);
        QList<CookTimer> timers;
        for (const QString &id : std::as_const(timerIds)) {
            timers.append(CookTimer(CookTimer::Fields{
                .timerId = id,
                .sessionId = sessionId,
                .label = QStringLiteral("Fordítás"),
                .duration = seconds(60),
                .deadline = QDateTime::fromSecsSinceEpoch(1'800'000'060, Qt::UTC),
                .createdAt = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC),
                .stepIndex = 0,
            }));
        }
        co_return timers;
    }
    QCoro::Task<CookTimer> create(std::chrono::milliseconds, QString, QString, int) override
    {
        throw std::logic_error("not used");
    }
    QCoro::Task<> remove(QString, QString) override { throw std::logic_error("not used"); }
    QCoro::Task<CookTimer> snoozeExpired(std::chrono::milliseconds, QString, QString) override
    {
        throw std::logic_error("not used");
    }

private:
    QStringList &_log;
};

class NotificationAwareCookSessionRepositoryTest : public ::testing::Test
{
protected:
    // Declared first because the fakes keep a reference to it: it has to exist before they are
    // built and outlive them.
    QStringList log;
    std::shared_ptr<FakeSessions> inner = std::make_shared<FakeSessions>(log);
    std::shared_ptr<FakeTimers> timers = std::make_shared<FakeTimers>(log);
    std::shared_ptr<RecordingCookTimerNotifications> notifications =
        std::make_shared<RecordingCookTimerNotifications>(log);
    NotificationAwareCookSessionRepository store{inner, timers, notifications};
};

TEST_F(NotificationAwareCookSessionRepositoryTest, ReplacingCancelsEveryOldTimerAfterTheStartEvenWhenOneCancelFails)
{
    inner->active = sessionOf(QStringLiteral("old"), recipeA);
    timers->timerIds = {QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3")};
    // t2 is the middle id, so a decorator that stopped at the first error would not reach t3.
    notifications->failingId = QStringLiteral("t2");

    const ActiveCookSession started = runTask(store.start(recipeOf(recipeB), true));

    EXPECT_EQ(started.sessionId(), QStringLiteral("new"));
    // The old timers are read before start, while the old cook is still the active one; cancelling
    // waits until the start has succeeded. runTask returned normally, so the failure of t2 did not
    // reach the caller.
    EXPECT_EQ(log, (QStringList{"load", "timers old", "start", "cancel t1", "cancel t2", "cancel t3"}));
}

TEST_F(NotificationAwareCookSessionRepositoryTest, AConflictOrTheSameRecipeReadsNoTimersAndCancelsNothing)
{
    inner->active = sessionOf(QStringLiteral("old"), recipeA);
    timers->timerIds = {QStringLiteral("t1")};

    expectThrows<CookSessionConflictException>(store.start(recipeOf(recipeB), false));
    // The inner store refused the start, and the timers had not even been read, since replace was
    // false.
    EXPECT_EQ(log, (QStringList{"load", "start"}));

    log.clear();
    // Starting the recipe that is already active is not a replacement, even with replace set: its
    // notifications are left alone.
    runTask(store.start(recipeOf(recipeA), true));
    EXPECT_EQ(log, (QStringList{"load", "start"}));
}

TEST_F(NotificationAwareCookSessionRepositoryTest, AFailingInnerStoreCancelsNothing)
{
    inner->active = sessionOf(QStringLiteral("old"), recipeA);
    timers->timerIds = {QStringLiteral("t1")};
    inner->fails = true;

    // The inner exception has to reach the caller from both methods.
    EXPECT_THROW(runTask(store.start(recipeOf(recipeB), true)), std::runtime_error);
    EXPECT_THROW(runTask(store.finish(QStringLiteral("old"))), std::runtime_error);

    // The log covers both calls, since it is not cleared between them.
    EXPECT_FALSE(log.join(QLatin1Char(',')).contains(QStringLiteral("cancel")));
}

TEST_F(NotificationAwareCookSessionRepositoryTest, FinishAndDiscardCancelTheEndedCooksTimers)
{
    inner->active = sessionOf(QStringLiteral("old"), recipeA);
    timers->timerIds = {QStringLiteral("t1"), QStringLiteral("t2")};

    runTask(store.finish(QStringLiteral("old")));
    EXPECT_EQ(log, (QStringList{"load", "timers old", "finish old", "cancel t1", "cancel t2"}));

    log.clear();
    runTask(store.discard());
    EXPECT_EQ(log, (QStringList{"load", "timers old", "discard", "cancel t1", "cancel t2"}));
}

TEST_F(NotificationAwareCookSessionRepositoryTest, WithNoCookOrAStaleIdNothingIsCancelled)
{
    // Without an active cook there is no session to read timers for, but discard is still passed
    // on to the inner store.
    runTask(store.discard());
    EXPECT_EQ(log, (QStringList{"load", "discard"}));

    // A screen of a replaced cook finishing: the running cook keeps its notifications.
    inner->active = sessionOf(QStringLiteral("current"), recipeB);
    timers->timerIds = {QStringLiteral("t1")};
    log.clear();
    // The id differs from the active one, so the call is forwarded and the timers of "current" are
    // not read.
    runTask(store.finish(QStringLiteral("old")));
    EXPECT_EQ(log, (QStringList{"load", "finish old"}));
}

} // namespace
