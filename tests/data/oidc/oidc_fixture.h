/*
 * Gives OIDC tests a real credential manager wired to a test identity provider, with a scripted
 * browser and an in-memory store in place of the person and the disk. OidcClientTest starts one
 * provider per suite and builds an OidcClient on each client() call; the test drives its manager,
 * then reads the store, the browser and the provider. A restart is played by building a second
 * client over the first one's store.
 */
#pragma once

#include "data/services/auth/auth_configuration.h"
#include "data/services/auth/oidc/oidc_client_credential_manager.h"
#include "data/services/auth/oidc/oidc_error.h"
#include "data/services/http/network_module_sync_transport.h"

#include "support/identity_provider_test_server.h"
#include "support/in_memory_credential_store.h"
#include "support/node_test_server.h"
#include "support/scripted_browser.h"
#include "support/task_helpers.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

inline const QStringList defaultScopes = AuthConfiguration::defaultScopes();

// Unset is not the same as zero: a maxAgeSeconds of 0 reaches the provider as max_age "0", while
// leaving it out sends none. Without scopes the client's default scopes are requested.
inline OidcAuthorizationOptions options(QStringList uiLocales = {}, std::optional<QStringList> scopes = {},
                                        QStringList prompt = {}, std::optional<int> maxAgeSeconds = {})
{
    OidcAuthorizationOptions made;
    made.uiLocales = std::move(uiLocales);
    made.scopes = std::move(scopes);
    made.prompt = std::move(prompt);
    made.maxAgeSeconds = maxAgeSeconds;
    return made;
}

// A transport for a start that must not reach the network: any request fails the test.
class OfflineTransport final : public SyncHttpTransport
{
public:
    QCoro::Task<SyncHttpResponse> send(SyncHttpRequest request) override
    {
        ADD_FAILURE() << "unexpected request to " << request.url.toString().toStdString();
        // ADD_FAILURE does not stop the test, so the caller still needs an ordinary failed answer
        // for its task to end.
        co_return syncSendFailure(QStringLiteral("offline"));
    }
    void close() override {}
};

// Shares its store and browser with the manager, so a test sees what the manager wrote and opened.
// client() fills it by position, so the order of the fields matters.
struct OidcClient
{
    std::shared_ptr<InMemoryCredentialStore> store;
    std::shared_ptr<ScriptedBrowser> browser;
    std::unique_ptr<OidcClientCredentialManager> manager;

    // The blob's refresh token, as the store holds it.
    QString storedRefreshToken() const
    {
        // An empty store, or a blob without the key, gives an empty string rather than an error.
        return QJsonDocument::fromJson(store->contents().value_or(QByteArray())).object().value("refreshToken").toString();
    }
};

// A plain GET from the test.
inline TestHttpAnswer httpGet(const QUrl &url)
{
    QNetworkAccessManager network;
    return blockingHttpCall(network, QNetworkRequest(url), "GET");
}

// One provider for the whole suite (PAR on); tests that need PAR off start their own.
class OidcClientTest : public ::testing::Test
{
protected:
    // Googletest runs this once for each suite, derived fixtures included, so OidcGatewayTest gets
    // a provider of its own.
    static void SetUpTestSuite() { provider = new IdentityProviderTestServer; }
    static void TearDownTestSuite()
    {
        delete provider;
        provider = nullptr;
    }

    // A null store, transport or clock stands for a fresh store, the fixture's _transport or the
    // system clock.
    OidcClient client(const QString &clientId, IdentityProviderTestServer &server,
                      std::shared_ptr<InMemoryCredentialStore> store = nullptr,
                      std::shared_ptr<SyncHttpTransport> transport = nullptr,
                      std::chrono::milliseconds abandonedFlowTimeout = 10min,
                      std::shared_ptr<const Clock> clock = nullptr)
    {
        OidcClient made{store ? store : std::make_shared<InMemoryCredentialStore>(),
                        std::make_shared<ScriptedBrowser>(), nullptr};
        OidcClientSettings settings;
        settings.issuer = server.issuer();
        settings.clientId = clientId;
        settings.defaultScopes = defaultScopes;
        settings.abandonedFlowTimeout = abandonedFlowTimeout;
        made.manager = std::make_unique<OidcClientCredentialManager>(
            settings, OidcClientDependencies{made.store, transport ? transport : _transport, made.browser,
                                             networkModuleLoopbackListeners(QStringLiteral(PYRELLO_NETWORK_MODULE)),
                                             clock ? clock : std::make_shared<SystemClock>(),
                                             signaturesModuleVerifier(QStringLiteral(PYRELLO_SIGNATURES_MODULE))});
        return made;
    }
    OidcClient client(const QString &clientId) { return client(clientId, *provider); }

    static inline IdentityProviderTestServer *provider = nullptr;
    // Made anew for each test, so a test may replace it before building a client without affecting
    // the next one.
    std::shared_ptr<SyncHttpTransport> _transport =
        std::make_shared<NetworkModuleSyncTransport>(QStringLiteral(PYRELLO_NETWORK_MODULE));
};
