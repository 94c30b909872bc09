#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// The identity under which this installation talks to the server, one per
// account scope (stored as "device_id" in the scope's metadata).
class DeviceIdentityRepository
{
public:
    virtual ~DeviceIdentityRepository() = default;

    // The scope's device id, created and stored on first use; racing creators
    // end with the same id.
    virtual QCoro::Task<QString> getOrCreateDeviceIdForAccountScope(QString accountScope) = 0;

    // A new device id for the scope. The scope's favorites cursor is dropped,
    // so the next favorites pull starts from the beginning.
    virtual QCoro::Task<QString> rotateDeviceIdentityForAccountScope(QString accountScope) = 0;
};
