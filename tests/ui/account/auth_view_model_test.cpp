/*
 * Runs the account view model against a fake gateway, from start-up through sign-in, retry and two
 * kinds of sign-out, and finally builds it through the settings registry. A test first programs
 * the gateway with sessions, failures or gates, then drives the model and compares its status with
 * what the gateway recorded. runTask is used for calls that run to their end, while detach starts
 * a call that is to stop at a closed Gate. Opening that gate and spinning the event loop lets the
 * call finish, so the gate has to be closed and installed before the call starts.
 */
#include "ui/settings/view_models/auth_view_model.h"

#include "core/async.h"
#include "core/registry.h"
#include "routing/screen_registration.h"
#include "ui/settings/settings_registration.h"

#include "support/fake_auth_gateway.h"
#include "support/gate.h"
#include "support/task_helpers.h"

#include <gtest/gtest.h>

namespace {

// Each call builds a new but equal session, so a test can give one to the gateway and compare the
// model's session with another.
AuthSession anna()
{
    AuthSession session = sessionOf(QStringLiteral("subject-anna"));
    session.displayName = QStringLiteral("Anna");
    return session;
}

class AuthViewModelTest : public ::testing::Test
{
protected:
    // A model whose gateway has finished initialising, signed in as `session` or signed out.
    std::unique_ptr<AuthViewModel> ready(std::optional<AuthSession> session)
    {
        // The session is set before the model exists, so the model has to pick it up in
        // initialize() and cannot have received it as an announcement.
        _gateway->setSession(std::move(session));
        auto model = std::make_unique<AuthViewModel>(_gateway);
        runTask(model->initialize());
        return model;
    }

    // All models built in one test share this gateway, so its call counters add up across them.
    // GoogleTest creates a new fixture for each test, which starts the counters afresh.
    std::shared_ptr<FakeAuthGateway> _gateway = std::make_shared<FakeAuthGateway>();
};

TEST_F(AuthViewModelTest, ABuildWithoutAccountsStaysNotConfigured)
{
    AuthViewModel model(std::make_shared<DisabledAuthGateway>());
    runTask(model.initialize());
    runTask(model.signIn(QStringLiteral("en")));

    EXPECT_EQ(model.status(), AuthStatus::NotConfigured);
    EXPECT_FALSE(model.isInitialized());
    // With no accounts the sign-out still throws instead of returning quietly, so a caller cannot
    // mistake it for a completed one.
    EXPECT_THROW(runTask(model.signOutForSecurityBoundary()), SecurityBoundarySignOutIncomplete);
    EXPECT_EQ(model.status(), AuthStatus::NotConfigured);
}

TEST_F(AuthViewModelTest, SessionsAnnouncedDuringInitialisationAreOnlyStored)
{
    Gate initializing;
    initializing.close();
    // The gateway receives the address of the gate, so closing or opening the local object
    // afterwards takes effect on it.
    _gateway->setInitializeGate(&initializing);
    _gateway->setRestoredSession(anna());
    AuthViewModel model(_gateway);
    QList<AuthStatus> seen;
    // Connected before initialize() so that no emission is missed: `seen` gets one entry per
    // change signal, holding the status at that moment.
    QObject::connect(&model, &AuthViewModel::changed, &model, [&] { seen.append(model.status()); });

    detach(model.initialize());
    // Two opposite announcements arrive while initialisation waits at the gate. Neither may move
    // the status or emit a change.
    _gateway->setSession(std::nullopt);
    _gateway->setSession(anna());
    EXPECT_EQ(model.status(), AuthStatus::Initializing);
    EXPECT_FALSE(model.isInitialized());
    EXPECT_TRUE(seen.isEmpty());

    initializing.open();
    spinEventLoop();
    EXPECT_TRUE(model.isInitialized());
    EXPECT_EQ(model.status(), AuthStatus::SignedIn);
    EXPECT_EQ(model.session(), anna());
    // One entry shows that the stored announcements were not replayed: a replay would have put
    // SignedOut in the list as well.
    EXPECT_EQ(seen, QList<AuthStatus>{AuthStatus::SignedIn});

    // Once initialised, every announcement moves the status.
    _gateway->setSession(std::nullopt);
    EXPECT_EQ(model.status(), AuthStatus::SignedOut);
}

TEST_F(AuthViewModelTest, SignInEndsInTheSessionOrSignedOutOrFailed)
{
    auto model = ready(std::nullopt);

    // No sign-in result has been programmed yet, so this sign-in ends without a session. That
    // counts as signed out, not as a failure.
    runTask(model->signIn(QStringLiteral("hu")));
    EXPECT_EQ(model->status(), AuthStatus::SignedOut);
    EXPECT_EQ(model->failure(), std::nullopt);
    EXPECT_EQ(_gateway->lastSignInLocale(), QStringLiteral("hu"));

    _gateway->setSignInResult(anna());
    runTask(model->signIn(QStringLiteral("en")));
    EXPECT_EQ(model->status(), AuthStatus::SignedIn);
    EXPECT_EQ(model->session(), anna());

    runTask(model->signOut());
    EXPECT_EQ(model->status(), AuthStatus::SignedOut);
    EXPECT_EQ(model->session(), std::nullopt);

    _gateway->setSignInFailure(QStringLiteral("invalid_grant"));
    runTask(model->signIn(QStringLiteral("en")));
    EXPECT_EQ(model->status(), AuthStatus::Failed);
    // The outer parentheses are needed because the macro would otherwise split its arguments at
    // the comma inside the braces.
    EXPECT_EQ(model->failure(), (Failure{FailureKind::State, QStringLiteral("invalid_grant")}));
}

TEST_F(AuthViewModelTest, RequestsWhileBusyAreIgnored)
{
    auto model = ready(std::nullopt);
    Gate browser;
    browser.close();
    _gateway->setSignInGate(&browser);
    _gateway->setSignInResult(anna());

    // The sign-in stops at the closed gate, which leaves the model in Working for the requests
    // that follow.
    detach(model->signIn(QStringLiteral("en")));
    ASSERT_EQ(model->status(), AuthStatus::Working);
    runTask(model->signIn(QStringLiteral("en")));
    runTask(model->retry());
    EXPECT_EQ(_gateway->signInCount(), 1);
    EXPECT_EQ(model->status(), AuthStatus::Working);

    browser.open();
    spinEventLoop();
    EXPECT_EQ(model->status(), AuthStatus::SignedIn);
    // Signed in: retry acts only after a failure.
    runTask(model->retry());
    // The single initialisation is the one made by ready(). A retry that acted while signed in
    // would raise the count to 2.
    EXPECT_EQ(_gateway->initializeCount(), 1);
}

TEST_F(AuthViewModelTest, AFailedInitialisationIsRetried)
{
    _gateway->setInitializeFailure(QStringLiteral("discovery failed"));
    AuthViewModel model(_gateway);
    runTask(model.initialize());
    ASSERT_EQ(model.status(), AuthStatus::Failed);
    // A failed attempt also counts as initialised, so isInitialized() says that the attempt is
    // over and not that it succeeded.
    EXPECT_TRUE(model.isInitialized());

    Gate initializing;
    initializing.close();
    // Only the second run gets a gate, which makes its passing Initializing status observable.
    _gateway->setInitializeGate(&initializing);
    _gateway->setInitializeFailure(std::nullopt);
    _gateway->setRestoredSession(anna());
    detach(model.retry());
    EXPECT_EQ(model.status(), AuthStatus::Initializing);
    initializing.open();
    spinEventLoop();

    EXPECT_EQ(model.status(), AuthStatus::SignedIn);
    EXPECT_EQ(_gateway->initializeCount(), 2);
    // The second initialisation follows the gateway once, not twice.
    int changes = 0;
    // Connected after both runs, so the counter sees nothing but the announcement below. A second
    // subscription left by the retry would make it 2.
    QObject::connect(&model, &AuthViewModel::changed, &model, [&] { ++changes; });
    _gateway->setSession(std::nullopt);
    EXPECT_EQ(changes, 1);
}

TEST_F(AuthViewModelTest, SecurityBoundarySignOutRefusesAtOnceWithoutSessionOrWhileBusy)
{
    auto signedOut = ready(std::nullopt);
    EXPECT_THROW(runTask(signedOut->signOutForSecurityBoundary()), SecurityBoundarySignOutIncomplete);
    EXPECT_EQ(signedOut->status(), AuthStatus::SignedOut);

    Gate initializing;
    initializing.close();
    _gateway->setInitializeGate(&initializing);
    AuthViewModel starting(_gateway);
    // The session is present before the sign-out is tried, so the refusal comes from the running
    // initialisation and not from a missing session.
    _gateway->setSession(anna());
    detach(starting.initialize());
    EXPECT_THROW(runTask(starting.signOutForSecurityBoundary()), SecurityBoundarySignOutIncomplete);
    EXPECT_EQ(starting.status(), AuthStatus::Initializing);
    // The zero covers both refusals above: neither of them reached the gateway.
    EXPECT_EQ(_gateway->signOutCount(), 0);
    // Lets the waiting initialisation finish while the local model and gate still exist.
    initializing.open();
    spinEventLoop();
}

TEST_F(AuthViewModelTest, SecurityBoundarySignOutFailsWhenASessionRemains)
{
    // An empty `failure` stands for a provider call that succeeds and yet leaves the session in
    // place.
    const struct
    {
        const char *name;
        bool keepsSession;
        std::optional<QString> failure;
    } cases[] = {{"provider kept the session", true, std::nullopt},
                 {"provider sign-out failed", false, QStringLiteral("end session refused")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are written in each round because the gateway is shared and would
        // otherwise carry over those of the previous case.
        _gateway->setSignOutKeepsSession(c.keepsSession);
        _gateway->setSignOutFailure(c.failure);
        auto model = ready(anna());

        if (c.failure) {
            // The provider's own error reaches the caller unchanged.
            // SecurityBoundarySignOutIncomplete is kept for the case where no error was raised but
            // the session stayed.
            const auto error = expectThrows<StateError>(model->signOutForSecurityBoundary());
            EXPECT_EQ(error.message(), *c.failure);
        } else {
            expectThrows<SecurityBoundarySignOutIncomplete>(model->signOutForSecurityBoundary());
        }
        EXPECT_EQ(model->status(), AuthStatus::Failed);
        // Without a provider error the failure carries the exception's name as its message, which
        // is what value_or supplies for the first case.
        EXPECT_EQ(model->failure(), (Failure{FailureKind::State,
                                             c.failure.value_or(QStringLiteral("SecurityBoundarySignOutIncomplete"))}));
    }
}

TEST_F(AuthViewModelTest, SecurityBoundarySignOutCompletesSignedOut)
{
    auto model = ready(anna());

    runTask(model->signOutForSecurityBoundary());

    EXPECT_EQ(model->status(), AuthStatus::SignedOut);
    EXPECT_EQ(model->session(), std::nullopt);
    EXPECT_EQ(_gateway->currentSession(), std::nullopt);
}

TEST_F(AuthViewModelTest, TheSettingsModuleBuildsItOnFirstDisplayAndDisposesItWithTheRegistry)
{
    _gateway->setRestoredSession(anna());
    Registry registry;
    // The explicit type argument registers the fake as AuthGateway, the interface, and not under
    // its own class.
    registry.value<AuthGateway>(_gateway);
    registry.value(std::make_shared<ScreenRoutes>());
    registerSettings(registry, AppPreferences{}, std::nullopt);
    EXPECT_EQ(_gateway->initializeCount(), 0);

    registry.buildFirstDisplay();
    // This shared pointer keeps the model alive after the registry is disposed, so its status can
    // still be read below.
    const std::shared_ptr<AuthViewModel> model = registry.find<AuthViewModel>();
    ASSERT_TRUE(model);
    EXPECT_EQ(_gateway->initializeCount(), 1);
    EXPECT_EQ(model->status(), AuthStatus::SignedIn);

    runTask(registry.dispose());
    // After disposal the model must no longer follow the gateway: it keeps SignedIn although the
    // gateway has just lost its session.
    _gateway->setSession(std::nullopt);
    EXPECT_EQ(model->status(), AuthStatus::SignedIn);
}

} // namespace
