/*
 * Runs a BackgroundSyncExecutor over a fake gateway and scripted sync services, and checks both
 * the outcome of the run and the order in which the areas were reached. The sync fakes and the
 * scope activators append to one journal owned by the fixture, so the sequence across services can
 * be compared as a single list. A test sets scripts or the gateway on a fresh fixture first, then
 * calls run(), which wires a new executor and drives its task to the end, and reads the journal
 * last.
 */
#include "data/services/sync/background_sync_executor.h"

#include "data/services/profile/profile_errors.h"
#include "data/services/profile/profile_sync_service.h"
#include "data/services/sync/favorite_sync_service.h"
#include "data/services/sync/grill_event_sync_service.h"
#include "data/services/sync/http/favorite_sync_errors.h"
#include "data/services/sync/http/grill_event_sync_errors.h"
#include "data/services/sync/recipe_collection_sync_service.h"
#include "support/fake_auth_gateway.h"
#include "support/fake_favorite_sync_service.h"
#include "support/task_helpers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// What the next sync of an area does: throw, or end with a conflict.
struct Script
{
    // Borrowed from the fixture. It is null until ExecutorFixture's constructor sets it, and
    // enter() uses it without a check.
    QStringList *journal = nullptr;
    // Left empty it means success; enter() tests it first, because calling an empty std::function
    // throws std::bad_function_call.
    std::function<void()> fail;
    bool conflict = false;

    void enter(const QString &name) const
    {
        // The name is written before the failure is thrown, so an area that fails still leaves its
        // entry as the last one in the journal.
        journal->append(name);
        if (fail) {
            fail();
        }
    }
};

// Its task carries no result, so script.conflict has no effect here; a failure is all that a
// script can add.
class ScriptedCollections final : public RecipeCollectionSyncService
{
public:
    Script script;
    bool isConfigured() const override { return true; }
    QCoro::Task<> synchronize(QString scope) override
    {
        // The function is a coroutine, so an exception from enter() is kept in the task and comes
        // out where the task is awaited, not at the call.
        script.enter(QStringLiteral("collections ") + scope);
        co_return;
    }
    QCoro::Task<> dispose() override { co_return; }
};

class ScriptedProfile final : public ProfileSyncService
{
public:
    Script script;
    // The one availability switch among the scripted services; the other two report themselves
    // configured unconditionally.
    bool configured = true;
    bool isConfigured() const override { return configured; }
    QCoro::Task<ProfileSyncResult> synchronize(QString scope) override
    {
        script.enter(QStringLiteral("profile ") + scope);
        ProfileSyncResult result;
        // A conflict is an ordinary result here, not an exception, so it reaches the executor by
        // another path than script.fail.
        result.kind = script.conflict ? ProfileSyncResultKind::Conflict : ProfileSyncResultKind::Completed;
        co_return result;
    }
    QCoro::Task<> dispose() override { co_return; }
};

class ScriptedGrillEvents final : public GrillEventSyncService
{
public:
    Script script;
    bool isConfigured() const override { return true; }
    QCoro::Task<GrillEventSyncResult> synchronize(QString scope) override
    {
        script.enter(QStringLiteral("grill events ") + scope);
        GrillEventSyncResult result;
        result.kind = script.conflict ? GrillEventSyncResultKind::Conflict : GrillEventSyncResultKind::Synchronized;
        co_return result;
    }
    QCoro::Task<> dispose() override { co_return; }
};

// Shared by the fixture and the expectations, so the scope key in an expected journal is derived
// from the same session the gateway restores.
const AuthSession session{QStringLiteral("https://id.example"), QStringLiteral("cook-1"), std::nullopt, std::nullopt};

struct ExecutorFixture
{
    ExecutorFixture()
    {
        // The members exist before the constructor body runs, so their addresses can be taken
        // here. A new script has to join this list, or its first enter() dereferences null.
        for (Script *script : {&favoritesScript, &collections.script, &profile.script, &grillEvents.script}) {
            script->journal = &journal;
        }
        // FakeFavoriteSyncService holds no Script, so its hook is tied to one kept beside it. The
        // hook gets no scope, which is why this journal entry is the bare word "favorites".
        favorites.onRun = [this] { favoritesScript.enter(QStringLiteral("favorites")); };
        // Signed in is the default; a test that needs the opposite overwrites the session before
        // run().
        gateway.setRestoredSession(session);
    }

    BackgroundSyncOutcome run()
    {
        BackgroundSyncExecutorDeps deps;
        deps.gateway = &gateway;
        for (const QString store : {"favorites", "collections", "grill events", "progress"}) {
            // The store name is captured by value, because the loop variable is gone when the
            // executor calls the function.
            deps.activateAccountScope.push_back([this, store](QString scope) -> QCoro::Task<> {
                journal.append(QStringLiteral("activate ") + store + QLatin1Char(' ') + scope);
                co_return;
            });
        }
        deps.favorites = &favorites;
        deps.collections = &collections;
        deps.profile = &profile;
        deps.grillEvents = &grillEvents;
        BackgroundSyncExecutor executor(std::move(deps));
        // The executor is a local object, so its task has to finish here, before the executor is
        // destroyed.
        return runTask(executor.run());
    }

    QStringList journal;
    FakeAuthGateway gateway;
    Script favoritesScript;
    FakeFavoriteSyncService favorites;
    ScriptedCollections collections;
    ScriptedProfile profile;
    ScriptedGrillEvents grillEvents;
};

template<class Error>
std::function<void()> throws()
{
    // Each class gets the same status, 503, so the status cannot explain differing outcomes:
    // FavoriteSyncForbidden with 503 still has to ask for user action, while
    // FavoriteSyncUnavailable with 503 asks for a retry.
    return [] { throw Error(QStringLiteral("refused"), 503); };
}

} // namespace

TEST(BackgroundSyncExecutor, ActivatesTheAccountScopeThenSyncsEveryAreaInOrder)
{
    ExecutorFixture fixture;
    EXPECT_EQ(fixture.run(), BackgroundSyncOutcome::Completed);

    const QString scope = session.accountScopeKey();
    // The four activations come before the first sync. The progress store is activated as well,
    // though no sync entry follows for it.
    EXPECT_EQ(fixture.journal, (QStringList{"activate favorites " + scope, "activate collections " + scope,
                                            "activate grill events " + scope, "activate progress " + scope,
                                            "favorites", "collections " + scope, "profile " + scope,
                                            "grill events " + scope}));
}

TEST(BackgroundSyncExecutor, WithoutProfileSyncOrSessionNothingSyncs)
{
    ExecutorFixture disabled;
    disabled.profile.configured = false;
    EXPECT_EQ(disabled.run(), BackgroundSyncOutcome::Disabled);
    // A count of 0 shows that the configuration is checked before the gateway is touched; the
    // signed-out run below has to initialize it once to learn that there is no session.
    EXPECT_EQ(disabled.gateway.initializeCount(), 0);

    ExecutorFixture signedOut;
    signedOut.gateway.setRestoredSession(std::nullopt);
    EXPECT_EQ(signedOut.run(), BackgroundSyncOutcome::SignedOut);
    EXPECT_EQ(signedOut.gateway.initializeCount(), 1);

    // Empty journals mean that no scope was activated either, not merely that no area was synced.
    EXPECT_TRUE(disabled.journal.isEmpty());
    EXPECT_TRUE(signedOut.journal.isEmpty());
}

TEST(BackgroundSyncExecutor, AConflictAsksTheUserAndAProfileConflictSkipsGrillEvents)
{
    ExecutorFixture profileConflict;
    profileConflict.profile.script.conflict = true;
    EXPECT_EQ(profileConflict.run(), BackgroundSyncOutcome::UserActionRequired);
    // The activation entry for grill events begins with "activate", so this prefix can match a
    // sync entry alone.
    EXPECT_FALSE(profileConflict.journal.last().startsWith(QStringLiteral("grill events")));

    ExecutorFixture grillEventConflict;
    grillEventConflict.grillEvents.script.conflict = true;
    EXPECT_EQ(grillEventConflict.run(), BackgroundSyncOutcome::UserActionRequired);
}

TEST(BackgroundSyncExecutor, FailuresMapToOutcomesAndEndTheRun)
{
    struct FailureCase
    {
        QString area;
        std::function<void()> fail;
        BackgroundSyncOutcome outcome;
    };
    // The collections cases use the favorite error classes. A thrown conflict maps to Failed,
    // unlike a conflict returned as a result, which asks the user.
    const std::vector<FailureCase> cases{
        {"favorites", throws<FavoriteSyncUnavailable>(), BackgroundSyncOutcome::RetryRequested},
        {"collections", throws<FavoriteSyncUnavailable>(), BackgroundSyncOutcome::RetryRequested},
        {"profile", throws<ProfileUnavailable>(), BackgroundSyncOutcome::RetryRequested},
        {"grill events", throws<GrillEventSyncUnavailable>(), BackgroundSyncOutcome::RetryRequested},
        {"favorites", throws<FavoriteSyncDeviceRevoked>(), BackgroundSyncOutcome::UserActionRequired},
        {"collections", throws<FavoriteSyncForbidden>(), BackgroundSyncOutcome::UserActionRequired},
        {"favorites", throws<FavoriteSyncUnauthenticated>(), BackgroundSyncOutcome::UserActionRequired},
        {"profile", throws<ProfileForbidden>(), BackgroundSyncOutcome::UserActionRequired},
        {"profile", throws<ProfileUnauthenticated>(), BackgroundSyncOutcome::UserActionRequired},
        {"grill events", throws<GrillEventSyncDeviceRevoked>(), BackgroundSyncOutcome::UserActionRequired},
        {"grill events", throws<GrillEventSyncForbidden>(), BackgroundSyncOutcome::UserActionRequired},
        {"grill events", throws<GrillEventSyncUnauthenticated>(), BackgroundSyncOutcome::UserActionRequired},
        {"favorites", throws<FavoriteSyncConflict>(), BackgroundSyncOutcome::Failed},
        {"collections", throws<FavoriteSyncProtocolException>(), BackgroundSyncOutcome::Failed},
        {"profile", throws<ProfileConflict>(), BackgroundSyncOutcome::Failed},
        {"grill events", throws<GrillEventSyncConflict>(), BackgroundSyncOutcome::Failed},
        {"favorites", [] { throw std::runtime_error("disk full"); }, BackgroundSyncOutcome::Failed},
    };
    for (const FailureCase &failure : cases) {
        // A new fixture for each case keeps the journal and the scripted failure of one case out
        // of the next.
        ExecutorFixture fixture;
        // The last branch takes whatever name is left, so a misspelt area would be treated as
        // grill events.
        Script *script = failure.area == "favorites"     ? &fixture.favoritesScript
                         : failure.area == "collections" ? &fixture.collections.script
                         : failure.area == "profile"     ? &fixture.profile.script
                                                         : &fixture.grillEvents.script;
        script->fail = failure.fail;
        EXPECT_EQ(fixture.run(), failure.outcome) << qPrintable(failure.area);
        // The failing area being last shows that the run ended there: after a failure in
        // "collections" no "profile" entry may follow.
        EXPECT_TRUE(fixture.journal.last().startsWith(failure.area)) << qPrintable(failure.area);
    }
}

TEST(BackgroundSyncExecutor, AGatewayFailureFailsTheRun)
{
    ExecutorFixture fixture;
    fixture.gateway.setInitializeFailure(QStringLiteral("keyring locked"));
    EXPECT_EQ(fixture.run(), BackgroundSyncOutcome::Failed);
    // The gateway fails before the scope is known, so not even an activation is recorded.
    EXPECT_TRUE(fixture.journal.isEmpty());
}
