#pragma once

#include "domain/models/auth_session.h"

#include <QCoro/QCoroTask>

// The favorites' part in revoking this installation, in the order the device
// list calls it: pause the favorites sync, confirm or cancel the pause once
// the server answered, and renew the identity after the sign-out or after
// another account took over. The completions fail with
// DeviceReauthenticationRecoveryFailed.
class FavoritesDeviceRevocation
{
public:
    virtual ~FavoritesDeviceRevocation() = default;

    virtual QCoro::Task<> prepareCurrentDeviceRevocationForAccount(AuthSession owner) = 0;
    virtual void confirmCurrentDeviceRemoteRevocation() = 0;
    virtual void cancelPreparedCurrentDeviceRevocation() = 0;
    virtual QCoro::Task<> completeCurrentDeviceRevocationAfterSignOut() = 0;
    virtual QCoro::Task<> completeCurrentDeviceRevocationAfterOwnerSwitch(AuthSession previousOwner) = 0;
};
