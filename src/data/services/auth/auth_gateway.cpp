#include "data/services/auth/auth_gateway.h"

QCoro::Task<> DisabledAuthGateway::initialize()
{
    co_return;
}

QCoro::Task<> DisabledAuthGateway::dispose()
{
    co_return;
}
