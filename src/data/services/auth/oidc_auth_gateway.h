#pragma once

#include "data/services/auth/auth_gateway.h"
#include "data/services/auth/oidc_credential_manager.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class AuthConfiguration;
class MonotonicClock;

// What one credential manager of the OpenID Connect client is built with.
// Beyond these every manager verifies ID tokens signed RS256, PS256 or ES256
// from `issuerText` exactly, with 60 s of clock tolerance, restores its stored
// user before asking the provider, and pushes its authorization request when
// the provider offers it.
struct OidcManagerSettings
{
    QUrl issuer; // discovery under its standard configuration document
    QString issuerText; // what the discovery document and the ID tokens must name, as written
    QString clientId; // a public client: no secret
    QUrl redirectUri; // also the post-logout redirect
    QStringList defaultScopes;
    QString storeNamespace; // the credential store of this manager alone
};

using OidcCredentialManagerFactory =
    std::function<std::shared_ptr<OidcCredentialManager>(const OidcManagerSettings &settings)>;

// Sign-in over three credential managers, each with a store of its own: the
// regular one for the session and its tokens, and one each for the export
// and erasure step-ups, which never keep a user afterwards.
class OidcAuthGateway final : public AuthGateway
{
    Q_OBJECT
public:
    static inline const QString kRegularNamespace = QStringLiteral("pyrello");
    static inline const QString kExportNamespace = QStringLiteral("pyrello-account-export");
    static inline const QString kErasureNamespace = QStringLiteral("pyrello-account-erasure");

    // A sign-in reused by the export step-up is younger than this.
    static constexpr std::chrono::seconds kRecentSignIn{480};

    struct Managers
    {
        std::shared_ptr<OidcCredentialManager> regular;
        std::shared_ptr<OidcCredentialManager> exportManager;
        std::shared_ptr<OidcCredentialManager> erasure;
    };

    // `issuerText` becomes the issuer of every session; `clock` measures the
    // age of the last interactive sign-in.
    OidcAuthGateway(QString issuerText, Managers managers, std::shared_ptr<MonotonicClock> clock,
                    QObject *parent = nullptr);
    ~OidcAuthGateway() override;

    // Validates the configuration (FormatError), fails with
    // AuthenticationNotConfigured without an issuer, then makes the regular,
    // export and erasure managers, in that order. Nothing is initialised yet.
    static std::shared_ptr<OidcAuthGateway> fromConfiguration(const AuthConfiguration &configuration,
                                                              const OidcCredentialManagerFactory &makeManager,
                                                              std::shared_ptr<MonotonicClock> clock = nullptr);

    bool isConfigured() const override { return true; }
    QCoro::Task<> initialize() override;
    QCoro::Task<std::optional<AuthSession>> signIn(QString uiLocale) override;
    QCoro::Task<> signOut() override;
    std::optional<AuthSession> currentSession() const override;
    QCoro::Task<std::optional<QString>> getAccessToken(std::chrono::seconds minimumValidity) override;
    QCoro::Task<> clearLocalCredentials() override;
    QCoro::Task<> dispose() override;
    QCoro::Task<AccountExportAuthorization> authorizeAccountExport(QString uiLocale) override;
    QCoro::Task<AccountErasureAuthorization> authorizeAccountErasure(QString uiLocale) override;

private:
    std::optional<AuthSession> toSession(const std::optional<OidcUser> &user) const;

    QString _issuerText;
    Managers _managers;
    std::shared_ptr<MonotonicClock> _clock;
    // When the last interactive sign-in of this process succeeded; only ever
    // in memory, so a restored session has none.
    std::optional<std::chrono::milliseconds> _lastInteractiveSignIn;
};
