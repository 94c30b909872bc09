/*
 * Builds account export archives from a small fake device snapshot and checks the resulting zip
 * byte by byte, through refused inputs, the size limit and a save that fails halfway. The usual
 * path is: device() makes a supplement, AccountExportArchiveBuilder joins it with the server bytes
 * into an archive object, written() or writeAccountExportFile() turns that into bytes, and
 * readZip() takes them apart again. Photo contents are not fixed at build time: the opener given
 * to device() is called again while the archive is written, so whatever that opener reads from
 * must still be there then. Refusals arrive as DeviceAccountExportException and are compared by
 * message through failureOf().
 */
#include "account_export_fixture.h"

#include "core/keyed_hash.h"
#include "data/services/account_export/account_export_archive_builder.h"
#include "data/services/account_export/account_export_file_saver.h"
#include "data/services/account_export/device_account_export_builder.h"
#include "data/services/account_export/device_account_export_exception.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <functional>

namespace {

// Carries both ids that the builder asks of a server body; the refusal cases below drop or change
// one of them. The tests expect these exact bytes back from the archive, so the key order here
// matters too.
const QByteArray serverComponent =
    R"({"parentFormatId":"pyrello-account-export-v1","formatId":"pyrello-account-export-server-v1","favorites":[1]})";

QDateTime at(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// Each photo's storage key opens as "JPEG" and the key.
std::unique_ptr<QIODevice> jpegOfKey(const QString &key)
{
    // For the one-letter keys used here this gives five bytes, such as "JPEGa", which agrees with
    // the declaredByteLength of 5 in device().
    return openBytes(QByteArray("JPEG") + key.toLatin1());
}

// A device supplement built by the real builder from a small snapshot with two
// photos ("b" before "a" in the rows) and the given issues.
DeviceAccountExportArtifact device(QDateTime capturedAt = at(1'800'000'000), QStringList issues = {},
                                   PhotoFileOpener openPhoto = jpegOfKey)
{
    DeviceAccountExportSnapshot snapshot;
    snapshot.capturedAtUtc = capturedAt;
    // Each allowlisted record name gets an entry, empty at first, so the snapshot lacks none of
    // them; appPreferences is then overwritten with one row.
    for (const QString &name : DeviceAccountExportBuilder::recordAllowlist().keys()) {
        snapshot.records[name] = {};
    }
    // The text "dark" is also a handle for later tests, which find it in the built JSON and
    // replace it to alter the supplement.
    snapshot.records[QStringLiteral("appPreferences")] = {
        {{QStringLiteral("localeCode"), QStringLiteral("hu")}, {QStringLiteral("themeMode"), QStringLiteral("dark")}}};
    // The rows go in as b, a while the archive is expected to list a before b, so an archive that
    // merely kept row order would fail the path order test.
    for (const char *id : {"b", "a"}) {
        snapshot.photos.push_back({.photoId = QString::fromLatin1(id),
                                   .logId = QStringLiteral("log-1"), .storageKey = QString::fromLatin1(id),
                                                           .declaredByteLength = 5, .width = 2, .height = 2,
                                                           .addedAtUtc = capturedAt});
    }
    snapshot.issues = issues;
    return DeviceAccountExportBuilder(std::move(openPhoto)).build(snapshot);
}

// One entry as read back from the zip. The numeric fields come from the local header; readZip()
// compares them with the central record separately.
struct ZipEntry
{
    QString name;
    QByteArray bytes;
    quint32 crc;
    quint16 flags, method, time, date, versionNeeded;
};

// Zip numbers are little-endian whatever the host is. There is no bounds check, so the caller must
// pass an offset with two bytes left after it.
quint16 u16(const QByteArray &zip, qsizetype at)
{
    return qFromLittleEndian<quint16>(zip.constData() + at);
}
quint32 u32(const QByteArray &zip, qsizetype at)
{
    return qFromLittleEndian<quint32>(zip.constData() + at);
}

// Reads the archive through its central directory and checks, field by field,
// that every central record agrees with its local header and holds the fixed values.
std::vector<ZipEntry> readZip(const QByteArray &zip)
{
    std::vector<ZipEntry> entries;
    // The end record is 22 bytes long when no comment follows it, so it can be found by counting
    // back from the end instead of searching for its signature. The array must hold at least those
    // 22 bytes.
    const qsizetype end = zip.size() - 22;
    EXPECT_EQ(u32(zip, end), 0x06054b50u);
    EXPECT_EQ(u16(zip, end + 20), 0) << "no archive comment";
    const quint16 count = u16(zip, end + 10);
    // The count for this disk and the count for the whole archive agree, since the archive is in
    // one part.
    EXPECT_EQ(u16(zip, end + 8), count);
    qsizetype central = u32(zip, end + 16);
    EXPECT_EQ(central + qsizetype(u32(zip, end + 12)), end) << "the directory ends where the end record starts";
    // Tracks where the next local header must start. The first must be at 0, so nothing may
    // precede the first entry.
    qsizetype expectedOffset = 0;
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(u32(zip, central), 0x02014b50u);
        EXPECT_EQ(u16(zip, central + 4), 20) << "made by";
        const quint16 nameLength = u16(zip, central + 28);
        EXPECT_EQ(u16(zip, central + 30), 0) << "extra";
        EXPECT_EQ(u16(zip, central + 32), 0) << "comment";
        EXPECT_EQ(u16(zip, central + 34), 0) << "disk";
        EXPECT_EQ(u16(zip, central + 36), 0) << "internal attributes";
        EXPECT_EQ(u32(zip, central + 38), 0x01A40000u) << "0644 << 16";
        const qsizetype local = u32(zip, central + 42);
        EXPECT_EQ(local, expectedOffset) << "entries follow each other in directory order";
        // Both headers hold the same run of fields, from version needed through name length, at
        // offset 6 in the central record and offset 4 in the local one. Comparing the 24 bytes at
        // once covers flags, method, time, date, CRC, both sizes and name length, which is why
        // values read from one header can stand for both.
        EXPECT_EQ(zip.mid(central + 6, 24), zip.mid(local + 4, 24)) << "local and central fields agree";
        EXPECT_EQ(u32(zip, local), 0x04034b50u);
        EXPECT_EQ(u16(zip, local + 28), 0) << "local extra";
        // This is the compressed size. It must equal the uncompressed size in the next field
        // because the entries are stored, and it then serves as the length of the data to cut out.
        const quint32 size = u32(zip, local + 18);
        EXPECT_EQ(u32(zip, local + 22), size) << "stored: sizes equal";
        // The name starts after the 46 fixed bytes of the central record, and the data after the
        // 30 fixed bytes of the local header plus the name. The values must follow the member
        // order of ZipEntry, where versionNeeded is last although it comes first in the header.
        ZipEntry entry{QString::fromUtf8(zip.mid(central + 46, nameLength)),
                       zip.mid(local + 30 + nameLength, size),
                       u32(zip, local + 14),
                       u16(zip, local + 6),
                       u16(zip, local + 8),
                       u16(zip, local + 10),
                       u16(zip, local + 12),
                       u16(zip, local + 4)};
        EXPECT_EQ(zip.mid(local + 30, nameLength), zip.mid(central + 46, nameLength));
        // With no extra field and no descriptor, the next header follows the data directly. For
        // manifest.json, whose name has 13 bytes, the second entry must start at 0 + 30 + 13 + the
        // manifest's size.
        expectedOffset = local + 30 + nameLength + size;
        central += 46 + nameLength;
        entries.push_back(entry);
    }
    // After the last entry the running offset must land on the start of the directory, so stray
    // bytes between the two would show here.
    EXPECT_EQ(expectedOffset, qsizetype(u32(zip, end + 16))) << "no data descriptors or gaps";
    return entries;
}

// Writes the whole archive and parses its first entry, relying on the manifest being first. The
// photos are read again on each call, so their opener must still deliver the described bytes.
nlohmann::json manifestOf(const AccountExportArchiveArtifact &archive)
{
    const QByteArray bytes = readZip(written(archive).bytes).front().bytes;
    return nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size());
}

// Runs the action and returns the message of its export exception, or "built" if nothing was
// thrown, so an input that is wrongly accepted shows up as a plain mismatch. Other exception types
// pass through and fail the test on their own.
QString failureOf(const std::function<void()> &build)
{
    try {
        build();
    } catch (const DeviceAccountExportException &error) {
        return error.message();
    }
    return QStringLiteral("built");
}

TEST(AccountExportArchiveTest, TheZipHoldsStoredEntriesInPathOrderWithFixedHeadersAndACanonicalManifest)
{
    const DeviceAccountExportArtifact supplement = device();
    const AccountExportArchiveArtifact archive = AccountExportArchiveBuilder().build(supplement, serverComponent);

    const WrittenArchive zip = written(archive);
    const std::vector<ZipEntry> entries = readZip(zip.bytes);
    QStringList names;
    for (const ZipEntry &entry : entries) {
        names.push_back(entry.name);
        EXPECT_EQ(entry.method, 0) << qPrintable(entry.name);
        // Bit 11 marks the name as UTF-8.
        EXPECT_EQ(entry.flags, 0x0800) << qPrintable(entry.name);
        EXPECT_EQ(entry.time, 0x0000) << qPrintable(entry.name);
        // The DOS date packs year since 1980, month and day as 7, 4 and 5 bits: 0x0021 is year 0,
        // month 1, day 1, thus 1980-01-01. A constant date keeps the export time out of the
        // headers.
        EXPECT_EQ(entry.date, 0x0021) << qPrintable(entry.name);
        EXPECT_EQ(entry.versionNeeded, 20) << qPrintable(entry.name);
    }
    // The manifest leads and the rest follow in path order: "device/device-supplement.json"
    // precedes "device/photos/" because d sorts before p.
    EXPECT_EQ(names, (QStringList{QStringLiteral("manifest.json"),
                         QStringLiteral("device/device-supplement.json"),
                                        QStringLiteral("device/photos/a.jpg"),
                                                       QStringLiteral("device/photos/b.jpg"),
                                                                      QStringLiteral("server/server-canonical.json")}));
    EXPECT_EQ(entries[1].bytes, supplement.jsonBytes);
    EXPECT_EQ(entries[2].bytes, QByteArray("JPEGa"));
    EXPECT_EQ(entries[4].bytes, serverComponent); // passed through byte for byte
    EXPECT_EQ(zip.sha256, sha256Hex(zip.bytes));
    EXPECT_EQ(zip.bytes.size(), archive.byteLength());
    EXPECT_EQ(archive.completeness, QStringLiteral("complete"));
    EXPECT_TRUE(archive.issues.isEmpty());

    // The expected manifest is assembled as text, not compared as parsed JSON, so that key order,
    // the absence of spaces and the final newline are checked as well.
    QByteArray expectedManifest = R"({"archiveFormat":"zip","completeness":"complete","files":[)";
    // Starts at 1 because the manifest does not list itself.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const ZipEntry &entry = entries[i];
        expectedManifest += (i > 1 ? "," : "")
                            + QStringLiteral(R"({"byteLength":%1,"mediaType":"%2","path":"%3","sha256":"%4"})")
                                                 .arg(entry.bytes.size())
                                                 .arg(entry.name.endsWith(QStringLiteral(".jpg"))
                                                      ? QStringLiteral("image/jpeg")
                                                      : QStringLiteral("application/json"))
                                                          .arg(entry.name, sha256Hex(entry.bytes))
                                                          .toUtf8();
    }
    // The time is the snapshot's capture time, not the clock at the moment of archiving:
    // 1'800'000'000 seconds is 2027-01-15T08:00:00Z.
    expectedManifest += R"(],"formatId":"pyrello-account-export-v1","generatedAtUtc":"2027-01-15T08:00:00.000Z",)"
                        R"("issues":[],"schemaVersion":1,"secretPolicy":"never-export"})"
                        "\n";
    EXPECT_EQ(entries[0].bytes, expectedManifest);
}

// Every entry's CRC-32 is that of its bytes: the supplement's too when its
// bytes were replaced after it was built, together with their digest.
TEST(AccountExportArchiveTest, EveryEntrysCrc32IsThatOfItsBytes)
{
    const DeviceAccountExportArtifact built = device();
    DeviceAccountExportArtifact replaced = built;
    // The replacement has the same length, so sizes stay put and just the checksum has to change.
    replaced.jsonBytes.replace("dark", "lite");
    // Without a fresh digest the builder would refuse the supplement as changed, and the CRC would
    // never be reached.
    replaced.sha256 = sha256Hex(replaced.jsonBytes);
    ASSERT_NE(replaced.jsonBytes, built.jsonBytes);
    // The cast gives both pointers the same const type, which the braced list needs to deduce its
    // element type.
    for (const DeviceAccountExportArtifact *supplement : {&built, static_cast<const DeviceAccountExportArtifact *>(&replaced)}) {
        const std::vector<ZipEntry> entries =
            readZip(written(AccountExportArchiveBuilder().build(*supplement, serverComponent)).bytes);
        ASSERT_EQ(entries.size(), 5u);
        EXPECT_EQ(entries[1].bytes, supplement->jsonBytes);
        for (const ZipEntry &entry : entries) {
            const auto *bytes = reinterpret_cast<const Bytef *>(entry.bytes.constData());
            EXPECT_EQ(entry.crc, quint32(crc32(0, bytes, uInt(entry.bytes.size())))) << qPrintable(entry.name);
        }
    }
}

// Has an independent zip reader judge the archive, so that a misreading shared by the writer and
// readZip() cannot go unnoticed.
TEST(AccountExportArchiveTest, PythonsZipfileReadsTheArchiveAndConfirmsEveryManifestDigest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("export.zip"));
    // Photo "a" spans several of the pieces photos are read and written in.
    QByteArray large(2 * photoPieceBytes + 3, '\0');
    // The fixed seed makes the bytes the same on each run. Only whole 32-bit words are filled: the
    // script puts the size at 2 * 1024 * 1024 + 3 = 2097155, which gives 524288 words and leaves
    // the last three bytes zero.
    QRandomGenerator(5).fillRange(reinterpret_cast<quint32 *>(large.data()), large.size() / 4);
    // The snapshot still declares 5 bytes for photo "a", while the script expects the full large
    // file, so the manifest must give the length actually read.
    const AccountExportArchiveArtifact archive = AccountExportArchiveBuilder().build(
        device(at(1'800'000'000), {},
               [large](const QString &key) { return key == QStringLiteral("a") ? openBytes(large) : jpegOfKey(key); }),
        serverComponent);
    writeAccountExportFile(path, [&](QIODevice &out) { archive.writeTo(out); });
    QFile file(path);
    EXPECT_EQ(file.size(), archive.byteLength());
    // Here testzip() reads each entry and verifies its CRC, and the loop over the manifest then
    // checks length and SHA-256. A failed assert ends Python with a nonzero exit code and its text
    // on standard error, which the test prints.
    const QString script = QStringLiteral(R"PY(
import hashlib, json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
infos = z.infolist()
for i in infos:
    assert i.compress_type == zipfile.ZIP_STORED, i.filename
    assert i.date_time == (1980, 1, 1, 0, 0, 0), i.date_time
    assert i.flag_bits & 0x800, i.flag_bits
    assert i.external_attr >> 16 == 0o644, oct(i.external_attr)
    assert i.create_version == 20 and i.extract_version == 20 and i.create_system == 0
    assert i.extra == b'' and i.comment == b''
names = [i.filename for i in infos]
assert names[0] == 'manifest.json' and names[1:] == sorted(names[1:]), names
manifest = json.loads(z.read('manifest.json'))
assert [f['path'] for f in manifest['files']] == names[1:]
for f in manifest['files']:
    data = z.read(f['path'])
    assert len(data) == f['byteLength'] and hashlib.sha256(data).hexdigest() == f['sha256'], f['path']
assert len(z.read('device/photos/a.jpg')) == 2 * 1024 * 1024 + 3
print(' '.join(names))
)PY");
    QProcess python;
    // With -c, the argument after the script becomes sys.argv[1], the archive's path.
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    // This is also false when the process could not start, so the test needs a python3 on the
    // search path.
    ASSERT_TRUE(python.waitForFinished(60'000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(python.readAllStandardOutput().trimmed(),
              "manifest.json device/device-supplement.json device/photos/a.jpg device/photos/b.jpg "
              "server/server-canonical.json");
}

// Exports the same snapshot captured 86461 seconds apart, one day and 61 seconds, so that both the
// date and the time of day differ.
TEST(AccountExportArchiveTest, TwoExportsOfTheSameDataDifferOnlyInTheirTime)
{
    const AccountExportArchiveBuilder builder;
    const std::vector<ZipEntry> first = readZip(written(builder.build(device(at(1'800'000'000)), serverComponent)).bytes);
    const std::vector<ZipEntry> second =
        readZip(written(builder.build(device(at(1'800'086'461)), serverComponent)).bytes);

    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].name, second[i].name);
        EXPECT_EQ(first[i].time, second[i].time);
        EXPECT_EQ(first[i].date, second[i].date);
        EXPECT_EQ(first[i].flags, second[i].flags);
        // Replaces either capture time with the same mark, so two supplements become equal if they
        // differ in nothing else.
        const auto timeless = [](QByteArray bytes) {
            return bytes.replace("2027-01-15T08:00:00.000Z", "T").replace("2027-01-16T08:01:01.000Z", "T");
        };
        // Photos and server bytes must match exactly, and the supplement after its times are
        // masked. The manifest at index 0 falls through both branches and is compared as JSON
        // after the loop.
        if (i != 0 && first[i].name != QStringLiteral("device/device-supplement.json")) {
            EXPECT_EQ(first[i].bytes, second[i].bytes) << qPrintable(first[i].name);
        } else if (i == 1) {
            EXPECT_EQ(timeless(first[i].bytes), timeless(second[i].bytes));
        }
    }
    nlohmann::json firstManifest = nlohmann::json::parse(first[0].bytes.toStdString());
    nlohmann::json secondManifest = nlohmann::json::parse(second[0].bytes.toStdString());
    EXPECT_EQ(secondManifest["generatedAtUtc"], "2027-01-16T08:01:01.000Z");
    for (nlohmann::json *manifest : {&firstManifest, &secondManifest}) {
        // The supplement is files[0], as the manifest leaves itself out. Its byteLength stays in
        // the comparison, which holds because both timestamps have the same width.
        manifest->erase("generatedAtUtc");
        (*manifest)["files"][0].erase("sha256"); // the supplement's digest follows its time
    }
    EXPECT_EQ(firstManifest, secondManifest);
}

// Passing no server bytes at all is a valid offline export. It differs from passing an empty
// array, which is refused for its size in the refusal test.
TEST(AccountExportArchiveTest, AnOfflineExportListsTheMissingServerPartOnlyInTheManifest)
{
    const DeviceAccountExportArtifact supplement =
        device(at(1'800'000'000), {QStringLiteral("offline-export-requested")});

    const AccountExportArchiveArtifact archive = AccountExportArchiveBuilder().build(supplement, std::nullopt);

    // The supplement's own issue comes first and the one found during archiving follows it.
    const QStringList issues{QStringLiteral("offline-export-requested"),
                                            QStringLiteral("server-component-unavailable")};
    EXPECT_EQ(archive.issues, issues);
    EXPECT_EQ(archive.completeness, QStringLiteral("incomplete"));
    const nlohmann::json manifest = manifestOf(archive);
    EXPECT_EQ(manifest["issues"].dump(), R"(["offline-export-requested","server-component-unavailable"])");
    EXPECT_EQ(manifest["completeness"], "incomplete");
    // The supplement and two photos remain.
    EXPECT_EQ(manifest["files"].size(), 3u);
    for (const ZipEntry &entry : readZip(written(archive).bytes)) {
        EXPECT_NE(entry.name, QStringLiteral("server/server-canonical.json"));
    }
    // The supplement was finished before archiving and its digest covers its bytes, so the issue
    // added later can appear only in the manifest.
    EXPECT_FALSE(supplement.jsonBytes.contains("server-component-unavailable"));
}

// Breaks one good input in a different way per case and compares the message. Cases with two
// faults pin the order of the checks: whichever message appears belongs to the check that speaks
// first.
TEST(AccountExportArchiveTest, EachRefusedInputFailsWithItsMessage)
{
    const QString serverFormat =
        QStringLiteral("Export component format does not match pyrello-account-export-server-v1.");
    const QString invalidJson = QStringLiteral("Export component contains invalid UTF-8 JSON: ");
    const QString invalidSize = QStringLiteral("Export component has an invalid size.");
    const QString unsafePaths = QStringLiteral("Archive paths must be unique and traversal-safe.");
    struct Case
    {
        const char *name;
        std::function<void(DeviceAccountExportArtifact &, std::optional<QByteArray> &)> breakIt;
        QString message; // a message ending in ": " is a prefix
    };
    const auto photoAt = [](const QString &archivePath) {
        return [archivePath](DeviceAccountExportArtifact &d, std::optional<QByteArray> &) {
            // The added photo comes with the digest of its content "x", leaving the path as what
            // should be refused.
            d.photos.push_back({archivePath, QStringLiteral("x"), 1, 0, sha256Hex(QByteArray("x"))});
        };
    };
    // Size is judged before content: a body of spaces one byte over the limit reports its size,
    // not bad JSON. In the cut-off case the text has 24 bytes, so byte 25 is the point where input
    // runs out; as that message is compared whole, quoting any of the text would fail the case.
    const std::vector<Case> cases{
        {"server body is an array", [](auto &, auto &s) { s = QByteArray("[]"); }, serverFormat},
        {"server body lacks parentFormatId",
         [](auto &, auto &s) { s = QByteArray(R"({"formatId":"pyrello-account-export-server-v1"})"); }, serverFormat},
        {"server body carries the device format",
         [](auto &, auto &s) {
             s = QByteArray(
                 R"({"formatId":"pyrello-account-export-device-v1","parentFormatId":"pyrello-account-export-v1"})");
         },
         serverFormat},
        {"server body is empty", [](auto &, auto &s) { s = QByteArray(); }, invalidSize},
        {"server body is over 32 MiB",
         [](auto &, auto &s) { s = QByteArray(AccountExportArchiveBuilder::maxComponentBytes + 1, ' '); }, invalidSize},
        {"server body is not UTF-8", [](auto &, auto &s) { s = QByteArray("{\"formatId\":\"\xff\"}"); }, invalidJson},
        {"server body is not JSON", [](auto &, auto &s) { s = QByteArray("{\"formatId\":"); }, invalidJson},
        {"server body is cut off inside a text, which the message does not quote",
         [](auto &, auto &s) { s = QByteArray("{\"formatId\":\"SECRET-7a1e"); },
         invalidJson + QStringLiteral("malformed at byte 25.")},
        {"device bytes changed after the build", [](auto &d, auto &) { d.jsonBytes.replace("dark", "lite"); },
         QStringLiteral("Device export digest changed before archive assembly.")},
        {"one device byte written in place",
         [](auto &d, auto &) { d.jsonBytes.data()[d.jsonBytes.indexOf("dark")] = 'D'; },
         QStringLiteral("Device export digest changed before archive assembly.")},
         {"completeness disagrees with the issues", [](auto &d, auto &) { d.issues = {QStringLiteral("x")}; },
          QStringLiteral("Device export completeness does not match its issues.")},
        // The digests are taken beside the format checks: the first check still speaks.
        {"device bytes changed and the server body is not JSON",
         [](auto &d, auto &s) {
             // The digest is left stale on purpose, and the body on the next line is cut short, so
             // two checks have something to report.
             d.jsonBytes.replace("dark", "lite");
             s = QByteArray("{\"formatId\":");
         },
         QStringLiteral("Device export digest changed before archive assembly.")},
        {"completeness disagrees and the server body is an array",
         [](auto &d, auto &s) {
             // The supplement still says it is complete, so a single listed issue contradicts it.
             d.issues = {QStringLiteral("x")};
             s = QByteArray("[]");
         },
         QStringLiteral("Device export completeness does not match its issues.")},
        {"server body is an array and the device bytes are no component",
         [](auto &d, auto &s) {
             d.jsonBytes = "[]";
             // Renewing the digest gets the altered device bytes past the digest check, so what
             // remains is the format of both parts, and the server's must be reported first.
             d.sha256 = sha256Hex(d.jsonBytes);
             s = QByteArray("[]");
         },
         serverFormat},
           {"duplicate photo path", photoAt(QStringLiteral("device/photos/a.jpg")), unsafePaths},
            {"dot-dot segment", photoAt(QStringLiteral("device/../a.jpg")), unsafePaths},
             {"dot segment", photoAt(QStringLiteral("device/./a.jpg")), unsafePaths},
              {"empty segment", photoAt(QStringLiteral("device//a.jpg")), unsafePaths},
               {"backslash", photoAt(QStringLiteral("device\\a.jpg")), unsafePaths},
                {"leading slash", photoAt(QStringLiteral("/a.jpg")), unsafePaths},
                 {"empty path", photoAt(QString()), unsafePaths},
               };
    const DeviceAccountExportArtifact good = device();
    for (const Case &c : cases) {
        // Each case works on its own copy. QByteArray shares its data until written to, and the
        // non-const data() detaches first, so even the in-place edit leaves the good supplement as
        // it was for the next case.
        DeviceAccountExportArtifact supplement = good;
        std::optional<QByteArray> server = serverComponent;
        c.breakIt(supplement, server);
        const QString message = failureOf([&] { AccountExportArchiveBuilder().build(supplement, server); });
        // Messages ending in ": " continue with parser detail, which is not pinned here.
        if (c.message.endsWith(QStringLiteral(": "))) {
            EXPECT_TRUE(message.startsWith(c.message)) << c.name << ": " << qPrintable(message);
        } else {
            EXPECT_EQ(message, c.message) << c.name;
        }
    }
}

// Uses the archive's real size as the limit: exactly that many bytes is accepted, one fewer is
// refused. The refusal comes from build(), so the size is known before anything is written.
TEST(AccountExportArchiveTest, TheZipLimitHoldsAtItsBoundary)
{
    const DeviceAccountExportArtifact supplement = device();
    const qint64 size = AccountExportArchiveBuilder().build(supplement, serverComponent).byteLength();

    const AccountExportArchiveArtifact largest = AccountExportArchiveBuilder(size).build(supplement, serverComponent);
    EXPECT_EQ(largest.byteLength(), size);
    EXPECT_EQ(written(largest).bytes.size(), size);
    EXPECT_EQ(failureOf([&] { AccountExportArchiveBuilder(size - 1).build(supplement, serverComponent); }),
              QStringLiteral("Account export ZIP exceeds the byte limit."));
}

// The archive reads each photo's file again as it writes it: a file whose
// bytes are no longer those the supplement described fails the save with the
// digest failure, after the manifest and the supplement are already written,
// and leaves no partial file (nor a temporary one) and any earlier file whole.
TEST(AccountExportArchiveTest, APhotoChangedBeforeTheArchiveIsWrittenFailsTheSaveAndLeavesNoFile)
{
    struct Case
    {
        const char *name;
        // An empty optional makes the opener return null, as for a file that cannot be opened; it
        // must end in the same digest message as changed bytes.
        std::optional<QByteArray> photoA; // the file of photo "a" when the archive is written
    };
    // The first case keeps the length at 5, so a length check alone would miss it. The grown file
    // begins with the original five bytes, so reading just the described length would miss that
    // one.
    const std::vector<Case> cases{
        {"other bytes of the same length", QByteArray("JPEGA")},
        {"grown", QByteArray("JPEGa and more")},
        {"cut", QByteArray("JPEG")},
        {"gone", std::nullopt},
    };
    for (const Case &c : cases) {
        for (const bool earlierFile : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (earlierFile ? ", over an earlier file" : ", no file before"));
            // The map is shared between the test and the opener kept by the archive, so a change
            // made after the build is what the archive reads when it is written.
            auto files = std::make_shared<QMap<QString, std::optional<QByteArray>>>();
            files->insert(QStringLiteral("a"), QByteArray("JPEGa"));
            files->insert(QStringLiteral("b"), QByteArray("JPEGb"));
            const AccountExportArchiveArtifact archive = AccountExportArchiveBuilder().build(
                device(at(1'800'000'000), {}, [files](const QString &key) -> std::unique_ptr<QIODevice> {
                    const std::optional<QByteArray> bytes = files->value(key);
                    return bytes ? openBytes(*bytes) : nullptr;
                }),
                serverComponent);
            // Must come after build() and before the save: earlier, the supplement would simply
            // describe the new bytes.
            files->insert(QStringLiteral("a"), c.photoA);
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString path = dir.filePath(QStringLiteral("export.zip"));
            // The inner scope closes the file, which flushes its content before the save runs
            // against the same path.
            if (earlierFile) {
                QFile earlier(path);
                ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
                earlier.write("earlier archive");
            }

            const QString message = failureOf(
                [&] { writeAccountExportFile(path, [&](QIODevice &out) { archive.writeTo(out); }); });

            EXPECT_EQ(message, QStringLiteral("Device photo digest changed before archive assembly."));
            // Hidden and system files are included so that a leftover temporary file would be
            // listed even under a dot name.
            const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
            if (earlierFile) {
                EXPECT_EQ(left, QStringList{QStringLiteral("export.zip")});
                QFile earlier(path);
                ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
                // The old content must survive unchanged, so a save may not truncate or replace
                // the target before all of the archive has been written.
                EXPECT_EQ(earlier.readAll(), QByteArray("earlier archive"));
            } else {
                EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
            }
        }
    }
}

} // namespace
