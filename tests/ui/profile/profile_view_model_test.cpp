/*
 * Tests the profile view model without widgets: the status, shown name and failure it ends with
 * after activation, saves, failed pushes, conflicts and changes of session. A table of starting
 * states runs through one parameterized test, while the other tests follow a single path or a
 * small table of their own. They arrange the store, API and sync fakes, run the model's tasks with
 * runTask(), and compare the outcome with the pushes, loads and queued times that the fakes
 * recorded. The last two tests hold a step at a gate, so that the session changes while work is
 * under way.
 */
#include "ui/settings/view_models/profile_view_model.h"

#include "profile_fixture.h"

#include "support/task_helpers.h"

#include <gtest/gtest.h>

namespace {

// Starts as 50 lone high surrogates and replaces each with a full surrogate pair, which gives 50
// code points in 100 UTF-16 units. The pair begins with the same unit that is replaced, but
// inserted text is not searched again.
const QString fiftyAstral = QString(50, QChar(0xD83D)).replace(QChar(0xD83D), QStringLiteral("\U0001F525"));

std::exception_ptr unavailable() { return std::make_exception_ptr(ProfileUnavailable(QStringLiteral("down"))); }
std::exception_ptr forbidden() { return std::make_exception_ptr(ProfileForbidden(QStringLiteral("no"), 403)); }
// Kept apart from forbidden() because the outcomes differ: a push refused with 401 ends in Failed,
// one refused with 403 in Forbidden.
std::exception_ptr unauthenticated()
{
    return std::make_exception_ptr(ProfileUnauthenticated(QStringLiteral("Sign-in is required."), 401));
}
std::exception_ptr protocol() { return std::make_exception_ptr(ProfileProtocolException(QStringLiteral("bad"))); }

// The last two values build on a cached profile, because pend() copies its fields from there.
enum class Cached { nothing, profile, pendingEdit, unresolvedConflict };

struct ActivationCase
{
    // Becomes part of the test's name in GoogleTest, so it must be unique in the table and made of
    // letters and digits.
    const char *name;
    Cached cached;
    bool configured;
    // Raised by the sync fake, and the next one by the API fake; a null pointer lets the calls go
    // through.
    std::exception_ptr syncFailure;
    std::exception_ptr getFailure;
    ProfileStatus status;
    std::optional<QString> shown; // "<no profile>" when none
    // Whether the sync service is expected to run at all, read from the runs that its fake
    // recorded.
    bool reachesServer;
};

class ProfileActivation : public ::testing::TestWithParam<ActivationCase>
{
};

TEST_P(ProfileActivation, EndsInTheStatusItsStartCallsFor)
{
    const ActivationCase &c = GetParam();
    ProfileFixture f;
    if (c.cached != Cached::nothing) {
        f.cache(QStringLiteral("Cached"), 2);
    }
    if (c.cached == Cached::pendingEdit || c.cached == Cached::unresolvedConflict) {
        // Follows cache() above, so the edit expects version 2; the flag alone separates an edit
        // waiting to be sent from a conflict waiting for a decision.
        f.pend(QStringLiteral("Mine"), c.cached == Cached::unresolvedConflict);
    }
    f.api->configured = c.configured;
    f.sync->failure = c.syncFailure;
    f.api->failure = c.getFailure;
    auto model = f.make();

    runTask(model->initialize());

    EXPECT_EQ(model->status(), c.status);
    // No case sets both failures, so this picks the one that is set, or null when there is none.
    const std::exception_ptr failed = c.syncFailure ? c.syncFailure : c.getFailure;
    // Failed does not always come with a failure: without accounts and without a cache nothing was
    // thrown, and the model must report none.
    EXPECT_EQ(model->failure(), failed ? std::optional<Failure>(failureOf(failed)) : std::nullopt);
    EXPECT_EQ(f.shownName(*model), c.shown);
    EXPECT_EQ(!f.sync->runs.isEmpty(), c.reachesServer);
    // A name can be saved in these three statuses only, so offline use and an edit already queued
    // do not block the next one.
    EXPECT_EQ(model->canSave(), c.status == ProfileStatus::Ready || c.status == ProfileStatus::Offline
                                    || c.status == ProfileStatus::Queued);
}

// The same marker that shownName() returns when the model has no profile.
const QString none = QStringLiteral("<no profile>");

// No sync run is expected for the unresolved conflict or for the cases without configured
// accounts. In QueuedEditIsSentAndTheServerRefreshes the name ends as "Ada" and not "Mine",
// because the fetch after the push returns the API fake's own profile.
INSTANTIATE_TEST_SUITE_P(
    Starts, ProfileActivation,
    ::testing::Values(
        ActivationCase{"FirstSignInTakesTheServersProfile", Cached::nothing, true, {}, {}, ProfileStatus::Ready,
                       QStringLiteral("Ada"), true},
        ActivationCase{"FirstSignInOfflineFails", Cached::nothing, true, {}, unavailable(), ProfileStatus::Failed,
                       none, true},
        ActivationCase{"CachedAndOfflineShowsTheCache", Cached::profile, true, {}, unavailable(),
                       ProfileStatus::Offline, QStringLiteral("Cached"), true},
        ActivationCase{"QueuedEditThatCannotBeSentStaysQueued", Cached::pendingEdit, true, unavailable(), {},
                       ProfileStatus::Queued, QStringLiteral("Mine"), true},
        ActivationCase{"QueuedEditIsSentAndTheServerRefreshes", Cached::pendingEdit, true, {}, {},
                       ProfileStatus::Ready, QStringLiteral("Ada"), true},
        ActivationCase{"ForbiddenKeepsTheCacheVisible", Cached::profile, true, {}, forbidden(),
                       ProfileStatus::Forbidden, QStringLiteral("Cached"), true},
        ActivationCase{"ForbiddenWithoutCache", Cached::nothing, true, forbidden(), {}, ProfileStatus::Forbidden,
                       none, true},
        ActivationCase{"UnresolvedConflictStaysOffTheNetwork", Cached::unresolvedConflict, true, {}, {},
                       ProfileStatus::Conflict, QStringLiteral("Mine"), false},
        ActivationCase{"WithoutAccountsTheCacheIsOffline", Cached::profile, false, {}, {}, ProfileStatus::Offline,
                       QStringLiteral("Cached"), false},
        ActivationCase{"WithoutAccountsAQueuedEditStaysQueued", Cached::pendingEdit, false, {}, {},
                       ProfileStatus::Queued, QStringLiteral("Mine"), false},
        ActivationCase{"WithoutAccountsNorCacheFails", Cached::nothing, false, {}, {}, ProfileStatus::Failed, none,
                       false}),
    [](const ::testing::TestParamInfo<ActivationCase> &info) { return std::string(info.param.name); });

TEST(ProfileViewModel, ASyncConflictAtActivationShowsTheUnresolvedEdit)
{
    ProfileFixture f;
    f.cache(QStringLiteral("Cached"), 2);
    f.pend(QStringLiteral("Mine"));
    // The pending edit is an ordinary one; the conflict only comes up when the sync service tries
    // to send it.
    f.sync->conflictWith = ProfileFixture::profileNamed(QStringLiteral("Theirs"), 5);
    auto model = f.make();

    runTask(model->initialize());

    EXPECT_EQ(model->status(), ProfileStatus::Conflict);
    EXPECT_TRUE(model->canResolveConflict());
    EXPECT_FALSE(model->canSave());
    // The conflict ends the activation before the fetch, so the profile is not requested from the
    // API.
    EXPECT_EQ(f.api->gets, 0);
}

TEST(ProfileViewModel, SavingQueuesTheTrimmedNameOnTheCachedVersionAndPushesIt)
{
    ProfileFixture f;
    f.cache(QStringLiteral("Cached"), 2);
    f.api->failure = unavailable();
    // With the push failing too, the saved edit stays in the store, where its fields can be
    // checked.
    f.sync->failure = unavailable();
    auto model = f.make();
    runTask(model->initialize());
    ASSERT_EQ(model->status(), ProfileStatus::Offline);

    // Trimming has to cover the no-break space and the byte order mark besides plain spaces, while
    // the space inside the name stays.
    runTask(model->saveDisplayName(QStringLiteral("\u00A0 Ada Lovelace \uFEFF")));

    EXPECT_EQ(model->status(), ProfileStatus::Queued);
    EXPECT_EQ(f.shownName(*model), QStringLiteral("Ada Lovelace"));
    const PendingUserProfileUpdate pending = *f.store->states.value(f.scope()).pending;
    EXPECT_EQ(pending.displayName, QStringLiteral("Ada Lovelace"));
    // The edit is based on the cached version 2. The API fake's version 3 never arrived, because
    // the fetch failed.
    EXPECT_EQ(pending.expectedVersion, 2);
    EXPECT_EQ(pending.locale, QStringLiteral("hu-HU"));
    EXPECT_EQ(pending.operationId, QStringLiteral("00000000-0000-4000-8000-000000000001"));
    // The manual clock is not moved in this test, so the queued time equals its current reading.
    EXPECT_EQ(f.store->queuedTimes, QList<QDateTime>{f.clock->nowUtc()});

    // Once the network is back, the next save goes through and the name is confirmed.
    f.sync->failure = nullptr;
    // Only the sync fake has recovered and the API fake still fails, so Ready has to come from the
    // push itself.
    runTask(model->saveDisplayName(QStringLiteral("Ada")));
    EXPECT_EQ(model->status(), ProfileStatus::Ready);
    EXPECT_FALSE(model->hasPendingUpdate());
    EXPECT_EQ(f.sync->pushed.last().displayName, QStringLiteral("Ada"));
    EXPECT_EQ(f.sync->pushed.last().expectedVersion, 2); // still the cached server version
}

TEST(ProfileViewModel, NamesThatChangeNothingOrAreTooLong)
{
    struct Case
    {
        QString typed;
        bool queues;
        // Compared only when the name is queued; nullopt then means that the name is removed.
        std::optional<QString> queued;
        bool tooLong;
    };
    const QList<Case> cases{
        {QStringLiteral("Cached"), false, std::nullopt, false},
        {QStringLiteral("  Cached\t"), false, std::nullopt, false},
        {QStringLiteral("   "), true, std::nullopt, false}, // empty removes the name
        {QString(100, QLatin1Char('a')), true, QString(100, QLatin1Char('a')), false},
        {fiftyAstral + fiftyAstral, true, fiftyAstral + fiftyAstral, false}, // 100 code points, 200 units
        {QString(101, QLatin1Char('a')), false, std::nullopt, true},
        {fiftyAstral + fiftyAstral + QStringLiteral("\U0001F525"), false, std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ProfileFixture f;
        f.api->serverProfile = ProfileFixture::profileNamed(QStringLiteral("Cached"), 3);
        auto model = f.make();
        runTask(model->initialize());
        // Taken after the activation, so only pushes caused by the save are counted.
        const int before = f.sync->pushed.size();

        // Typing the current name again also gives Done, although nothing is queued or pushed for
        // it.
        EXPECT_EQ(runTask(model->saveDisplayName(c.typed)),
                  c.tooLong ? ProfileEditResult::NameTooLong : ProfileEditResult::Done);

        EXPECT_EQ(f.sync->pushed.size() - before, c.queues ? 1 : 0);
        if (c.queues) {
            EXPECT_EQ(f.sync->pushed.last().displayName, c.queued);
        }
        // Needs no count from before: the fixture is new and its activation queues nothing.
        EXPECT_EQ(f.store->queuedTimes.size(), c.queues ? 1 : 0);
    }
}

TEST(ProfileViewModel, AFailedPushEndsInTheStatusItsFailureCallsFor)
{
    struct Case
    {
        const char *name;
        std::exception_ptr failure;
        ProfileStatus status;
        // Whether the model reads the store once more after the failed push. It does for
        // unavailable and protocol errors, but not when the sign-in was refused.
        bool reloads;
    };
    const QList<Case> cases{
        {"forbidden", forbidden(), ProfileStatus::Forbidden, false},
        {"unauthenticated", unauthenticated(), ProfileStatus::Failed, false},
        {"unavailable", unavailable(), ProfileStatus::Queued, true},
        {"protocol", protocol(), ProfileStatus::Failed, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProfileFixture f;
        f.cache(QStringLiteral("Cached"), 2);
        auto model = f.make();
        runTask(model->initialize());
        // Set after the activation, so the model starts in order and the failure meets the push of
        // the save.
        f.sync->failure = c.failure;
        const int loadsBefore = f.store->loads;

        runTask(model->saveDisplayName(QStringLiteral("Mine")));

        EXPECT_EQ(model->status(), c.status);
        EXPECT_EQ(f.store->loads - loadsBefore, c.reloads ? 1 : 0);
        EXPECT_EQ(f.shownName(*model), QStringLiteral("Mine")); // the edit stays
        // Whatever the failure, the edit stays in the store and is not lost with the failed push.
        EXPECT_TRUE(f.store->states.value(f.scope()).pending.has_value());
        EXPECT_EQ(model->failure(), failureOf(c.failure));
    }
}

TEST(ProfileViewModel, AStoreFailureWhileQueueingIsKeptWithoutAStatusChange)
{
    ProfileFixture f;
    f.cache(QStringLiteral("Cached"), 2);
    auto model = f.make();
    runTask(model->initialize());
    f.store->failure = std::make_exception_ptr(StateError(QStringLiteral("disk full")));

    EXPECT_EQ(runTask(model->saveDisplayName(QStringLiteral("Mine"))), ProfileEditResult::Failed);

    EXPECT_EQ(model->failure(), (Failure{FailureKind::State, QStringLiteral("disk full")}));
    EXPECT_EQ(model->status(), ProfileStatus::Ready);
    // "Ada" came from the server during initialize() and replaced "Cached"; the refused "Mine"
    // must not show.
    EXPECT_EQ(f.shownName(*model), QStringLiteral("Ada"));
}

class ProfileConflictTest : public ::testing::Test
{
protected:
    // Builds a conflict as another device would cause it: the edit was made on version 2, and then
    // the cached profile moved on to version 7.
    void SetUp() override
    {
        f.cache(QStringLiteral("Cached"), 2);
        f.pend(QStringLiteral("Mine"), true);
        f.cache(QStringLiteral("Theirs"), 7);
        model = f.make();
        runTask(model->initialize());
        // A fatal failure here keeps GoogleTest from running the test body, so the tests below can
        // rely on an open conflict.
        ASSERT_EQ(model->status(), ProfileStatus::Conflict);
    }

    ProfileFixture f;
    std::unique_ptr<ProfileViewModel> model;
};

TEST_F(ProfileConflictTest, KeepingMyVersionSendsItAgainOnTheServersVersion)
{
    runTask(model->keepLocalAfterConflict());

    ASSERT_EQ(f.sync->pushed.size(), 1);
    EXPECT_EQ(f.sync->pushed[0].displayName, QStringLiteral("Mine"));
    // The pending edit expected version 2. The resend has to name the version the user has just
    // decided against, 7, or it would conflict again.
    EXPECT_EQ(f.sync->pushed[0].expectedVersion, 7);
    // The resend is an operation of its own and must not reuse the id that pend() stored.
    EXPECT_NE(f.sync->pushed[0].operationId, QStringLiteral("op-1"));
    EXPECT_EQ(model->status(), ProfileStatus::Ready);
    EXPECT_EQ(f.shownName(*model), QStringLiteral("Mine"));
    EXPECT_FALSE(model->hasPendingUpdate());
}

TEST_F(ProfileConflictTest, UsingTheOtherDevicesVersionDropsMyEdit)
{
    const quint64 revision = model->profileRevision();

    runTask(model->useServerAfterConflict());

    EXPECT_EQ(model->status(), ProfileStatus::Ready);
    EXPECT_EQ(f.shownName(*model), QStringLiteral("Theirs"));
    EXPECT_FALSE(f.store->states.value(f.scope()).pending.has_value());
    EXPECT_TRUE(f.sync->pushed.isEmpty());
    // The shown name went from "Mine" to "Theirs", so the revision has to differ from the one read
    // before.
    EXPECT_NE(model->profileRevision(), revision);
}

TEST(ProfileViewModel, SigningOutWhileASaveIsInFlightDropsItsLateResult)
{
    ProfileFixture f;
    f.cache(QStringLiteral("Cached"), 2);
    auto model = f.make();
    runTask(model->initialize());
    f.sync->gate.close();
    bool saved = false;
    // The lambda captures nothing and takes pointers, because the closure is gone after this
    // statement while the coroutine still waits. Parameters and locals live in the coroutine's
    // frame, whereas captures would dangle.
    auto saving = [](ProfileViewModel *m, bool *done) -> QCoro::Task<> {
        const QString name = QStringLiteral("Mine");
        auto inner = m->saveDisplayName(name);
        co_await std::move(inner);
        *done = true;
    }(model.get(), &saved);
    // The task runs at once up to the closed gate, so the status is already Saving without a turn
    // of the event loop.
    ASSERT_EQ(model->status(), ProfileStatus::Saving);

    f.gateway->setSession(std::nullopt);
    spinEventLoop();
    ASSERT_EQ(model->status(), ProfileStatus::SignedOut);
    int changes = 0;
    // Connected only after the sign-out was handled, so the counter sees nothing but changes
    // caused by the late result.
    QObject::connect(model.get(), &ProfileViewModel::changed, [&changes] { ++changes; });
    f.sync->gate.open();
    spinEventLoop();

    // The save still has to finish for its caller, even though its result no longer touches the
    // model.
    EXPECT_TRUE(saved);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(model->status(), ProfileStatus::SignedOut);
    EXPECT_FALSE(model->profile().has_value());
}

TEST(ProfileViewModel, AnotherAccountsSessionSupersedesALoadInFlight)
{
    ProfileFixture f;
    f.cache(QStringLiteral("Ada's"), 2);
    const AuthSession grace = sessionOf(QStringLiteral("grace"));
    // Each account has its own entry in the store, so a mix-up of the two would show in the names.
    f.store->states[grace.accountScopeKey()].cached = ProfileFixture::profileNamed(QStringLiteral("Grace's"), 4);
    f.api->serverProfile = ProfileFixture::profileNamed(QStringLiteral("Grace"), 4);
    auto model = f.make();
    // Closed before initialize(), so the load for Ada is still waiting when the session changes.
    f.store->loadGate.close();
    auto starting = model->initialize();

    f.gateway->setSession(grace);
    f.store->loadGate.open();
    spinEventLoop();
    // Waits for the first activation too, so a late result for Ada would have arrived before the
    // checks below.
    runTask(std::move(starting));

    EXPECT_EQ(model->status(), ProfileStatus::Ready);
    // "Grace" is the name from the API fake; the cached "Grace's" would mean that the refresh for
    // the new account did not happen.
    EXPECT_EQ(f.shownName(*model), QStringLiteral("Grace"));
    // The server's answer for Grace must not be written under Ada's key.
    EXPECT_EQ(f.store->states.value(f.scope()).cached.displayName, QStringLiteral("Ada's"));
}

} // namespace
