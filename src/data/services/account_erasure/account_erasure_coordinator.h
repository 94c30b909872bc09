#pragma once

#include "data/services/account_erasure/account_erasure_errors.h"
#include "data/services/account_erasure/device_local_data_disposition.h"
#include "domain/models/auth_session.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class AccountErasureCheckpointRepository;
class AccountErasureCredentialGateway;
class AccountErasureServerApi;
class DeviceAccountErasureFinalizer;

// Erases the signed-in account: the server half after a forced fresh sign-in,
// then this device's half with the user's choice for the cooking history.
//
// erase() fails with
// - AuthenticationNotConfigured or AccountErasureAuthorizationFailed (the fresh
//   sign-in), or the identity provider's own errors;
// - AccountErasureServerException (the server request; nothing local touched);
// - AccountErasureSessionChanged (another session took the place of `session`);
// - AccountErasureLocalFinalizationFailed (the server half is done; a retry
//   with the same session skips it and repeats the device half).
class AccountErasureCoordinator
{
public:
    virtual ~AccountErasureCoordinator() = default;

    virtual bool isConfigured() const = 0;
    // `uiLocale` is "en" or "hu", for the identity provider's pages.
    virtual QCoro::Task<> erase(DeviceLocalDataDisposition disposition, AuthSession session, QString uiLocale) = 0;
};

// The coordinator over the credential gateway, the server client, the
// checkpoint store and the device finalizer; runs one step after the other.
class DefaultAccountErasureCoordinator final : public AccountErasureCoordinator
{
public:
    DefaultAccountErasureCoordinator(AccountErasureCredentialGateway &credentials,
                                     std::shared_ptr<AccountErasureServerApi> serverApi,
                                     std::shared_ptr<AccountErasureCheckpointRepository> checkpoints,
                                     std::shared_ptr<DeviceAccountErasureFinalizer> finalizer);

    bool isConfigured() const override;
    QCoro::Task<> erase(DeviceLocalDataDisposition disposition, AuthSession session, QString uiLocale) override;

private:
    AccountErasureCredentialGateway &_credentials;
    std::shared_ptr<AccountErasureServerApi> _serverApi;
    std::shared_ptr<AccountErasureCheckpointRepository> _checkpoints;
    std::shared_ptr<DeviceAccountErasureFinalizer> _finalizer;
};
