/*
 * Coroutine bodies for a build without accounts. Sign-in and the two step-ups fail, while the
 * other calls complete at once with nothing to give.
 */
#include "data/services/auth/auth_gateway.h"

QCoro::Task<> DisabledAuthGateway::initialize()
{
    co_return;
}

QCoro::Task<std::optional<AuthSession>> DisabledAuthGateway::signIn(QString)
{
    throw AuthenticationNotConfigured();
    // The unreachable co_return makes this a coroutine, so the exception surfaces where the caller
    // awaits the task and not at the call.
    co_return std::nullopt;
}

QCoro::Task<> DisabledAuthGateway::signOut()
{
    co_return;
}

QCoro::Task<std::optional<QString>> DisabledAuthGateway::getAccessToken(std::chrono::seconds)
{
    co_return std::nullopt;
}

QCoro::Task<> DisabledAuthGateway::clearLocalCredentials()
{
    co_return;
}

QCoro::Task<> DisabledAuthGateway::dispose()
{
    co_return;
}

QCoro::Task<AccountExportAuthorization> DisabledAuthGateway::authorizeAccountExport(QString)
{
    throw AuthenticationNotConfigured();
    co_return AccountExportAuthorization{};
}

QCoro::Task<AccountErasureAuthorization> DisabledAuthGateway::authorizeAccountErasure(QString)
{
    throw AuthenticationNotConfigured();
    co_return AccountErasureAuthorization{};
}
