#pragma once

#include "data/services/sync/devices/device_management_service.h"

#include "support/gate.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

// The device id the tests give this installation.
inline const QString thisInstallation = QStringLiteral("0b9c1a52-7d0e-4c59-9a5e-1f7c2b3d4e5f");

// A configured device service over per-scope inventories. Every call is
// written to `log` ("load", "revoke <id>"); a closed gate holds the calls
// until it opens; a set failure is thrown instead of the answer.
class FakeDeviceManagementService final : public DeviceManagementService
{
public:
    bool isConfigured() const override { return true; }

    QCoro::Task<SyncDeviceInventory> loadDevices(QString accountScopeKey) override
    {
        log << QStringLiteral("load");
        if (gate) {
            co_await gate->passed();
        }
        if (loadFailure) {
            std::rethrow_exception(loadFailure);
        }
        SyncDeviceInventory inventory = inventories.value(accountScopeKey);
        co_return inventory;
    }

    QCoro::Task<SyncDeviceRevocationResult> revokeDevice(QString, SyncDevice device) override
    {
        log << QStringLiteral("revoke ") + device.deviceId;
        if (gate) {
            co_await gate->passed();
        }
        if (revokeFailure) {
            std::rethrow_exception(revokeFailure);
        }
        SyncDeviceRevocationResult result = revokeResult;
        co_return result;
    }

    void close() override {}

    QHash<QString, SyncDeviceInventory> inventories;
    std::exception_ptr loadFailure;
    std::exception_ptr revokeFailure;
    SyncDeviceRevocationResult revokeResult;
    QPointer<Gate> gate;
    QStringList log;
};
