#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

// One record of the device supplement: field name to value (see canonical_export_json.h).
using DeviceExportRecord = QVariantMap;
// Record name ("activeCookSessions") to its records.
using DeviceExportRecords = QMap<QString, std::vector<DeviceExportRecord>>;

// One row of cook_log_photos, as the capture read it.
struct DeviceExportPhotoMetadata
{
    QString photoId;
    QString logId;
    QString storageKey;
    qint64 declaredByteLength = 0;
    qint64 width = 0;
    qint64 height = 0;
    QDateTime addedAtUtc;
};

// The local tables at one moment, with the issues the capture found.
struct DeviceAccountExportSnapshot
{
    QDateTime capturedAtUtc;
    DeviceExportRecords records; // the twelve table record names
    std::vector<DeviceExportPhotoMetadata> photos;
    QStringList issues;
};

// One photo's bytes as they go into the archive.
struct DeviceExportPhotoFile
{
    QString archivePath; // "device/photos/<photoId>.jpg"
    QByteArray bytes;
    QString sha256; // lower-case hex
};

// The device supplement, ready for the archive (which re-checks all of it).
struct DeviceAccountExportArtifact
{
    QDateTime generatedAtUtc;
    QByteArray jsonBytes;
    QString sha256;
    std::vector<DeviceExportPhotoFile> photos;
    QString completeness; // "complete" or "incomplete"
    QStringList issues;   // sorted, each once
};

// The whole file of a photo's storage key, or nothing when there is none.
using PhotoBytesReader = std::function<std::optional<QByteArray>(const QString &storageKey)>;

// The whole file at `path` in one buffer of its size, or nothing when it cannot
// be opened or read. Reading in growing steps would leave the larger steps'
// space behind in the heap: an export reads many photos, and each one's buffer
// should go back to the system once the archive holds its bytes.
std::optional<QByteArray> readWholePhotoFile(const QString &path);
