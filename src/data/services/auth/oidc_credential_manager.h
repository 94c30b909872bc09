#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// A signed-in user as the OpenID Connect client holds it: the tokens of the
// last token response and the claims of its verified ID token.
struct OidcUser
{
    QString accessToken; // may be empty when the provider sent none
    QDateTime accessTokenExpiresAt; // UTC; invalid when the provider gave no lifetime
    QString idToken;
    QJsonObject idTokenClaims; // verified: signature, iss, aud/azp, exp/iat, nonce
    QStringList scopes; // as granted

    bool operator==(const OidcUser &other) const = default;
};

// What one authorization-code flow asks beyond the manager's defaults.
struct OidcAuthorizationOptions
{
    QStringList uiLocales;
    std::optional<QStringList> scopes; // none: the manager's default scopes
    QStringList prompt; // e.g. {"login"} for a forced re-authentication
    std::optional<int> maxAgeSeconds; // 0 with prompt=login for step-ups
};

// One credential manager of the OpenID Connect client: a user held in a
// credential store of its own, sign-in through the system browser, token
// renewal and logout. All operations run on the UI event loop; failures of the
// provider or the network are thrown as OidcError (oidc_error.h).
class OidcCredentialManager : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Cache-first: a stored user is current as soon as this completes; the
    // provider then revalidates it in the background (renewed when expired,
    // forgotten when refused).
    virtual QCoro::Task<> initialize() = 0;

    virtual const std::optional<OidcUser> &currentUser() const = 0;

    // Runs the authorization-code flow in the system browser; the new user on
    // success, none when the flow ended without one (abandoned, access_denied).
    virtual QCoro::Task<std::optional<OidcUser>> authorize(OidcAuthorizationOptions options) = 0;

    // The current access token when it stays valid for at least
    // `minimumValidity`, renewed with the refresh token first when it would
    // not; none without a user. A refused renewal throws.
    virtual QCoro::Task<std::optional<QString>> accessToken(std::chrono::seconds minimumValidity) = 0;

    // Forgets the user locally first, then asks the provider to end its
    // session in the browser (not waited for).
    virtual QCoro::Task<> logout() = 0;

    // Forgets the stored user without contacting the provider.
    virtual QCoro::Task<> forgetUser() = 0;

    virtual QCoro::Task<> dispose() = 0;

Q_SIGNALS:
    // Every new current user: sign-in, renewal, logout, forgotten (none).
    void userChanged(const std::optional<OidcUser> &user);
};
