/*
 * Turns a device snapshot into one canonical JSON document, together with its SHA-256, its CRC-32
 * and a description of each readable photo file. Control runs through build: it checks names and
 * metadata, reads the photos for lengths and digests, brings each record list into canonical
 * texts, checks the limits, and then joins the document. The lists travel as one byte string with
 * end offsets, and the later steps work on views into those strings, so a string must stay
 * unchanged while its views are in use. The joining has two paths, one that grows the largest
 * suitable list into the document where it stands and one that appends to a new buffer while
 * another thread hashes it. Both give the same bytes, because size, order and punctuation are
 * settled before either begins.
 */
#include "data/services/account_export/device_account_export_builder.h"

#include "core/keyed_hash.h"
#include "data/services/account_export/account_export_archive_builder.h"
#include "data/services/account_export/canonical_export_json.h"
#include "data/services/account_export/device_account_export_exception.h"
#include "data/services/account_export/side_by_side.h"
#include "data/services/account_export/stored_zip_writer.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>

namespace {

// This list is not in the allowlist: build writes it from the photo metadata, and a snapshot that
// brings a list of this name is refused.
const QString photoRecordName = QStringLiteral("cookLogPhotos");

// How much of the document is joined before its digest takes it on.
constexpr qsizetype hashStepBytes = 1 << 20;

// Takes its own copy, so the caller's list keeps its order. The result has the ascending QString
// order in which QMap gives its keys, which lets field lists be compared with a plain `!=`.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// The callers go on as if the check had passed, so this must not return.
[[noreturn]] void failRecordFields(const QString &name)
{
    failDeviceExport(name + QStringLiteral(" fields are incomplete or contain extras."));
}

// Records given as maps in their canonical texts; each must have exactly
// `fields` when given.
DeviceExportRecordTexts recordTexts(const std::vector<DeviceExportRecord> &records, const QString &name,
                                    const QStringList *fields)
{
    // The texts stand back to back without separators, and `ends` holds the offset after each one.
    // For `{"a":1}` and `{"a":22}` the ends are 7 and 15, so the second record is bytes 7 to 14.
    // `inOrder` is not set here, which leaves it to sortedRecords to find out the order.
    DeviceExportRecordTexts texts;
    texts.ends.reserve(records.size());
    for (const DeviceExportRecord &record : records) {
        if (fields && record.keys() != *fields) { // QMap keeps its keys in ascending QString order
            failRecordFields(name);
        }
        appendCanonicalJson(texts.texts, record);
        texts.ends.push_back(texts.texts.size());
    }
    // Photo records come without `fields`, because their keys vary: byteLength and sha256 are
    // there only for a file that could be read.
    if (fields) {
        texts.fields = *fields;
    }
    return texts;
}

// The record texts of a list in their order in the list.
std::vector<QByteArrayView> recordViews(const DeviceExportRecordTexts &list)
{
    // The views point into `list.texts` and copy nothing, so they hold only until that text is
    // resized, moved or freed. Each record begins where the one before it ended, the first at 0.
    std::vector<QByteArrayView> records;
    records.reserve(list.ends.size());
    qsizetype begin = 0;
    for (const qsizetype end : list.ends) {
        records.emplace_back(list.texts.constData() + begin, end - begin);
        begin = end;
    }
    return records;
}

// The record texts of a list in ascending UTF-16 order; `moved` tells
// whether they had to be sorted (else they stand in their order in the list).
std::vector<QByteArrayView> sortedRecords(const DeviceExportRecordTexts &list, bool &moved)
{
    std::vector<QByteArrayView> records = recordViews(list);
    // Rows often come in their texts' order already (added over time, led by
    // their time of adding): their writer may have found that out, else one
    // pass does, or stops at the first pair out of order.
    moved = list.inOrder ? !*list.inOrder : !std::is_sorted(records.begin(), records.end(), isBeforeInUtf16Order);
    if (moved) {
        // An unstable sort is enough: records that compare equal are the same bytes, so their
        // order among themselves cannot show in the document.
        std::sort(records.begin(), records.end(), isBeforeInUtf16Order);
    }
    return records;
}

// `file` is null for a photo whose file could not be used. The record is still written then, with
// `available` false and without byteLength and sha256, so the document names the photo even where
// the archive has no file for it.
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
        // The measured length stands beside declaredByteLength, which stays as the metadata gave
        // it, so a reader of the document can see both when they differ.
        record.insert(QStringLiteral("byteLength"), file->byteLength);
        record.insert(QStringLiteral("sha256"), file->sha256);
    }
    return record;
}

} // namespace

// Gives null when the file cannot be opened, which build reports as a missing photo instead of
// failing. It opens unbuffered, since readPhotoPieces already reads large pieces into a buffer of
// its own.
std::unique_ptr<QIODevice> openPhotoFile(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return nullptr;
    }
    return file;
}

// Hands the source to `take` piece by piece, so memory stays at one buffer whatever the file's
// size. The view given to `take` holds only during that call, since the next read overwrites the
// buffer. False means a read error, and `take` may have had earlier pieces by then, so the caller
// must drop what it gathered. An empty source gives true without a call of `take`.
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

// The opener is used twice over: build calls it for each photo's digests, and the artifact carries
// a copy of it for reading the same storage keys again.
DeviceAccountExportBuilder::DeviceAccountExportBuilder(PhotoFileOpener openPhoto)
    : _openPhoto(std::move(openPhoto))
{
}

// Gives the record lists an export must have and the exact field names of each. The map is made
// once, at the first call, and shared from then on. A field added to or dropped from a captured
// list must change here too, or build refuses the snapshot.
const QMap<QString, QStringList> &DeviceAccountExportBuilder::recordAllowlist()
{
    static const QMap<QString, QStringList> allowlist = [] {
        // Shared by two lists, which differ only in the owner they add: sessionId for a running
        // cook, logId for a logged one.
        const QStringList probeSample{QStringLiteral("channelKeyHash"),
            QStringLiteral("providerId"),
                QStringLiteral("transport"),
                    QStringLiteral("kind"),
                                   QStringLiteral("temperatureMilliCelsius"),
                                                  QStringLiteral("sampleBucketUtc"),
                                                                 QStringLiteral("measuredAtUtc"),
                                                                                QStringLiteral("receivedAtUtc")};
        // Shared by activeCookSessions and cookLogEntries, so a change here alters the required
        // fields of both.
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
        // The lists above are written in reading order, but build compares them with sorted keys.
        // The sessionId added last to the probe samples, for example, ends up between
        // sampleBucketUtc and temperatureMilliCelsius. Without this step, complete records would
        // be refused.
        for (QStringList &names : fields) {
            names = sorted(names);
        }
        return fields;
    }();
    return allowlist;
}

// Takes the snapshot by value, so a caller that moves it in leaves this call as the only holder of
// the record texts. That is what allows the document to be made in place further down; with a
// copied snapshot the result is the same, through the path that joins into a new buffer.
DeviceAccountExportArtifact DeviceAccountExportBuilder::build(DeviceAccountExportSnapshot snapshot) const
{
    const QMap<QString, QStringList> &allowlist = recordAllowlist();
    // Each list may come as maps or as ready texts, but from just one of the two. A name present
    // in both appears twice after joining the keys and so fails the comparison, just as a missing
    // or unknown name does. Later lookups rely on this check.
    QStringList givenNames = snapshot.records.keys() + snapshot.recordTexts.keys();
    givenNames.sort();
    if (givenNames != allowlist.keys()) {
        failDeviceExport(QStringLiteral("Device export record allowlist is incomplete or contains extras."));
    }

    const QDateTime capturedAtUtc = snapshot.capturedAtUtc.toUTC();
    // The year is taken after the change to UTC: an instant at 00:30 on 1 January 2000 at UTC+1
    // still belongs to 1999 and is refused.
    if (!capturedAtUtc.isValid() || capturedAtUtc.date().year() < 2000) {
        failDeviceExport(QStringLiteral("Snapshot time must be a realistic UTC timestamp."));
    }

    // A set, because the same code may be given more than once or differ only in blanks around it;
    // each is listed once.
    QSet<QString> issues;
    for (const QString &code : snapshot.issues) {
        const QString trimmed = code.trimmed();
        if (trimmed.isEmpty()) {
            failDeviceExport(QStringLiteral("Export issue cannot be empty."));
        }
        issues.insert(trimmed);
    }

    std::vector<DeviceExportPhotoMetadata> photos = snapshot.photos;
    // Fixes the order of the photo files in the artifact, whatever order the snapshot had. The
    // comparison uses the IDs as given, before they are trimmed.
    std::stable_sort(photos.begin(), photos.end(), [](const auto &a, const auto &b) { return a.photoId < b.photoId; });
    // The pattern must match the whole ID, because the ID becomes a file name in the archive path.
    // An empty ID, `..` and `a/b` all fail, so a path cannot leave device/photos/.
    static const QRegularExpression safeSegment(QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9_-]+")));
    QSet<QString> photoIds;
    qint64 photoBytes = 0;
    std::vector<DeviceExportPhotoFile> files;
    QByteArray pieceBuffer;
    std::vector<DeviceExportRecord> photoRecords;
    for (const DeviceExportPhotoMetadata &photo : photos) {
        const QString photoId = photo.photoId.trimmed();
        // Uniqueness is checked on the trimmed ID, since two IDs that differ only in blanks would
        // get the same archive path.
        if (!safeSegment.match(photoId).hasMatch() || photoIds.contains(photoId)) {
            failDeviceExport(QStringLiteral("Photo IDs must be unique safe path segments."));
        }
        photoIds.insert(photoId);
        // Bad metadata stops the whole export, unlike a file that is missing or has another
        // length, which only adds an issue below.
        if (photo.logId.trimmed().isEmpty() || photo.declaredByteLength < 1 || photo.width < 1 || photo.height < 1) {
            failDeviceExport(QStringLiteral("Photo metadata is invalid for ") + photoId + QLatin1Char('.'));
        }
        const QString archivePath = QStringLiteral("device/photos/") + photoId + QStringLiteral(".jpg");
        // The file is read through one buffer for its length and digests;
        // its bytes are read again as the archive is written.
        StoredZipEntryDigest digest;
        // Stays false when the opener gives null, so a file that cannot be opened and one that
        // fails while being read take the same way below.
        bool readable = false;
        if (const std::unique_ptr<QIODevice> source = _openPhoto(photo.storageKey)) {
            readable = readPhotoPieces(*source, pieceBuffer, [&](QByteArrayView piece) {
                digest.add(piece);
                // Checked after each piece, so a huge file ends the export soon after it crosses
                // the limit and is not read to its end first. `photoBytes` holds only the finished
                // photos before this one; the current one counts through `digest.size()`.
                if (photoBytes + digest.size() > maxPhotoBytes) {
                    failDeviceExport(QStringLiteral("Device photo export exceeds the byte limit."));
                }
            });
        }
        const DeviceExportPhotoFile *file = nullptr;
        // An empty file counts as missing, too. After a read error the digest covers only part of
        // the file, so it is dropped and its bytes do not count towards the limit.
        if (!readable || digest.size() == 0) {
            issues.insert(QStringLiteral("cook-log-photo-missing:") + photoId);
        } else {
            photoBytes += digest.size();
            // The photo is still exported, with the length and digests that were measured; the
            // issue makes the export incomplete.
            if (digest.size() != photo.declaredByteLength) {
                issues.insert(QStringLiteral("cook-log-photo-length-mismatch:") + photoId);
            }
            files.push_back(
                DeviceExportPhotoFile{archivePath, photo.storageKey, digest.size(), digest.crc32(), digest.sha256Hex()});
            // Points into the vector, so it holds only until the next push_back, which may move
            // the elements. photoRecord uses it before that.
            file = &files.back();
        }
        photoRecords.push_back(photoRecord(photoId, photo, archivePath, file));
    }

    // Every list as canonical record texts: the captured ones as they are,
    // records given as maps written here.
    QStringList names = allowlist.keys();
    // The document needs its list names in ascending order, so the photo list must be sorted in:
    // it lands between cookLogEntries and cookLogProbeSamples.
    names.push_back(photoRecordName);
    names.sort();
    std::vector<DeviceExportRecordTexts> written;
    // `lists` keeps pointers to elements of `written`. Room for as many lists as there are names
    // means that emplace_back never moves them; without it, earlier pointers would dangle.
    written.reserve(std::size_t(names.size()));
    std::vector<const DeviceExportRecordTexts *> lists;
    // The captured texts this call alone holds, which nothing reads once joined.
    std::vector<bool> ownTexts;
    qint64 recordCount = 0;
    qsizetype recordBytes = 0;
    for (const QString &name : names) {
        const auto captured = snapshot.recordTexts.constFind(name);
        if (name == photoRecordName) {
            lists.push_back(&written.emplace_back(recordTexts(photoRecords, name, nullptr)));
        } else if (captured != snapshot.recordTexts.cend()) {
            // An empty list may leave its field names out, since it has no record they could
            // describe. The comparison looks at the names given beside the texts, in sorted order,
            // and does not read the texts themselves.
            if (!captured->ends.empty() && captured->fields != allowlist.value(name)) {
                failRecordFields(name);
            }
            // Points into the snapshot's map, so the map must not be changed or detached until the
            // document is joined.
            lists.push_back(&captured.value());
            ownTexts.resize(lists.size());
            // Both must be unshared. If another holder shares the map, it sees this very text
            // object, even when the byte array inside has only one reference.
            ownTexts.back() = snapshot.recordTexts.isDetached() && captured->texts.isDetached();
        } else {
            const QStringList fields = allowlist.value(name);
            // The lookup finds its list: the names were checked above, and this one is not among
            // the ready texts.
            lists.push_back(&written.emplace_back(recordTexts(snapshot.records.constFind(name).value(), name, &fields)));
        }
        // New elements are false, so lists written here are never picked for the joining in place.
        // For a captured list the size is already right and nothing changes.
        ownTexts.resize(lists.size());
        recordCount += qint64(lists.back()->ends.size());
        // A first estimate that leaves out the head and tail. The 5 covers two quotes, the colon
        // and the brackets; the record count covers the commas. For timingPlans with two records
        // of 300 bytes each it gives 600 + 2 + 11 + 5 = 618, just what the list takes with the
        // comma before its name.
        recordBytes += lists.back()->texts.size() + qsizetype(lists.back()->ends.size()) + name.size() + 5;
    }
    // The count includes the photo records, also those whose file is missing.
    if (recordCount > maxRecords) {
        failDeviceExport(QStringLiteral("Device export exceeds the record limit."));
    }
    const QString jsonTooLarge = QStringLiteral("Device export JSON exceeds the byte limit.");
    if (recordBytes > maxJsonBytes) {
        failDeviceExport(jsonTooLarge);
    }

    QStringList issueList(issues.begin(), issues.end());
    // A set gives its elements in no fixed order; sorting makes the same issues give the same
    // bytes.
    issueList.sort();
    const QString completeness = issueList.isEmpty() ? QStringLiteral("complete") : QStringLiteral("incomplete");

    // The document with its keys in canonical order, each list's records
    // sorted by their canonical text. Its size is known before it is joined.
    QByteArray head(R"({"completeness":)");
    appendJsonString(head, completeness.toUtf8());
    // These literals carry the key order by hand, on to the tail: recordCount comes before
    // records, and schemaVersion before scope. A new key must go in at its sorted place, or the
    // document is no longer canonical.
    head.append(R"(,"consistencyBoundary":"sqlite-read-transaction-plus-photo-validation",)"
                R"("formatId":"pyrello-account-export-device-v1","generatedAtUtc":)");
    appendJsonString(head, exportInstantText(capturedAtUtc).toUtf8());
    head.append(R"(,"issues":)");
    appendCanonicalJson(head, issueList);
    head.append(R"(,"parentFormatId":"pyrello-account-export-v1","recordCount":)");
    head.append(QByteArray::number(recordCount));
    head.append(R"(,"records":{)");
    // Closes the records map first and ends with the single line feed that also counts in the
    // document's size.
    const QByteArrayView tail(R"(},"schemaVersion":1,"scope":"device-supplement"})" "\n");
    std::vector<QByteArray> listNames;
    qsizetype documentBytes = head.size() + tail.size();
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Holds all that stands before a list's first record, such as `,"timingPlans":[`. The
        // first list has no comma, as it follows the opening brace directly.
        QByteArray &listName = listNames.emplace_back(i > 0 ? "," : "");
        appendJsonString(listName, names[i].toUtf8());
        listName.append(":[");
        const DeviceExportRecordTexts &list = *lists[std::size_t(i)];
        // Three records need two commas and an empty list needs none, so the maximum keeps an
        // empty list from counting -1. The last 1 is the closing bracket. This sum must match what
        // both joining paths write, byte for byte.
        documentBytes += listName.size() + list.texts.size() + std::max<qsizetype>(qsizetype(list.ends.size()) - 1, 0) + 1;
    }
    // The exact check, made before the document is joined, now with head, tail and punctuation.
    if (documentBytes > maxJsonBytes) {
        failDeviceExport(jsonTooLarge);
    }

    // Every list's records in order; `moved` tells the lists that had to be sorted.
    std::vector<std::vector<QByteArrayView>> sortedLists;
    std::vector<bool> movedLists;
    // A list known to be in order gets its views once it is known to need
    // them: not when it becomes the document in place (below).
    const auto knownInOrder = [&](std::size_t i) { return lists[i]->inOrder.value_or(false); };
    for (std::size_t i = 0; i < lists.size(); ++i) {
        bool moved = false;
        // A list known to be in order gets an empty placeholder, which keeps the indexes of
        // `sortedLists` and `lists` in step.
        sortedLists.push_back(knownInOrder(i) ? std::vector<QByteArrayView>() : sortedRecords(*lists[i], moved));
        movedLists.push_back(moved);
    }
    // Writes list `i` whole, with its name and brackets. It needs the views of that list, so it
    // must not run before the placeholders are filled below, nor for the list that becomes the
    // document.
    const auto appendList = [&](QByteArray &out, std::size_t i) {
        out.append(QByteArrayView(listNames[i]));
        const std::vector<QByteArrayView> &records = sortedLists[i];
        for (std::size_t r = 0; r < records.size(); ++r) {
            if (r > 0) {
                out.append(',');
            }
            out.append(records[r]);
        }
        out.append(']');
    };
    // The largest list this call alone holds whose records stand in order
    // becomes the document where it stands: its records move up to make
    // room for the commas between them and for what comes before them, and
    // the rest is written around them. No second text of the document's size
    // is made or faulted in.
    std::optional<std::size_t> inPlace;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        // The list must not be empty, since its last end is read below, and must not have needed
        // sorting, since moving records up keeps their order. Among lists of equal size the first
        // one is taken.
        if (ownTexts[i] && !movedLists[i] && !lists[i]->ends.empty()
            && (!inPlace || lists[i]->texts.size() > lists[*inPlace]->texts.size())) {
            inPlace = i;
        }
    }
    for (std::size_t i = 0; i < lists.size(); ++i) {
        // An empty `inPlace` differs from any index, so without a chosen list all the placeholders
        // are filled.
        if (knownInOrder(i) && i != inPlace) {
            sortedLists[i] = recordViews(*lists[i]);
        }
    }

    QByteArray jsonBytes;
    Sha256Stream digest;
    quint32 jsonCrc = 0;
    // The archive's own checks of the document, taken here beside its digest
    // (the archive takes them while the bytes are still these).
    std::exception_ptr formatFailure;
    // The format check takes longer than the CRC-32: it runs beside the
    // digest, and the CRC-32 after it.
    const auto checkFormat = [&] {
        try {
            // A failed check does not end the build here: the exception is kept and passed on in
            // the findings, beside the finished bytes. Exceptions of other types are not caught.
            AccountExportArchiveBuilder::checkDeviceComponent(jsonBytes);
        } catch (const DeviceAccountExportException &) {
            formatFailure = std::current_exception();
        }
    };
    // Reads the whole document, so it may run only once the last byte is in place.
    const auto takeCrc = [&] { jsonCrc = StoredZipWriter::crc32Of(jsonBytes); };
    if (inPlace) {
        const std::size_t k = *inPlace;
        // Gathers what precedes the chosen list's first record. This and `after` are finished
        // before the chosen text is touched.
        QByteArray before = head;
        for (std::size_t j = 0; j < k; ++j) {
            appendList(before, j);
        }
        before.append(QByteArrayView(listNames[k]));
        // Begins with the bracket that closes the chosen list, then takes the lists behind it and
        // the tail.
        QByteArray after("]");
        for (std::size_t j = k + 1; j < lists.size(); ++j) {
            appendList(after, j);
        }
        after.append(tail);
        // Held by this call alone (see ownTexts), and read by nothing else.
        auto &texts = const_cast<QByteArray &>(lists[k]->texts);
        const std::vector<qsizetype> &ends = lists[k]->ends;
        const auto count = qsizetype(ends.size());
        // Where the list's last record will end: the room before it, all its record bytes and one
        // comma fewer than records.
        const qsizetype listEnd = before.size() + ends.back() + count - 1;
        // May move the text to other memory, so views taken of this list earlier are no longer
        // valid; only `ends` is used for it from here on.
        texts.resize(listEnd + after.size());
        char *const data = texts.data();
        // From the last record to the first: each moves up by the room before
        // the list and its commas, onto bytes already moved on.
        for (qsizetype r = count - 1; r >= 0; --r) {
            const qsizetype start = r > 0 ? ends[std::size_t(r - 1)] : 0;
            // The `r` added is the number of commas before this record. With 10 bytes before the
            // list and ends of 7 and 15, the second record moves from 7 to 18 with its comma at
            // 17, then the first from 0 to 10. The list ends at 26, which is 10 + 15 + 1.
            const qsizetype to = before.size() + start + r;
            // Old and new place can overlap when a record is longer than its shift, which memcpy
            // does not allow.
            std::memmove(data + to, data + start, std::size_t(ends[std::size_t(r)] - start));
            if (r > 0) {
                data[to - 1] = ',';
            }
        }
        // Only now is the start of the buffer free: until the loop ended, it held records not yet
        // moved.
        std::memcpy(data, before.constData(), std::size_t(before.size()));
        std::memcpy(data + listEnd, after.constData(), std::size_t(after.size()));
        jsonBytes = std::move(texts);
        Q_ASSERT(jsonBytes.size() == documentBytes);
        // The two sides write different variables, digest and jsonCrc on one and formatFailure on
        // the other, so they need no lock.
        runSideBySide(
            [&] {
                digest.add(jsonBytes);
                takeCrc();
            },
            checkFormat);
    } else {
        // Its SHA-256 is taken on another thread a step behind the joining, over
        // the part joined so far: the text never moves, since it has its whole
        // size from the start.
        reserveLargeText(jsonBytes, documentBytes);
        // The hashing side reads through this pointer, because `jsonBytes` itself changes its size
        // while the other side appends. It stays valid only as long as no append outgrows the
        // reserved room, which is why `documentBytes` must be exact.
        const char *const document = jsonBytes.constData();
        std::mutex progress;
        std::condition_variable joined;
        // This and `done` are shared by the two sides and are read and written only under
        // `progress`.
        qsizetype joinedBytes = 0;
        bool done = false;
        const auto publish = [&](bool last) {
            {
                // The size is published after the bytes have been written. Passing through the
                // lock makes those bytes visible to the hashing side, not just their number.
                const std::lock_guard lock(progress);
                joinedBytes = jsonBytes.size();
                done = last;
            }
            joined.notify_one();
        };
        runSideBySide(
            [&] {
                jsonBytes.append(QByteArrayView(head));
                for (std::size_t i = 0; i < lists.size(); ++i) {
                    jsonBytes.append(QByteArrayView(listNames[i]));
                    const std::vector<QByteArrayView> &records = sortedLists[i];
                    qsizetype published = jsonBytes.size();
                    for (std::size_t r = 0; r < records.size(); ++r) {
                        if (r > 0) {
                            jsonBytes.append(',');
                        }
                        jsonBytes.append(records[r]);
                        // Waking the other side for each record would cost more than it gains.
                        // With records of 300,000 bytes it is woken after the fourth, at 1,200,003
                        // bytes with the commas. The count starts anew with each list, but short
                        // lists are not lost: the next publish covers everything joined so far.
                        if (jsonBytes.size() - published >= hashStepBytes) {
                            publish(false);
                            published = jsonBytes.size();
                        }
                    }
                    jsonBytes.append(']');
                }
                jsonBytes.append(tail);
                Q_ASSERT(jsonBytes.size() == documentBytes && jsonBytes.constData() == document);
                // Must follow the last append, and is the only call that sets `done`; without it
                // the hashing side would wait forever.
                publish(true);
                // The joining is done well before the digest.
                checkFormat();
            },
            [&] {
                qsizetype hashed = 0;
                for (;;) {
                    std::unique_lock lock(progress);
                    // The condition is tested before waiting, so a publish that came earlier is
                    // not missed, and a wake-up without new bytes just waits again.
                    joined.wait(lock, [&] { return done || joinedBytes > hashed; });
                    // Both values are copied under one lock, so `last` surely means that `until`
                    // is the full size.
                    const qsizetype until = joinedBytes;
                    const bool last = done;
                    // Hashing goes on without the lock, so the joining side is not held up. Bytes
                    // below `until` are not written again.
                    lock.unlock();
                    digest.add(QByteArrayView(document + hashed, until - hashed));
                    hashed = until;
                    if (last) {
                        // The CRC-32 reads `jsonBytes` itself, which is possible only here: after
                        // `done` nothing more is appended.
                        takeCrc();
                        return;
                    }
                }
            });
    }

    DeviceAccountExportArtifact artifact;
    artifact.generatedAtUtc = capturedAtUtc;
    artifact.sha256 = digest.hex();
    // Must come before the findings, which are built from the artifact's own bytes and digest; the
    // local `jsonBytes` is not to be used after this.
    artifact.jsonBytes = std::move(jsonBytes);
    artifact.findings = std::make_shared<const DeviceExportDocumentFindings>(
        DeviceExportDocumentFindings{artifact.jsonBytes, artifact.sha256, jsonCrc, formatFailure});
    artifact.photos = std::move(files);
    // The artifact holds paths, lengths and digests of the photos but not their bytes, so it needs
    // the opener to reach them later.
    artifact.openPhoto = _openPhoto;
    artifact.completeness = completeness;
    artifact.issues = issueList;
    return artifact;
}
