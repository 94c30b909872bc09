#include "account_export_fixture.h"

#include "core/keyed_hash.h"
#include "core/registry.h"
#include "data/services/account_export/account_export_archive_builder.h"
#include "data/services/account_export/account_export_file_saver.h"
#include "data/services/account_export/account_export_registration.h"
#include "data/services/account_export/device_account_export_builder.h"
#include "data/services/account_export/device_account_export_exception.h"
#include "data/services/account_export/device_account_export_service.h"
#include "data/services/account_export/sqlite_device_account_export_repository.h"
#include "data/services/cook_log_photos/managed_cook_log_photo_service.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <optional>
#include <set>
#include <string>

namespace {

// Every byte of a literal, the zero ones inside it included.
template<std::size_t size>
QByteArray bytesOf(const char (&text)[size])
{
    return QByteArray(text, qsizetype(size - 1));
}

// The exact bytes of an export: a change to how records, JSON or the ZIP are
// written must leave every archive a user gets byte for byte as it was.
class AccountExportBytesTest : public AccountExportFixture
{
protected:
    void SetUp() override
    {
        AccountExportFixture::SetUp();
        ASSERT_TRUE(_photoRoot.isValid());
        _photos = std::make_shared<ManagedCookLogPhotoService>(_photoRoot.path(), nullptr, clock,
                                                               std::make_shared<RandomUuidSource>());
        _registry.value<PyrelloDatabase>(database);
        _registry.value<Clock>(clock);
        _registry.value<CookLogPhotoService>(_photos);
        registerAccountExport(_registry);
    }

    void addPhotoFile(const QString &photoId, const QByteArray &bytes)
    {
        const QString key = QStringLiteral("cook_log_photos/log-1/") + photoId + QStringLiteral(".jpg");
        QDir(_photoRoot.path()).mkpath(QStringLiteral("cook_log_photos/log-1"));
        QFile file(*_photos->resolvePath(key));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        runTask(database->insert(CookLogPhotosCompanion{.photoId = photoId,
                                                        .logId = QStringLiteral("log-1"),
                                                        .storageKey = key,
                                                        .byteLength = qint64(bytes.size()),
                                                        .width = qint64(640),
                                                        .height = qint64(480),
                                                        .addedAtUtc = at(t0 + 11)}));
    }

    // Rows whose texts and JSON columns reach every corner of the writing:
    // keys that order differently as UTF-16 and as UTF-8 (a character beyond
    // U+FFFF against one in U+E000-U+FFFF), control characters, quotes and
    // backslashes, reals, integers past 64 bits, nulls and nested values.
    void seedTrickyRows()
    {
        seedEveryTable();
        addConflict(scope, QStringLiteral("event-tricky"),
                    QString::fromUtf8("{\"\xEF\xBF\xBD\":1,\"\xF0\x9F\x94\xA5\":2,\"\xEE\x80\x80\":3,\"~\":4,"
                                      "\"k\":\"first\",\"k\":\"last\","
                                      "\"big\":[18446744073709551616,-9223372036854775809,18446744073709551615,"
                                      "-9223372036854775808,123456789012345678901234567890],"
                                      "\"real\":[0.1,-2.5,1e300,1.5e-7,-0.0,100.0,3e0,18446744073709551616e0],"
                                      "\"text\":\"tab\\t nl\\n cr\\r bs\\b ff\\f nul\\u0000 us\\u001f del\\u007f"
                                      " quote\\\" backslash\\\\ slash\\/ \\ud83d\\ude00 \xC3\xA9\","
                                      "\"nested\":{\"z\":[{\"b\":null,\"a\":[]}],\"a\":{},\"m\":[true,false,null]}}"));
        for (const char *grillId : {"grill-\xF0\x9F\x94\xA5", "grill-\xEF\xBF\xBD", "grill-\xEE\x80\x80"}) {
            runTask(database->insert(GrillProfilesCompanion{.grillId = QString::fromUtf8(grillId),
                                                            .name = QString::fromUtf8("R\xC3\xA1" "cs \"\\\x01\x1F"),
                                                            .grillType = QStringLiteral("gas"),
                                                            .cookingZones = qint64(3),
                                                            .updatedAtUtc = at(t0 + 2)}));
        }
        runTask(database->insert(ShoppingListItemsCompanion{
            .itemId = QStringLiteral("item-2"),
            .recipeId = QStringLiteral("tarja"),
            .recipeTitleJson = QString::fromUtf8("{\"hu\":\"Tarja \\u00e9s \\\"k\xC3\xA9k\\\"\",\"en\":null,\"\\u0001\":[]}"),
            .recipeTitleFallbackLanguageCode = QStringLiteral("hu"),
            .rawText = QString::fromUtf8("2 \xC3\xA9s \xC2\xBD csomag\t\"f\xC5\x91szer\"\\\x7F"),
            .normalizedKey = QStringLiteral("fuszer"),
            .isManual = true,
            .isChecked = false,
            .addedAtUtc = at(t0 + 3),
            .updatedAtUtc = at(t0 + 4)}));
        addPhotoFile(QStringLiteral("photo-b"), bytesOf("\xFF\xD8\xFF\xE0 second photo"));
        addPhotoFile(QStringLiteral("photo-a"), bytesOf("\xFF\xD8\xFF\xE0 first photo\0\x01\x02"));
    }

    // Values stored other than as the app writes them: a text led by a byte
    // order mark, bytes that are not UTF-8, numbers in text columns, text and
    // reals in instant columns, years beyond four digits.
    void seedStoredValuesOfAnyKind()
    {
    runTask(database->transaction([](SqlExecutor &tx) {
            tx.execute("INSERT INTO cook_preflight_checks (recipe_id, item_key, is_checked, updated_at_utc) VALUES "
                       "(X'EFBBBF7231', 'safe-grill-area', 1, 1800000000), "
                       "(CAST(X'EFBBBF7232' AS TEXT), 'safe-grill-area', 0, '1800000001'), "
                       "(X'7233FF62C3', 'safe-grill-area', 1, 'later'), "
                       "('r4', 'safe-grill-area', 0, 1800000000.75), "
                       "(12345, 'safe-grill-area', 1, -62135596800), "
                       "('r6', 'safe-grill-area', 1, 300000000000), "
                       "('r7', 'safe-grill-area', 0, -1)",
                       {}, TableId::CookPreflightChecks);
            tx.execute("UPDATE shopping_list_items SET recipe_title_json = X'EFBBBF7B2261223A22FF227D'", {},
                       TableId::ShoppingListItems);
            tx.execute("UPDATE timing_plans SET recipe_title_json = CAST(X'EFBBBF5B315D' AS TEXT)", {},
                       TableId::TimingPlans);
            return 0;
        }));
    }

    // `count` shopping list items of long texts, added one second apart.
    void addItems(const QString &prefix, int count, const QString &titleJson)
    {
        std::vector<ShoppingListItemsCompanion> items;
        for (int i = 0; i < count; ++i) {
            items.push_back(ShoppingListItemsCompanion{
                .itemId = prefix + QString::number(i),
                .recipeId = QStringLiteral("tarja"),
                .recipeTitleJson = titleJson,
                .recipeTitleFallbackLanguageCode = QStringLiteral("hu"),
                .rawText = QString::fromUtf8("%1 dkg tarja \"v\xC3\xA9kony\"\t").arg(i).repeated(18),
                .normalizedKey = prefix + QString::number(i),
                .isManual = i % 3 == 0,
                .isChecked = i % 2 == 0,
                .addedAtUtc = at(t0 + i),
                .updatedAtUtc = at(t0 + i + 1)});
        }
        runTask(database->insertAll(std::move(items)));
    }

    // The supplement of the seeded device and the archive built from it.
    std::pair<DeviceAccountExportArtifact, AccountExportArchiveArtifact>
    exportArchive(std::optional<QByteArray> serverComponent, QSet<QString> issues)
    {
        DeviceAccountExportArtifact supplement =
            runTask(_registry.get<DeviceAccountExportService>()->build(scope, std::move(issues)));
        AccountExportArchiveArtifact archive =
            _registry.get<AccountExportArchiveBuilder>()->build(supplement, std::move(serverComponent));
        return {std::move(supplement), std::move(archive)};
    }

    Registry _registry;

private:
    QTemporaryDir _photoRoot;
    std::shared_ptr<ManagedCookLogPhotoService> _photos;
};

TEST_F(AccountExportBytesTest, TheArchiveAndItsSupplementKeepTheirExactBytes)
{
    seedTrickyRows();
    struct Case
    {
        const char *name;
        std::optional<QByteArray> server;
        QSet<QString> issues;
        const char *supplementSha256;
        const char *archiveSha256;
    };
    const QByteArray server =
        R"({"parentFormatId":"pyrello-account-export-v1","formatId":"pyrello-account-export-server-v1",)"
        R"("favorites":["tarja"],"n":1.5})";
    const std::vector<Case> cases{
        {"complete", server, {},
         "0b74907c04e1d9734ec272d9e4c8fd71c328210f72ce822fc3bad3546d4ab817",
         "9946607cfb0073d10f5635f7de0f347827953a7f2e4ae4afe7bb310071cab616"},
        {"offline", std::nullopt, {QStringLiteral("offline-export-requested")},
         "641d3aeeb471f3aefd1cfdeee97594ba63533104d5cbbdfdc8ffb0f506b4cd77",
         "eb6e0c995add348d47e58f5f01922d06ffd5283b613ef72c2a9f0e9600340ce5"},
    };
    for (const Case &c : cases) {
        const auto [supplement, archive] = exportArchive(c.server, c.issues);
        EXPECT_EQ(supplement.sha256.toStdString(), c.supplementSha256) << c.name << supplement.jsonBytes.toStdString();
        const WrittenArchive zip = written(archive);
        EXPECT_EQ(zip.sha256.toStdString(), c.archiveSha256) << c.name;
        EXPECT_EQ(zip.sha256, sha256Hex(zip.bytes)) << c.name;
        EXPECT_EQ(zip.bytes.size(), archive.byteLength()) << c.name;
    }
}

// Values stored other than as the app writes them (a text led by a byte
// order mark, bytes that are not UTF-8, numbers in text columns, text and
// reals in instant columns, years beyond four digits) read as they always did.
TEST_F(AccountExportBytesTest, StoredValuesOfAnyKindKeepTheirExactBytes)
{
    seedEveryTable();
    seedStoredValuesOfAnyKind();

    const DeviceAccountExportArtifact supplement =
        runTask(_registry.get<DeviceAccountExportService>()->build(scope, {}));

    EXPECT_EQ(supplement.sha256.toStdString(), "44f12ba5080bcb865018a2723d4d4ae144c582c98ea32c6e58cf19c0c2b62e72")
        << supplement.jsonBytes.toStdString();
}

// The texts of a snapshot moved into the supplement are given back to the
// system as they are joined: the document is the one a kept snapshot gives.
TEST_F(AccountExportBytesTest, ASupplementOfAMovedSnapshotIsThatOfAKeptOne)
{
    addItems(QStringLiteral("bulk-"), 10'000, QStringLiteral(R"({"hu":"Tarja"})"));
    const DeviceAccountExportBuilder builder([](const QString &) { return nullptr; });
    DeviceAccountExportSnapshot snapshot =
        runTask(SqliteDeviceAccountExportRepository(database, clock).capture(scope));

    const QByteArray kept = builder.build(snapshot).jsonBytes;
    const QByteArray moved = builder.build(std::move(snapshot)).jsonBytes;

    ASSERT_GT(kept.size(), 3 * (2 << 20));
    EXPECT_TRUE(moved == kept);
}

// A large archive is written to its file in parts, each handed to the disk as
// it is written: the file holds the bytes the archive writes to memory, and
// the digest the writing gives is theirs. Written without its digest, the
// file holds the same bytes.
TEST_F(AccountExportBytesTest, AnArchiveWrittenToItsFileIsTheOneWrittenToMemory)
{
    addItems(QStringLiteral("bulk-"), 10'000, QStringLiteral(R"({"hu":"Tarja"})"));
    const auto exported = exportArchive(std::nullopt, {});
    const AccountExportArchiveArtifact &archive = exported.second;
    ASSERT_GT(exported.first.jsonBytes.size(), 6 << 20);
    const QByteArray inMemory = written(archive).bytes;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const bool withDigest : {true, false}) {
        SCOPED_TRACE(withDigest ? "with its digest" : "without its digest");
        const QString path = dir.filePath(withDigest ? QStringLiteral("digest.zip") : QStringLiteral("plain.zip"));
        QString digest;
        writeAccountExportFile(path, [&](QIODevice &out) {
            if (withDigest) {
                digest = archive.writeTo(out);
            } else {
                archive.writeWithoutDigestTo(out);
            }
        });

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes == inMemory);
        EXPECT_EQ(digest, withDigest ? sha256Hex(bytes) : QString());
    }
}

// A large table's texts are written on another thread while its rows are
// read: every text, and the failure of a broken JSON column early or late in
// the rows, is the same as when one thread does both.
TEST_F(AccountExportBytesTest, TextsWrittenWhileTheRowsAreReadAreThoseOfOneThread)
{
    seedTrickyRows();
    seedStoredValuesOfAnyKind();
    const auto capture = [&](qint64 rowsWorthAThread) {
        return SqliteDeviceAccountExportRepository(database, clock, rowsWorthAThread).capture(scope);
    };
    // Enough rows for many tapes, more than the reader may hand over unread,
    // and a row longer than a tape's room.
    addItems(QStringLiteral("bulk-"), 10'000, QStringLiteral(R"({"hu":"Tarja","en":"Pork neck"})"));
    runTask(database->transaction([](SqlExecutor &tx) {
        tx.execute("UPDATE shopping_list_items SET raw_text = raw_text || printf('%.*c', 600000, 'x') "
                   "WHERE item_id = 'bulk-5000'",
                   {}, TableId::ShoppingListItems);
        return 0;
    }));
    {
        const DeviceAccountExportSnapshot alone = runTask(capture(std::numeric_limits<qint64>::max()));
        const DeviceAccountExportSnapshot beside = runTask(capture(0));
        ASSERT_EQ(alone.recordTexts.keys(), beside.recordTexts.keys());
        for (const QString &name : alone.recordTexts.keys()) {
            const DeviceExportRecordTexts &a = alone.recordTexts[name];
            const DeviceExportRecordTexts &b = beside.recordTexts[name];
            EXPECT_EQ(a.fields, b.fields) << qPrintable(name);
            EXPECT_EQ(a.texts, b.texts) << qPrintable(name);
            EXPECT_EQ(a.ends, b.ends) << qPrintable(name);
        }
        // Every bulk row reads back whole, the long one and those that
        // share a tape with it too.
        const DeviceExportRecordTexts &items = alone.recordTexts[QStringLiteral("shoppingListItems")];
        EXPECT_EQ(items.ends.size(), 10'002u);
        std::set<std::string> bulkIds;
        qsizetype begin = 0;
        for (const qsizetype end : items.ends) {
            const nlohmann::json record =
                nlohmann::json::parse(items.texts.constData() + begin, items.texts.constData() + end);
            const std::string id = record.at("itemId");
            if (id.starts_with("bulk-")) {
                bulkIds.insert(id);
                EXPECT_EQ(record.at("normalizedKey"), id);
            }
            if (id == "bulk-5000") {
                EXPECT_GT(record.at("rawText").get<std::string>().size(), 600'000u);
            }
            begin = end;
        }
        EXPECT_EQ(bulkIds.size(), 10'000u);
        EXPECT_EQ(alone.issues, beside.issues);
    }

    const QString broken = QStringLiteral(R"({"hu":)");
    for (const char *place : {"late", "early"}) {
        if (QByteArrayView(place) == "late") {
            addItems(QStringLiteral("broken-"), 1, broken);
        } else {
            runTask(database->transaction([](SqlExecutor &tx) {
                tx.execute("UPDATE shopping_list_items SET recipe_title_json = '{\"hu\":' WHERE rowid = "
                           "(SELECT MIN(rowid) FROM shopping_list_items)",
                           {}, TableId::ShoppingListItems);
                return 0;
            }));
        }
        const QString alone =
            expectThrows<DeviceAccountExportException>(capture(std::numeric_limits<qint64>::max())).message();
        EXPECT_TRUE(alone.startsWith(QStringLiteral("shoppingListItems.recipeTitleJson contains invalid JSON: ")))
            << place << ": " << qPrintable(alone);
        EXPECT_EQ(expectThrows<DeviceAccountExportException>(capture(0)).message(), alone) << place;
    }
}

} // namespace
