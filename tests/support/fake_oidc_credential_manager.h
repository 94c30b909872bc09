#pragma once

#include "data/services/auth/oidc_credential_manager.h"
#include "support/gate.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>

// A credential manager whose user the test sets. It writes what is asked of
// it to a journal (shared between managers to see their order, entries like
// "export forgetUser"), keeps the options of every authorization, and throws
// where told. Its operations wait at `gate` when the test closes it.
class FakeOidcCredentialManager final : public OidcCredentialManager
{
public:
    explicit FakeOidcCredentialManager(QString name, std::shared_ptr<QStringList> journal = nullptr);

    QCoro::Task<> initialize() override;
    const std::optional<OidcUser> &currentUser() const override { return _user; }
    // The result set with setAuthorizeResult, which becomes the current user.
    QCoro::Task<std::optional<OidcUser>> authorize(OidcAuthorizationOptions options) override;
    // The current user's access token (empty text and all), none without a user.
    QCoro::Task<std::optional<QString>> accessToken(std::chrono::seconds minimumValidity) override;
    QCoro::Task<> logout() override;
    QCoro::Task<> forgetUser() override;
    QCoro::Task<> dispose() override;

    // Sets the current user and announces it, as a sign-in or renewal would.
    void setUser(std::optional<OidcUser> user);
    void setAuthorizeResult(std::optional<OidcUser> user) { _authorizeResult = std::move(user); }
    void setAuthorizeError(std::exception_ptr error) { _authorizeError = std::move(error); }
    void setAccessTokenError(std::exception_ptr error) { _accessTokenError = std::move(error); }
    void setInitializeError(std::exception_ptr error) { _initializeError = std::move(error); }

    const QList<OidcAuthorizationOptions> &authorizations() const { return _authorizations; }
    const QList<std::chrono::seconds> &askedValidities() const { return _askedValidities; }
    const QStringList &journal() const { return *_journal; }

    Gate gate;

private:
    void note(const char *operation);

    QString _name;
    std::shared_ptr<QStringList> _journal;
    std::optional<OidcUser> _user;
    std::optional<OidcUser> _authorizeResult;
    std::exception_ptr _authorizeError;
    std::exception_ptr _accessTokenError;
    std::exception_ptr _initializeError;
    QList<OidcAuthorizationOptions> _authorizations;
    QList<std::chrono::seconds> _askedValidities;
};

// A user with the given ID-token claims and access token.
OidcUser oidcUserWith(const QJsonObject &claims, const QString &accessToken = QStringLiteral("access-token"));
