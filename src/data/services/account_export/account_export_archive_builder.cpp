/*
 * Makes the export archive in two phases. build() checks the JSON components, sorts the entries,
 * encodes the manifest and works out the exact ZIP size without writing anything; the artifact it
 * returns streams those entries to a device later and opens each photo only then. The lengths,
 * CRC-32s and digests fixed in the first phase are therefore promises the second must meet, and
 * writePhoto() throws when a photo no longer does.
 */
#include "data/services/account_export/account_export_archive_builder.h"

#include "core/keyed_hash.h"
#include "data/services/account_export/canonical_export_json.h"
#include "data/services/account_export/device_account_export_exception.h"
#include "data/services/account_export/side_by_side.h"
#include "data/services/account_export/stored_zip_writer.h"

#include <QSet>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace {

const QString parentFormatId = QStringLiteral("pyrello-account-export-v1");
const QString deviceFormatId = QStringLiteral("pyrello-account-export-device-v1");
const QString serverFormatId = QStringLiteral("pyrello-account-export-server-v1");
const QString jsonMediaType = QStringLiteral("application/json");

const QString photoChanged = QStringLiteral("Device photo digest changed before archive assembly.");

// The media type is wanted only by the manifest, so it stands beside the entry and is dropped when
// the entries move into the artifact.
struct ArchiveInput
{
    QString mediaType;
    AccountExportArchiveEntry entry;
};

// Copies a photo's file into its entry through `buffer`, checking that its
// bytes are still those the supplement described.
void writePhoto(StoredZipWriter &zip, const AccountExportArchiveEntry &entry, const PhotoFileOpener &openPhoto,
                QByteArray &buffer)
{
    // The entry is begun with the supplement's CRC-32 and length before any of the photo is read,
    // so the checks below have to prove both true. The narrowing to 32 bits relies on build()
    // having held the whole ZIP to its limit.
    zip.beginEntry(entry.path, entry.crc32, quint32(entry.byteLength));
    const std::unique_ptr<QIODevice> source = openPhoto ? openPhoto(entry.photoStorageKey) : nullptr;
    if (!source) {
        failDeviceExport(photoChanged);
    }
    Sha256Stream digest;
    qint64 written = 0;
    const bool read = readPhotoPieces(*source, buffer, [&](QByteArrayView piece) {
        // Checked before the piece is passed on, so a grown file never writes more than was
        // announced: with a length of 100 and 90 written, a piece of 20 makes 110 and fails.
        if (written + piece.size() > entry.byteLength) {
            failDeviceExport(photoChanged);
        }
        digest.add(piece);
        zip.addData(piece);
        written += piece.size();
    });
    // A file cut short passes the check in the loop, and a changed file of the same length passes
    // both counts, so the total and the digest are both needed.
    if (!read || written != entry.byteLength || digest.hex() != entry.sha256) {
        failDeviceExport(photoChanged);
    }
}

// Reads a component as the parser goes, keeping nothing but what its top
// level says under "formatId" and "parentFormatId" (of a repeated key the last
// one counts, as when the whole document is read).
class ComponentFormatProbe
{
public:
    // The scalar callbacks other than string() share value(), and returning true tells the parser
    // to go on.
    bool null() { return value(); }
    bool boolean(bool) { return value(); }
    bool number_integer(std::int64_t) { return value(); }
    bool number_unsigned(std::uint64_t) { return value(); }
    bool number_float(double, const std::string &) { return value(); }
    bool binary(nlohmann::json::binary_t &) { return value(); }
    bool string(std::string &text)
    {
        if (std::optional<std::string> *field = topLevelField()) {
            *field = std::move(text);
        }
        _key.clear();
        return true;
    }
    bool start_object(std::size_t)
    {
        // Only the root starts at depth 0. For [{}] the array has already raised the depth to 1
        // when the object starts, so isObject stays false.
        if (_depth == 0) {
            isObject = true;
        }
        // Has to run before the depth rises: for {"formatId":{}} it still sees depth 1 and the
        // pending key, and so leaves formatId without a text.
        value();
        ++_depth;
        return true;
    }
    bool start_array(std::size_t)
    {
        value();
        ++_depth;
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(std::string &name)
    {
        // Deeper keys are ignored: in {"a":{"formatId":"x"}} the inner key comes at depth 2 and
        // sets nothing.
        if (_depth == 1) {
            _key = std::move(name);
        }
        return true;
    }
    bool parse_error(std::size_t position, const std::string &, const nlohmann::detail::exception &)
    {
        // The parser refuses malformed UTF-8 inside strings, and anything but
        // JSON tokens and white space outside them. Its own text quotes what it
        // read last, and the server's component is a response body: the message
        // says where, never what.
        failDeviceExport(QStringLiteral("Export component contains invalid UTF-8 JSON: malformed at byte %1.")
                             .arg(qulonglong(position)));
    }

    bool isObject = false;
    std::optional<std::string> formatId;
    std::optional<std::string> parentFormatId;

private:
    std::optional<std::string> *topLevelField()
    {
        if (_depth != 1) {
            return nullptr;
        }
        if (_key == "formatId") {
            return &formatId;
        }
        if (_key == "parentFormatId") {
            return &parentFormatId;
        }
        return nullptr;
    }

    // Any value but a text under either key leaves the key without its text.
    bool value()
    {
        if (std::optional<std::string> *field = topLevelField()) {
            // Clears what an earlier duplicate stored: {"formatId":"x","formatId":1} ends with no
            // formatId.
            field->reset();
        }
        _key.clear();
        return true;
    }

    bool close()
    {
        --_depth;
        return true;
    }

    // The number of objects and arrays now open: 0 outside the root, 1 directly inside it.
    int _depth = 0;
    // The top-level key still waiting for its value; empty once that value has begun, and inside a
    // root array, where no key ever comes.
    std::string _key;
};

void validateComponent(const QByteArray &bytes, const QString &expectedFormatId)
{
    // The size is checked before any parsing, so an oversized component costs no scan. A component
    // of exactly maxComponentBytes passes.
    if (bytes.isEmpty() || bytes.size() > AccountExportArchiveBuilder::maxComponentBytes) {
        failDeviceExport(QStringLiteral("Export component has an invalid size."));
    }
    // A quick scan reads the usual component; the full parser reads the rest
    // and words any error.
    std::optional<JsonFormatIds> ids = quickJsonFormatIds(bytes);
    if (!ids) {
        ComponentFormatProbe probe;
        nlohmann::json::sax_parse(bytes.constData(), bytes.constData() + bytes.size(), &probe);
        ids = JsonFormatIds{probe.isObject, std::move(probe.formatId), std::move(probe.parentFormatId)};
    }
    // An empty optional is unequal to every text, so a missing identifier fails in the same way as
    // a wrong one.
    if (!ids->isObject || ids->formatId != expectedFormatId.toStdString()
        || ids->parentFormatId != parentFormatId.toStdString()) {
        failDeviceExport(QStringLiteral("Export component format does not match ") + expectedFormatId + QLatin1Char('.'));
    }
}

} // namespace

QString AccountExportArchiveArtifact::writeTo(QIODevice &out) const
{
    return write(out, true);
}

void AccountExportArchiveArtifact::writeWithoutDigestTo(QIODevice &out) const
{
    write(out, false);
}

QString AccountExportArchiveArtifact::write(QIODevice &out, bool digest) const
{
    StoredZipWriter zip(out, digest ? StoredZipWriter::Digest::Taken : StoredZipWriter::Digest::NotWanted);
    QByteArray buffer;
    for (const AccountExportArchiveEntry &entry : *_entries) {
        // Null, not empty, marks bytes at hand: build() gives the JSON entries a null key, while
        // an empty key that is not null would still be opened as a photo.
        if (entry.photoStorageKey.isNull()) {
            zip.beginEntry(entry.path, entry.crc32, quint32(entry.bytes.size()));
            zip.addData(entry.bytes);
        } else {
            writePhoto(zip, entry, _openPhoto, buffer);
        }
    }
    return zip.finish();
}

void AccountExportArchiveBuilder::checkDeviceComponent(const QByteArray &bytes)
{
    validateComponent(bytes, deviceFormatId);
}

bool AccountExportArchiveBuilder::isSafeArchivePath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\'))) {
        return false;
    }
    const QStringList segments = path.split(QLatin1Char('/'));
    // split() keeps empty parts, so "a//b" and "a/" are both refused. Whole segments are compared,
    // so a name such as "..x" is allowed.
    return std::none_of(segments.begin(), segments.end(), [](const QString &segment) {
        return segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..");
    });
}

AccountExportArchiveArtifact AccountExportArchiveBuilder::build(DeviceAccountExportArtifact device,
                                                                std::optional<QByteArray> serverComponent) const
{
    // The components' digests and CRC-32s are taken on a thread of their own
    // while their format is checked here; the failures still come in the
    // order of the checks: the supplement's digest, its completeness, then
    // the server component's format and the supplement's. What the
    // supplement's builder found of its bytes stands for these checks while
    // the bytes are still those it made (see DeviceExportDocumentFindings).
    const DeviceExportDocumentFindings *const found =
        device.findings && device.findings->areOf(device.jsonBytes) ? device.findings.get() : nullptr;
    QString deviceDigest = found ? found->sha256 : QString();
    QString serverDigest;
    quint32 deviceCrc = found ? found->crc32 : 0;
    quint32 serverCrc = 0;
    // Holds a format failure back until the digest and completeness checks have had their turn,
    // whichever of the two tasks ends first.
    std::exception_ptr formatFailure;
    const auto checkFormats = [&] {
        try {
            if (serverComponent) {
                // Comes first so that its failure is the one kept when both components are
                // malformed: the throw skips the supplement's check.
                validateComponent(*serverComponent, serverFormatId);
            }
            if (found) {
                if (found->formatFailure) {
                    std::rethrow_exception(found->formatFailure);
                }
            } else {
                validateComponent(device.jsonBytes, deviceFormatId);
            }
        } catch (...) {
            formatFailure = std::current_exception();
        }
    };
    // Writes only the digests and CRC-32s, while checkFormats writes only formatFailure; both
    // merely read the component bytes, so they need no lock. Moving a component out has to wait
    // until both are done.
    const auto takeDigests = [&] {
        if (!found) {
            deviceDigest = sha256Hex(device.jsonBytes);
            deviceCrc = StoredZipWriter::crc32Of(device.jsonBytes);
        }
        if (serverComponent) {
            serverDigest = sha256Hex(*serverComponent);
            serverCrc = StoredZipWriter::crc32Of(*serverComponent);
        }
    };
    // With the findings at hand and no server component there is nothing left to digest, so a
    // second thread would have no work.
    if (found && !serverComponent) {
        checkFormats();
    } else {
        runSideBySide(checkFormats, takeDigests);
    }
    if (deviceDigest != device.sha256) {
        failDeviceExport(QStringLiteral("Device export digest changed before archive assembly."));
    }
    const QString expectedCompleteness =
        device.issues.isEmpty() ? QStringLiteral("complete") : QStringLiteral("incomplete");
    // The supplement has to agree with its own issue list. The archive's completeness is worked
    // out afresh below, because its issues can grow.
    if (device.completeness != expectedCompleteness) {
        failDeviceExport(QStringLiteral("Device export completeness does not match its issues."));
    }
    if (formatFailure) {
        std::rethrow_exception(formatFailure);
    }

    QSet<QString> issues(device.issues.begin(), device.issues.end());
    std::vector<ArchiveInput> inputs;
    if (!serverComponent) {
        // This issue alone makes the archive incomplete, even when the supplement called itself
        // complete.
        issues.insert(QStringLiteral("server-component-unavailable"));
    } else {
        // The size is read before std::exchange moves the bytes out and leaves an empty array
        // behind; the supplement's size below is taken early for the same reason.
        const qint64 size = serverComponent->size();
        inputs.push_back({jsonMediaType, {QStringLiteral("server/server-canonical.json"),
                                          std::exchange(*serverComponent, {}), QString(), size, serverCrc,
                                          serverDigest}});
    }
    const qint64 supplementSize = device.jsonBytes.size();
    inputs.push_back({jsonMediaType, {QStringLiteral("device/device-supplement.json"), std::move(device.jsonBytes),
                                      QString(), supplementSize, deviceCrc, device.sha256}});
    // A photo's bytes are checked against its digest as they are written.
    for (const DeviceExportPhotoFile &photo : device.photos) {
        inputs.push_back({QStringLiteral("image/jpeg"), {photo.archivePath, QByteArray(), photo.storageKey,
                                                         photo.byteLength, photo.crc32, photo.sha256}});
    }

    // Ordering by path makes the entry order independent of the order in which the photos were
    // listed. QString's operator compares code units, so the locale plays no part.
    std::sort(inputs.begin(), inputs.end(), [](const auto &a, const auto &b) { return a.entry.path < b.entry.path; });
    QSet<QString> paths;
    for (const ArchiveInput &input : inputs) {
        if (!isSafeArchivePath(input.entry.path) || paths.contains(input.entry.path)) {
            failDeviceExport(QStringLiteral("Archive paths must be unique and traversal-safe."));
        }
        paths.insert(input.entry.path);
    }

    QStringList issueList(issues.begin(), issues.end());
    // A QSet has no fixed iteration order; without the sort, equal issues could give manifests
    // with different bytes.
    issueList.sort();
    const QString completeness = issueList.isEmpty() ? QStringLiteral("complete") : QStringLiteral("incomplete");

    QVariantList files;
    for (const ArchiveInput &input : inputs) {
        // The manifest lists every other entry but not itself, since its own digest could not be
        // known while it is being made.
        files.push_back(QVariantMap{
            {QStringLiteral("byteLength"), input.entry.byteLength},
            {QStringLiteral("mediaType"), input.mediaType},
            {QStringLiteral("path"), input.entry.path},
            {QStringLiteral("sha256"), input.entry.sha256},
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

    auto entries = std::make_shared<std::vector<AccountExportArchiveEntry>>();
    entries->reserve(inputs.size() + 1);
    QByteArray manifestBytes = encodeCanonicalJson(manifest, CanonicalValues::Manifest);
    const qint64 manifestSize = manifestBytes.size();
    const quint32 manifestCrc = StoredZipWriter::crc32Of(manifestBytes);
    // Placed before the sorted inputs, so the manifest opens the ZIP. Its digest stays null, which
    // does no harm because write() compares digests for photos only.
    entries->push_back(
        {QStringLiteral("manifest.json"), std::move(manifestBytes), QString(), manifestSize, manifestCrc, QString()});
    for (ArchiveInput &input : inputs) {
        entries->push_back(std::move(input.entry));
    }
    inputs.clear();
    // Entries are stored uncompressed, so the size is an exact sum: the end record, plus each
    // entry's overhead for its path and its byte length. A total equal to the limit still passes.
    qint64 zipSize = StoredZipWriter::endRecordSize;
    for (const AccountExportArchiveEntry &entry : *entries) {
        zipSize += StoredZipWriter::entryOverhead(entry.path) + entry.byteLength;
    }
    if (zipSize > _maxZipBytes) {
        failDeviceExport(QStringLiteral("Account export ZIP exceeds the byte limit."));
    }

    AccountExportArchiveArtifact artifact;
    artifact._entries = std::move(entries);
    // The opener moves along with whatever it holds, so photos can still be read after the
    // supplement is gone.
    artifact._openPhoto = std::move(device.openPhoto);
    artifact._byteLength = zipSize;
    artifact.completeness = completeness;
    artifact.issues = issueList;
    return artifact;
}
