#pragma once

#include "data/services/auth/auth_gateway.h"

#include <QList>
#include <QString>

#include <optional>

// A configured gateway whose session the caller sets; each set announces the
// session as a sign-in, sign-out or account change would.
class FakeAuthGateway final : public AuthGateway
{
public:
    bool isConfigured() const override { return true; }
    QCoro::Task<> initialize() override;
    std::optional<AuthSession> currentSession() const override { return _session; }
    // The token set with setAccessToken (none at first); records each asked validity.
    QCoro::Task<std::optional<QString>> getAccessToken(std::chrono::seconds minimumValidity) override;
    QCoro::Task<> dispose() override;
    // Signs in as the session set with setSignInResult (none: the flow gave no user).
    QCoro::Task<std::optional<AuthSession>> signIn(QString uiLocale) override;
    // Clears the session and announces it.
    QCoro::Task<> signOut() override;
    QCoro::Task<> clearLocalCredentials() override;
    // The current session and token, or AuthorizationFailed with the set reason.
    QCoro::Task<AccountExportAuthorization> authorizeAccountExport(QString uiLocale) override;
    QCoro::Task<AccountErasureAuthorization> authorizeAccountErasure(QString uiLocale) override;

    void setSession(std::optional<AuthSession> session);
    void setAccessToken(std::optional<QString> token) { _accessToken = std::move(token); }
    const QList<std::chrono::seconds> &askedValidities() const { return _askedValidities; }
    void setSignInResult(std::optional<AuthSession> session) { _signInResult = std::move(session); }
    void setStepUpFailure(std::optional<QString> reason) { _stepUpFailure = std::move(reason); }
    int signInCount() const { return _signInCount; }
    int stepUpCount() const { return _stepUpCount; }

private:
    std::optional<AuthSession> _session;
    std::optional<QString> _accessToken;
    QList<std::chrono::seconds> _askedValidities;
    std::optional<AuthSession> _signInResult;
    std::optional<QString> _stepUpFailure;
    int _signInCount = 0;
    int _stepUpCount = 0;
};

// A session of the test issuer for `subject`.
AuthSession sessionOf(const QString &subject);
