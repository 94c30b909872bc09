#pragma once

#include "data/services/account_export/device_account_export_builder.h"

#include <QCoro/QCoroTask>
#include <QSet>

#include <memory>

class DeviceAccountExportRepository;

// Captures the device's data for an account scope, adds the caller's issues and
// builds the device supplement. The build (photo reading, hashing and the JSON)
// runs on a pooled thread; the result or its failure comes back to the caller.
class DeviceAccountExportService
{
public:
    DeviceAccountExportService(std::shared_ptr<DeviceAccountExportRepository> repository,
                               PhotoFileOpener openPhoto);

    QCoro::Task<DeviceAccountExportArtifact> build(QString accountScopeKey, QSet<QString> issues);

private:
    std::shared_ptr<DeviceAccountExportRepository> _repository;
    DeviceAccountExportBuilder _builder;
};
