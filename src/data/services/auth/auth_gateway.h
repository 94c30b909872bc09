#pragma once

#include "core/errors.h"
#include "domain/models/auth_session.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

// A sign-in or step-up asked of a build without an account configuration.
class AuthenticationNotConfigured : public PyrelloError
{
public:
    AuthenticationNotConfigured()
        : PyrelloError(QStringLiteral("AuthenticationNotConfigured"))
    {
    }
};

// Why a step-up re-authentication gave no usable authorization.
namespace authorization_failure {
inline const QString kReturnedNoUser = QStringLiteral("authorization-returned-no-user");
inline const QString kNoSubject = QStringLiteral("verified-id-token-has-no-subject");
inline const QString kNoAccessToken = QStringLiteral("token-response-has-no-access-token");
} // namespace authorization_failure

// A failed step-up: message() is "ClassName(reason)".
class AuthorizationFailed : public PyrelloError
{
public:
    AuthorizationFailed(const QString &className, QString reason)
        : PyrelloError(className + QLatin1Char('(') + reason + QLatin1Char(')'))
        , _reason(std::move(reason))
    {
    }

    const QString &reason() const { return _reason; }

private:
    QString _reason;
};

class AccountExportAuthorizationFailed : public AuthorizationFailed
{
public:
    explicit AccountExportAuthorizationFailed(QString reason)
        : AuthorizationFailed(QStringLiteral("AccountExportAuthorizationFailed"), std::move(reason))
    {
    }
};

class AccountErasureAuthorizationFailed : public AuthorizationFailed
{
public:
    explicit AccountErasureAuthorizationFailed(QString reason)
        : AuthorizationFailed(QStringLiteral("AccountErasureAuthorizationFailed"), std::move(reason))
    {
    }
};

// A fresh re-authentication's token and the user who gave it.
struct AccountExportAuthorization
{
    QString accessToken;
    AuthSession session;
};

struct AccountErasureAuthorization
{
    QString accessToken;
    AuthSession session;
};

// What the export server client needs of sign-in.
class AccountExportAuthorizationGateway
{
public:
    virtual ~AccountExportAuthorizationGateway() = default;
    // A token from a sign-in under 480 s old, or else a forced re-authentication.
    virtual QCoro::Task<AccountExportAuthorization> authorizeAccountExport(QString uiLocale) = 0;
};

// What the erasure server client needs of sign-in.
class AccountErasureAuthorizationGateway
{
public:
    virtual ~AccountErasureAuthorizationGateway() = default;
    virtual bool isConfigured() const = 0;
    // Always a forced re-authentication that adds the erasure scope.
    virtual QCoro::Task<AccountErasureAuthorization> authorizeAccountErasure(QString uiLocale) = 0;
};

// What the erasure clean-up needs of sign-in.
class AccountErasureCredentialGateway
{
public:
    virtual ~AccountErasureCredentialGateway() = default;
    virtual std::optional<AuthSession> currentSession() const = 0;
    // Forgets every stored credential on this device; contacts nobody.
    virtual QCoro::Task<> clearLocalCredentials() = 0;
};

// Sign-in as the rest of the application sees it: the current session, its
// changes, access tokens for the HTTP clients and the step-ups.
class AuthGateway : public QObject,
                    public AccountExportAuthorizationGateway,
                    public AccountErasureAuthorizationGateway,
                    public AccountErasureCredentialGateway
{
    Q_OBJECT
public:
    using QObject::QObject;

    // False for the disabled gateway of a build without accounts.
    bool isConfigured() const override = 0;

    // Must complete before currentSession() is meaningful.
    virtual QCoro::Task<> initialize() = 0;

    // Interactive sign-in in the system browser; `uiLocale` is "hu" or "en".
    // None when the flow gave no user (abandoned or refused in the browser).
    virtual QCoro::Task<std::optional<AuthSession>> signIn(QString uiLocale) = 0;

    // Ends the regular session; currentSession() is none afterwards.
    virtual QCoro::Task<> signOut() = 0;

    // The signed-in session, or none.
    std::optional<AuthSession> currentSession() const override = 0;

    // An access token that stays valid for at least `minimumValidity`, renewed
    // first when it would not; none when nobody is signed in. A renewal the
    // identity provider refuses fails with its error.
    virtual QCoro::Task<std::optional<QString>> getAccessToken(std::chrono::seconds minimumValidity) = 0;

    QCoro::Task<> clearLocalCredentials() override = 0;

    virtual QCoro::Task<> dispose() = 0;

Q_SIGNALS:
    // After every sign-in, sign-out, forgotten user, account change and token
    // renewal (the same session again). Listeners compare scope keys themselves.
    void sessionChanged(const std::optional<AuthSession> &session);
};

// The gateway of a build without accounts: no session, never a change;
// sign-in and the step-ups fail with AuthenticationNotConfigured.
class DisabledAuthGateway final : public AuthGateway
{
    Q_OBJECT
public:
    using AuthGateway::AuthGateway;

    bool isConfigured() const override { return false; }
    QCoro::Task<> initialize() override;
    QCoro::Task<std::optional<AuthSession>> signIn(QString uiLocale) override;
    QCoro::Task<> signOut() override;
    std::optional<AuthSession> currentSession() const override { return std::nullopt; }
    QCoro::Task<std::optional<QString>> getAccessToken(std::chrono::seconds minimumValidity) override;
    QCoro::Task<> clearLocalCredentials() override;
    QCoro::Task<> dispose() override;
    QCoro::Task<AccountExportAuthorization> authorizeAccountExport(QString uiLocale) override;
    QCoro::Task<AccountErasureAuthorization> authorizeAccountErasure(QString uiLocale) override;
};
