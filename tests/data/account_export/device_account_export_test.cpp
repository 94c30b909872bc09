/*
 * Runs the device export from stored rows and photos through capture and build to the finished
 * JSON, and on to the zip archive in one test. The fixture's database and clock are shared by the
 * seeding calls and the service, so rows must be inserted before the build runs. Checks on exact
 * output compare raw bytes, while checks on single fields go through a JSON parser. The last test
 * leaves the database out and exercises the canonical JSON encoder and decoder directly.
 */
#include "account_export_fixture.h"

#include "core/registry.h"
#include "core/keyed_hash.h"
#include "data/services/account_export/account_export_archive_builder.h"
#include "data/services/account_export/account_export_registration.h"
#include "data/services/account_export/canonical_export_json.h"
#include "data/services/account_export/device_account_export_builder.h"
#include "data/services/account_export/device_account_export_exception.h"
#include "data/services/account_export/device_account_export_service.h"
#include "data/services/account_export/sqlite_device_account_export_repository.h"
#include "data/services/cook_log_photos/managed_cook_log_photo_service.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace {

// The length is passed explicitly through the end pointer. Malformed text makes the parser throw,
// which fails the calling test.
nlohmann::json parse(const QByteArray &bytes)
{
    return nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size());
}

// nlohmann::json keeps object members in a sorted map, so the names come back in byte order
// whatever their order in the text. Expected lists must therefore be written alphabetically.
std::vector<std::string> keysOf(const nlohmann::json &object)
{
    std::vector<std::string> keys;
    for (const auto &[key, value] : object.items()) {
        keys.push_back(key);
    }
    return keys;
}

class DeviceAccountExportTest : public AccountExportFixture
{
protected:
    // Makes a new service on each call, bound to the fixture's database and clock, with photos
    // read through the fixture's opener.
    DeviceAccountExportService service()
    {
        return DeviceAccountExportService(std::make_shared<SqliteDeviceAccountExportRepository>(database, clock),
                                          photoOpener());
    }
};

TEST_F(DeviceAccountExportTest, AnEmptyDeviceGivesAllThirteenListsEmptyAndComplete)
{
    DeviceAccountExportService exporter = service();

    // Blanks around the scope do not make the build fail, unlike a scope made of blanks alone.
    const DeviceAccountExportArtifact artifact = runTask(exporter.build(QStringLiteral(" account-a "), {}));

    // The entire document as one text, so a change in key order, spacing, time format or the
    // closing line feed shows up. The cookLogPhotos list is present too, although the snapshot
    // carries photos apart from the table records.
    const QByteArray expected =
        R"({"completeness":"complete","consistencyBoundary":"sqlite-read-transaction-plus-photo-validation",)"
        R"("formatId":"pyrello-account-export-device-v1","generatedAtUtc":"2027-01-15T09:00:00.000Z","issues":[],)"
        R"("parentFormatId":"pyrello-account-export-v1","recordCount":0,"records":{"activeCookProbeSamples":[],)"
        R"("activeCookSessions":[],"activeCookTimers":[],"appPreferences":[],"cookLogEntries":[],"cookLogPhotos":[],)"
        R"("cookLogProbeSamples":[],"cookPreflightChecks":[],"grillEventConflicts":[],"grillEventStepChecks":[],)"
        R"("grillProfiles":[],"shoppingListItems":[],"timingPlans":[]},"schemaVersion":1,"scope":"device-supplement"})"
        "\n";
    EXPECT_EQ(artifact.jsonBytes, expected);
    // The hash covers the final line feed as well, so it is the hash of the exact bytes that are
    // handed out.
    EXPECT_EQ(artifact.sha256, sha256Hex(expected));
    EXPECT_EQ(artifact.completeness, QStringLiteral("complete"));
    EXPECT_TRUE(artifact.issues.isEmpty());
    EXPECT_TRUE(artifact.photos.empty());
    // One hour after t0, the time given to the seeded rows: the stamp is 09:00 while a session
    // started at 08:00.
    EXPECT_EQ(artifact.generatedAtUtc, at(t0 + 3600));
}

TEST_F(DeviceAccountExportTest, ASeededDeviceExportsEveryTableWithItsFieldsTheScopesRowsAndItsIssues)
{
    seedEveryTable();
    addPendingWork(scope, 3); // several rows in a queue raise its issue once
    addPendingWork(otherScope);
    // The name comes before the grills and z before a, so the output shown further down can only
    // match if the stored JSON is reordered at both levels.
    addConflict(scope, QStringLiteral("event-c"), QStringLiteral(R"({"name":"Party","grills":[{"z":1,"a":2}]})"));
    const QByteArray okBytes(100, 'j');
    // The four photos cover the possible outcomes. 100 bytes of 100 is a match, no content and
    // empty content both count as missing, and 50 bytes against 60 declared is exported with a
    // mismatch issue.
    addPhoto(QStringLiteral("p-ok"), 100, okBytes);
    addPhoto(QStringLiteral("p-gone"), 10, std::nullopt);
    addPhoto(QStringLiteral("p-empty"), 10, QByteArray());
    addPhoto(QStringLiteral("p-short"), 60, QByteArray(50, 's'));
    DeviceAccountExportService exporter = service();

    // The caller's two issues are merged with those found during capture. In the sorted result
    // each text stands once.
    const DeviceAccountExportArtifact artifact = runTask(
        exporter.build(scope, {QStringLiteral("offline-export-requested"), QStringLiteral("pending-favorite-sync")}));

    // Photo issues end in the photo's id, so two missing photos give two entries. The queue issues
    // have no such suffix and appear once however many rows wait.
    const QStringList issues{QStringLiteral("cook-log-photo-length-mismatch:p-short"),
        QStringLiteral("cook-log-photo-missing:p-empty"),
            QStringLiteral("cook-log-photo-missing:p-gone"),
                QStringLiteral("offline-export-requested"),
                    QStringLiteral("pending-account-profile-sync"),
                        QStringLiteral("pending-favorite-sync"),
                            QStringLiteral("pending-grill-event-sync"),
                                           QStringLiteral("pending-recipe-collection-sync"),
                                                          QStringLiteral("unresolved-grill-event-conflicts")};
    EXPECT_EQ(artifact.issues, issues);
    EXPECT_EQ(artifact.completeness, QStringLiteral("incomplete"));
    EXPECT_EQ(artifact.sha256, sha256Hex(artifact.jsonBytes));
    EXPECT_EQ(artifact.jsonBytes.count('\n'), 1); // compact, one final line feed
    EXPECT_TRUE(artifact.jsonBytes.endsWith('\n'));
    // The quotes around event-conflict matter: the issue "unresolved-grill-event-conflicts"
    // contains the same letters, and a search without quotes would find it.
    for (const char *never :
         {"accountScope", "singletonId", "step-account-b", "\"event-conflict\""}) { // no scope or other account
        EXPECT_FALSE(artifact.jsonBytes.contains(never)) << never;
    }

    const nlohmann::json document = parse(artifact.jsonBytes);
    // The document is const, so the index operator cannot add a missing key and requires that the
    // key exists. Use contains or at for keys that may be absent.
    const nlohmann::json &records = document["records"];
    // Lists the twelve tables whose rows have one fixed set of fields. cookLogPhotos is checked
    // separately, because its fields depend on whether the photo could be read.
    const std::map<std::string, std::vector<std::string>> fields{
        {"activeCookProbeSamples",
         {"channelKeyHash", "kind", "measuredAtUtc", "providerId", "receivedAtUtc", "sampleBucketUtc", "sessionId",
          "temperatureMilliCelsius", "transport"}},
        {"activeCookSessions",
         {"currentStepIndex", "dismissedCoachTipIds", "imageAssetName", "persistProbeHistory",
          "probeHistoryEnabledAtUtc", "recipeId", "sessionId", "sourceLocale", "startedAtUtc", "steps", "subtitle",
          "subtitleFallbackLanguageCode", "title", "titleFallbackLanguageCode", "updatedAtUtc"}},
        {"activeCookTimers",
         {"createdAtUtc", "deadlineUtc", "durationSeconds", "label", "sessionId", "stepIndex", "timerId"}},
        {"appPreferences", {"localeCode", "themeMode"}},
        {"cookLogEntries",
         {"completedAtUtc", "completedStepIndex", "imageAssetName", "logId", "notes", "rating", "recipeId",
          "sourceLocale", "startedAtUtc", "steps", "subtitle", "subtitleFallbackLanguageCode", "title",
          "titleFallbackLanguageCode"}},
        {"cookLogProbeSamples",
         {"channelKeyHash", "kind", "logId", "measuredAtUtc", "providerId", "receivedAtUtc", "sampleBucketUtc",
          "temperatureMilliCelsius", "transport"}},
        {"cookPreflightChecks", {"isChecked", "itemKey", "recipeId", "updatedAtUtc"}},
        {"grillEventConflicts", {"changedAtUtc", "eventId", "remoteDeleted", "remoteSnapshot", "remoteVersion"}},
        {"grillEventStepChecks", {"checkedAtUtc", "eventId", "stepKey"}},
        {"grillProfiles", {"cookingZones", "grillId", "grillType", "isPrimary", "name", "updatedAtUtc"}},
        {"shoppingListItems",
         {"addedAtUtc", "isChecked", "isManual", "itemId", "normalizedKey", "rawText", "recipeId", "recipeTitle",
          "recipeTitleFallbackLanguageCode", "updatedAtUtc"}},
        {"timingPlans",
         {"bufferMinutes", "cookingMaximumMinutes", "cookingMinutes", "grillHeatingMaximumMinutes",
          "grillHeatingMinutes", "preparationMaximumMinutes", "preparationMinutes", "recipeId", "recipeTitle",
          "recipeTitleFallbackLanguageCode", "reminderEnabled", "restingMaximumMinutes", "restingMinutes",
          "servingAtUtc", "updatedAtUtc"}},
    };
    for (const auto &[name, expected] : fields) {
        // ASSERT ends the test here if the list is empty, before the next line takes its first
        // element.
        ASSERT_EQ(records[name].size(), 1u) << name;
        EXPECT_EQ(keysOf(records[name][0]), expected) << name;
    }
    // Twelve tables plus cookLogPhotos. This catches a list that was added without an entry in the
    // map above.
    EXPECT_EQ(records.size(), 13u);

    const nlohmann::json &session = records["activeCookSessions"][0];
    // Flags must come out as JSON booleans and not as 0 or 1, and times as UTC text with three
    // decimals.
    EXPECT_EQ(session["persistProbeHistory"], true);
    EXPECT_EQ(session["startedAtUtc"], "2027-01-15T08:00:00.000Z");
    EXPECT_TRUE(session["imageAssetName"].is_null());
    EXPECT_EQ(session["subtitle"].dump(), R"({"a":null,"z":{"a":true,"b":[3,1,2]}})"); // keys sorted, lists kept
    EXPECT_EQ(session["dismissedCoachTipIds"].dump(), R"(["tip-2","tip-1"])");
    EXPECT_EQ(records["appPreferences"][0].dump(), R"({"localeCode":"hu","themeMode":"dark"})");
    EXPECT_EQ(records["cookPreflightChecks"][0]["isChecked"], false);
    // The parser undoes the escaping, so this shows that the accent, the quotes and the line feed
    // survive the way through the export.
    EXPECT_EQ(records["cookLogEntries"][0]["notes"], "Jó \"lett\"\n");
    // Stands for -1.5 degrees. The value stays a whole number of thousandths, so no rounding
    // enters the export.
    EXPECT_EQ(records["cookLogProbeSamples"][0]["temperatureMilliCelsius"], -1500);
    EXPECT_EQ(records["grillEventStepChecks"][0]["stepKey"], "step-account-a");
    // The stored text is embedded as a real JSON object. Were it exported as a string, its quotes
    // would appear escaped here.
    EXPECT_EQ(records["grillEventConflicts"][0].dump(),
              R"({"changedAtUtc":"2027-01-15T08:00:05.000Z","eventId":"event-c","remoteDeleted":false,)"
              R"("remoteSnapshot":{"grills":[{"a":2,"z":1}],"name":"Party"},"remoteVersion":3})");

    const nlohmann::json &photos = records["cookLogPhotos"];
    ASSERT_EQ(photos.size(), 4u);
    nlohmann::json byId;
    for (const auto &photo : photos) {
        // Records are ordered by their canonical text and not by insertion, so photos are looked
        // up by id. byId starts as null and becomes an object on the first assignment.
        byId[photo["photoId"].get<std::string>()] = photo;
    }
    EXPECT_EQ(byId["p-ok"].dump(),
              R"({"addedAtUtc":"2027-01-15T08:00:09.000Z","archivePath":"device/photos/p-ok.jpg","available":true,)"
              R"("byteLength":100,"declaredByteLength":100,"height":30,"logId":"log-1","photoId":"p-ok","sha256":")"
                  + sha256Hex(okBytes).toStdString() + R"(","width":40})");
    // byteLength is the number of bytes actually read and declaredByteLength the stored figure.
    // Both are kept, so a reader can see the difference of 10.
    EXPECT_EQ(byId["p-short"]["byteLength"], 50);
    EXPECT_EQ(byId["p-short"]["declaredByteLength"], 60);
    // A missing photo keeps its record with available set to false, but gets no length or hash, as
    // there are no bytes to describe.
    for (const char *gone : {"p-gone", "p-empty"}) {
        EXPECT_EQ(byId[gone]["available"], false) << gone;
        EXPECT_FALSE(byId[gone].contains("byteLength")) << gone;
        EXPECT_FALSE(byId[gone].contains("sha256")) << gone;
    }
    // The two photos without content are counted as well, which gives 16.
    EXPECT_EQ(document["recordCount"], 12 + 4); // the photo records count too

    // Only photos with bytes are passed on for the archive, so four records lead to two entries.
    ASSERT_EQ(artifact.photos.size(), 2u);
    EXPECT_EQ(artifact.photos[0].archivePath, QStringLiteral("device/photos/p-ok.jpg"));
    EXPECT_EQ(artifact.photos[0].storageKey, QStringLiteral("p-ok.jpg"));
    EXPECT_EQ(artifact.photos[0].byteLength, okBytes.size());
    EXPECT_EQ(artifact.photos[0].sha256, sha256Hex(okBytes));
    EXPECT_EQ(artifact.photos[1].archivePath, QStringLiteral("device/photos/p-short.jpg"));
}

TEST_F(DeviceAccountExportTest, RecordListsAreSortedByTheirCanonicalText)
{
    for (const char *id : {"grill-b", "grill-a", "grill-c"}) {
        // The rows differ only in grillId. In the canonical text cookingZones comes first but is 1
        // in each row, so the id decides the order.
        runTask(database->insert(GrillProfilesCompanion{
            .grillId = QString::fromLatin1(id),
            .name = QStringLiteral("Grill"), .grillType = QStringLiteral("gas"), .cookingZones = qint64(1),
                                                                         .updatedAtUtc = at(t0)}));
    }
    DeviceAccountExportService exporter = service();

    const nlohmann::json document = parse(runTask(exporter.build(scope, {})).jsonBytes);

    std::vector<std::string> order;
    for (const auto &grill : document["records"]["grillProfiles"]) {
        order.push_back(grill["grillId"]);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"grill-a", "grill-b", "grill-c"}));
}

TEST_F(DeviceAccountExportTest, AStoredJsonColumnKeepsIntegersPastThe64BitRangeAsTheyAre)
{
    // The first number is 2^64, one above the largest unsigned 64-bit value, and the second is one
    // below the smallest signed one. Passing through a double would turn the first into
    // 1.8446744073709552e+19.
    addConflict(scope, QStringLiteral("event-big"),
                QStringLiteral(R"({"a":18446744073709551616,"b":-9223372036854775809,"c":[1,2.5]})"));
    DeviceAccountExportService exporter = service();

    const QByteArray json = runTask(exporter.build(scope, {})).jsonBytes;

    // Compares the raw bytes, because the parser used in the other tests would itself turn
    // integers of this size into floating numbers.
    EXPECT_TRUE(json.contains(R"({"a":18446744073709551616,"b":-9223372036854775809,"c":[1,2.5]})"))
        << json.toStdString();
}

TEST_F(DeviceAccountExportTest, TheCaptureRefusesABlankScopeAndNamesABrokenJsonColumn)
{
    DeviceAccountExportService exporter = service();
    // The repository is also called directly, since it has to refuse a blank scope by itself and
    // not rely on the service in front of it.
    SqliteDeviceAccountExportRepository repository(database, clock);
    EXPECT_EQ(expectThrows<DeviceAccountExportException>(exporter.build(QStringLiteral("  "), {})).message(),
                                                         QStringLiteral("Account scope is required."));
    EXPECT_EQ(expectThrows<DeviceAccountExportException>(repository.capture(QString())).message(),
              QStringLiteral("Account scope is required."));

    // Only titleJson is cut short. The subtitle and steps columns hold valid JSON, so the message
    // has to name the right column.
    runTask(database->insert(CookLogEntriesCompanion{
        .logId = QStringLiteral("log-x"),
            .recipeId = QStringLiteral("tarja"),
                .titleJson = QStringLiteral("{\"hu\":"),
                    .titleFallbackLanguageCode = QStringLiteral("hu"),
                        .subtitleJson = QStringLiteral("{}"),
                            .subtitleFallbackLanguageCode = QStringLiteral("hu"), .stepsJson = QStringLiteral("[]"), .completedStepIndex = qint64(0),
                                                                   .startedAtUtc = at(t0), .completedAtUtc = at(t0)}));

    const QString message = expectThrows<DeviceAccountExportException>(exporter.build(scope, {})).message();
    // Only the start is compared, as the rest of the message is detail about the parse error.
    EXPECT_TRUE(message.startsWith(QStringLiteral("cookLogEntries.titleJson contains invalid JSON: ")))
                << qPrintable(message);
}

TEST_F(DeviceAccountExportTest, TheRegisteredServiceReadsPhotosThroughThePhotoServicesPaths)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    auto photos =
        std::make_shared<ManagedCookLogPhotoService>(root.path(), nullptr, clock, std::make_shared<RandomUuidSource>());
    const QString managedKey = QStringLiteral("cook_log_photos/log-1/p-managed.jpg");
    // Opening a file for writing does not create its folders, so they must exist first.
    QDir(root.path()).mkpath(QStringLiteral("cook_log_photos/log-1"));
    QFile file(*photos->resolvePath(managedKey));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("JPEG");
    // Closing flushes the buffered bytes. Without it the export could find an empty file and
    // report the photo as missing.
    file.close();
    seedEveryTable();
    // The second key climbs out of the root with "..". Such a photo is reported as missing and
    // doesn't stop the export of the other one.
    for (const auto &[id, key] :
         {std::pair{"p-managed", managedKey}, std::pair{"p-outside", QStringLiteral("../p.jpg")}}) {
        runTask(database->insert(CookLogPhotosCompanion{
            .photoId = QString::fromLatin1(id),
            .logId = QStringLiteral("log-1"), .storageKey = key, .byteLength = qint64(4), .width = qint64(1),
                                    .height = qint64(1), .addedAtUtc = at(t0)}));
    }
    // The fixture's photo opener plays no part here. Bytes can only be found through the photo
    // service placed in the registry, which is what this test is about.
    Registry registry;
    registry.value<PyrelloDatabase>(database);
    registry.value<Clock>(clock);
    registry.value<CookLogPhotoService>(photos);
    registerAccountExport(registry);

    const DeviceAccountExportArtifact supplement =
        runTask(registry.get<DeviceAccountExportService>()->build(scope, {}));
    // No server part is passed, so the archive is built from the device supplement alone and must
    // say so in its issues.
    const AccountExportArchiveArtifact archive =
        registry.get<AccountExportArchiveBuilder>()->build(supplement, std::nullopt);

    ASSERT_EQ(supplement.photos.size(), 1u);
    EXPECT_EQ(supplement.photos[0].byteLength, 4);
    EXPECT_EQ(supplement.issues, QStringList{QStringLiteral("cook-log-photo-missing:p-outside")});
    const QByteArray zip = written(archive).bytes;
    // The name and the content touch only if the entry is stored uncompressed and its local header
    // has no extra field, so the search checks both.
    EXPECT_TRUE(zip.contains("device/photos/p-managed.jpgJPEG")) << "the photo's bytes follow its local header's name";
    // The archive carries over the supplement's issue and adds its own for the absent server part.
    EXPECT_EQ(archive.issues, (QStringList{QStringLiteral("cook-log-photo-missing:p-outside"),
                                                          QStringLiteral("server-component-unavailable")}));
}

TEST(CanonicalExportJsonTest, KeysSortByUtf16CodeUnitsAtEveryDepthAndListsKeepTheirOrder)
{
    struct Case
    {
        QString json;
        std::string canonical;
    };
    // The written form decides a number's kind. Plain digits stay an integer of any size, while an
    // exponent makes it floating: 1e3 becomes 1000.0, and 18446744073709551616e0 becomes
    // 1.8446744073709552e+19.
    const std::vector<Case> cases{
        {QStringLiteral(R"({"b":1,"a":{"d":[{"y":1,"x":2}],"c":null}})"),
                        R"({"a":{"c":null,"d":[{"x":2,"y":1}]},"b":1})"},
         // U+1F600 is a surrogate pair (0xD83D …) and so sorts before U+FFFF, unlike in UTF-8 byte order.
         {QString::fromUtf8("{\"\xEF\xBF\xBF\":1,\"\xF0\x9F\x98\x80\":2,\"Z\":3,\"a\":4}"),
          "{\"Z\":3,\"a\":4,\"\xF0\x9F\x98\x80\":2,\"\xEF\xBF\xBF\":1}"},
         {QStringLiteral(R"([3,1.5,-0.25,1e3,"x",true])"), R"([3,1.5,-0.25,1000.0,"x",true])"},
         // Integers past the 64-bit range keep their digits.
         {QStringLiteral(R"({"big":18446744073709551616,"low":-9223372036854775809,"max":18446744073709551615,)"
                         R"("min":-9223372036854775808,"huge":-123456789012345678901234567890})"),
          R"({"big":18446744073709551616,"huge":-123456789012345678901234567890,"low":-9223372036854775809,)"
          R"("max":18446744073709551615,"min":-9223372036854775808})"},
         {QStringLiteral(R"([[18446744073709551616e0,1.8446744073709552e19,0.5]])"),
          R"([[1.8446744073709552e+19,1.8446744073709552e+19,0.5]])"},
        };
    for (const Case &c : cases) {
        // The second argument names the table and column for the error message if decoding fails.
        const QVariant value = decodeCanonicalExportJson(c.json, QStringLiteral("t.valueJson"));
        EXPECT_EQ(canonicalJsonText(value).toStdString(), c.canonical) << qPrintable(c.json);
        // Feeds the canonical text back in. For example, 1000.0 is read as a floating number again
        // and written as 1000.0.
        EXPECT_EQ(canonicalJsonText(decodeCanonicalExportJson(canonicalJsonText(value), QString())).toStdString(),
                  c.canonical); // the same value always gives the same text
    }
    // Returns the exception's message or a fixed text when nothing is thrown, so a refusal that
    // fails to happen shows up as a plain mismatch.
    const auto refusal = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const DeviceAccountExportException &error) {
            return error.message();
        }
        return QStringLiteral("no failure");
    };
    EXPECT_TRUE(refusal([] {
                    decodeCanonicalExportJson(QStringLiteral("[1,"), QStringLiteral("timingPlans.recipeTitleJson"));
                }).startsWith(QStringLiteral("timingPlans.recipeTitleJson contains invalid JSON: ")));
    // The byte array sits inside a list, so the type check has to reach nested values too.
    EXPECT_EQ(refusal([] { canonicalJsonText(QVariantList{QByteArray("x")}); }),
              QStringLiteral("Unsupported export value type: QByteArray."));
    // Manifest mode accepts fewer types than the record encoding, which writes times as UTC text.
    // The current time does no harm to repeatability, since the value is refused for its type.
    EXPECT_EQ(refusal([] {
                  encodeCanonicalJson(QVariantMap{{QStringLiteral("t"), QDateTime::currentDateTimeUtc()}},
                                                  CanonicalValues::Manifest);
              }),
              QStringLiteral("Unsupported archive manifest value: QDateTime."));
}

} // namespace
