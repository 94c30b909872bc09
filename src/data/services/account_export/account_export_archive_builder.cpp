#include "data/services/account_export/account_export_archive_builder.h"

#include "core/keyed_hash.h"
#include "data/services/account_export/canonical_export_json.h"
#include "data/services/account_export/device_account_export_exception.h"
#include "data/services/account_export/stored_zip_writer.h"

#include <QSet>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace {

const QString parentFormatId = QStringLiteral("pyrello-account-export-v1");
const QString deviceFormatId = QStringLiteral("pyrello-account-export-device-v1");
const QString serverFormatId = QStringLiteral("pyrello-account-export-server-v1");
const QString jsonMediaType = QStringLiteral("application/json");

struct ArchiveInput
{
    QString path;
    QString mediaType;
    QByteArray bytes;
    QString sha256;
};

bool isTextEqual(const nlohmann::json &object, const char *key, const QString &expected)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string()
           && found->get_ref<const std::string &>() == expected.toStdString();
}

void validateComponent(const QByteArray &bytes, const QString &expectedFormatId)
{
    if (bytes.isEmpty() || bytes.size() > AccountExportArchiveBuilder::maxComponentBytes) {
        failDeviceExport(QStringLiteral("Export component has an invalid size."));
    }
    nlohmann::json parsed;
    try {
        // The parser refuses malformed UTF-8 inside strings, and anything but
        // JSON tokens and white space outside them.
        parsed = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size());
    } catch (const nlohmann::json::exception &error) {
        failDeviceExport(QStringLiteral("Export component contains invalid UTF-8 JSON: ") + QString::fromUtf8(error.what()));
    }
    if (!parsed.is_object() || !isTextEqual(parsed, "formatId", expectedFormatId)
        || !isTextEqual(parsed, "parentFormatId", parentFormatId)) {
        failDeviceExport(QStringLiteral("Export component format does not match ") + expectedFormatId + QLatin1Char('.'));
    }
}

} // namespace

bool AccountExportArchiveBuilder::isSafeArchivePath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\'))) {
        return false;
    }
    const QStringList segments = path.split(QLatin1Char('/'));
    return std::none_of(segments.begin(), segments.end(), [](const QString &segment) {
        return segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..");
    });
}

AccountExportArchiveArtifact AccountExportArchiveBuilder::build(DeviceAccountExportArtifact device,
                                                                std::optional<QByteArray> serverComponent) const
{
    if (sha256Hex(device.jsonBytes) != device.sha256) {
        failDeviceExport(QStringLiteral("Device export digest changed before archive assembly."));
    }
    const QString expectedCompleteness =
        device.issues.isEmpty() ? QStringLiteral("complete") : QStringLiteral("incomplete");
    if (device.completeness != expectedCompleteness) {
        failDeviceExport(QStringLiteral("Device export completeness does not match its issues."));
    }

    QSet<QString> issues(device.issues.begin(), device.issues.end());
    std::vector<ArchiveInput> inputs;
    if (!serverComponent) {
        issues.insert(QStringLiteral("server-component-unavailable"));
    } else {
        validateComponent(*serverComponent, serverFormatId);
        const QString digest = sha256Hex(*serverComponent);
        inputs.push_back({QStringLiteral("server/server-canonical.json"), jsonMediaType,
                          std::exchange(*serverComponent, {}), digest});
    }
    validateComponent(device.jsonBytes, deviceFormatId);
    inputs.push_back({QStringLiteral("device/device-supplement.json"), jsonMediaType, device.jsonBytes, device.sha256});
    for (DeviceExportPhotoFile &photo : device.photos) {
        if (sha256Hex(photo.bytes) != photo.sha256) {
            failDeviceExport(QStringLiteral("Device photo digest changed before archive assembly."));
        }
        inputs.push_back({photo.archivePath, QStringLiteral("image/jpeg"), std::exchange(photo.bytes, {}), photo.sha256});
    }

    std::sort(inputs.begin(), inputs.end(), [](const auto &a, const auto &b) { return a.path < b.path; });
    QSet<QString> paths;
    for (const ArchiveInput &input : inputs) {
        if (!isSafeArchivePath(input.path) || paths.contains(input.path)) {
            failDeviceExport(QStringLiteral("Archive paths must be unique and traversal-safe."));
        }
        paths.insert(input.path);
    }

    QStringList issueList(issues.begin(), issues.end());
    issueList.sort();
    const QString completeness = issueList.isEmpty() ? QStringLiteral("complete") : QStringLiteral("incomplete");

    QVariantList files;
    for (const ArchiveInput &input : inputs) {
        files.push_back(QVariantMap{
            {QStringLiteral("byteLength"), qint64(input.bytes.size())},
             {QStringLiteral("mediaType"), input.mediaType}, {QStringLiteral("path"), input.path},
                                                              {QStringLiteral("sha256"), input.sha256},
                                                             });
    }
    const QVariantMap manifest{
        {QStringLiteral("archiveFormat"), QStringLiteral("zip")},
         {QStringLiteral("completeness"), completeness},
          {QStringLiteral("files"), files},
           {QStringLiteral("formatId"), parentFormatId},
            {QStringLiteral("generatedAtUtc"), exportInstantText(device.generatedAtUtc)},
             {QStringLiteral("issues"), issueList}, {QStringLiteral("schemaVersion"), 1},
                                                     {QStringLiteral("secretPolicy"), QStringLiteral("never-export")},
                                                    };

    std::vector<StoredZipEntry> entries;
    entries.reserve(inputs.size() + 1);
    entries.push_back({QStringLiteral("manifest.json"), encodeCanonicalJson(manifest, CanonicalValues::Manifest)});
    for (ArchiveInput &input : inputs) {
        entries.push_back({input.path, std::move(input.bytes)});
    }
    inputs.clear();
    QByteArray zip = writeStoredZip(std::move(entries));
    if (zip.size() > _maxZipBytes) {
        failDeviceExport(QStringLiteral("Account export ZIP exceeds the byte limit."));
    }

    AccountExportArchiveArtifact artifact;
    artifact.sha256 = sha256Hex(zip);
    artifact.bytes = std::move(zip);
    artifact.completeness = completeness;
    artifact.issues = issueList;
    return artifact;
}
