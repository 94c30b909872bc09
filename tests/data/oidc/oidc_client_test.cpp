#include "oidc_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>

#include <unistd.h>

namespace {

TEST_F(OidcClientTest, SignInVerifiesIdTokensOfEachAcceptedAlgorithmAndKeepsTheUser)
{
    for (const char *clientId : {"pyrello-rs256", "pyrello-ps256", "pyrello-es256"}) {
        SCOPED_TRACE(clientId);
        OidcClient signIn = client(QString::fromLatin1(clientId));
        QSignalSpy changes(signIn.manager.get(), &OidcCredentialManager::userChanged);

        const std::optional<OidcUser> user = runTask(signIn.manager->authorize(options({QStringLiteral("hu")})));

        ASSERT_TRUE(user);
        EXPECT_EQ(user->idTokenClaims.value("name").toString(), QStringLiteral("Ada Lovelace"));
        EXPECT_EQ(user->idTokenClaims.value("sub").toString(), QStringLiteral("account-7f3a"));
        EXPECT_EQ(user->idTokenClaims.value("iss").toString(), provider->issuer());
        EXPECT_FALSE(user->accessToken.isEmpty());
        EXPECT_GT(QDateTime::currentDateTimeUtc().secsTo(user->accessTokenExpiresAt), 3000);
        EXPECT_TRUE(user->scopes.contains(QStringLiteral("favorites:sync")));
        EXPECT_EQ(signIn.manager->currentUser(), user);
        EXPECT_EQ(changes.count(), 1);
        EXPECT_FALSE(signIn.storedRefreshToken().isEmpty());
        // The browser landed on the loopback listener, which said the tab can be closed.
        EXPECT_EQ(signIn.browser->landingUrl.host(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(signIn.browser->landingStatus, 200);
        EXPECT_TRUE(signIn.browser->landingPage.contains("You can close this tab"));

        // Pushed: the browser got only a request URI, the provider the rest.
        const QUrlQuery opened(signIn.browser->opened.value(0));
        EXPECT_TRUE(opened.hasQueryItem(QStringLiteral("request_uri")));
        EXPECT_FALSE(opened.hasQueryItem(QStringLiteral("code_challenge")));
        const QJsonObject request = provider->authorizationRequests().last().toObject();
        EXPECT_TRUE(request.value("pushed").toBool());
        EXPECT_EQ(request.value("ui_locales").toString(), QStringLiteral("hu"));
        EXPECT_EQ(request.value("scope").toString(), defaultScopes.join(u' '));
        EXPECT_TRUE(request.value("prompt").isNull());
        EXPECT_TRUE(request.value("max_age").isNull());
    }
}

TEST_F(OidcClientTest, StepUpOptionsReachTheProviderAndItsAnswerCarriesTheSignInTime)
{
    OidcClient stepUp = client(QStringLiteral("pyrello-es256"));
    QStringList scopes = defaultScopes;
    scopes.append(QStringLiteral("account:delete"));

    const std::optional<OidcUser> user =
        runTask(stepUp.manager->authorize(options({QStringLiteral("en")}, scopes, {QStringLiteral("login")}, 0)));

    ASSERT_TRUE(user);
    EXPECT_TRUE(user->idTokenClaims.value("auth_time").isDouble());
    EXPECT_TRUE(user->scopes.contains(QStringLiteral("account:delete")));
    const QJsonObject request = provider->authorizationRequests().last().toObject();
    EXPECT_EQ(request.value("prompt").toString(), QStringLiteral("login"));
    EXPECT_EQ(request.value("max_age").toString(), QStringLiteral("0"));
    EXPECT_EQ(request.value("scope").toString(), scopes.join(u' '));
}

// Each ID token the provider's answer carries, changed in one way, is refused
// and nothing is kept.
TEST_F(OidcClientTest, IdTokensThatFailAnyCheckAreRefused)
{
    struct Case
    {
        const char *kind;
        OidcAuthorizationOptions options;
    };
    const Case cases[] = {
        {"issuer", {}},
        {"audience", {}},
        {"nonce", {}},
        {"expired", {}},
        {"hs256", {}},
        {"none", {}},
        {"signature", {}},
        {"unknown-kid", {}},
        {"stale-auth-time", options({}, std::nullopt, {QStringLiteral("login")}, 0)},
        };
    for (const char *clientId : {"pyrello-rs256", "pyrello-es256"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(clientId) + " " + c.kind);
            OidcClient signIn = client(QString::fromLatin1(clientId));
            provider->changeNextIdToken(QString::fromLatin1(c.kind));

            const OidcError error = expectThrows<OidcError>(signIn.manager->authorize(c.options));

            EXPECT_EQ(error.code(), QStringLiteral("invalid_id_token"));
            EXPECT_FALSE(signIn.manager->currentUser());
            EXPECT_FALSE(signIn.store->contents());
        }
    }
}

// The signatures module is loaded on the first ID token: without it the
// sign-in ends with the token refused, and nothing is kept.
TEST_F(OidcClientTest, WithoutTheSignaturesModuleTheIdTokenIsRefused)
{
    OidcClientSettings settings;
    settings.issuer = provider->issuer();
    settings.clientId = QStringLiteral("pyrello-rs256");
    settings.defaultScopes = defaultScopes;
    const auto store = std::make_shared<InMemoryCredentialStore>();
    QTemporaryDir empty;
    OidcClientCredentialManager manager(
        settings, {store, _transport, std::make_shared<ScriptedBrowser>(),
                   networkModuleLoopbackListeners(QStringLiteral(PYRELLO_NETWORK_MODULE)),
                   std::make_shared<SystemClock>(),
                   signaturesModuleVerifier(empty.filePath(QStringLiteral("pyrello_signatures.so")))});

    const OidcError error = expectThrows<OidcError>(manager.authorize(options()));

    EXPECT_EQ(error.code(), QStringLiteral("invalid_id_token"));
    EXPECT_TRUE(error.message().contains(QStringLiteral("pyrello_signatures.so"))) << error.message().toStdString();
    EXPECT_FALSE(manager.currentUser());
    EXPECT_FALSE(store->contents());
}

TEST_F(OidcClientTest, AShortLivedTokenIsRenewedOnceForConcurrentCallers)
{
    OidcClient signIn = client(QStringLiteral("pyrello-short"));
    const std::optional<OidcUser> first = runTask(signIn.manager->authorize(options()));
    ASSERT_TRUE(first);
    const QString firstRefreshToken = signIn.storedRefreshToken();
    QSignalSpy changes(signIn.manager.get(), &OidcCredentialManager::userChanged);

    // The token lives 30 s: less than the minimum asked, so both callers share one renewal.
    auto one = signIn.manager->accessToken(60s);
    auto other = signIn.manager->accessToken(60s);
    const std::optional<QString> renewed = runTask(std::move(one));
    const std::optional<QString> joined = runTask(std::move(other));

    ASSERT_TRUE(renewed);
    EXPECT_NE(*renewed, first->accessToken);
    EXPECT_EQ(joined, renewed);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(signIn.manager->currentUser()->accessToken, *renewed);
    EXPECT_EQ(signIn.manager->currentUser()->idTokenClaims.value("sub"), first->idTokenClaims.value("sub"));
    EXPECT_NE(signIn.storedRefreshToken(), firstRefreshToken); // rotated, and kept

    // Renewed moments ago: the token held is handed out, not renewed again.
    EXPECT_EQ(runTask(signIn.manager->accessToken(60s)), renewed);
    EXPECT_EQ(changes.count(), 1);
}

// Tokens that live less than the minimum asked: one renewed moments ago (by
// the injected clock) is handed out again while it stays good for a while,
// but never once it has expired or is about to.
TEST_F(OidcClientTest, ATokenLivingLessThanTheMinimumIsReusedOnlyBrieflyAndNeverWhenExpiring)
{
    struct Call
    {
        qint64 secondsLater;
        bool renews;
    };
    const struct
    {
        const char *clientId;
        std::vector<Call> calls;
    } cases[] = {
        // 30 s tokens: the renewed one again within five seconds, a new one after.
        {"pyrello-short", {{0, true}, {0, false}, {4, false}, {2, true}, {0, false}}},
        // 1 s tokens: expired two seconds later, and about to expire right away.
        {"pyrello-brief", {{0, true}, {2, true}, {0, true}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.clientId);
        auto clock = std::make_shared<ManualClock>(
            QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC));
        OidcClient signIn = client(QString::fromLatin1(c.clientId), *provider, nullptr, nullptr, 10min, clock);
        ASSERT_TRUE(runTask(signIn.manager->authorize(options())));
        QString held = signIn.manager->currentUser()->accessToken;
        for (std::size_t i = 0; i < c.calls.size(); ++i) {
            SCOPED_TRACE(i);
            clock->advanceSeconds(c.calls[i].secondsLater);

            const std::optional<QString> token = runTask(signIn.manager->accessToken(60s));

            ASSERT_TRUE(token);
            EXPECT_EQ(*token != held, c.calls[i].renews);
            EXPECT_EQ(signIn.manager->currentUser()->accessToken, *token);
            EXPECT_GT(clock->nowUtc().msecsTo(signIn.manager->currentUser()->accessTokenExpiresAt), 0);
            held = *token;
        }
    }
}

// A clock that moves two seconds each time it is read once told to: a
// renewal of a 1 s token that takes longer than the token lives.
class RacingClock final : public Clock
{
public:
    QDateTime nowUtc() const override
    {
        if (racing) {
            now = now.addSecs(2);
        }
        return now;
    }
    bool racing = false;
    mutable QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
};

// A renewed token that has expired by the time it arrives is not handed out:
// the call asks for sign-in again.
TEST_F(OidcClientTest, ARenewedTokenExpiredOnArrivalAsksForSignIn)
{
    auto clock = std::make_shared<RacingClock>();
    OidcClient signIn = client(QStringLiteral("pyrello-brief"), *provider, nullptr, nullptr, 10min, clock);
    ASSERT_TRUE(runTask(signIn.manager->authorize(options())));
    clock->racing = true;

    const OidcError error = expectThrows<OidcError>(signIn.manager->accessToken(60s));

    EXPECT_EQ(error.code(), QStringLiteral("interaction_required"));
}

TEST_F(OidcClientTest, ARevokedRefreshTokenGivesTheProvidersErrorAndNoRefreshTokenAsksForSignIn)
{
    OidcClient signIn = client(QStringLiteral("pyrello-rs256"));
    ASSERT_TRUE(runTask(signIn.manager->authorize(options())));
    provider->revoke(QStringLiteral("pyrello-rs256"), signIn.storedRefreshToken());

    // More validity than the token has forces a renewal.
    const OidcError refused = expectThrows<OidcError>(signIn.manager->accessToken(7200s));
    EXPECT_EQ(refused.code(), QStringLiteral("invalid_grant"));
    EXPECT_FALSE(refused.message().contains(signIn.storedRefreshToken()));

    // A stored user without a refresh token cannot be renewed at all.
    QJsonObject blob = QJsonDocument::fromJson(*signIn.store->contents()).object();
    blob.insert("refreshToken", QString());
    auto store = std::make_shared<InMemoryCredentialStore>();
    runTask(store->write(QJsonDocument(blob).toJson()));
    OidcClient restarted =
        client(QStringLiteral("pyrello-rs256"), *provider, store, std::make_shared<OfflineTransport>());
    runTask(restarted.manager->initialize());
    const OidcError interaction = expectThrows<OidcError>(restarted.manager->accessToken(7200s));
    EXPECT_EQ(interaction.code(), QStringLiteral("interaction_required"));
}

// Everything this process writes to its standard error (Qt's messages
// included) from its making until text() is read.
class CapturedStandardError
{
public:
    CapturedStandardError()
    {
        if (_file.open()) {
            std::fflush(stderr);
            _saved = ::dup(STDERR_FILENO);
            ::dup2(_file.handle(), STDERR_FILENO);
        }
    }
    ~CapturedStandardError() { restore(); }

    QByteArray text()
    {
        restore();
        QFile written(_file.fileName());
        return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    }

private:
    void restore()
    {
        if (_saved >= 0) {
            std::fflush(stderr);
            ::dup2(_saved, STDERR_FILENO);
            ::close(_saved);
            _saved = -1;
        }
    }

    QTemporaryFile _file;
    int _saved = -1;
};

// No code, token or verifier is ever printed: not by a sign-in, a renewal, a
// refused renewal or the sign-out, and not in the errors they give.
TEST_F(OidcClientTest, NoCodeOrTokenIsEverPrinted)
{
    QStringList secrets;
    QString refusal;
    CapturedStandardError output;
    qWarning("printed while captured");
    const auto signIn = [&](const char *clientId) {
        OidcClient made = client(QString::fromLatin1(clientId));
        const std::optional<OidcUser> user = runTask(made.manager->authorize(options()));
        EXPECT_TRUE(user);
        if (user) {
            secrets << user->accessToken << user->idToken << made.storedRefreshToken()
                    << QUrlQuery(made.browser->landingUrl).queryItemValue(QStringLiteral("code"));
        }
        return made;
    };
    {
        OidcClient renewing = signIn("pyrello-short");
        const std::optional<QString> renewed = runTask(renewing.manager->accessToken(60s));
        ASSERT_TRUE(renewed);
        secrets << *renewed << renewing.storedRefreshToken();
        runTask(renewing.manager->logout());

        OidcClient refused = signIn("pyrello-rs256");
        provider->revoke(QStringLiteral("pyrello-rs256"), refused.storedRefreshToken());
        refusal = expectThrows<OidcError>(refused.manager->accessToken(7200s)).message();
    }
    const QByteArray printed = output.text();

    EXPECT_TRUE(printed.contains("printed while captured")); // the capture works
    for (const QString &secret : secrets) {
        ASSERT_GE(secret.size(), 16);
        EXPECT_FALSE(printed.contains(secret.toUtf8()));
        EXPECT_FALSE(refusal.contains(secret));
    }
}

TEST_F(OidcClientTest, ARestartRestoresTheStoredUserWithoutTheNetwork)
{
    OidcClient signIn = client(QStringLiteral("pyrello-ps256"));
    const std::optional<OidcUser> user = runTask(signIn.manager->authorize(options()));
    ASSERT_TRUE(user);

    OidcClient restarted =
        client(QStringLiteral("pyrello-ps256"), *provider, signIn.store, std::make_shared<OfflineTransport>());
    runTask(restarted.manager->initialize());

    EXPECT_EQ(restarted.manager->currentUser(), user);
    EXPECT_EQ(runTask(restarted.manager->accessToken(60s)), user->accessToken);
}

// A stored user whose access token has expired is current at once, then
// renewed in the background; refused by the provider, it is forgotten.
TEST_F(OidcClientTest, AnExpiredStoredUserIsRenewedInTheBackgroundOrForgottenWhenRefused)
{
    OidcClient signIn = client(QStringLiteral("pyrello-rs256"));
    const std::optional<OidcUser> user = runTask(signIn.manager->authorize(options()));
    ASSERT_TRUE(user);
    const auto expire = [](InMemoryCredentialStore &store) {
        QJsonObject blob = QJsonDocument::fromJson(*store.contents()).object();
        blob.insert("accessTokenExpiresAt", double(QDateTime::currentSecsSinceEpoch() - 10));
        runTask(store.write(QJsonDocument(blob).toJson()));
    };

    expire(*signIn.store);
    OidcClient renewed = client(QStringLiteral("pyrello-rs256"), *provider, signIn.store);
    QSignalSpy renewal(renewed.manager.get(), &OidcCredentialManager::userChanged);
    runTask(renewed.manager->initialize());
    ASSERT_TRUE(renewed.manager->currentUser());
    EXPECT_EQ(renewed.manager->currentUser()->accessToken, user->accessToken);
    ASSERT_TRUE(renewal.wait(10'000) || renewal.count() > 1);
    ASSERT_TRUE(renewed.manager->currentUser());
    EXPECT_NE(renewed.manager->currentUser()->accessToken, user->accessToken);

    expire(*signIn.store);
    provider->revoke(QStringLiteral("pyrello-rs256"), renewed.storedRefreshToken());
    OidcClient refused = client(QStringLiteral("pyrello-rs256"), *provider, signIn.store);
    QSignalSpy forgetting(refused.manager.get(), &OidcCredentialManager::userChanged);
    runTask(refused.manager->initialize());
    ASSERT_TRUE(refused.manager->currentUser());
    ASSERT_TRUE(forgetting.wait(10'000) || forgetting.count() > 1);
    EXPECT_FALSE(refused.manager->currentUser());
    EXPECT_FALSE(signIn.store->contents());
}

TEST_F(OidcClientTest, LogoutForgetsTheUserFirstThenEndsTheProvidersSessionInTheBrowser)
{
    OidcClient signIn = client(QStringLiteral("pyrello-rs256"));
    const std::optional<OidcUser> user = runTask(signIn.manager->authorize(options()));
    ASSERT_TRUE(user);
    signIn.browser->follow = false;

    runTask(signIn.manager->logout());

    EXPECT_FALSE(signIn.manager->currentUser());
    EXPECT_FALSE(signIn.store->contents());
    ASSERT_EQ(signIn.browser->opened.size(), 2);
    const QUrl endSession = signIn.browser->opened.last();
    EXPECT_EQ(endSession.toString(QUrl::RemoveQuery), provider->issuer() + QStringLiteral("/session/end"));
    const QUrlQuery query(endSession);
    EXPECT_EQ(query.queryItemValue("id_token_hint", QUrl::FullyDecoded), user->idToken);
    EXPECT_EQ(query.queryItemValue("client_id"), QStringLiteral("pyrello-rs256"));
    // The provider's way back lands on a listener of ours that says the tab can be closed.
    const QUrl back(query.queryItemValue("post_logout_redirect_uri", QUrl::FullyDecoded));
    EXPECT_EQ(back.host(), QStringLiteral("127.0.0.1"));
    const QString state = query.queryItemValue("state", QUrl::FullyDecoded);
    EXPECT_GE(state.size(), 43);
    QUrl landing = back;
    landing.setQuery(QStringLiteral("state=") + QString::fromLatin1(QUrl::toPercentEncoding(state)));
    const TestHttpAnswer page = httpGet(landing);
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("You are signed out")) << page.body.toStdString();
}

TEST_F(OidcClientTest, DiscoveryMustNameTheConfiguredIssuerExactly)
{
    IdentityProviderTestServer &server = *provider;
    OidcClientSettings settings;
    settings.issuer = server.issuer() + QStringLiteral("/");
    settings.clientId = QStringLiteral("pyrello-rs256");
    auto browser = std::make_shared<ScriptedBrowser>();
    OidcClientCredentialManager manager(
        settings,
        {std::make_shared<InMemoryCredentialStore>(), _transport, browser,
         networkModuleLoopbackListeners(QStringLiteral(PYRELLO_NETWORK_MODULE)), std::make_shared<SystemClock>(),
         signaturesModuleVerifier(QStringLiteral(PYRELLO_SIGNATURES_MODULE))});

    const OidcError error = expectThrows<OidcError>(manager.authorize(options()));

    EXPECT_EQ(error.code(), QStringLiteral("discovery_failed"));
    EXPECT_TRUE(browser->opened.isEmpty());
}

// A provider that is only its discovery document: it answers that one
// request and records every address asked for.
class DiscoveryOnlyTransport final : public SyncHttpTransport
{
public:
    explicit DiscoveryOnlyTransport(QJsonObject document) : _document(std::move(document)) {}

    QCoro::Task<SyncHttpResponse> send(SyncHttpRequest request) override
    {
        requested.append(request.url);
        if (!request.url.path().endsWith(u"/.well-known/openid-configuration")) {
            co_return syncSendFailure(QStringLiteral("offline"));
        }
        SyncHttpResponse response;
        response.outcome = SyncHttpOutcome::Completed;
        response.status = 200;
        response.body = QJsonDocument(_document).toJson();
        co_return response;
    }
    void close() override {}

    QList<QUrl> requested;

private:
    QJsonObject _document;
};

// The issuer's own document names where codes, verifiers, tokens and keys go:
// none of them is used unless it is https (http only on a loopback host), so
// a document naming a cleartext or foreign-scheme endpoint ends the sign-in
// before the browser opens or anything else is sent.
TEST(OidcDiscoveryTest, EveryEndpointMustBeHttpsOrLoopback)
{
    const QString issuer = QStringLiteral("https://idp.example");
    const QJsonObject good{
        {QStringLiteral("issuer"), issuer},
        {QStringLiteral("authorization_endpoint"), issuer + QStringLiteral("/auth")},
        {QStringLiteral("token_endpoint"), issuer + QStringLiteral("/token")},
        {QStringLiteral("jwks_uri"), issuer + QStringLiteral("/jwks")},
        {QStringLiteral("pushed_authorization_request_endpoint"), QStringLiteral("http://127.0.0.1:9/par")},
        {QStringLiteral("end_session_endpoint"), QStringLiteral("http://[::1]:9/end")},
    };
    const struct
    {
        const char *endpoint;
        const char *url; // null: the document as it is
        const char *code;
    } cases[] = {
        {"", nullptr, "listener_failed"}, // passed discovery; no loopback port in this test
        {"token_endpoint", "http://idp.example/token", "discovery_failed"},
        {"authorization_endpoint", "http://idp.example/auth", "discovery_failed"},
        {"jwks_uri", "http://idp.example/jwks", "discovery_failed"},
        {"pushed_authorization_request_endpoint", "http://idp.example/par", "discovery_failed"},
        {"end_session_endpoint", "http://idp.example/end", "discovery_failed"},
        {"token_endpoint", "http://127.0.0.1.idp.example/token", "discovery_failed"},
        {"token_endpoint", "ftp://idp.example/token", "discovery_failed"},
        {"authorization_endpoint", "file:///etc/passwd", "discovery_failed"},
        {"token_endpoint", "/token", "discovery_failed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url ? c.url : "the document as it is");
        QJsonObject document = good;
        if (c.url) {
            document.insert(QLatin1String(c.endpoint), QString::fromLatin1(c.url));
        }
        const auto transport = std::make_shared<DiscoveryOnlyTransport>(document);
        const auto browser = std::make_shared<ScriptedBrowser>();
        OidcClientSettings settings;
        settings.issuer = issuer;
        settings.clientId = QStringLiteral("pyrello-rs256");
        OidcClientCredentialManager manager(settings, {std::make_shared<InMemoryCredentialStore>(), transport, browser,
                                                       nullptr, std::make_shared<SystemClock>(), nullptr});

        const OidcError error = expectThrows<OidcError>(manager.authorize(options()));

        EXPECT_EQ(error.code(), QString::fromLatin1(c.code));
        EXPECT_TRUE(browser->opened.isEmpty());
        EXPECT_EQ(transport->requested, QList<QUrl>{QUrl(issuer + QStringLiteral("/.well-known/openid-configuration"))});
    }
}

} // namespace
