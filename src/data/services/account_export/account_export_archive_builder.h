#pragma once

#include "data/services/account_export/device_account_export_models.h"

#include <QIODevice>

#include <memory>
#include <optional>
#include <vector>

// One entry of the archive: its bytes at hand (the JSON files) or a photo's
// file, read again as the archive is written.
struct AccountExportArchiveEntry
{
    QString path;
    QByteArray bytes;
    QString photoStorageKey; // a photo's; null for bytes at hand
    qint64 byteLength = 0;
    quint32 crc32 = 0;
    QString sha256;
};

// The ZIP handed to the user, with what it says about itself: every entry
// checked and its length and digest known, so its size is known before it is
// written. Copies share the entries.
class AccountExportArchiveArtifact
{
public:
    QString completeness; // "complete" or "incomplete"
    QStringList issues;   // sorted, each once

    // The ZIP's size in bytes.
    qint64 byteLength() const { return _byteLength; }

    // Writes the whole ZIP to `out`, the photos' bytes read again from their
    // files through one buffer, and gives its SHA-256 (lower-case hex), taken
    // as it is written. A photo file whose bytes are no longer those of the
    // supplement (changed, grown, cut or gone) throws
    // DeviceAccountExportException; a device that takes fewer bytes than it
    // is given throws StateError. Either leaves `out` holding part of a ZIP.
    QString writeTo(QIODevice &out) const;
    // The same ZIP written the same way, its own SHA-256 not taken: for a
    // caller that has no use for it.
    void writeWithoutDigestTo(QIODevice &out) const;

private:
    friend class AccountExportArchiveBuilder;

    QString write(QIODevice &out, bool digest) const;

    std::shared_ptr<const std::vector<AccountExportArchiveEntry>> _entries; // the manifest first
    PhotoFileOpener _openPhoto;
    qint64 _byteLength = 0;
};

// Assembles the account export ZIP from the device supplement and, for a
// complete export, the server component: re-checks both, lists every entry in
// a canonical "manifest.json" and checks the size of the byte-stable stored
// ZIP it makes (see stored_zip_writer.h), which is written only when the
// user has chosen where it goes. Holds no state; every failure throws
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

    // Takes its inputs by value: the JSON components are moved into the archive.
    AccountExportArchiveArtifact build(DeviceAccountExportArtifact device,
                                       std::optional<QByteArray> serverComponent) const;

    // The check build() makes of the device supplement's size and format
    // (DeviceAccountExportException when it fails), for the supplement's
    // builder to take as it makes the document.
    static void checkDeviceComponent(const QByteArray &bytes);

    // Whether an entry path may stand in the archive: not empty, no leading
    // slash, no backslash, and no empty, "." or ".." segment.
    static bool isSafeArchivePath(const QString &path);

private:
    qint64 _maxZipBytes;
};
