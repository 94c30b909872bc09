#pragma once

#include "data/services/account_export/device_account_export_models.h"

// Turns a snapshot into the device supplement: checks it against the fixed
// record allowlist and limits, reads and hashes the photo files one after
// another, and writes the canonical "device/device-supplement.json". Missing or
// changed photo files become issues; every broken rule throws
// DeviceAccountExportException.
class DeviceAccountExportBuilder
{
public:
    static constexpr qint64 maxRecords = 100'000;
    static constexpr qint64 maxPhotoBytes = 134'217'728; // 128 MiB
    static constexpr qint64 maxJsonBytes = 33'554'432;   // 32 MiB

    explicit DeviceAccountExportBuilder(PhotoFileOpener openPhoto);

    // A snapshot moved in has its record texts given back to the system as
    // they are joined into the document.
    DeviceAccountExportArtifact build(DeviceAccountExportSnapshot snapshot) const;

    // The field names of each table record, in ascending order.
    static const QMap<QString, QStringList> &recordAllowlist();

private:
    PhotoFileOpener _openPhoto;
};
