#pragma once

#include <QJsonArray>
#include <QProcess>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

// The loopback OpenID provider of tests/support/identity_provider (Node,
// oidc-provider), started for the lifetime of this object: 127.0.0.1 on a free
// port, ended when this object goes (and by itself after a bounded time).
// Control calls block until the provider answers. Throws std::runtime_error
// when it does not start.
class IdentityProviderTestServer
{
public:
    struct Options
    {
        bool pushedAuthorization = true;
        int lifetimeSeconds = 300;
    };

    IdentityProviderTestServer()
        : IdentityProviderTestServer(Options{})
    {
    }
    explicit IdentityProviderTestServer(Options options);
    ~IdentityProviderTestServer();

    // "http://127.0.0.1:<port>", exactly as the provider names itself.
    QString issuer() const { return _issuer; }

    // Every authorization request as the client sent it: objects with
    // pushed, prompt, max_age, ui_locales and scope.
    QJsonArray authorizationRequests();
    // The next token response carries its ID token changed as `kind` says
    // (see server.js: issuer, audience, nonce, expired, stale-auth-time,
    // hs256, none, signature, unknown-kid).
    void changeNextIdToken(const QString &kind);
    // Revokes a refresh token at the provider's revocation endpoint.
    void revoke(const QString &clientId, const QString &refreshToken);

private:
    QByteArray call(const QByteArray &method, const QString &path, const QByteArray &body, const QByteArray &type);

    QProcess _process;
    std::unique_ptr<QNetworkAccessManager> _network;
    QString _issuer;
};
