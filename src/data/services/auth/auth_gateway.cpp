#include "data/services/auth/auth_gateway.h"

QCoro::Task<> DisabledAuthGateway::initialize()
{
    co_return;
}

QCoro::Task<> DisabledAuthGateway::dispose()
{
    co_return;
}

QCoro::Task<std::optional<QString>> DisabledAuthGateway::getAccessToken(std::chrono::seconds)
{
    co_return std::nullopt;
}
