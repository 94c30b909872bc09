#include "support/fake_auth_gateway.h"

QCoro::Task<> FakeAuthGateway::initialize()
{
    co_return;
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

void FakeAuthGateway::setSession(std::optional<AuthSession> session)
{
    _session = std::move(session);
    Q_EMIT sessionChanged(_session);
}

AuthSession sessionOf(const QString &subject)
{
    return AuthSession{QStringLiteral("https://id.example"), subject, std::nullopt, std::nullopt};
}
