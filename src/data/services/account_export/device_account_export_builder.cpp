#include "data/services/account_export/device_account_export_builder.h"

#include "core/allocator.h"
#include "core/keyed_hash.h"
#include "data/services/account_export/canonical_export_json.h"
#include "data/services/account_export/device_account_export_exception.h"
#include "data/services/account_export/stored_zip_writer.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

const QString photoRecordName = QStringLiteral("cookLogPhotos");

QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

QStringList sortedKeys(const DeviceExportRecord &record)
{
    return record.keys(); // QMap keeps its keys in ascending QString order
}

QVariantMap photoRecord(const QString &photoId, const DeviceExportPhotoMetadata &photo, const QString &archivePath,
                        const DeviceExportPhotoFile *file)
{
    QVariantMap record{
        {QStringLiteral("photoId"), photoId}, {QStringLiteral("logId"), photo.logId.trimmed()},
                                               {QStringLiteral("archivePath"), archivePath},
                                                {QStringLiteral("available"), file != nullptr},
                                                 {QStringLiteral("declaredByteLength"), photo.declaredByteLength},
                                                  {QStringLiteral("width"), photo.width},
                                                   {QStringLiteral("height"), photo.height},
                                                    {QStringLiteral("addedAtUtc"), exportInstantText(photo.addedAtUtc)},
                                                   };
    if (file) {
        record.insert(QStringLiteral("byteLength"), file->byteLength);
        record.insert(QStringLiteral("sha256"), file->sha256);
    }
    return record;
}

} // namespace

std::unique_ptr<QIODevice> openPhotoFile(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return nullptr;
    }
    return file;
}

bool readPhotoPieces(QIODevice &source, QByteArray &buffer, const std::function<void(QByteArrayView)> &take)
{
    buffer.resize(photoPieceBytes);
    for (;;) {
        const qint64 read = source.read(buffer.data(), buffer.size());
        if (read < 0) {
            return false;
        }
        if (read == 0) {
            return true;
        }
        take(QByteArrayView(buffer.constData(), read));
    }
}

DeviceAccountExportBuilder::DeviceAccountExportBuilder(PhotoFileOpener openPhoto)
    : _openPhoto(std::move(openPhoto))
{
}

const QMap<QString, QStringList> &DeviceAccountExportBuilder::recordAllowlist()
{
    static const QMap<QString, QStringList> allowlist = [] {
        const QStringList probeSample{QStringLiteral("channelKeyHash"),
            QStringLiteral("providerId"),
                QStringLiteral("transport"),
                    QStringLiteral("kind"),
                                   QStringLiteral("temperatureMilliCelsius"),
                                                  QStringLiteral("sampleBucketUtc"),
                                                                 QStringLiteral("measuredAtUtc"),
                                                                                QStringLiteral("receivedAtUtc")};
        const QStringList recipeSnapshot{QStringLiteral("recipeId"),
            QStringLiteral("title"),
                QStringLiteral("titleFallbackLanguageCode"),
                    QStringLiteral("subtitle"),
                                   QStringLiteral("subtitleFallbackLanguageCode"),
                                                  QStringLiteral("steps"),
                                                                 QStringLiteral("sourceLocale"),
                                                                                QStringLiteral("imageAssetName")};
        QMap<QString, QStringList> fields{
            {QStringLiteral("activeCookSessions"),
                recipeSnapshot
                    + QStringList{
                        QStringLiteral("sessionId"),
                            QStringLiteral("currentStepIndex"),
                                QStringLiteral("startedAtUtc"),
                                    QStringLiteral("updatedAtUtc"),
                                        QStringLiteral("persistProbeHistory"),
                                                       QStringLiteral("probeHistoryEnabledAtUtc"),
                                                                      QStringLiteral("dismissedCoachTipIds")}},
                                    {QStringLiteral("activeCookProbeSamples"),
                                                    probeSample + QStringList{QStringLiteral("sessionId")}},
                                     {QStringLiteral("activeCookTimers"),
                                         {QStringLiteral("timerId"),
                                             QStringLiteral("sessionId"),
                                                 QStringLiteral("label"),
                                                     QStringLiteral("durationSeconds"),
                                                         QStringLiteral("deadlineUtc"),
                                                                        QStringLiteral("createdAtUtc"),
                                                                                       QStringLiteral("stepIndex")}},
                                                     {QStringLiteral("appPreferences"),
                                                         {QStringLiteral("localeCode"), QStringLiteral("themeMode")}},
                                                         {QStringLiteral("cookLogEntries"),
                                                             recipeSnapshot
                                                                 + QStringList{
                                                                     QStringLiteral("logId"),
                                                                         QStringLiteral("completedStepIndex"),
                                                                             QStringLiteral("startedAtUtc"),
                                                                                 QStringLiteral("completedAtUtc"),
                                                                                     QStringLiteral("notes"),
                                                                                         QStringLiteral("rating")}},
                                                                             {QStringLiteral("cookLogProbeSamples"),
                                                                                             probeSample + QStringList{QStringLiteral("logId")}},
                                                                              {QStringLiteral("cookPreflightChecks"),
                                                                                  {QStringLiteral("recipeId"),
                                                                                      QStringLiteral("itemKey"),
                                                                                          QStringLiteral("isChecked"),
                                                                                              QStringLiteral("updatedAtUtc")}},
                                                                                   {QStringLiteral("grillEventConflicts"),
                                                                                       {QStringLiteral("eventId"),
                                                                                           QStringLiteral("remoteSnapshot"),
                                                                                               QStringLiteral("remoteVersion"),
                                                                                                   QStringLiteral("remoteDeleted"),
                                                                                                       QStringLiteral("changedAtUtc")}},
                                                                                           {QStringLiteral("grillEventStepChecks"),
                                                                                               {QStringLiteral("eventId"),
                                                                                                   QStringLiteral("stepKey"),
                                                                                                       QStringLiteral("checkedAtUtc")}},
                                                                                               {QStringLiteral("grillProfiles"),
                                                                                                   {QStringLiteral("grillId"),
                                                                                                       QStringLiteral("name"),
                                                                                                           QStringLiteral("grillType"),
                                                                                                               QStringLiteral("cookingZones"),
                                                                                                                   QStringLiteral("isPrimary"),
                                                                                                                       QStringLiteral("updatedAtUtc")}},
                                                                                                           {QStringLiteral("shoppingListItems"), {QStringLiteral("itemId"),
                                                                                                                                                     QStringLiteral("recipeId"), QStringLiteral("recipeTitle"), QStringLiteral("recipeTitleFallbackLanguageCode"), QStringLiteral("rawText"), QStringLiteral("normalizedKey"), QStringLiteral("isManual"), QStringLiteral("isChecked"), QStringLiteral("addedAtUtc"), QStringLiteral("updatedAtUtc")}},
                                                                                                                                                                                                                                                                                                             {QStringLiteral("timingPlans"),
                                                                                                                                                                                                                                                                                                                 {QStringLiteral("recipeId"), QStringLiteral("recipeTitle"),
                                                                                                                                                                                                                                                                                                                                                  QStringLiteral("recipeTitleFallbackLanguageCode"),
                                                                                                                                                                                                                                                                                                                                                      QStringLiteral("servingAtUtc"), QStringLiteral("preparationMinutes"), QStringLiteral("preparationMaximumMinutes"),
                                                                                                                                                                                                                                                                                                                                                                                                                                QStringLiteral("grillHeatingMinutes"), QStringLiteral("grillHeatingMaximumMinutes"),
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                      QStringLiteral("cookingMinutes"), QStringLiteral("cookingMaximumMinutes"),
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                            QStringLiteral("restingMinutes"), QStringLiteral("restingMaximumMinutes"), QStringLiteral("bufferMinutes"),
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                           QStringLiteral("reminderEnabled"), QStringLiteral("updatedAtUtc")}},
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                             };
        for (QStringList &names : fields) {
            names = sorted(names);
        }
        return fields;
    }();
    return allowlist;
}

DeviceAccountExportArtifact DeviceAccountExportBuilder::build(const DeviceAccountExportSnapshot &snapshot) const
{
    const QMap<QString, QStringList> &allowlist = recordAllowlist();
    if (snapshot.records.keys() != allowlist.keys()) {
        failDeviceExport(QStringLiteral("Device export record allowlist is incomplete or contains extras."));
    }

    const QDateTime capturedAtUtc = snapshot.capturedAtUtc.toUTC();
    if (!capturedAtUtc.isValid() || capturedAtUtc.date().year() < 2000) {
        failDeviceExport(QStringLiteral("Snapshot time must be a realistic UTC timestamp."));
    }

    QSet<QString> issues;
    for (const QString &code : snapshot.issues) {
        const QString trimmed = code.trimmed();
        if (trimmed.isEmpty()) {
            failDeviceExport(QStringLiteral("Export issue cannot be empty."));
        }
        issues.insert(trimmed);
    }

    std::vector<DeviceExportPhotoMetadata> photos = snapshot.photos;
    std::stable_sort(photos.begin(), photos.end(), [](const auto &a, const auto &b) { return a.photoId < b.photoId; });
    static const QRegularExpression safeSegment(QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9_-]+")));
    QSet<QString> photoIds;
    qint64 photoBytes = 0;
    std::vector<DeviceExportPhotoFile> files;
    QByteArray pieceBuffer;
    std::vector<DeviceExportRecord> photoRecords;
    for (const DeviceExportPhotoMetadata &photo : photos) {
        const QString photoId = photo.photoId.trimmed();
        if (!safeSegment.match(photoId).hasMatch() || photoIds.contains(photoId)) {
            failDeviceExport(QStringLiteral("Photo IDs must be unique safe path segments."));
        }
        photoIds.insert(photoId);
        if (photo.logId.trimmed().isEmpty() || photo.declaredByteLength < 1 || photo.width < 1 || photo.height < 1) {
            failDeviceExport(QStringLiteral("Photo metadata is invalid for ") + photoId + QLatin1Char('.'));
        }
        const QString archivePath = QStringLiteral("device/photos/") + photoId + QStringLiteral(".jpg");
        // The file is read through one buffer for its length and digests;
        // its bytes are read again as the archive is written.
        StoredZipEntryDigest digest;
        bool readable = false;
        if (const std::unique_ptr<QIODevice> source = _openPhoto(photo.storageKey)) {
            readable = readPhotoPieces(*source, pieceBuffer, [&](QByteArrayView piece) {
                digest.add(piece);
                if (photoBytes + digest.size() > maxPhotoBytes) {
                    failDeviceExport(QStringLiteral("Device photo export exceeds the byte limit."));
                }
            });
        }
        const DeviceExportPhotoFile *file = nullptr;
        if (!readable || digest.size() == 0) {
            issues.insert(QStringLiteral("cook-log-photo-missing:") + photoId);
        } else {
            photoBytes += digest.size();
            if (digest.size() != photo.declaredByteLength) {
                issues.insert(QStringLiteral("cook-log-photo-length-mismatch:") + photoId);
            }
            files.push_back(
                DeviceExportPhotoFile{archivePath, photo.storageKey, digest.size(), digest.crc32(), digest.sha256Hex()});
            file = &files.back();
        }
        photoRecords.push_back(photoRecord(photoId, photo, archivePath, file));
    }

    QVariantMap records;
    qint64 recordCount = 0;
    QStringList names = allowlist.keys();
    names.push_back(photoRecordName);
    names.sort();
    for (const QString &name : names) {
        const bool isPhotoList = name == photoRecordName;
        const std::vector<DeviceExportRecord> &source = isPhotoList ? photoRecords : snapshot.records[name];
        std::vector<std::pair<QString, QVariant>> canonical;
        canonical.reserve(source.size());
        for (const DeviceExportRecord &record : source) {
            if (!isPhotoList && sortedKeys(record) != allowlist[name]) {
                failDeviceExport(name + QStringLiteral(" fields are incomplete or contain extras."));
            }
            canonical.emplace_back(canonicalJsonText(record), record);
        }
        std::sort(canonical.begin(), canonical.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QVariantList list;
        list.reserve(qsizetype(canonical.size()));
        for (auto &entry : canonical) {
            list.push_back(std::move(entry.second));
        }
        recordCount += list.size();
        records.insert(name, list);
    }
    if (recordCount > maxRecords) {
        failDeviceExport(QStringLiteral("Device export exceeds the record limit."));
    }

    QStringList issueList(issues.begin(), issues.end());
    issueList.sort();
    const QString completeness = issueList.isEmpty() ? QStringLiteral("complete") : QStringLiteral("incomplete");

    const QVariantMap document{
        {QStringLiteral("completeness"), completeness},
         {QStringLiteral("consistencyBoundary"), QStringLiteral("sqlite-read-transaction-plus-photo-validation")},
          {QStringLiteral("formatId"), QStringLiteral("pyrello-account-export-device-v1")},
           {QStringLiteral("generatedAtUtc"), exportInstantText(capturedAtUtc)},
            {QStringLiteral("issues"), issueList},
             {QStringLiteral("parentFormatId"), QStringLiteral("pyrello-account-export-v1")},
              {QStringLiteral("recordCount"), recordCount},
               {QStringLiteral("records"), records}, {QStringLiteral("schemaVersion"), 1},
                                                      {QStringLiteral("scope"), QStringLiteral("device-supplement")},
                                                     };
    QByteArray jsonBytes = encodeCanonicalJson(document);
    if (jsonBytes.size() > maxJsonBytes) {
        failDeviceExport(QStringLiteral("Device export JSON exceeds the byte limit."));
    }

    returnFreedMemoryToTheSystem(); // what building the JSON took, before the archive is built beside the photos

    DeviceAccountExportArtifact artifact;
    artifact.generatedAtUtc = capturedAtUtc;
    artifact.sha256 = sha256Hex(jsonBytes);
    artifact.jsonBytes = std::move(jsonBytes);
    artifact.photos = std::move(files);
    artifact.openPhoto = _openPhoto;
    artifact.completeness = completeness;
    artifact.issues = issueList;
    return artifact;
}
