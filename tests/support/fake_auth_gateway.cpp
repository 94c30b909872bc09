/*
 * Plays an authentication gateway from values the test sets beforehand, with no provider behind
 * it. initialize and signIn count the call on entry, wait at their gate if one is set, and only
 * then throw or finish. Session changes go through setSession, which stores and announces them,
 * except for the silent reset in clearLocalCredentials.
 */
#include "support/fake_auth_gateway.h"

QCoro::Task<> FakeAuthGateway::initialize()
{
    ++_initializeCount;
    if (_restoredSession) {
        // Announced before the gate, so the restored session is visible while initialize still
        // waits, and stays even when a failure follows.
        setSession(_restoredSession);
    }
    if (_initializeGate) {
        co_await _initializeGate->passed();
    }
    if (_initializeFailure) {
        throw StateError(*_initializeFailure);
    }
}

QCoro::Task<std::optional<QString>> FakeAuthGateway::getAccessToken(std::chrono::seconds minimumValidity)
{
    _askedValidities.append(minimumValidity);
    // A copy: QCoro's co_return moves from what it is given.
    std::optional<QString> token = _accessToken;
    co_return token;
}

QCoro::Task<> FakeAuthGateway::dispose()
{
    co_return;
}

QCoro::Task<std::optional<AuthSession>> FakeAuthGateway::signIn(QString uiLocale)
{
    ++_signInCount;
    _lastSignInLocale = uiLocale;
    if (_signInGate) {
        co_await _signInGate->passed();
    }
    if (_signInFailure) {
        throw StateError(*_signInFailure);
    }
    // Without a result the earlier session stays and nothing is announced.
    if (_signInResult) {
        setSession(_signInResult);
    }
    std::optional<AuthSession> result = _signInResult;
    co_return result;
}

QCoro::Task<> FakeAuthGateway::signOut()
{
    ++_signOutCount;
    // A failure leaves the session in place; the access token survives even a successful sign-out.
    if (_signOutFailure) {
        throw StateError(*_signOutFailure);
    }
    if (!_signOutKeepsSession) {
        setSession(std::nullopt);
    }
    co_return;
}

QCoro::Task<> FakeAuthGateway::clearLocalCredentials()
{
    _session.reset();
    _accessToken.reset();
    co_return;
}

QCoro::Task<AccountExportAuthorization> FakeAuthGateway::authorizeAccountExport(QString)
{
    ++_stepUpCount;
    // A set reason wins over a missing session or token.
    if (_stepUpFailure) {
        throw AccountExportAuthorizationFailed(*_stepUpFailure);
    }
    if (!_session || !_accessToken) {
        throw AccountExportAuthorizationFailed(authorization_failure::kReturnedNoUser);
    }
    AccountExportAuthorization authorization{*_accessToken, *_session};
    co_return authorization;
}

QCoro::Task<AccountErasureAuthorization> FakeAuthGateway::authorizeAccountErasure(QString)
{
    ++_stepUpCount;
    if (_stepUpFailure) {
        throw AccountErasureAuthorizationFailed(*_stepUpFailure);
    }
    if (!_session || !_accessToken) {
        throw AccountErasureAuthorizationFailed(authorization_failure::kReturnedNoUser);
    }
    AccountErasureAuthorization authorization{*_accessToken, *_session};
    co_return authorization;
}

void FakeAuthGateway::setSession(std::optional<AuthSession> session)
{
    _session = std::move(session);
    // Sent after the store, so a slot that asks currentSession sees the new value.
    Q_EMIT sessionChanged(_session);
}

AuthSession sessionOf(const QString &subject)
{
    return AuthSession{QStringLiteral("https://id.example"), subject, std::nullopt, std::nullopt};
}
