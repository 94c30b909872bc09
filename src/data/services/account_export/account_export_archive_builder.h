#pragma once

#include "data/services/account_export/device_account_export_models.h"

#include <optional>

// The ZIP handed to the user, with what it says about itself.
struct AccountExportArchiveArtifact
{
    QByteArray bytes;
    QString sha256;       // lower-case hex of the ZIP
    QString completeness; // "complete" or "incomplete"
    QStringList issues;   // sorted, each once
};

// Assembles the account export ZIP from the device supplement and, for a
// complete export, the server component: re-checks both, lists every entry in
// a canonical "manifest.json" and writes a byte-stable stored ZIP (see
// stored_zip_writer.h). Holds no state; every failure throws
// DeviceAccountExportException and gives no archive.
class AccountExportArchiveBuilder
{
public:
    static constexpr qint64 maxComponentBytes = 33'554'432;   // 32 MiB
    static constexpr qint64 defaultMaxZipBytes = 201'326'592; // 192 MiB

    // `maxZipBytes` stays at its default in the app.
    explicit AccountExportArchiveBuilder(qint64 maxZipBytes = defaultMaxZipBytes)
        : _maxZipBytes(maxZipBytes)
    {
    }

    // Takes its inputs by value: photo bytes moved in are let go of as they
    // go into the ZIP, so the export holds about one archive's worth at a time.
    AccountExportArchiveArtifact build(DeviceAccountExportArtifact device,
                                       std::optional<QByteArray> serverComponent) const;

    // Whether an entry path may stand in the archive: not empty, no leading
    // slash, no backslash, and no empty, "." or ".." segment.
    static bool isSafeArchivePath(const QString &path);

private:
    qint64 _maxZipBytes;
};
