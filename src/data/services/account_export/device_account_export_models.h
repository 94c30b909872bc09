#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One record of the device supplement: field name to value (see canonical_export_json.h).
using DeviceExportRecord = QVariantMap;
// Record name ("activeCookSessions") to its records.
using DeviceExportRecords = QMap<QString, std::vector<DeviceExportRecord>>;

// The records of one table already in their canonical JSON form (compact UTF-8
// text, see canonical_export_json.h), as the capture writes them straight
// from the rows: one text after another in `texts`, the i-th ending at `ends[i]`.
struct DeviceExportRecordTexts
{
    QStringList fields; // the field names of every record, ascending
    QByteArray texts;
    std::vector<qsizetype> ends;
    // Whether the texts stand in ascending UTF-16 order, when their writer
    // found out as it wrote them (nothing when it did not look).
    std::optional<bool> inOrder;
};
// Record name to its records as texts.
using DeviceExportRecordTextLists = QMap<QString, DeviceExportRecordTexts>;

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
    // The twelve table record names, each in one of the two forms.
    DeviceExportRecords records;
    DeviceExportRecordTextLists recordTexts;
    std::vector<DeviceExportPhotoMetadata> photos;
    QStringList issues;
};

// One photo file as it goes into the archive: what its bytes were when the
// supplement was built. The archive reads the bytes again from the file as it
// writes them, and refuses a file that changed meanwhile.
struct DeviceExportPhotoFile
{
    QString archivePath; // "device/photos/<photoId>.jpg"
    QString storageKey;
    qint64 byteLength = 0;
    quint32 crc32 = 0;
    QString sha256; // lower-case hex
};

// Opens the file of a photo's storage key for reading, or gives null when
// there is none or it cannot be opened.
using PhotoFileOpener = std::function<std::unique_ptr<QIODevice>(const QString &storageKey)>;

// What the supplement's builder found of the document's bytes as it made
// them: their SHA-256, their CRC-32 and the archive's check of their format.
// It keeps a reference to those very bytes, which nothing writes through:
// a write to any other reference of them copies them first. So an artifact
// whose `jsonBytes` are still the same array of the same size holds the bytes
// the findings are of, and any changed bytes stand elsewhere.
struct DeviceExportDocumentFindings
{
    QByteArray bytes;
    QString sha256; // lower-case hex
    quint32 crc32 = 0;
    std::exception_ptr formatFailure; // what the format check threw, if anything

    bool areOf(const QByteArray &jsonBytes) const
    {
        return !bytes.isNull() && jsonBytes.constData() == bytes.constData() && jsonBytes.size() == bytes.size();
    }
};

// The device supplement, ready for the archive (which checks all of it again,
// but for what `findings` holds of the very bytes it was taken of).
struct DeviceAccountExportArtifact
{
    QDateTime generatedAtUtc;
    QByteArray jsonBytes;
    QString sha256;
    // Taken as the document was made; the archive takes them while they are
    // still of `jsonBytes` (see areOf()), and checks the bytes itself otherwise.
    std::shared_ptr<const DeviceExportDocumentFindings> findings;
    std::vector<DeviceExportPhotoFile> photos;
    PhotoFileOpener openPhoto; // reads the photos' files again
    QString completeness; // "complete" or "incomplete"
    QStringList issues;   // sorted, each once
};

// The file at `path` opened for reading straight from the system (no buffer
// of the device's own: the export reads it in large pieces), or null when it
// cannot be opened.
std::unique_ptr<QIODevice> openPhotoFile(const QString &path);

// How much of a photo file the export reads at a time.
constexpr qsizetype photoPieceBytes = 1 << 20;

// Reads `source` to its end in pieces of at most photoPieceBytes through
// `buffer` (one buffer for every photo of an export), handing each piece to
// `take`. False when a read fails.
bool readPhotoPieces(QIODevice &source, QByteArray &buffer, const std::function<void(QByteArrayView)> &take);
