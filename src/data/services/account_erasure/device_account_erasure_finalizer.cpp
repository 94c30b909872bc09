/*
 * Runs the device's half of an erasure as one guarded sequence: start overwriting, apply the
 * history choice, erase the account scope, compact the file. After success overwriting stays on
 * until the caller runs settle(); after a failure in the guarded steps the sequence settles itself
 * and then rethrows.
 */
#include "data/services/account_erasure/device_account_erasure_finalizer.h"

#include "data/services/account_erasure/account_erasure_errors.h"
#include "data/services/account_erasure/device_erasure_cleanup.h"
#include "data/services/auth/auth_gateway.h"

#include <exception>

DeviceAccountErasureFinalizer::DeviceAccountErasureFinalizer(
    AccountErasureCredentialGateway &credentials, std::shared_ptr<DeviceLocalErasureCleanupService> localCleanup,
    std::shared_ptr<DeviceAccountScopeCleanupService> scopeCleanup, std::shared_ptr<DeviceErasureFileScrub> fileScrub)
    : _credentials(credentials)
    , _localCleanup(std::move(localCleanup))
    , _scopeCleanup(std::move(scopeCleanup))
    , _fileScrub(std::move(fileScrub))
{
}

QCoro::Task<> DeviceAccountErasureFinalizer::finalizeAfterPrimaryConfirmation(DeviceLocalDataDisposition disposition,
                                                                              AuthSession session)
{
    // Local copies keep the shared services alive while this coroutine is suspended, even if the
    // finalizer is destroyed meanwhile.
    const auto localCleanup = _localCleanup;
    const auto scopeCleanup = _scopeCleanup;
    const auto fileScrub = _fileScrub;
    AccountErasureCredentialGateway &credentials = _credentials;
    // Compares with a copy of the session, so being signed out counts as a mismatch just as
    // another account does.
    const std::function<void()> verifySession = [&credentials, session] {
        if (credentials.currentSession() != session) {
            throw DeviceAccountScopeCleanupSessionMismatch();
        }
    };
    verifySession();
    co_await fileScrub->begin();
    // C++ forbids co_await inside a catch block, so the exception is parked here and settle() is
    // awaited after it.
    std::exception_ptr failure;
    try {
        co_await localCleanup->applyExplicitDisposition(disposition, verifySession);
        co_await scopeCleanup->eraseAfterPrimaryConfirmation(session);
        co_await fileScrub->compact();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await settle();
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> DeviceAccountErasureFinalizer::settle()
{
    const auto fileScrub = _fileScrub;
    try {
        co_await fileScrub->end();
    } catch (...) {
        // The erasure's own steps are done; a busy log is emptied by a later checkpoint.
    }
}
