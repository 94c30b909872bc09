#pragma once

#include "data/services/account_export/device_account_export_repository.h"

#include <memory>

class Clock;
class PyrelloDatabase;

// The capture over the local database: every read of one export in one transaction.
class SqliteDeviceAccountExportRepository final : public DeviceAccountExportRepository
{
public:
    // Tables of fewer rows than this are read and written on one thread; a
    // larger one has its texts written on another thread while its rows are read.
    static constexpr qint64 defaultRowsWorthAThread = 2'048;

    SqliteDeviceAccountExportRepository(std::shared_ptr<PyrelloDatabase> database, std::shared_ptr<const Clock> clock,
                                        qint64 rowsWorthAThread = defaultRowsWorthAThread);

    QCoro::Task<DeviceAccountExportSnapshot> capture(QString accountScopeKey) override;

private:
    std::shared_ptr<PyrelloDatabase> _database;
    std::shared_ptr<const Clock> _clock;
    qint64 _rowsWorthAThread;
};
