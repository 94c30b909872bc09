#include "support/fake_auth_gateway.h"

QCoro::Task<> FakeAuthGateway::initialize()
{
    co_return;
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
