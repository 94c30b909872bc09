#include "data/services/account_erasure/device_account_erasure_finalizer.h"

#include "data/services/account_erasure/account_erasure_errors.h"
#include "data/services/account_erasure/device_erasure_cleanup.h"
#include "data/services/auth/auth_gateway.h"

DeviceAccountErasureFinalizer::DeviceAccountErasureFinalizer(
    AccountErasureCredentialGateway &credentials, std::shared_ptr<DeviceLocalErasureCleanupService> localCleanup,
    std::shared_ptr<DeviceAccountScopeCleanupService> scopeCleanup)
    : _credentials(credentials)
    , _localCleanup(std::move(localCleanup))
    , _scopeCleanup(std::move(scopeCleanup))
{
}

QCoro::Task<> DeviceAccountErasureFinalizer::finalizeAfterPrimaryConfirmation(DeviceLocalDataDisposition disposition,
                                                                              AuthSession session)
{
    const auto localCleanup = _localCleanup;
    const auto scopeCleanup = _scopeCleanup;
    AccountErasureCredentialGateway &credentials = _credentials;
    const std::function<void()> verifySession = [&credentials, session] {
        if (credentials.currentSession() != session) {
            throw DeviceAccountScopeCleanupSessionMismatch();
        }
    };
    verifySession();
    auto applying = localCleanup->applyExplicitDisposition(disposition, verifySession);
    co_await std::move(applying);
    auto erasing = scopeCleanup->eraseAfterPrimaryConfirmation(session);
    co_await std::move(erasing);
}
