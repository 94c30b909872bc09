#pragma once

#include "core/async.h"
#include "core/clock.h"
#include "data/services/auth/credential_store.h"
#include "data/services/auth/oidc/browser_launcher.h"
#include "data/services/auth/oidc/id_token_verification.h"
#include "data/services/auth/oidc/loopback_redirect_listener.h"
#include "data/services/auth/oidc_credential_manager.h"
#include "data/services/http/sync_http_transport.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUrl>

#include <chrono>
#include <memory>

struct OidcClientSettings
{
    QString issuer;   // the configured issuer text; discovery must name exactly this
    QString clientId; // a public client: no secret
    QUrl redirectUri = QUrl(QStringLiteral("http://127.0.0.1:0")); // port 0: the listener's free port
    QStringList defaultScopes;
    std::chrono::seconds clockTolerance{60};
    // Each request to the provider: its head, and its body, within this.
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(30);
    // Each request to the provider as a whole, from sending until its body's end.
    std::chrono::milliseconds requestDeadline = std::chrono::seconds(60);
    // A browser flow that never comes back ends without a user after this.
    std::chrono::milliseconds abandonedFlowTimeout = std::chrono::minutes(10);
};

struct OidcClientDependencies
{
    std::shared_ptr<CredentialStore> store;
    std::shared_ptr<SyncHttpTransport> transport; // never follows redirects
    std::shared_ptr<BrowserLauncher> browser;
    LoopbackRedirectListenerFactory listeners;
    std::shared_ptr<const Clock> clock;
    IdTokenSignatureVerifier verifySignature; // the signatures module beside the executable when none
};

// The OpenID Connect client of one credential store: discovery (the issuer
// compared exactly), the authorization-code flow in the browser with PKCE
// S256, state and nonce (pushed when the provider offers it), ID tokens
// verified against the provider's keys, the user kept as one blob in the
// store, refresh on demand, and logout at the provider. Nothing it logs or
// throws holds a token, a code or a response body.
class OidcClientCredentialManager final : public OidcCredentialManager
{
    Q_OBJECT
public:
    OidcClientCredentialManager(OidcClientSettings settings, OidcClientDependencies dependencies,
                                QObject *parent = nullptr);
    ~OidcClientCredentialManager() override;

    QCoro::Task<> initialize() override;
    const std::optional<OidcUser> &currentUser() const override { return _user; }
    QCoro::Task<std::optional<OidcUser>> authorize(OidcAuthorizationOptions options) override;
    QCoro::Task<std::optional<QString>> accessToken(std::chrono::seconds minimumValidity) override;
    QCoro::Task<> logout() override;
    QCoro::Task<> forgetUser() override;
    QCoro::Task<> dispose() override;

private:
    struct Discovery
    {
        QUrl authorizationEndpoint;
        QUrl tokenEndpoint;
        QUrl jwksUri;
        QUrl pushedAuthorizationEndpoint; // empty: plain authorization requests
        QUrl endSessionEndpoint;          // empty: no provider logout
        bool issuerInAuthorizationResponse = false;
    };
    struct TokenResult
    {
        OidcUser user;
        QString refreshToken;
    };

    QCoro::Task<Discovery> discovery();
    QCoro::Task<QJsonObject> requestJson(QByteArray method, QUrl url, std::optional<QByteArray> form, QString what);
    QCoro::Task<QJsonObject> verifiedClaims(QString idToken, IdTokenExpectations expected);
    QCoro::Task<TokenResult> tokenResult(QJsonObject response, std::optional<QString> nonce,
                                         std::optional<int> maxAgeSeconds, QStringList requestedScopes,
                                         const OidcUser *previous);
    QCoro::Task<> refresh();
    QCoro::Task<> revalidate();
    QCoro::Task<> keep(TokenResult result);
    static QCoro::Task<> awaitSignedOutPage(std::shared_ptr<LoopbackRedirectListener> listener,
                                            std::chrono::milliseconds timeout);
    // The access token stays valid for at least `minimum` by the clock.
    bool validFor(std::chrono::milliseconds minimum) const;
    bool renewedMomentsAgo() const;

    OidcClientSettings _settings;
    OidcClientDependencies _dependencies;
    std::optional<OidcUser> _user;
    QString _refreshToken;
    std::optional<Discovery> _discovery;
    QJsonArray _keys;
    SharedTask<> _refresh;
    std::optional<QDateTime> _renewedAt;                       // the last successful renewal, by the clock
    LoopbackRedirectListener *_flowListener = nullptr;         // the flow in progress, if any
    std::shared_ptr<LoopbackRedirectListener> _logoutListener; // the last logout's page, if any
    bool _disposed = false;
};
