#include "data/services/account_erasure/account_erasure_coordinator.h"

#include "data/services/account_erasure/account_erasure_checkpoint_repository.h"
#include "data/services/account_erasure/account_erasure_server_api.h"
#include "data/services/account_erasure/device_account_erasure_finalizer.h"
#include "data/services/auth/auth_gateway.h"

namespace {

void requireSameSession(const AccountErasureCredentialGateway &credentials, const AuthSession &session)
{
    if (credentials.currentSession() != session) {
        throw AccountErasureSessionChanged();
    }
}

} // namespace

DefaultAccountErasureCoordinator::DefaultAccountErasureCoordinator(
    AccountErasureCredentialGateway &credentials, std::shared_ptr<AccountErasureServerApi> serverApi,
    std::shared_ptr<AccountErasureCheckpointRepository> checkpoints,
    std::shared_ptr<DeviceAccountErasureFinalizer> finalizer)
    : _credentials(credentials)
    , _serverApi(std::move(serverApi))
    , _checkpoints(std::move(checkpoints))
    , _finalizer(std::move(finalizer))
{
}

bool DefaultAccountErasureCoordinator::isConfigured() const
{
    return _serverApi->isConfigured();
}

QCoro::Task<> DefaultAccountErasureCoordinator::erase(DeviceLocalDataDisposition disposition, AuthSession session,
                                                      QString uiLocale)
{
    // Owned handles: the registry may be disposed while a step is awaited.
    const auto serverApi = _serverApi;
    const auto checkpoints = _checkpoints;
    const auto finalizer = _finalizer;

    requireSameSession(_credentials, session);
    const QString scope = session.accountScopeKey();
    const bool confirmedEarlier = co_await checkpoints->isPrimaryConfirmed(scope);
    if (!confirmedEarlier) {
        co_await serverApi->erasePrimary(scope, uiLocale);
        // The server account is gone from here on: the marker is written before
        // anything else can fail, so a retry can still finish this device even
        // when the session changed meanwhile (it is keyed by the erased scope).
        co_await checkpoints->markPrimaryConfirmed(scope);
        requireSameSession(_credentials, session);
    }

    bool sessionChanged = false;
    bool failed = false;
    try {
        co_await finalizer->finalizeAfterPrimaryConfirmation(disposition, session);
    } catch (const DeviceAccountScopeCleanupSessionMismatch &) {
        sessionChanged = true;
    } catch (const DeviceAccountScopeCleanupSessionChanged &) {
        sessionChanged = true;
    } catch (...) {
        failed = true;
    }
    if (sessionChanged) {
        throw AccountErasureSessionChanged();
    }
    if (failed) {
        throw AccountErasureLocalFinalizationFailed();
    }

    try {
        co_await checkpoints->clearPrimaryConfirmed(scope);
    } catch (...) {
        failed = true;
    }
    co_await finalizer->settle(); // the marker's row, too, leaves nothing in the file
    if (failed) {
        throw AccountErasureLocalFinalizationFailed();
    }
}
