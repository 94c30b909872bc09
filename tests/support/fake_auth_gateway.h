#pragma once

#include "data/services/auth/auth_gateway.h"
#include "support/gate.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

// A configured gateway whose session the caller sets; each set announces the
// session as a sign-in, sign-out or account change would.
class FakeAuthGateway final : public AuthGateway
{
public:
    bool isConfigured() const override { return true; }
    // Restores the session set with setRestoredSession (announcing it), waits
    // for the initialisation gate, then fails when a failure is set.
    QCoro::Task<> initialize() override;
    std::optional<AuthSession> currentSession() const override { return _session; }
    // The token set with setAccessToken (none at first); records each asked validity.
    QCoro::Task<std::optional<QString>> getAccessToken(std::chrono::seconds minimumValidity) override;
    QCoro::Task<> dispose() override;
    // Waits for the sign-in gate, then signs in as the session set with
    // setSignInResult (none: the flow gave no user).
    QCoro::Task<std::optional<AuthSession>> signIn(QString uiLocale) override;
    // Clears the session and announces it, unless told to keep it or to fail.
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
    const QString &lastSignInLocale() const { return _lastSignInLocale; }

    void setRestoredSession(std::optional<AuthSession> session) { _restoredSession = std::move(session); }
    // Null: nothing waits. The gate must outlive the awaiting call.
    void setInitializeGate(Gate *gate) { _initializeGate = gate; }
    void setSignInGate(Gate *gate) { _signInGate = gate; }
    // The message of a StateError that initialize, signIn or signOut throws (none: they succeed).
    void setInitializeFailure(std::optional<QString> message) { _initializeFailure = std::move(message); }
    void setSignInFailure(std::optional<QString> message) { _signInFailure = std::move(message); }
    void setSignOutFailure(std::optional<QString> message) { _signOutFailure = std::move(message); }
    // A provider sign-out that leaves the session in place.
    void setSignOutKeepsSession(bool keeps) { _signOutKeepsSession = keeps; }
    int initializeCount() const { return _initializeCount; }
    int signOutCount() const { return _signOutCount; }
    int stepUpCount() const { return _stepUpCount; }

private:
    std::optional<AuthSession> _session;
    std::optional<QString> _accessToken;
    QList<std::chrono::seconds> _askedValidities;
    std::optional<AuthSession> _signInResult;
    std::optional<QString> _stepUpFailure;
    int _signInCount = 0;
    int _stepUpCount = 0;
    QString _lastSignInLocale;
    std::optional<AuthSession> _restoredSession;
    QPointer<Gate> _initializeGate;
    QPointer<Gate> _signInGate;
    std::optional<QString> _initializeFailure;
    std::optional<QString> _signInFailure;
    std::optional<QString> _signOutFailure;
    bool _signOutKeepsSession = false;
    int _initializeCount = 0;
    int _signOutCount = 0;
};

// A session of the test issuer for `subject`.
AuthSession sessionOf(const QString &subject);
