#pragma once

#include "data/services/account_export/device_account_export_models.h"

#include <QCoro/QCoroTask>

// Reads the device's local data for an account export.
class DeviceAccountExportRepository
{
public:
    virtual ~DeviceAccountExportRepository() = default;

    // The twelve exported tables (the grill event conflicts and step checks of
    // the scope only), the photo metadata and the issues of unsynchronised or
    // conflicting rows of the scope, all read in one transaction.
    virtual QCoro::Task<DeviceAccountExportSnapshot> capture(QString accountScopeKey) = 0;
};
