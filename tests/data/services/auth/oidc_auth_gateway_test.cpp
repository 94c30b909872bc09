/*
 * Exercises OidcAuthGateway over three fake credential managers: regular, export and erasure. The
 * session follows the regular manager's user; the other two serve step-ups, which ask for a new
 * login and then forget its user. Export may reuse the regular token shortly after a successful
 * signIn(), measured on a manual clock, while erasure does not. The managers write their calls to
 * one journal, which shows the order across them, and closed gates hold calls open to show what
 * waits for what. The last fixture builds the gateway from a configuration.
 */
#include "data/services/auth/oidc_auth_gateway.h"
#include "support/utf8.h"

#include "core/errors.h"
#include "data/services/auth/auth_configuration.h"
#include "data/services/auth/monotonic_clock.h"
#include "support/fake_oidc_credential_manager.h"
#include "support/task_helpers.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;

const QString kIssuer = s("https://id.example.com/realms/pyrello");

// The iss claim names another host than kIssuer, so a gateway that took the issuer from the token
// would fail the comparisons with sessionOf(). A null subject leaves out sub altogether, which is
// a different case from a blank one.
QJsonObject claimsOf(const char *subject, const char *name = nullptr)
{
    QJsonObject claims{{s("iss"), s("https://elsewhere.example.com")}};
    if (subject) {
        claims.insert(s("sub"), s(subject));
    }
    if (name) {
        claims.insert(s("name"), s(name));
    }
    return claims;
}

// Always named Ann, the name that sessionOf() expects by default.
OidcUser userOf(const char *subject, const char *token = "access-token")
{
    return oidcUserWith(claimsOf(subject, "Ann"), s(token));
}

// The session expected for such a user: the configured issuer, the subject as given, and no e-mail
// because claimsOf() sets none.
AuthSession sessionOf(const char *subject, std::optional<QString> name = s("Ann"))
{
    return AuthSession{kIssuer, s(subject), std::move(name), std::nullopt};
}

// Appended at the end, since the scopes are compared as an ordered list.
QStringList withErasureScope(QStringList scopes)
{
    scopes << s("account:delete");
    return scopes;
}

// Members are initialised in the order they are declared: the journal comes before the managers
// that share it, and the gateway after the managers and the clock it is built from. The gateway
// takes its managers by position, as regular, export, erasure.
class OidcAuthGatewayTest : public ::testing::Test
{
protected:
    std::shared_ptr<QStringList> journal = std::make_shared<QStringList>();
    std::shared_ptr<FakeOidcCredentialManager> regular = std::make_shared<FakeOidcCredentialManager>(s("regular"), journal);
    std::shared_ptr<FakeOidcCredentialManager> exportManager =
        std::make_shared<FakeOidcCredentialManager>(s("export"), journal);
    std::shared_ptr<FakeOidcCredentialManager> erasure = std::make_shared<FakeOidcCredentialManager>(s("erasure"), journal);
    std::shared_ptr<ManualMonotonicClock> clock = std::make_shared<ManualMonotonicClock>();
    OidcAuthGateway gateway{kIssuer, {regular, exportManager, erasure}, clock};

    // Brings the gateway to the state after a successful interactive sign-in, with the moment
    // noted for the export's reuse check. Setting a user on the regular manager would give a
    // session but not that moment. The journal is cleared so that a test sees only the calls it
    // causes itself.
    void signInAs(const char *subject, const char *token = "regular-token")
    {
        regular->setAuthorizeResult(userOf(subject, token));
        ASSERT_TRUE(runTask(gateway.signIn(s("en"))));
        journal->clear();
    }

    FakeOidcCredentialManager &stepUpManager(bool forErasure) { return forErasure ? *erasure : *exportManager; }

    // Runs the step-up and returns its token and session.
    std::pair<QString, AuthSession> stepUp(bool forErasure, const char *uiLocale = "en")
    {
        if (forErasure) {
            const AccountErasureAuthorization authorization = runTask(gateway.authorizeAccountErasure(s(uiLocale)));
            return {authorization.accessToken, authorization.session};
        }
        const AccountExportAuthorization authorization = runTask(gateway.authorizeAccountExport(s(uiLocale)));
        return {authorization.accessToken, authorization.session};
    }
};

// --- the session made of a client user -------------------------------------

struct SessionCase
{
    const char *what;
    QJsonObject claims;
    std::optional<AuthSession> expected;
};

class OidcAuthGatewaySessionTest : public OidcAuthGatewayTest, public ::testing::WithParamInterface<SessionCase>
{
};

TEST_P(OidcAuthGatewaySessionTest, MapsTheClaimsOfTheCurrentUser)
{
    // No sign-in is needed here: currentSession() is worked out from whatever user the regular
    // manager holds.
    regular->setUser(oidcUserWith(GetParam().claims));

    EXPECT_EQ(gateway.currentSession(), GetParam().expected) << GetParam().what;
}

// A subject is refused when blank but otherwise kept with its padding, because trimming could make
// two different subjects one. Names and e-mail are trimmed. A blank name gives way to
// preferred_username, and a value that is not a text counts as missing. Blank covers tabs, the
// no-break space and U+FEFF as well as plain spaces.
INSTANTIATE_TEST_SUITE_P(
    Claims, OidcAuthGatewaySessionTest,
    ::testing::Values(
        SessionCase{"no sub", QJsonObject{{s("name"), s("Ann")}}, std::nullopt},
        SessionCase{"blank sub", QJsonObject{{s("sub"), s(" \t\u00a0")}, {s("name"), s("Ann")}}, std::nullopt},
        SessionCase{"sub not a text", QJsonObject{{s("sub"), 42}}, std::nullopt},
        SessionCase{"padded sub kept, name trimmed, issuer the configured one",
                    QJsonObject{{s("sub"), s(" user-1 ")},
                                {s("iss"), s("https://other.example.com")},
                                {s("name"), s("  Ann Smith ")}},
                    AuthSession{kIssuer, s(" user-1 "), s("Ann Smith"), std::nullopt}},
        SessionCase{"blank name, padded preferred_username",
                    QJsonObject{{s("sub"), s("u")}, {s("name"), s("   ")}, {s("preferred_username"), s("  grillmaster ")}},
                    AuthSession{kIssuer, s("u"), s("grillmaster"), std::nullopt}},
        SessionCase{"name wins over preferred_username",
                    QJsonObject{{s("sub"), s("u")}, {s("name"), s("Ann")}, {s("preferred_username"), s("ann")}},
                    AuthSession{kIssuer, s("u"), s("Ann"), std::nullopt}},
        SessionCase{"name not a text, blank e-mail",
                    QJsonObject{{s("sub"), s("u")}, {s("name"), true}, {s("email"), QString(QChar(0xfeff)) + s(" ")}},
                    AuthSession{kIssuer, s("u"), std::nullopt, std::nullopt}},
        SessionCase{"padded e-mail",
                    QJsonObject{{s("sub"), s("u")}, {s("email"), s(" ann@example.com\n")}},
                    AuthSession{kIssuer, s("u"), std::nullopt, s("ann@example.com")}}));

TEST_F(OidcAuthGatewayTest, NoUserIsNoSession)
{
    EXPECT_EQ(gateway.currentSession(), std::nullopt);
}

// A renewed token leads to the same session, which is announced again without a comparison with
// the last one, so listeners must cope with repeats. The export manager's user belongs to a
// step-up and must not show up as the session.
TEST_F(OidcAuthGatewayTest, AnnouncesEveryUserOfTheRegularManagerRenewalsIncluded)
{
    std::vector<std::optional<AuthSession>> announced;
    QObject::connect(&gateway, &AuthGateway::sessionChanged, &gateway,
                     [&](const std::optional<AuthSession> &session) { announced.push_back(session); });

    regular->setUser(userOf("user-1", "first-token"));
    regular->setUser(userOf("user-1", "renewed-token"));
    exportManager->setUser(userOf("user-2"));
    regular->setUser(std::nullopt);

    const std::vector<std::optional<AuthSession>> expected{sessionOf("user-1"), sessionOf("user-1"), std::nullopt};
    EXPECT_EQ(announced, expected);
}

// --- regular operations -----------------------------------------------------

TEST_F(OidcAuthGatewayTest, SignInRunsThePlainFlowInTheInterfaceLanguage)
{
    regular->setAuthorizeResult(userOf("user-1"));

    const std::optional<AuthSession> session = runTask(gateway.signIn(s("hu")));

    EXPECT_EQ(session, sessionOf("user-1"));
    ASSERT_EQ(regular->authorizations().size(), 1);
    const OidcAuthorizationOptions &options = regular->authorizations().first();
    EXPECT_EQ(options.uiLocales, QStringList{s("hu")});
    EXPECT_EQ(options.scopes, std::nullopt); // the manager's default scopes
    // A plain sign-in sends neither a prompt nor a maximum age, so the provider may answer from a
    // session it still has. The step-ups differ in just this.
    EXPECT_TRUE(options.prompt.isEmpty());
    EXPECT_EQ(options.maxAgeSeconds, std::nullopt);
}

// The first flow has no user and the second a blank subject. Neither may be noted as a sign-in;
// the step-up at the end proves it by going to the export manager although the clock has not
// moved.
TEST_F(OidcAuthGatewayTest, AFlowWithoutUserOrSubjectSignsNobodyInAndIsNoRecentSignIn)
{
    regular->setAuthorizeResult(std::nullopt);
    EXPECT_EQ(runTask(gateway.signIn(s("en"))), std::nullopt);
    regular->setAuthorizeResult(oidcUserWith(claimsOf(" ")));
    EXPECT_EQ(runTask(gateway.signIn(s("en"))), std::nullopt);

    // The manager holds a user with a subject now, but no sign-in succeeded.
    regular->setUser(userOf("user-1"));
    exportManager->setAuthorizeResult(userOf("user-1", "export-token"));
    // Had one of the flows counted as a recent sign-in, this would be the regular user's
    // "access-token".
    EXPECT_EQ(stepUp(false).first, s("export-token"));
}

TEST_F(OidcAuthGatewayTest, InitializesTheThreeManagersTogetherAndReportsAFailureAfterAll)
{
    for (auto *manager : {regular.get(), exportManager.get(), erasure.get()}) {
        manager->gate.close();
    }
    exportManager->setInitializeError(std::make_exception_ptr(PyrelloError(s("keyring locked"))));

    auto initializing = gateway.initialize();
    // Looked at while all gates are closed. If one manager waited for another, only the first
    // entry would be here.
    EXPECT_EQ(*journal, (QStringList{s("regular initialize"), s("export initialize"), s("erasure initialize")}));
    for (auto *manager : {regular.get(), exportManager.get(), erasure.get()}) {
        manager->gate.open();
    }

    // The error of one manager comes out of the common task once the gates are open, although the
    // regular manager was started before it and the erasure manager after it.
    EXPECT_EQ(expectThrows<PyrelloError>(std::move(initializing)).message(), s("keyring locked"));
}

// Only local state goes: the journal has a forgetUser for each manager and no logout, so the
// provider is not told. The closed gates show again that no manager waits for another.
TEST_F(OidcAuthGatewayTest, ClearLocalCredentialsForgetsAllThreeTogetherWithoutLogout)
{
    signInAs("user-1");
    exportManager->setUser(userOf("user-1"));
    for (auto *manager : {regular.get(), exportManager.get(), erasure.get()}) {
        manager->gate.close();
    }

    auto clearing = gateway.clearLocalCredentials();
    EXPECT_EQ(*journal, (QStringList{s("export forgetUser"), s("erasure forgetUser"), s("regular forgetUser")}));
    for (auto *manager : {regular.get(), exportManager.get(), erasure.get()}) {
        manager->gate.open();
    }
    runTask(std::move(clearing));

    EXPECT_EQ(gateway.currentSession(), std::nullopt);
    EXPECT_EQ(exportManager->currentUser(), std::nullopt);
}

// Only the regular manager takes part. The other two need no logout here, since a step-up forgets
// its user when it ends.
TEST_F(OidcAuthGatewayTest, SignOutLogsTheRegularManagerOut)
{
    signInAs("user-1");

    runTask(gateway.signOut());

    EXPECT_EQ(*journal, QStringList{s("regular logout")});
    EXPECT_EQ(gateway.currentSession(), std::nullopt);
}

// The regular manager is disposed of last. Holding back the erasure manager makes the wait
// visible: the regular entry is missing until that gate opens.
TEST_F(OidcAuthGatewayTest, DisposesExportThenErasureThenRegular)
{
    erasure->gate.close();
    auto disposing = gateway.dispose();
    EXPECT_EQ(*journal, (QStringList{s("export dispose"), s("erasure dispose")}));
    erasure->gate.open();
    runTask(std::move(disposing));

    EXPECT_EQ(*journal, (QStringList{s("export dispose"), s("erasure dispose"), s("regular dispose")}));
}

// The requested validity reaches the manager unchanged, and its error arrives unwrapped with its
// own message.
TEST_F(OidcAuthGatewayTest, AccessTokensComeFromTheRegularManagerAndItsErrorsPassThrough)
{
    signInAs("user-1", "regular-token");

    EXPECT_EQ(runTask(gateway.getAccessToken(60s)), s("regular-token"));
    EXPECT_EQ(regular->askedValidities(), QList<std::chrono::seconds>{60s});

    regular->setAccessTokenError(std::make_exception_ptr(PyrelloError(s("interaction_required"))));
    EXPECT_EQ(expectThrows<PyrelloError>(gateway.getAccessToken(60s)).message(), s("interaction_required"));
}

// --- step-ups -----------------------------------------------------------------

struct ReuseCase
{
    std::chrono::seconds sinceSignIn;
    bool reused;
};

class OidcAuthGatewayReuseTest : public OidcAuthGatewayTest, public ::testing::WithParamInterface<ReuseCase>
{
};

// The export manager is given another user and token than the regular one, so the returned pair
// tells which way was taken: user-1 with regular-token for a reuse, user-2 with export-token for a
// forced login.
TEST_P(OidcAuthGatewayReuseTest, ExportReusesOnlyASignInYoungerThanEightMinutes)
{
    signInAs("user-1", "regular-token");
    exportManager->setAuthorizeResult(oidcUserWith(claimsOf("user-2", "Bob"), s("export-token")));
    clock->advance(GetParam().sinceSignIn);

    const auto [token, session] = stepUp(false, "hu");

    if (GetParam().reused) {
        EXPECT_EQ(token, s("regular-token"));
        EXPECT_EQ(session, sessionOf("user-1"));
        // A reused token is requested with 30 seconds of validity left, so it does not run out
        // just as it is handed over.
        EXPECT_EQ(regular->askedValidities(), QList<std::chrono::seconds>{30s});
        EXPECT_TRUE(exportManager->authorizations().isEmpty());
        return;
    }
    EXPECT_EQ(token, s("export-token"));
    EXPECT_EQ(session, sessionOf("user-2", s("Bob")));
    ASSERT_EQ(exportManager->authorizations().size(), 1);
    const OidcAuthorizationOptions &options = exportManager->authorizations().first();
    EXPECT_EQ(options.uiLocales, QStringList{s("hu")});
    EXPECT_EQ(options.scopes, AuthConfiguration::defaultScopes());
    // In OpenID Connect this prompt and a maximum age of 0 ask the provider for a new login even
    // if it still has a session for the user.
    EXPECT_EQ(options.prompt, QStringList{s("login")});
    EXPECT_EQ(options.maxAgeSeconds, 0);
    // The step-up's user does not stay in its manager, and it does not replace the regular session
    // although it is another account.
    EXPECT_EQ(exportManager->currentUser(), std::nullopt);
    EXPECT_EQ(gateway.currentSession(), sessionOf("user-1"));
}

// The limit itself no longer counts as recent: 479 seconds reuse the sign-in, while 480, exactly
// eight minutes, force a new login.
INSTANTIATE_TEST_SUITE_P(Boundary, OidcAuthGatewayReuseTest,
                         ::testing::Values(ReuseCase{0s, true}, ReuseCase{479s, true}, ReuseCase{480s, false},
                                           ReuseCase{3600s, false}));

// The regular manager has a user in each of these cases, but there is no sign-in to build on or no
// usable token. The clock is not moved, so age cannot be what forces the login.
TEST_F(OidcAuthGatewayTest, ExportForcesWithoutAnInteractiveSignInOfThisRun)
{
    // Tells whether the step-up after the preparation made exactly one new authorization. It
    // counts from the number before, because the cases share one export manager whose list keeps
    // growing.
    auto forcedAfter = [&](auto prepare) {
        prepare();
        exportManager->setAuthorizeResult(userOf("user-1", "export-token"));
        const int before = int(exportManager->authorizations().size());
        EXPECT_EQ(stepUp(false).first, s("export-token"));
        return exportManager->authorizations().size() == before + 1;
    };

    // A session restored at start-up.
    EXPECT_TRUE(forcedAfter([&] { regular->setUser(userOf("user-1")); }));
    // A recent sign-in, then the local credentials cleared or a sign-out.
    EXPECT_TRUE(forcedAfter([&] {
        signInAs("user-1");
        runTask(gateway.clearLocalCredentials());
        // Puts back the user that the clearing removed. Otherwise the case would only show that a
        // missing user forces the login, not that the earlier sign-in was forgotten.
        regular->setUser(userOf("user-1"));
    }));
    EXPECT_TRUE(forcedAfter([&] {
        signInAs("user-1");
        runTask(gateway.signOut());
        regular->setUser(userOf("user-1"));
    }));
    // A recent sign-in whose token is blank, or cannot be had.
    EXPECT_TRUE(forcedAfter([&] { signInAs("user-1", " "); }));
    // The error does not reach the caller of the export; the step-up turns to the forced login
    // instead.
    EXPECT_TRUE(forcedAfter([&] {
        signInAs("user-1");
        regular->setAccessTokenError(std::make_exception_ptr(PyrelloError(s("invalid_grant"))));
    }));
}

// The sign-in just before is as recent as can be and still does not help: the erasure asks for a
// login of its own and for one scope more than the default ones.
TEST_F(OidcAuthGatewayTest, ErasureAlwaysForcesAndAddsTheDeletionScope)
{
    signInAs("user-1", "regular-token");
    erasure->setAuthorizeResult(userOf("user-1", "erasure-token"));

    const auto [token, session] = stepUp(true, "hu");

    EXPECT_EQ(token, s("erasure-token"));
    EXPECT_EQ(session, sessionOf("user-1"));
    // The regular manager was not even asked for a token, so no reuse was tried.
    EXPECT_TRUE(regular->askedValidities().isEmpty());
    ASSERT_EQ(erasure->authorizations().size(), 1);
    const OidcAuthorizationOptions &options = erasure->authorizations().first();
    EXPECT_EQ(options.uiLocales, QStringList{s("hu")});
    EXPECT_EQ(options.scopes, withErasureScope(AuthConfiguration::defaultScopes()));
    EXPECT_EQ(options.prompt, QStringList{s("login")});
    EXPECT_EQ(options.maxAgeSeconds, 0);
    // The erasure manager's user is forgotten after the flow, once the token to return has been
    // taken from it.
    EXPECT_EQ(*journal, (QStringList{s("erasure authorize"), s("erasure forgetUser")}));
    EXPECT_EQ(erasure->currentUser(), std::nullopt);
}

// A flow may end without a result while its manager holds a user. That user's token is returned,
// and the user is forgotten just as after a flow with a result.
TEST_F(OidcAuthGatewayTest, AStepUpWhoseFlowReturnsNothingTakesTheManagersCurrentUser)
{
    exportManager->setUser(userOf("user-1", "held-token"));
    exportManager->setAuthorizeResult(std::nullopt);

    EXPECT_EQ(stepUp(false).first, s("held-token"));
    EXPECT_EQ(exportManager->currentUser(), std::nullopt);
}

struct FailureCase
{
    const char *reason; // null: the client's own error
    bool forErasure;
};

class OidcAuthGatewayStepUpFailureTest : public OidcAuthGatewayTest,
                                         public ::testing::WithParamInterface<FailureCase>
{
};

// Takes both step-ups through three named reasons and an error of the client itself. In each case
// the last call is the forgetUser of the step-up's own manager, and the regular session is
// untouched.
TEST_P(OidcAuthGatewayStepUpFailureTest, FailsWithItsReasonAndForgetsTheStepUpUser)
{
    const FailureCase &c = GetParam();
    signInAs("user-1");
    FakeOidcCredentialManager &manager = stepUpManager(c.forErasure);
    const QString reason = c.reason ? s(c.reason) : QString();
    // The table spells out the reasons as literals, and the set-up is chosen by comparing them
    // with the constants. A constant with a changed text would fall through to the last branch and
    // fail the check of the message.
    if (reason == authorization_failure::kReturnedNoUser) {
        manager.setAuthorizeResult(std::nullopt);
    } else if (reason == authorization_failure::kNoSubject) {
        manager.setAuthorizeResult(oidcUserWith(claimsOf(nullptr, "Ann")));
    } else if (reason == authorization_failure::kNoAccessToken) {
        manager.setAuthorizeResult(userOf("user-1", " \n"));
    } else {
        // Without a user held beforehand, the check for none at the end would pass even if nothing
        // had been forgotten.
        manager.setUser(userOf("user-1")); // e.g. kept by an earlier attempt
        manager.setAuthorizeError(std::make_exception_ptr(PyrelloError(s("login_required"))));
    }
    // Takes the sign-in to the age where it is no longer reused; before that an export would
    // return the regular token instead of failing.
    clock->advance(480s);

    QString message;
    if (c.forErasure) {
        message = expectThrows<PyrelloError>(gateway.authorizeAccountErasure(s("en"))).message();
    } else {
        message = expectThrows<PyrelloError>(gateway.authorizeAccountExport(s("en"))).message();
    }

    const QString className = c.forErasure ? s("AccountErasureAuthorizationFailed") : s("AccountExportAuthorizationFailed");
    // A named reason reads, for example,
    // AccountExportAuthorizationFailed(authorization-returned-no-user), while the client's own
    // error keeps its message as it is.
    EXPECT_EQ(message, c.reason ? className + u'(' + reason + u')' : s("login_required"));
    EXPECT_EQ(manager.currentUser(), std::nullopt);
    EXPECT_EQ(journal->last(), (c.forErasure ? s("erasure") : s("export")) + s(" forgetUser"));
    EXPECT_EQ(gateway.currentSession(), sessionOf("user-1"));
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, OidcAuthGatewayStepUpFailureTest,
    ::testing::Values(FailureCase{"authorization-returned-no-user", false},
                      FailureCase{"verified-id-token-has-no-subject", false},
                      FailureCase{"token-response-has-no-access-token", false}, FailureCase{nullptr, false},
                      FailureCase{"authorization-returned-no-user", true},
                      FailureCase{"verified-id-token-has-no-subject", true},
                      FailureCase{"token-response-has-no-access-token", true}, FailureCase{nullptr, true}));

// The table above catches the common base type and compares messages. Here the exact type and
// reason() are checked, by which a caller can tell the failures apart without taking the message
// to pieces.
TEST_F(OidcAuthGatewayTest, StepUpFailuresCarryTheirTypeAndReason)
{
    exportManager->setAuthorizeResult(std::nullopt);
    erasure->setAuthorizeResult(oidcUserWith(claimsOf("user-1"), QString()));

    EXPECT_EQ(expectThrows<AccountExportAuthorizationFailed>(gateway.authorizeAccountExport(s("en"))).reason(),
              authorization_failure::kReturnedNoUser);
    EXPECT_EQ(expectThrows<AccountErasureAuthorizationFailed>(gateway.authorizeAccountErasure(s("en"))).reason(),
              authorization_failure::kNoAccessToken);
}

// --- building from the configuration ----------------------------------------

class OidcAuthGatewayFactoryTest : public ::testing::Test
{
protected:
    // The factory fills both lists in step, so managers[0] is the manager made from made[0].
    std::vector<OidcManagerSettings> made;
    std::vector<std::shared_ptr<FakeOidcCredentialManager>> managers;

    OidcCredentialManagerFactory factory()
    {
        return [this](const OidcManagerSettings &settings) {
            made.push_back(settings);
            managers.push_back(std::make_shared<FakeOidcCredentialManager>(settings.storeNamespace));
            return managers.back();
        };
    }
};

// The three namespaces tell the managers' stores apart, so that the user kept for a step-up is not
// mixed up with the regular one. The order counts too, since the gateway gives each manager its
// role by it.
TEST_F(OidcAuthGatewayFactoryTest, MakesTheThreeManagersInOrderWithTheirNamespaces)
{
    const auto configuration = AuthConfiguration::fromSettings(s("https://id.example.com/realms/pyrello/"),
                                                               s("pyrello-desktop"), s("https://api.example.com"));

    const auto gateway = OidcAuthGateway::fromConfiguration(configuration, factory());

    ASSERT_EQ(made.size(), 3u);
    const QStringList namespaces{made[0].storeNamespace, made[1].storeNamespace, made[2].storeNamespace};
    EXPECT_EQ(namespaces, (QStringList{s("pyrello"), s("pyrello-account-export"), s("pyrello-account-erasure")}));
    for (const OidcManagerSettings &settings : made) {
        EXPECT_EQ(settings.issuerText, s("https://id.example.com/realms/pyrello/"));
        EXPECT_EQ(settings.issuer, QUrl(s("https://id.example.com/realms/pyrello/")));
        EXPECT_EQ(settings.clientId, s("pyrello-desktop"));
        EXPECT_EQ(settings.redirectUri.toString(), s("http://127.0.0.1:0"));
        // The scopes are compared in order. account:delete is not among them, because the erasure
        // step-up adds it to its own request.
        EXPECT_EQ(settings.defaultScopes,
                  (QStringList{s("openid"), s("profile"), s("email"), s("offline_access"), s("profile:read"),
                               s("profile:write"), s("favorites:sync"), s("collections:sync"), s("events:sync"),
                               s("account:export")}));
    }
    // The first is the regular manager: the session follows it.
    managers[0]->setUser(userOf("user-1"));
    EXPECT_TRUE(gateway->currentSession());
}

TEST_F(OidcAuthGatewayFactoryTest, TheSessionIssuerIsTheConfiguredTextAsWritten)
{
    // The issuer and subject seed every account scope key: this text and this
    // key must stay what they are, or every account's rows are orphaned.
    const auto configuration = AuthConfiguration::fromSettings(s("  https://Login.Example.com/realms/pyrello/\n"),
                                                               s("pyrello"), s("https://api.example.com"));
    const auto gateway = OidcAuthGateway::fromConfiguration(configuration, factory());

    // The blanks around the subject go into the key as well, so a subject trimmed on the way would
    // give another key below.
    managers[0]->setUser(oidcUserWith(QJsonObject{{s("sub"), s(" user-1 ")}}));

    const std::optional<AuthSession> session = gateway->currentSession();
    ASSERT_TRUE(session);
    // Only the outer blanks and the line break are removed. Text taken back from the QUrl would
    // have a lower-case host and so lead to another key.
    EXPECT_EQ(session->issuer, s("https://Login.Example.com/realms/pyrello/"));
    EXPECT_EQ(session->accountScopeKey(), s("8f35a1a8b8edba4235d658cc7e9aec7311daf2fe837bed78effe107f9bba94c1"));
    EXPECT_EQ(made[0].issuerText, session->issuer);
}

// Two different refusals: an insecure issuer fails the validation with a FormatError, while a
// blank one means that accounts are not configured and has an error type of its own. Both come
// before the first call of the factory, so no manager is left behind that would need disposing.
TEST_F(OidcAuthGatewayFactoryTest, RefusesAnInvalidOrMissingIssuerBeforeMakingAnyManager)
{
    const auto insecure =
        AuthConfiguration::fromSettings(s("http://192.168.1.20:8080"), s("pyrello"), s("https://api.example.com"));
    EXPECT_THROW(OidcAuthGateway::fromConfiguration(insecure, factory()), FormatError);

    const auto missing = AuthConfiguration::fromSettings(s("  "), s("pyrello"), s("http://api.example.com"));
    EXPECT_THROW(OidcAuthGateway::fromConfiguration(missing, factory()), AuthenticationNotConfigured);

    EXPECT_TRUE(made.empty());
}

} // namespace
