#include "app/start_scope.h"
#include "core/async.h"
#include "core/errors.h"
#include "data/services/account_scope/account_scope_coordinator.h"
#include "ui/settings/view_models/auth_view_model.h"

#include "support/fake_auth_gateway.h"
#include "support/gate.h"
#include "support/task_helpers.h"

#include <gtest/gtest.h>

namespace {

// The scope in place when startScopeSettled completed.
QCoro::Task<> recordScopeOnceSettled(QPointer<AuthViewModel> auth, std::shared_ptr<AccountScopeCoordinator> scope,
                                     std::optional<QString> *observed, QPointer<StartUpStop> stop)
{
    co_await startScopeSettled(auth, scope, stop);
    *observed = scope->currentScope();
}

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
        auto gateway = std::make_shared<FakeAuthGateway>();
        Gate restore;
        restore.close();
        gateway->setInitializeGate(&restore);
        gateway->setInitializeFailure(c.failure);
        auto scope = std::make_shared<AccountScopeCoordinator>(gateway, std::vector<std::shared_ptr<AccountScopedStore>>{});
        scope->start();
        runTask(scope->settled()); // the anonymous scope of the first moments
        auto auth = std::make_shared<AuthViewModel>(gateway);
        detach(auth->initialize(), [](std::exception_ptr) {});

        std::optional<QString> observed = QStringLiteral("not settled");
        StartUpStop stop;
        auto settled = recordScopeOnceSettled(auth.get(), scope, &observed, &stop);
        spinEventLoop();
        const AuthSession session = sessionOf(QStringLiteral("subject-1"));
        if (c.restores) {
            gateway->setSession(session);
        }
        restore.open();
        runTask(std::move(settled));

        EXPECT_EQ(observed, c.restores ? std::optional<QString>(session.accountScopeKey()) : std::nullopt);
        auth->dispose();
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
    auto gateway = std::make_shared<FakeAuthGateway>();
    Gate restore;
    restore.close();
    gateway->setInitializeGate(&restore);
    auto scope = std::make_shared<AccountScopeCoordinator>(gateway, std::vector<std::shared_ptr<AccountScopedStore>>{});
    scope->start();
    auto auth = std::make_shared<AuthViewModel>(gateway);
    detach(auth->initialize(), [](std::exception_ptr) {});

    std::optional<QString> observed = QStringLiteral("not settled");
    StartUpStop stop;
    auto settled = recordScopeOnceSettled(auth.get(), scope, &observed, &stop);
    spinEventLoop();
    auth->dispose();
    auth.reset();
    stop.stop();

    expectThrows<StateError>(std::move(settled));
    EXPECT_EQ(observed, QStringLiteral("not settled"));
    restore.open();
    spinEventLoop();
}
