#pragma once

#include "data/services/account_export/device_account_export_repository.h"

#include <memory>

class Clock;
class PyrelloDatabase;

// The capture over the local database: every read of one export in one transaction.
class SqliteDeviceAccountExportRepository final : public DeviceAccountExportRepository
{
public:
    SqliteDeviceAccountExportRepository(std::shared_ptr<PyrelloDatabase> database, std::shared_ptr<const Clock> clock);

    QCoro::Task<DeviceAccountExportSnapshot> capture(QString accountScopeKey) override;

private:
    std::shared_ptr<PyrelloDatabase> _database;
    std::shared_ptr<const Clock> _clock;
};
