/*
 * Runs sign-in, step-ups, restart, sign-out and the server export through OidcAuthGateway, with
 * real credential managers talking to the test identity provider. Each manager the gateway asks
 * for gets its own store, filed by namespace in stores, while browser and transport are shared.
 * The tests judge a step by how many pages the browser opened, the provider's last request and
 * what is left in each store. A hand-moved monotonic clock decides whether an earlier sign-in is
 * still fresh enough for the export.
 */
#include "oidc_fixture.h"

#include "data/services/auth/auth_configuration.h"
#include "data/services/auth/monotonic_clock.h"
#include "data/services/auth/oidc_auth_gateway.h"
#include "data/services/account_export/http_account_export_server_api.h"

#include "support/sync_test_server.h"

#include <QJsonDocument>

#include <QMap>

namespace {

// Counts requests on their way to the wrapped transport, so a test can show that a step sent
// nothing.
class CountingTransport final : public SyncHttpTransport
{
public:
    explicit CountingTransport(std::shared_ptr<SyncHttpTransport> inner)
        : _inner(std::move(inner))
    {
    }
    QCoro::Task<SyncHttpResponse> send(SyncHttpRequest request) override
    {
        ++requests;
        // Passes the inner task on without awaiting it, so the count rises at the call, not when
        // the answer arrives.
        return _inner->send(std::move(request));
    }
    void close() override { _inner->close(); }

    int requests = 0;

private:
    std::shared_ptr<SyncHttpTransport> _inner;
};

// The gateway as the app builds it, over real credential managers, against
// the real provider: what a person sees of sign-in and the step-ups.
class OidcGatewayTest : public OidcClientTest
{
protected:
    std::shared_ptr<OidcAuthGateway> gateway(const QString &clientId)
    {
        const AuthConfiguration configuration =
            AuthConfiguration::fromSettings(provider->issuer(), clientId, QStringLiteral("http://127.0.0.1:9/api"));
        return OidcAuthGateway::fromConfiguration(
            configuration,
            [this](const OidcManagerSettings &settings) {
                auto store = std::make_shared<InMemoryCredentialStore>();
                // Kept by namespace so a test can look into, or fill, the store a manager uses. A
                // later gateway() call replaces the entry, so an old store's contents have to be
                // read before that.
                stores.insert(settings.storeNamespace, store);
                OidcClientSettings client;
                client.issuer = settings.issuerText;
                client.clientId = settings.clientId;
                client.redirectUri = settings.redirectUri;
                client.defaultScopes = settings.defaultScopes;
                return std::make_shared<OidcClientCredentialManager>(
                    client,
                    OidcClientDependencies{store, _transport, browser,
                                           networkModuleLoopbackListeners(QStringLiteral(PYRELLO_NETWORK_MODULE)),
                                           std::make_shared<SystemClock>(),
                                           signaturesModuleVerifier(QStringLiteral(PYRELLO_SIGNATURES_MODULE))});
            },
            clock);
    }

    std::shared_ptr<ScriptedBrowser> browser = std::make_shared<ScriptedBrowser>();
    // Reaches the gateway alone: the managers run on SystemClock, so advancing this ages the
    // sign-in but not the tokens.
    std::shared_ptr<ManualMonotonicClock> clock = std::make_shared<ManualMonotonicClock>();
    QMap<QString, std::shared_ptr<InMemoryCredentialStore>> stores;
};

// The order of steps matters: the export is asked for at 0 s, then at 480 s, and the erasure
// follows straight after the export's fresh sign-in, which it must not reuse.
TEST_F(OidcGatewayTest, SignInGivesTheConfiguredIssuerAndTheStepUpsLeaveTheirStoresEmpty)
{
    const auto signIn = gateway(QStringLiteral("pyrello-rs256"));
    runTask(signIn->initialize());
    ASSERT_FALSE(signIn->currentSession());

    const std::optional<AuthSession> session = runTask(signIn->signIn(QStringLiteral("hu")));

    ASSERT_TRUE(session);
    EXPECT_EQ(session->issuer, provider->issuer());
    EXPECT_EQ(session->subject, QStringLiteral("account-7f3a"));
    EXPECT_EQ(session->displayName, QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(signIn->currentSession(), session);
    EXPECT_TRUE(stores.value(OidcAuthGateway::kRegularNamespace)->contents());

    // Within eight minutes of the sign-in the export reuses it: no browser.
    const qsizetype opened = browser->opened.size();
    const AccountExportAuthorization reused = runTask(signIn->authorizeAccountExport(QStringLiteral("hu")));
    EXPECT_EQ(browser->opened.size(), opened);
    EXPECT_EQ(reused.session, *session);

    // Later the export signs in again at the provider, forced and fresh.
    clock->advance(480s);
    // 480 s is exactly eight minutes, and at that age the sign-in no longer counts as fresh, so
    // one more page opens.
    const AccountExportAuthorization exported = runTask(signIn->authorizeAccountExport(QStringLiteral("en")));
    EXPECT_EQ(browser->opened.size(), opened + 1);
    QJsonObject request = provider->authorizationRequests().last().toObject();
    EXPECT_EQ(request.value("prompt").toString(), QStringLiteral("login"));
    EXPECT_EQ(request.value("max_age").toString(), QStringLiteral("0"));
    EXPECT_EQ(request.value("ui_locales").toString(), QStringLiteral("en"));
    EXPECT_FALSE(exported.accessToken.trimmed().isEmpty());
    // The step-up is a sign-in of its own, so it is matched by account key, whereas the reused
    // session had to be equal as a whole.
    EXPECT_EQ(exported.session.accountScopeKey(), session->accountScopeKey());
    EXPECT_FALSE(stores.value(OidcAuthGateway::kExportNamespace)->contents());

    // Erasure always signs in again and asks for the erasure scope.
    const AccountErasureAuthorization erasure = runTask(signIn->authorizeAccountErasure(QStringLiteral("en")));
    request = provider->authorizationRequests().last().toObject();
    // The leading space requires account:delete to be a separate scope that follows others.
    EXPECT_TRUE(request.value("scope").toString().endsWith(QStringLiteral(" account:delete")));
    EXPECT_EQ(request.value("prompt").toString(), QStringLiteral("login"));
    EXPECT_FALSE(erasure.accessToken.isEmpty());
    EXPECT_FALSE(stores.value(OidcAuthGateway::kErasureNamespace)->contents());

    // The regular session is untouched by both.
    EXPECT_EQ(signIn->currentSession(), session);
    runTask(signIn->dispose());
}

TEST_F(OidcGatewayTest, ARestartedGatewayHasTheSessionAtOnceAndSignOutEndsIt)
{
    std::optional<AuthSession> session;
    {
        const auto first = gateway(QStringLiteral("pyrello-es256"));
        runTask(first->initialize());
        session = runTask(first->signIn(QStringLiteral("en")));
        ASSERT_TRUE(session);
        runTask(first->dispose());
    }
    // Read after dispose(), so this also relies on disposal leaving the stored user in place,
    // unlike signOut() below.
    const auto storedBlob = stores.value(OidcAuthGateway::kRegularNamespace)->contents();
    stores.clear();

    // A second start over the same stored user: the session is there before any request.
    const auto counting = std::make_shared<CountingTransport>(_transport);
    // Set before gateway() is called, since the factory hands _transport to the managers as it
    // makes them.
    _transport = counting;
    const auto restarted = gateway(QStringLiteral("pyrello-es256"));
    // The gateway has to exist first, because making it puts the store in the map, and the write
    // has to come before initialize(), which restores the user from it.
    runTask(stores.value(OidcAuthGateway::kRegularNamespace)->write(*storedBlob));
    runTask(restarted->initialize());
    EXPECT_EQ(restarted->currentSession(), session);
    EXPECT_EQ(counting->requests, 0);

    QList<std::optional<AuthSession>> announced;
    QObject::connect(restarted.get(), &AuthGateway::sessionChanged,
                     [&announced](const std::optional<AuthSession> &changed) { announced.append(changed); });
    runTask(restarted->signOut());
    EXPECT_FALSE(restarted->currentSession());
    // last() needs a non-empty list. Only the final announcement is checked, and it must carry no
    // session.
    ASSERT_FALSE(announced.isEmpty());
    EXPECT_FALSE(announced.last());
    EXPECT_FALSE(stores.value(OidcAuthGateway::kRegularNamespace)->contents());
    runTask(restarted->dispose());
}

// The export's server part with a real step-up at the provider: the fresh
// token reaches the account API, which answers for the signed-in subject.
TEST_F(OidcGatewayTest, TheExportDownloadsTheServerCopyWithAFreshStepUpToken)
{
    SyncTestServer api;
    api.trustIdentityProvider(provider->issuer(), QStringLiteral("pyrello-api"));
    const auto signIn = gateway(QStringLiteral("pyrello-rs256"));
    runTask(signIn->initialize());
    const std::optional<AuthSession> session = runTask(signIn->signIn(QStringLiteral("hu")));
    ASSERT_TRUE(session);
    clock->advance(480s); // too old to reuse: the export signs in again
    // The exporter asks the gateway for the step-up itself, so it is download() that opens the
    // browser.
    HttpAccountExportServerApi exporter(api.baseUrl(), *signIn, _transport, false);
    const qsizetype opened = browser->opened.size();

    const QByteArray body = runTask(exporter.download(session->accountScopeKey(), QStringLiteral("en")));

    EXPECT_EQ(browser->opened.size(), opened + 1);
    EXPECT_EQ(QJsonDocument::fromJson(body).object().value("account").toString(), session->subject);
    const QList<LoggedSyncRequest> requests = api.requests();
    // The step-up goes to the provider, so the account API sees just the download. This is an
    // assertion because the next line reads requests[0].
    ASSERT_EQ(requests.size(), 1);
    // A JWT starts with a JSON header, and base64url turns its opening brace and quote into "ey",
    // so the prefix tells a JWT from an opaque token.
    EXPECT_TRUE(requests[0].headers.value(QStringLiteral("authorization")).startsWith(QStringLiteral("Bearer ey")));
    runTask(signIn->dispose());
}

} // namespace
