#include "data/services/account_erasure/device_account_erasure_finalizer.h"

#include "data/services/account_erasure/account_erasure_errors.h"
#include "data/services/auth/auth_gateway.h"

DeviceAccountErasureFinalizer::DeviceAccountErasureFinalizer(
    AccountErasureCredentialGateway &credentials, std::shared_ptr<DeviceLocalErasureCleanupService> localCleanup,
    std::shared_ptr<DeviceAccountScopeCleanupService> scopeCleanup)
    : _credentials(credentials)
    , _localCleanup(std::move(localCleanup))
    , _scopeCleanup(std::move(scopeCleanup))
{
}

QCoro::Task<> DeviceAccountErasureFinalizer::finalizeAfterPrimaryConfirmation(DeviceLocalDataDisposition, AuthSession)
{
    // Filled in with the device clean-up services.
    throw StateError(QStringLiteral("The device clean-up is not available yet."));
    co_return;
}
