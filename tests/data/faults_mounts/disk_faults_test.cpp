#include "data/cook_log/cook_log_store_fixture.h"
#include "data/cook_log/test_images.h"
#include "data/faults_mounts/small_file_system.h"
#include "data/favorites/scoped_store_test_support.h"
#include "support/utf8.h"

#include "core/clock.h"
#include "data/local/database_errors.h"
#include "data/local/shopping_list_table.h"
#include "data/repositories/sqlite_cook_log_photo_repository.h"
#include "data/repositories/sqlite_shopping_list_repository.h"
#include "data/repositories/temperature_probe_history_repository.h"
#include "data/services/cook_log_photos/managed_cook_log_photo_service.h"
#include "ui/cook_log/view_models/cook_log_detail_view_model.h"
#include "ui/settings/widgets/native_account_export_file_saver.h"
#include "ui/shopping/view_models/shopping_list_view_model.h"

#include <QDirIterator>
#include <QTest>

#include <sqlite3.h>

namespace {

constexpr qint64 fileSystemBytes = 4 * 1024 * 1024;

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file under `folder`, relative to it, in order.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.append(QDir(folder).relativeFilePath(it.next()));
    }
    files.sort();
    return files;
}

#define SKIP_WITHOUT_MOUNTS(fileSystem)                                                                          \
    if (!(fileSystem).isMounted()) {                                                                             \
        GTEST_SKIP() << "mounting needs the mount namespace ctest runs this in (tests/CMakeLists.txt)";           \
    }

// The shopping list's store and screen state over a database file on `path`.
struct ShoppingList
{
    explicit ShoppingList(const QString &path)
        : database(std::make_shared<PyrelloDatabase>(path))
        , store(std::make_shared<SqliteShoppingListRepository>(
              database, std::make_shared<ManualClock>(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC))))
        , list(store)
    {
        list.load();
    }

    QStringList shown()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return list.loadState() != LoadState::Loading; }, 10'000));
        QStringList texts;
        for (const ShoppingListEntry &entry : list.entries()) {
            texts.append(entry.rawText);
        }
        texts.sort();
        return texts;
    }

    std::shared_ptr<PyrelloDatabase> database;
    std::shared_ptr<SqliteShoppingListRepository> store;
    ShoppingListViewModel list;
};

// One transaction of `rows` manual lines of 400 characters each.
QCoro::Task<> addManyLines(PyrelloDatabase &database, int rows)
{
    return database.transaction([rows](SqlExecutor &tx) {
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        for (int i = 0; i < rows; ++i) {
            const QString text = QString::number(i).rightJustified(400, QLatin1Char('x'));
            tx.insert(ShoppingListItemRow{.itemId = SqliteShoppingListRepository::itemId(s("manual"), text),
                                          .recipeId = s("__manual__"),
                                          .recipeTitleJson = s("{}"),
                                          .recipeTitleFallbackLanguageCode = s("en"),
                                          .rawText = text,
                                          .normalizedKey = text,
                                          .isManual = true,
                                          .isChecked = false,
                                          .addedAtUtc = now,
                                          .updatedAtUtc = now});
        }
    });
}

QString integrityOf(const QString &path)
{
    sqlite3 *db = nullptr;
    QString result;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

// The database file on a small disk of its own.
class DatabaseOnSmallDiskTest : public ::testing::Test
{
protected:
    void SetUp() override { SKIP_WITHOUT_MOUNTS(disk); }

    SmallFileSystem disk{fileSystemBytes};
    const QString path = disk.filePath(s("pyrello.sqlite"));
};

} // namespace

// The disk fills up while a transaction writes: SQLite's "database or disk is
// full" reaches the caller, the transaction is rolled back whole, the screen's
// add reports a failure, and once there is room again the same run goes on.
// The file then holds exactly the committed lines and is sound.
TEST_F(DatabaseOnSmallDiskTest, AFullDiskFailsTheTransactionAndKeepsEveryCommittedRow)
{
    {
        ShoppingList shopping(path);
        ASSERT_EQ(runTask(shopping.list.addManualItem(s("Charcoal"))), ShoppingListAddResult::Added);
        ASSERT_TRUE(disk.fill());

        const DatabaseError full = expectThrows<DatabaseError>(addManyLines(*shopping.database, 2000));
        EXPECT_EQ(full.primaryCode(), SQLITE_FULL);
        EXPECT_EQ(full.message(), s("database or disk is full"));
        EXPECT_EQ(runTask(shopping.list.addManualItem(s("Tongs"))), ShoppingListAddResult::Failed);
        EXPECT_EQ(shopping.shown(), QStringList{s("Charcoal")});

        ASSERT_TRUE(disk.makeRoom());
        EXPECT_EQ(runTask(shopping.list.addManualItem(s("Tongs"))), ShoppingListAddResult::Added);
        runTask(shopping.database->close());
    }

    EXPECT_EQ(integrityOf(path), s("ok"));
    ShoppingList reopened(path);
    EXPECT_EQ(reopened.shown(), (QStringList{s("Charcoal"), s("Tongs")}));
    runTask(reopened.database->close());
}

// The database file turns read-only while the app runs: what the app writes
// through the file it has open still lands, and when it opens the file again
// it reads everything and refuses each write with a failure the screen shows.
TEST_F(DatabaseOnSmallDiskTest, AFileTurnedReadOnlyKeepsEverySavedRowAndRefusesNewWrites)
{
    {
        ShoppingList shopping(path);
        ASSERT_EQ(runTask(shopping.list.addManualItem(s("Charcoal"))), ShoppingListAddResult::Added);
        ASSERT_TRUE(disk.makeFileReadOnly(path));
        EXPECT_EQ(runTask(shopping.list.addManualItem(s("Tongs"))), ShoppingListAddResult::Added);
        runTask(shopping.database->close());
    }

    ShoppingList reopened(path);
    EXPECT_EQ(reopened.shown(), (QStringList{s("Charcoal"), s("Tongs")}));
    EXPECT_EQ(runTask(reopened.list.addManualItem(s("Foil"))), ShoppingListAddResult::Failed);
    const DatabaseError refused = expectThrows<DatabaseError>(reopened.store->addManualItem(s("Foil")));
    EXPECT_EQ(refused.primaryCode(), SQLITE_READONLY);
    EXPECT_EQ(reopened.shown(), (QStringList{s("Charcoal"), s("Tongs")}));
    runTask(reopened.database->close());
    EXPECT_EQ(integrityOf(path), s("ok"));
}

namespace {

class QueuedPicker final : public CookLogImagePicker
{
public:
    QCoro::Task<std::optional<QString>> pickImage() override
    {
        const std::optional<QString> picked = next;
        co_return picked;
    }
    std::optional<QString> next;
};

// A finished cook's page with its photo store on a small disk.
class PhotoOnFullDiskTest : public CookLogStoreTest
{
protected:
    void SetUp() override
    {
        CookLogStoreTest::SetUp();
        SKIP_WITHOUT_MOUNTS(disk);
        ASSERT_TRUE(_files.isValid());
        photos = std::make_shared<SqliteCookLogPhotoRepository>(database);
        service = std::make_shared<ManagedCookLogPhotoService>(disk.filePath(s("store")), picker,
                                                               std::make_shared<ManualClock>(at(t0)),
                                                               std::make_shared<SequentialUuidSource>(),
                                                               QStringLiteral(PYRELLO_PHOTOS_MODULE));
        picker->next = _files.filePath(s("picked.jpg"));
        QFile file(*picker->next);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test_images::encoded(640, 480, "JPG"));
    }

    SmallFileSystem disk{fileSystemBytes};
    std::shared_ptr<QueuedPicker> picker = std::make_shared<QueuedPicker>();
    std::shared_ptr<SqliteCookLogPhotoRepository> photos;
    std::shared_ptr<ManagedCookLogPhotoService> service;

private:
    QTemporaryDir _files;
};

} // namespace

// The disk fills up while a photo is written: the gallery tells of a storage
// failure, the earlier photo and its file stay as they were, and no part of
// the new file is left behind.
TEST_F(PhotoOnFullDiskTest, FailsThePhotoAndKeepsTheEarlierOne)
{
    addEntry(s("log-1"));
    CookLogDetailViewModel page(CookLogDetailDependencies{log, photos, service,
                                                          DisabledTemperatureProbeHistoryRepository::instance()},
                                s("log-1"));
    runTask(page.load());
    ASSERT_TRUE(runTask(page.addPhoto(CookLogPhotoSource::File)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.photos().size() == 1; }, 10'000));
    const CookLogPhoto earlier = page.photos().front();
    const QString earlierFile = *service->resolvePath(earlier.storageKey());
    const QByteArray earlierBytes = contentsOf(earlierFile);
    ASSERT_FALSE(earlierBytes.isEmpty());
    ASSERT_TRUE(disk.fill());

    EXPECT_FALSE(runTask(page.addPhoto(CookLogPhotoSource::File)));

    EXPECT_EQ(page.photoFailure(), CookLogPhotoActionFailure::Storage);
    EXPECT_FALSE(page.isPhotoBusy());
    ASSERT_EQ(page.photos().size(), 1u);
    EXPECT_EQ(page.photos().front().photoId(), earlier.photoId());
    EXPECT_EQ(runTask(photos->loadForLog(s("log-1"))).size(), 1u);
    EXPECT_EQ(contentsOf(earlierFile), earlierBytes);
    EXPECT_EQ(filesUnder(disk.filePath(s("store"))),
              QStringList{QDir(disk.filePath(s("store"))).relativeFilePath(earlierFile)});
}

// The disk fills up while the account export is saved over an earlier
// archive: the save fails (the settings card shows it as failed), the earlier
// archive stays byte for byte and no partial file is left beside it.
TEST(ExportOnFullDisk, FailsTheSaveAndKeepsTheEarlierArchive)
{
    SmallFileSystem disk(fileSystemBytes);
    SKIP_WITHOUT_MOUNTS(disk);
    const QString chosen = disk.filePath(s("archive.zip"));
    QFile earlier(chosen);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier archive");
    earlier.close();
    ASSERT_TRUE(disk.fill());
    NativeAccountExportFileSaver saver([&](QString) -> QCoro::Task<std::optional<QString>> { co_return chosen; });

    expectThrows<AccountExportFileSaveException>(saver.save([](QIODevice &out) { out.write(QByteArray(256 * 1024, 'z')); }, s("archive.zip")));

    EXPECT_EQ(contentsOf(chosen), QByteArray("earlier archive"));
    EXPECT_EQ(filesUnder(disk.filePath(QString())), (QStringList{s("archive.zip"), s("filler")}));
}
