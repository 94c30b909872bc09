/*
 * Checks the device export builder against snapshots made by hand in memory, with no database
 * behind them. Each test takes a snapshot with all record lists empty, changes it and looks at the
 * artifact or at the text of the exception. failureOf turns both outcomes into one string, so a
 * pass and a refusal are compared in the same way. Photo bytes come from a callback handed to the
 * builder, which lets a test choose their size per storage key and count the reads.
 */
#include "account_export_fixture.h"

#include "data/services/account_export/device_account_export_builder.h"
#include "data/services/account_export/device_account_export_exception.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// 2027-01-15 08:00:00 UTC. A fixed time keeps the output independent of the real clock, and it
// lies well after 2000, so the builder accepts it.
const QDateTime capturedAt = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

// Takes the table names from the builder's own allowlist, because a name too few or too many fails
// the build. A table added to the allowlist therefore turns up here by itself.
DeviceAccountExportSnapshot emptySnapshot()
{
    DeviceAccountExportSnapshot snapshot;
    snapshot.capturedAtUtc = capturedAt;
    for (const QString &name : DeviceAccountExportBuilder::recordAllowlist().keys()) {
        // A table without rows still needs its key, so an empty list is stored under it.
        snapshot.records[name] = {};
    }
    return snapshot;
}

// The id doubles as the storage key, so an opener can tell photos apart by key. The default length
// of 4 matches what fourBytes delivers and avoids a length mismatch.
DeviceExportPhotoMetadata photo(const QString &id, qint64 declared = 4)
{
    return DeviceExportPhotoMetadata{.photoId = id,
                                     .logId = QStringLiteral("log-1"), .storageKey = id, .declaredByteLength = declared,
                                                             .width = 1, .height = 1, .addedAtUtc = capturedAt};
}

// Holds exactly the four fields the builder expects for cookPreflightChecks. The number only makes
// the recipe id, and with it the record, distinct.
DeviceExportRecord preflightCheck(int n)
{
    return DeviceExportRecord{{QStringLiteral("recipeId"), QStringLiteral("recipe-%1").arg(n)},
                               {QStringLiteral("itemKey"), QStringLiteral("safe-grill-area")},
                                {QStringLiteral("isChecked"), true}, {QStringLiteral("updatedAtUtc"), capturedAt}};
}

// Every photo storage key opens as four bytes.
std::unique_ptr<QIODevice> fourBytes(const QString &)
{
    return openBytes(QByteArray("abcd"));
}

// Only the export exception becomes a string. Any other exception escapes and fails the test, so a
// crash in another layer can't pass for a refusal.
QString failureOf(const DeviceAccountExportBuilder &builder, const DeviceAccountExportSnapshot &snapshot)
{
    try {
        builder.build(snapshot);
    } catch (const DeviceAccountExportException &error) {
        return error.message();
    }
    return QStringLiteral("built");
}

TEST(DeviceAccountExportBuilderTest, EachBrokenRuleFailsWithItsMessage)
{
    struct Case
    {
        const char *name;
        // Runs on a snapshot that is valid and already holds photo p0. The photo cases replace
        // that list, while the others leave it in place.
        std::function<void(DeviceAccountExportSnapshot &)> breakIt;
        QString message;
    };
    const QString allowlist = QStringLiteral("Device export record allowlist is incomplete or contains extras.");
    const QString unsafeId = QStringLiteral("Photo IDs must be unique safe path segments.");
    const std::vector<Case> cases{
        {"missing record name", [](auto &s) { s.records.remove(QStringLiteral("timingPlans")); }, allowlist},
        {"extra record name", [](auto &s) { s.records[QStringLiteral("favorites")] = {}; }, allowlist},
        {"photo list given as a table", [](auto &s) { s.records[QStringLiteral("cookLogPhotos")] = {}; }, allowlist},
        {"clock before 2000",
         [](auto &s) { s.capturedAtUtc = QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC); },
         QStringLiteral("Snapshot time must be a realistic UTC timestamp.")},
         {"blank issue",
          [](auto &s) {
              // The first issue is valid, so the check has to reach the second one, which is blank
              // once trimmed.
              s.issues = {QStringLiteral("x"), QStringLiteral("  ")};
          },
          QStringLiteral("Export issue cannot be empty.")},
          {"photo id with a slash", [](auto &s) { s.photos = {photo(QStringLiteral("a/b"))}; }, unsafeId},
          {"photo id with a dot", [](auto &s) { s.photos = {photo(QStringLiteral("a.b"))}; }, unsafeId},
          {"photo id with a blank", [](auto &s) { s.photos = {photo(QStringLiteral("a b"))}; }, unsafeId},
          {"blank photo id", [](auto &s) { s.photos = {photo(QStringLiteral(" "))}; }, unsafeId},
          {"same trimmed photo id",
           [](auto &s) {
               // Uniqueness is judged after trimming: "p1" and " p1" are the same id.
               s.photos = {photo(QStringLiteral("p1")), photo(QStringLiteral(" p1"))};
           },
           unsafeId},
          {"blank log id",
           [](auto &s) {
               s.photos = {photo(QStringLiteral("p1"))};
               s.photos[0].logId = QStringLiteral(" ");
           },
           QStringLiteral("Photo metadata is invalid for p1.")},
           {"zero width",
            [](auto &s) {
                // The message is expected to name p2 without its blanks, so the id is trimmed
                // before it is reported.
                s.photos = {photo(QStringLiteral(" p2 "))};
                s.photos[0].width = 0;
            },
            QStringLiteral("Photo metadata is invalid for p2.")},
            {"zero declared length", [](auto &s) { s.photos = {photo(QStringLiteral("p3"), 0)}; },
             QStringLiteral("Photo metadata is invalid for p3.")},
             {"extra field",
              [](auto &s) {
                  DeviceExportRecord record = preflightCheck(1);
                  // A fifth field on top of the four allowed ones.
                  record.insert(QStringLiteral("accountScope"), QStringLiteral("a"));
                  s.records[QStringLiteral("cookPreflightChecks")] = {record};
              },
              QStringLiteral("cookPreflightChecks fields are incomplete or contain extras.")},
              {"missing field",
               [](auto &s) {
                   DeviceExportRecord record = preflightCheck(1);
                   record.remove(QStringLiteral("isChecked"));
                   s.records[QStringLiteral("cookPreflightChecks")] = {record};
               },
               QStringLiteral("cookPreflightChecks fields are incomplete or contain extras.")},
               {"value JSON cannot carry",
                [](auto &s) {
                    DeviceExportRecord record = preflightCheck(1);
                    // Replaces the value under an existing key. The set of fields stays complete,
                    // so the failure comes from the value's type and not from the field check.
                    record.insert(QStringLiteral("isChecked"), QByteArray("1"));
                    s.records[QStringLiteral("cookPreflightChecks")] = {record};
                },
                QStringLiteral("Unsupported export value type: QByteArray.")},
              };
    // Declared before the builder, whose callback holds a reference to it. All cases share one
    // builder, so the counter is reset before each build.
    int reads = 0;
    const DeviceAccountExportBuilder builder([&reads](const QString &key) {
        ++reads;
        return fourBytes(key);
    });
    for (const Case &c : cases) {
        DeviceAccountExportSnapshot snapshot = emptySnapshot();
        // Gives the builder a readable photo in every case that doesn't set its own list. Without
        // it, the zero reads expected below would prove nothing.
        snapshot.photos = {photo(QStringLiteral("p0"))};
        c.breakIt(snapshot);
        reads = 0;
        EXPECT_EQ(failureOf(builder, snapshot), c.message) << c.name;
        // Selects the three allowlist cases and the clock case. For the other failures the test
        // makes no demand on how many photos were read.
        if (c.message == allowlist || c.message.startsWith(QStringLiteral("Snapshot"))) {
            EXPECT_EQ(reads, 0) << c.name << ": no photo is read before the snapshot checks";
        }
    }
}

TEST(DeviceAccountExportBuilderTest, TheSameIssueFromCaptureAndCallerIsListedOnce)
{
    DeviceAccountExportSnapshot snapshot = emptySnapshot();
    // Three entries shrink to two: the first and third are equal once trimmed, and sorting puts
    // "offline" before "pending".
    snapshot.issues = {QStringLiteral("pending-favorite-sync"),
                                      QStringLiteral(" offline-export-requested"),
                                                     QStringLiteral("pending-favorite-sync ")};

    const DeviceAccountExportArtifact artifact = DeviceAccountExportBuilder(fourBytes).build(snapshot);

    EXPECT_EQ(artifact.issues,
              (QStringList{QStringLiteral("offline-export-requested"), QStringLiteral("pending-favorite-sync")}));
    EXPECT_TRUE(artifact.jsonBytes.contains(R"("issues":["offline-export-requested","pending-favorite-sync"])"));
}

TEST(DeviceAccountExportBuilderTest, LimitsHoldAtTheirBoundaries)
{
    const QString recordLimit = QStringLiteral("Device export exceeds the record limit.");
    const QString photoLimit = QStringLiteral("Device photo export exceeds the byte limit.");
    const QString jsonLimit = QStringLiteral("Device export JSON exceeds the byte limit.");

    { // records: photo records count with the table records
        DeviceAccountExportSnapshot snapshot = emptySnapshot();
        // A reference into the snapshot's map, so the rows pushed below land in the snapshot
        // itself.
        std::vector<DeviceExportRecord> &checks = snapshot.records[QStringLiteral("cookPreflightChecks")];
        for (int n = 0; n < 99'999; ++n) {
            checks.push_back(preflightCheck(n));
        }
        // 99,999 table rows plus this photo make exactly 100,000 records, the highest count that
        // passes.
        snapshot.photos = {photo(QStringLiteral("p1"))};
        const DeviceAccountExportBuilder builder(fourBytes);
        EXPECT_EQ(failureOf(builder, snapshot), QStringLiteral("built")) << "100,000 records";
        snapshot.photos.push_back(photo(QStringLiteral("p2")));
        EXPECT_EQ(failureOf(builder, snapshot), recordLimit) << "100,001 records";
    }
    { // photo bytes: exactly 128 MiB pass, one byte more fails
        // Half of 128 MiB is 67,108,864 bytes. Two photos of this size meet the limit exactly,
        // which works because the limit is an even number.
        const QByteArray half(DeviceAccountExportBuilder::maxPhotoBytes / 2, 'x');
        const DeviceAccountExportBuilder builder([&half](const QString &key) {
            return openBytes(key == QStringLiteral("tail") ? QByteArray(1, 'y') : half);
        });
        DeviceAccountExportSnapshot snapshot = emptySnapshot();
        // The declared lengths equal the real ones. Otherwise a mismatch issue would be raised and
        // the artifact would not be complete.
        snapshot.photos = {photo(QStringLiteral("a"), half.size()), photo(QStringLiteral("b"), half.size())};
        const DeviceAccountExportArtifact artifact = builder.build(snapshot);
        EXPECT_EQ(artifact.photos.size(), 2u);
        EXPECT_EQ(artifact.completeness, QStringLiteral("complete"));
        snapshot.photos.push_back(photo(QStringLiteral("tail"), 1));
        EXPECT_EQ(failureOf(builder, snapshot), photoLimit);
    }
    { // JSON: a document of exactly 32 MiB passes, one byte more fails
        const DeviceAccountExportBuilder builder(fourBytes);
        // Each padding character is plain ASCII that JSON doesn't escape, so one more character
        // makes the document exactly one byte longer.
        const auto withPadding = [](qsizetype length) {
            DeviceAccountExportSnapshot snapshot = emptySnapshot();
            snapshot.records[QStringLiteral("appPreferences")] = {
                DeviceExportRecord{{QStringLiteral("localeCode"), QString(length, QLatin1Char('p'))},
                                    {QStringLiteral("themeMode"), QStringLiteral("dark")}}};
            return snapshot;
        };
        // Measures everything except the padding, so the test keeps working when the document
        // gains or loses fields. With a base of 1,000 bytes, for example, the fill would be
        // 33,554,432 - 1,000 = 33,553,432 characters.
        const qsizetype base = builder.build(withPadding(0)).jsonBytes.size();
        const qsizetype fill = DeviceAccountExportBuilder::maxJsonBytes - base;
        EXPECT_EQ(builder.build(withPadding(fill)).jsonBytes.size(), DeviceAccountExportBuilder::maxJsonBytes);
        EXPECT_EQ(failureOf(builder, withPadding(fill + 1)), jsonLimit);
    }
}

} // namespace
