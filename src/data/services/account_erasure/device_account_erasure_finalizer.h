#pragma once

#include "data/services/account_erasure/device_local_data_disposition.h"
#include "domain/models/auth_session.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class AccountErasureCredentialGateway;
class DeviceAccountScopeCleanupService;
class DeviceErasureFileScrub;
class DeviceLocalErasureCleanupService;

// The device half of an account erasure, after the server confirmed it: the
// user's choice for the cooking history, then the account scope's rows and
// reminders, then the local credentials. Every stage and step first checks
// that `session` is still the signed-in one (DeviceAccountScopeCleanupSessionMismatch).
// Deleted content is overwritten throughout and the database file is rebuilt
// and its log emptied at the end; settle() empties the log once more after the
// coordinator's own last write and ends the overwriting.
class DeviceAccountErasureFinalizer
{
public:
    DeviceAccountErasureFinalizer(AccountErasureCredentialGateway &credentials,
                                  std::shared_ptr<DeviceLocalErasureCleanupService> localCleanup,
                                  std::shared_ptr<DeviceAccountScopeCleanupService> scopeCleanup,
                                  std::shared_ptr<DeviceErasureFileScrub> fileScrub);

    QCoro::Task<> finalizeAfterPrimaryConfirmation(DeviceLocalDataDisposition disposition, AuthSession session);
    // Never fails: what is left to do is only tidying.
    QCoro::Task<> settle();

private:
    AccountErasureCredentialGateway &_credentials;
    std::shared_ptr<DeviceLocalErasureCleanupService> _localCleanup;
    std::shared_ptr<DeviceAccountScopeCleanupService> _scopeCleanup;
    std::shared_ptr<DeviceErasureFileScrub> _fileScrub;
};
