#include "app/start_scope.h"
#include "core/async.h"
#include "core/errors.h"
#include "data/services/account_scope/account_scope_coordinator.h"
#include "ui/settings/view_models/auth_view_model.h"

#include "support/fake_auth_gateway.h"
#include "support/gate.h"
#include "support/task_helpers.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// The scope in place when startScopeSettled completed.
QCoro::Task<> recordScopeOnceSettled(QPointer<AuthViewModel> auth, std::shared_ptr<AccountScopeCoordinator> scope,
                                     std::optional<QString> *observed, QPointer<StartUpStop> stop)
{
    co_await startScopeSettled(auth, scope, stop);
    *observed = scope->currentScope();
}

// A sign-in whose restore waits at `restore` until the test opens it, over a
// scope coordinator already in the anonymous scope of the first moments.
struct RestoringStart
{
    explicit RestoringStart(std::optional<QString> failure = std::nullopt)
    {
        restore.close();
        gateway->setInitializeGate(&restore);
        gateway->setInitializeFailure(std::move(failure));
        scope->start();
        runTask(scope->settled());
        detach(auth->initialize(), [](std::exception_ptr) {});
    }

    Gate restore;
    std::shared_ptr<FakeAuthGateway> gateway = std::make_shared<FakeAuthGateway>();
    std::shared_ptr<AccountScopeCoordinator> scope =
        std::make_shared<AccountScopeCoordinator>(gateway, std::vector<std::shared_ptr<AccountScopedStore>>{});
    std::shared_ptr<AuthViewModel> auth = std::make_shared<AuthViewModel>(gateway);
};

} // namespace

// A start's scope is the one of the session its sign-in restores, however
// late the restore announces it: until the sign-in's initialization ends,
// the anonymous scope of the first moments does not count as settled.
TEST(StartScopeTest, SettlesInTheScopeOfTheSessionTheSignInRestores)
{
    struct Case
    {
        const char *name;
        bool restores;
        std::optional<QString> failure;
    };
    const Case cases[] = {
        {"a stored session", true, std::nullopt},
        {"nobody stored", false, std::nullopt},
        {"a failed restore", false, QStringLiteral("keyring locked")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RestoringStart start(c.failure);
        std::optional<QString> observed = QStringLiteral("not settled");
        StartUpStop stop;
        auto settled = recordScopeOnceSettled(start.auth.get(), start.scope, &observed, &stop);
        spinEventLoop();
        const AuthSession session = sessionOf(QStringLiteral("subject-1"));
        if (c.restores) {
            start.gateway->setSession(session);
        }
        start.restore.open();
        runTask(std::move(settled));

        EXPECT_EQ(observed, c.restores ? std::optional<QString>(session.accountScopeKey()) : std::nullopt);
        start.auth->dispose();
    }
}

// Without an account configuration nothing is restored: settled at once.
TEST(StartScopeTest, WithoutAnAccountConfigurationTheAnonymousScopeIsSettledAtOnce)
{
    auto gateway = std::make_shared<DisabledAuthGateway>();
    auto scope = std::make_shared<AccountScopeCoordinator>(gateway, std::vector<std::shared_ptr<AccountScopedStore>>{});
    scope->start();
    auto auth = std::make_shared<AuthViewModel>(gateway);

    std::optional<QString> observed = QStringLiteral("not settled");
    StartUpStop stop;
    runTask(recordScopeOnceSettled(auth.get(), scope, &observed, &stop));

    EXPECT_EQ(observed, std::nullopt);
}

// A shut-down while the sign-in still restores (its view model disposed and
// gone) ends the wait with a failure, so nothing is reconciled against the
// scope of the first moments and no wait stays suspended.
TEST(StartScopeTest, AShutDownEndsTheWaitForASignInThatNeverFinishes)
{
    RestoringStart start;
    std::optional<QString> observed = QStringLiteral("not settled");
    StartUpStop stop;
    auto settled = recordScopeOnceSettled(start.auth.get(), start.scope, &observed, &stop);
    spinEventLoop();
    start.auth->dispose();
    start.auth.reset();
    stop.stop();

    expectThrows<StateError>(std::move(settled));
    EXPECT_EQ(observed, QStringLiteral("not settled"));
    start.restore.open();
    spinEventLoop();
}

// The stop may go the moment it has stopped, or go without stopping: the wait
// for a sign-in that still restores ends all the same, with a failure,
// instead of staying suspended for good with all it holds.
TEST(StartScopeTest, AStopThatGoesAtOnceStillEndsTheWaitForTheSignIn)
{
    for (const bool stopsFirst : {true, false}) {
        SCOPED_TRACE(stopsFirst ? "stopped, then gone" : "gone without stopping");
        RestoringStart start;
        std::optional<QString> observed = QStringLiteral("not settled");
        auto stop = std::make_unique<StartUpStop>();
        auto settled = recordScopeOnceSettled(start.auth.get(), start.scope, &observed, stop.get());
        spinEventLoop();
        if (stopsFirst) {
            stop->stop();
        }
        stop.reset();

        EXPECT_THROW(runTaskWithin(std::move(settled), std::chrono::seconds(30)), StateError);
        EXPECT_EQ(observed, QStringLiteral("not settled"));
        start.restore.open();
        spinEventLoop();
        start.auth->dispose();
    }
}
