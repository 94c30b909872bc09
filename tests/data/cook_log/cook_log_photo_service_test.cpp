/*
 * Exercises the photo service on real folders and encoded pictures: picking a path, checking and
 * decoding the input, scaling it, writing a JPEG under a key, and resolving and deleting by key.
 * Each fixture test gets its own store root and a separate folder for inputs, so a listing of the
 * root shows no input files. The picker, clock and identifier source are shared with the service,
 * which makes keys and times predictable. The last fixture tests cover the cleaning on the store's
 * first use, with a gate and a held thread pool fixing the order of events.
 */
#include "test_images.h"

#include "core/clock.h"
#include "data/favorites/scoped_store_test_support.h"
#include "data/services/cook_log_photos/managed_cook_log_photo_service.h"
#include "support/file_modes.h"
#include "support/gate.h"
#include "support/task_helpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

namespace {

using Reason = CookLogPhotoFailureReason;

class FixedPicker final : public CookLogImagePicker
{
public:
    QCoro::Task<std::optional<QString>> pickImage() override
    {
        ++opened;
        const std::optional<QString> picked = path; // a member in co_return is moved from
        co_return picked;
    }

    std::optional<QString> path;
    int opened = 0;
};

// Keeps every thread of the global pool busy until released, so that work
// sent there waits.
class HeldPool
{
public:
    // Starts one blocking task per pool thread and returns once they have all started. With 4
    // threads it waits for 4 permits on _started; from then on new work finds no free thread.
    HeldPool()
        : _threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < _threads; ++i) {
            _holding.append(QtConcurrent::run([this] {
                _started.release();
                _released.acquire();
            }));
        }
        _started.acquire(_threads);
    }
    ~HeldPool() { release(); }

    void release()
    {
        // Gives only the permits not yet given: with 4 threads the first call releases 4 and a
        // second releases 0, so the destructor may follow an explicit release.
        _released.release(_threads - _releasedCount);
        _releasedCount = _threads;
        // The tasks use this object's semaphores, so they must end before it is destroyed.
        for (QFuture<void> &each : _holding) {
            each.waitForFinished();
        }
    }

private:
    int _threads = 0;
    int _releasedCount = 0;
    QSemaphore _started;
    QSemaphore _released;
    QList<QFuture<void>> _holding;
};

class ManagedCookLogPhotoServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_root.isValid());
        ASSERT_TRUE(_inputs.isValid());
        service = std::make_shared<ManagedCookLogPhotoService>(_root.path(), picker, clock, uuids,
                                                               QStringLiteral(PYRELLO_PHOTOS_MODULE));
    }

    QString input(const QString &name, const QByteArray &bytes)
    {
        const QString path = _inputs.filePath(name);
        QFile file(path);
        // Opening for writing empties an existing file, so a test can reuse a name such as p.jpg
        // in a loop. The file is closed, and its bytes flushed, when the function returns.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Takes the full route through the picker, unlike refusal, which hands the path straight to
    // storePicked.
    CookLogPhoto store(const QString &path, const QString &logId = QStringLiteral("log-1"))
    {
        picker->path = path;
        const auto photo = runTask(service->pickAndStore(logId, CookLogPhotoSource::File));
        EXPECT_TRUE(photo);
        // The fallback lets the test go on after the failed expectation. It is built on each call,
        // even when a photo is there, so the constructor must accept these values.
        return photo.value_or(CookLogPhoto(QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x"), 1, 1, 1, {}));
    }

    Reason refusal(const QString &path)
    {
        try {
            runTask(service->storePicked(QStringLiteral("log-1"), path));
        } catch (const CookLogPhotoException &error) {
            return error.reason();
        }
        ADD_FAILURE() << "stored";
        // Reached only if nothing was thrown. The recorded failure matters: a test that expects
        // Storage would otherwise pass.
        return Reason::Storage;
    }

    QByteArray stored(const CookLogPhoto &photo)
    {
        QFile file(service->resolvePath(photo.storageKey()).value_or(QString()));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QStringList filesInStore() const
    {
        QStringList files;
        // Hidden files are included, so a leftover with a leading dot would show; folders are not
        // listed, and the order is not fixed.
        QDirIterator it(_root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files.append(QDir(_root.path()).relativeFilePath(it.next()));
        }
        return files;
    }

    QString root() const { return _root.path(); }

    std::shared_ptr<FixedPicker> picker = std::make_shared<FixedPicker>();
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
    std::shared_ptr<SequentialUuidSource> uuids = std::make_shared<SequentialUuidSource>();
    std::shared_ptr<ManagedCookLogPhotoService> service;

private:
    QTemporaryDir _root;
    QTemporaryDir _inputs;
};

TEST_F(ManagedCookLogPhotoServiceTest, AStoredPhotoIsABaselineFullChromaJpegUnderItsKey)
{
    const CookLogPhoto photo = store(input(QStringLiteral("big.jpg"), test_images::encoded(4000, 3000, "JPG")),
                                     QStringLiteral("  abc "));

    // The folder comes from the entry id after trimming, the file name from the first identifier
    // of uuids.
    EXPECT_EQ(photo.storageKey(),
              QStringLiteral("cook_log_photos/ba7816bf8f01cfea414140de/00000000-0000-4000-8000-000000000001.jpg"));
    EXPECT_EQ(photo.logId(), QStringLiteral("abc"));
    EXPECT_EQ(photo.width(), 2000);
    EXPECT_EQ(photo.height(), 1500);
    EXPECT_EQ(photo.addedAt(), clock->nowUtc());
    const QByteArray jpeg = stored(photo);
    EXPECT_EQ(photo.byteLength(), jpeg.size());
    EXPECT_EQ(QImage::fromData(jpeg).size(), QSize(2000, 1500));
    const test_images::StartOfFrame frame = test_images::startOfFrame(jpeg);
    EXPECT_TRUE(frame.baseline);
    ASSERT_EQ(frame.components, 3);
    // 0x11 is a sampling factor of 1 both ways; the same value for the three components means that
    // colour keeps the full resolution.
    EXPECT_EQ(frame.sampling, (std::array<int, 3>{0x11, 0x11, 0x11}));
    EXPECT_EQ(filesInStore(), QStringList{photo.storageKey()}); // no ".part" left
}

// Whatever the umask, only the owner reads the store, its folders and its
// photos, and the app-data folder when the store makes it; a store an earlier
// run left readable to others is narrowed by the next photo.
TEST_F(ManagedCookLogPhotoServiceTest, OnlyTheOwnerReadsTheStoreAndItsPhotos)
{
    // Under this mask a plain new folder would be 0755 and a plain new file 0644, so 0700 and 0600
    // must come from the store itself.
    const Umask022 umask;
    ASSERT_TRUE(QDir(root()).removeRecursively()); // as on a first start
    const QString photos = QDir(root()).filePath(QStringLiteral("cook_log_photos"));
    const QString picture = input(QStringLiteral("p.jpg"), test_images::encoded(64, 48, "JPG"));

    // The first round checks folders the store creates; the chmod at its end makes the second
    // round check that an existing 0755 folder is narrowed to 0700.
    for (const char *logId : {"log-1", "log-2"}) {
        SCOPED_TRACE(logId);
        const QString photo = *service->resolvePath(store(picture, QString::fromLatin1(logId)).storageKey());

        EXPECT_EQ(fileMode(root()), 0700);
        EXPECT_EQ(fileMode(photos), 0700);
        EXPECT_EQ(fileMode(QFileInfo(photo).absolutePath()), 0700);
        EXPECT_EQ(fileMode(photo), 0600);
        ASSERT_EQ(::chmod(QFile::encodeName(photos).constData(), 0755), 0); // as an earlier run left it
    }
}

TEST_F(ManagedCookLogPhotoServiceTest, PngWebPAndJpegAreReadAndOnlyPicturesOver2000PixelsScaled)
{
    const struct
    {
        const char *format;
        QSize source;
        // The longer side decides the scale and the other is rounded: 3000 x 1000 gives 1000 *
        // 2000 / 3000 = 666.7, so 667; 30 x 2500 gives 30 * 0.8 = 24. A picture with no side over
        // 2000 keeps its size and is not enlarged.
        QSize stored;
    } cases[] = {{"PNG", {2001, 10}, {2000, 10}},
                 {"JPG", {2000, 2000}, {2000, 2000}},
                 {"JPG", {3000, 1000}, {2000, 667}}, // decoded at full size, then smoothed down
                 {"WEBP", {30, 2500}, {24, 2000}},
                 {"JPG", {640, 480}, {640, 480}}};
    for (const auto &c : cases) {
        // Named .jpg whatever it holds: the content decides the decoder.
        const CookLogPhoto photo = store(
            input(QStringLiteral("p.jpg"), test_images::encoded(c.source.width(), c.source.height(), c.format)));
        EXPECT_EQ(QSize(photo.width(), photo.height()), c.stored);
        EXPECT_EQ(QImage::fromData(stored(photo)).size(), c.stored);
    }
}

TEST_F(ManagedCookLogPhotoServiceTest, AQuarterTurnPortraitIsStoredUprightWithoutItsOrientationTag)
{
    // Stored sideways (wide) with orientation 6: shown turned clockwise. The
    // large one is scaled while it is decoded and turned afterwards.
    const struct
    {
        QSize source;
        // Width and height change places: 4000 x 2000 is limited to 2000 x 1000 and becomes 1000 x
        // 2000 once turned.
        QSize stored;
    } cases[] = {{{400, 200}, {200, 400}}, {{4000, 2000}, {1000, 2000}}};
    for (const auto &c : cases) {
        const QByteArray source =
            test_images::withExifOrientation(test_images::encoded(c.source.width(), c.source.height(), "JPG"), 6);

        const CookLogPhoto photo = store(input(QStringLiteral("portrait.jpg"), source));

        EXPECT_EQ(QSize(photo.width(), photo.height()), c.stored);
        const QByteArray jpeg = stored(photo);
        QBuffer buffer;
        buffer.setData(jpeg);
        QImageReader reader(&buffer);
        // The reader must not turn the picture itself: one still stored wide would then look
        // upright here and go unnoticed.
        reader.setAutoTransform(false);
        const QImage raw = reader.read();
        ASSERT_EQ(raw.size(), c.stored); // upright in its pixels
        EXPECT_EQ(reader.transformation(), QImageIOHandler::TransformationNone);
        // The red corner, top left before the turn, is now top right.
        EXPECT_GT(raw.pixelColor(raw.width() - 10, 10).red(), 180);
        EXPECT_LT(raw.pixelColor(10, 10).red(), 160);
        // The length is passed because the text contains zero bytes, at which a plain C string
        // would end.
        EXPECT_TRUE(jpeg.contains(QByteArray("Exif\0\0", 6)));
        EXPECT_TRUE(jpeg.contains(QByteArray("Pyr\0", 4))); // the other EXIF data stays
    }
}

TEST_F(ManagedCookLogPhotoServiceTest, TheInputIsCheckedBeforeAnythingIsStored)
{
    const QByteArray jpeg = test_images::encoded(64, 48, "JPG");
    const QString exact = input(QStringLiteral("exact.jpg"), jpeg);
    ASSERT_TRUE(QFile::resize(exact, ManagedCookLogPhotoService::maximumInputBytes)); // zeros after the picture
    const QString oneMore = input(QStringLiteral("one-more.jpg"), {});
    ASSERT_TRUE(QFile::resize(oneMore, ManagedCookLogPhotoService::maximumInputBytes + 1)); // sparse, never read

    EXPECT_EQ(store(exact).width(), 64);

    // Unsupported is for content not recognised as an accepted format, DecodeFailed for content
    // that starts as one but cannot be decoded. The file name does not help: the text file is
    // called .jpg and is still Unsupported.
    const struct
    {
        const char *what;
        QString path;
        Reason reason;
    } cases[] = {
        {"one byte over 25 MiB", oneMore, Reason::TooLarge},
        {"empty", input(QStringLiteral("empty.jpg"), {}), Reason::Unsupported},
        {"11 bytes", input(QStringLiteral("short.jpg"), jpeg.left(11)), Reason::Unsupported},
        {"text named .jpg", input(QStringLiteral("notes.jpg"), "These are not the pixels you want."), Reason::Unsupported},
        {"GIF", input(QStringLiteral("a.gif"), "GIF89a\x01\x00\x01\x00\x00\x00\x00;"), Reason::Unsupported},
        {"PNG signature then garbage", input(QStringLiteral("broken.png"), QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(200, 'x')),
         Reason::DecodeFailed},
        {"a 60000 x 60000 PNG", input(QStringLiteral("bomb.png"), test_images::pngDeclaring(60000, 60000)),
         Reason::DecodeFailed},
    };
    // At under 1 KiB this file passes the limit on input bytes, though 60000 x 60000 declares 3.6
    // billion pixels; its refusal rests on something other than file size.
    ASSERT_LT(test_images::pngDeclaring(60000, 60000).size(), 1024);
    for (const auto &c : cases) {
        EXPECT_EQ(refusal(c.path), c.reason) << c.what;
    }
    EXPECT_EQ(filesInStore().size(), 1); // only the accepted one
}

// The photos module is loaded on the first photo: without it a picture is
// refused as one that cannot be read, and nothing is stored.
TEST_F(ManagedCookLogPhotoServiceTest, WithoutThePhotosModuleAPictureIsRefusedAndNothingStored)
{
    // Replaces the service from SetUp with one whose module path does not exist; construction
    // still succeeds, and the failure comes with the picture.
    service = std::make_shared<ManagedCookLogPhotoService>(root(), picker, clock, uuids,
                                                           root() + QStringLiteral("/missing/pyrello_photos.so"));

    EXPECT_EQ(refusal(input(QStringLiteral("p.jpg"), test_images::encoded(64, 48, "JPG"))), Reason::DecodeFailed);
    EXPECT_TRUE(filesInStore().isEmpty());
}

TEST_F(ManagedCookLogPhotoServiceTest, CancellingOrACameraOrABlankEntryStoresNothing)
{
    // A picker without a path stands for a cancelled choice, which gives a normal empty result and
    // not an exception.
    picker->path.reset();
    EXPECT_FALSE(runTask(service->pickAndStore(QStringLiteral("log-1"), CookLogPhotoSource::File)));
    EXPECT_EQ(expectThrows<CookLogPhotoException>(service->pickAndStore(QStringLiteral("log-1"), CookLogPhotoSource::Camera))
                  .reason(),
              Reason::Unsupported);
    EXPECT_EQ(expectThrows<CookLogPhotoException>(service->pickAndStore(QStringLiteral(" "), CookLogPhotoSource::File))
                  .reason(),
              Reason::Storage);
    // Only the cancelled call opened the picker; the camera and the blank entry were refused
    // before it.
    EXPECT_EQ(picker->opened, 1);
    EXPECT_FALSE(service->supportsCamera());
    EXPECT_FALSE(runTask(service->recoverPendingCameraPhoto()));
    EXPECT_FALSE(QDir(root() + QStringLiteral("/cook_log_photos")).exists());
}

TEST_F(ManagedCookLogPhotoServiceTest, AFailedWriteLeavesNoPartFileAndNoPhoto)
{
    // The key can be worked out beforehand because the fixture's identifiers are sequential and
    // the service has used none yet.
    const QString key = cookLogPhotoStorageKey(QStringLiteral("log-1"), QStringLiteral("00000000-0000-4000-8000-000000000001"));
    const QString finalPath = *service->resolvePath(key);
    // A folder with something in it cannot be replaced by a file, so the photo cannot get its
    // final name.
    ASSERT_TRUE(QDir().mkpath(finalPath + QStringLiteral("/occupied"))); // the final name is taken by a folder

    const Reason reason = refusal(input(QStringLiteral("p.jpg"), test_images::encoded(64, 48, "JPG")));

    EXPECT_EQ(reason, Reason::Storage);
    EXPECT_FALSE(QFile::exists(finalPath + QStringLiteral(".part")));
    EXPECT_TRUE(filesInStore().isEmpty());
}

TEST_F(ManagedCookLogPhotoServiceTest, OnlyKeysOfTheManagedFormResolveOrDelete)
{
    // Lies inside the root but outside cook_log_photos, where a key with parent steps would lead
    // if it were followed.
    const QString victim = root() + QStringLiteral("/victim.jpg");
    QFile(victim).open(QIODevice::WriteOnly);
    // The entries break the form in different ways: parent steps, an extra level, another top
    // folder, another or upper-case extension, no file name, a leading slash, a space,
    // backslashes, nothing at all.
    const QStringList refused{
        QStringLiteral("cook_log_photos/../victim.jpg"),
        QStringLiteral("cook_log_photos/a/b/c.jpg"),
        QStringLiteral("other/abc/p.jpg"),
        QStringLiteral("cook_log_photos/abc/p.png"),
        QStringLiteral("cook_log_photos/abc/p.JPG"),
        QStringLiteral("cook_log_photos/abc/.jpg"),
        QStringLiteral("cook_log_photos/abc/../../victim.jpg"),
        QStringLiteral("/cook_log_photos/abc/p.jpg"),
        QStringLiteral("cook_log_photos/ab c/p.jpg"),
        QStringLiteral("cook_log_photos\\abc\\p.jpg"),
        QString(),
    };
    for (const QString &key : refused) {
        EXPECT_FALSE(service->resolvePath(key)) << key.toStdString();
        runTask(service->remove(key));
    }
    EXPECT_TRUE(QFile::exists(victim));
    // Digits, hyphens and underscores are allowed, and the file need not exist for its key to
    // resolve.
    EXPECT_EQ(service->resolvePath(QStringLiteral("cook_log_photos/abc_-9/p-1_x.jpg")),
              root() + QStringLiteral("/cook_log_photos/abc_-9/p-1_x.jpg"));
}

TEST_F(ManagedCookLogPhotoServiceTest, DeletingTheLastPhotoRemovesTheEntryFolderAndErasingRemovesAll)
{
    const QString path = input(QStringLiteral("p.jpg"), test_images::encoded(64, 48, "JPG"));
    const CookLogPhoto first = store(path);
    const CookLogPhoto second = store(path);
    const CookLogPhoto other = store(path, QStringLiteral("log-2"));
    const QString folder = QFileInfo(*service->resolvePath(first.storageKey())).absolutePath();

    // second lies in the same folder, so the folder stays until that one is deleted too.
    runTask(service->remove(first.storageKey()));
    EXPECT_TRUE(QDir(folder).exists());
    runTask(service->remove(second.storageKey()));
    EXPECT_FALSE(QDir(folder).exists());
    runTask(service->remove(second.storageKey())); // gone already: nothing happens
    EXPECT_EQ(filesInStore(), QStringList{other.storageKey()});

    runTask(service->eraseManagedPhotoStore());
    EXPECT_FALSE(QDir(root() + QStringLiteral("/cook_log_photos")).exists());
    runTask(service->eraseManagedPhotoStore()); // nothing to erase
}

// The store's first use in a run removes what no row refers to — the partial
// file of a write a killed run did not finish, a photo whose row was never
// added — and the folders that leaves empty; a photo this run stores while
// the rows are being read stays, and so does a file of another kind. Later
// uses read the rows no more.
TEST_F(ManagedCookLogPhotoServiceTest, TheFirstUseRemovesWhatNoRowRefersToButNothingThisRunStores)
{
    const QString a = QStringLiteral("cook_log_photos/aaaaaaaaaaaaaaaaaaaaaaaa/");
    const QString b = QStringLiteral("cook_log_photos/bbbbbbbbbbbbbbbbbbbbbbbb/");
    // Of these five only kept.jpg, which the rows name, and notes.txt, which is neither a photo
    // nor a partial file, may survive. Folder b holds a single stray and so must go with it.
    const QStringList left{a + QStringLiteral("kept.jpg"), a + QStringLiteral("unreferenced.jpg"),
                           a + QStringLiteral("cut.jpg.part"), a + QStringLiteral("notes.txt"),
                           b + QStringLiteral("cut.jpg.part")};
    for (const QString &name : left) {
        ASSERT_TRUE(QDir(root()).mkpath(QFileInfo(name).path()));
        QFile file(QDir(root()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("left by an earlier run");
    }
    Gate rowsRead;
    rowsRead.close();
    int reads = 0;
    // Set before the first use, which is when the keys are asked for. The coroutine reads kept
    // from the closure after it resumes, so the closure must live until then.
    service->setReferencedKeys(
        [&rowsRead, &reads, kept = a + QStringLiteral("kept.jpg")]() -> QCoro::Task<QSet<QString>> {
            ++reads;
            co_await rowsRead.passed();
            co_return QSet<QString>{kept};
        });
    const QString picture = input(QStringLiteral("small.png"), test_images::encoded(40, 30, "PNG"));

    // The first photo waits for the rows; a second one is stored meanwhile.
    auto first = service->storePicked(QStringLiteral("log-1"), picture);
    // This finishes with the gate still closed, so a second use does not wait for the rows. Its
    // key is missing from the set returned later; it survives because this run stored it.
    const CookLogPhoto second = runTask(service->storePicked(QStringLiteral("log-2"), picture));
    rowsRead.open();
    const CookLogPhoto firstStored = runTask(std::move(first));
    // A third use, on a key with no file: it would raise reads to 2 if the rows were read again.
    runTask(service->remove(cookLogPhotoStorageKey(QStringLiteral("log-3"), QStringLiteral("none"))));

    QStringList files = filesInStore();
    files.sort();
    QStringList expected{
        a + QStringLiteral("kept.jpg"), a + QStringLiteral("notes.txt"), firstStored.storageKey(), second.storageKey()};
    expected.sort();
    EXPECT_EQ(files.join(u", ").toStdString(), expected.join(u", ").toStdString());
    EXPECT_FALSE(QFileInfo::exists(QDir(root()).filePath(b)));
    EXPECT_EQ(reads, 1);
}

// The store's first use looks through the files on a pooled thread: with
// every pooled thread busy, the rows are read and the call returns with the
// strays still there; once a thread is free they go, and a photo stored into
// the same entry meanwhile waits for them and stays.
TEST_F(ManagedCookLogPhotoServiceTest, TheStraysAreRemovedOffTheInterfaceThread)
{
    const QString cut = cookLogPhotoStorageKey(QStringLiteral("log-1"), QStringLiteral("cut")) + QStringLiteral(".part");
    const QString unreferenced = cookLogPhotoStorageKey(QStringLiteral("log-1"), QStringLiteral("old"));
    for (const QString &name : {cut, unreferenced}) {
        ASSERT_TRUE(QDir(root()).mkpath(QFileInfo(name).path()));
        QFile file(QDir(root()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("left by an earlier run");
    }
    int reads = 0;
    service->setReferencedKeys([&reads]() -> QCoro::Task<QSet<QString>> {
        ++reads;
        co_return QSet<QString>{};
    });
    const QString picture = input(QStringLiteral("small.png"), test_images::encoded(40, 30, "PNG"));
    HeldPool pool;

    // Both calls are kept as tasks and not run to the end here, because they cannot finish while
    // the pool is held. remove comes first, so it is the first use and starts the cleaning.
    auto removing = service->remove(cookLogPhotoStorageKey(QStringLiteral("log-2"), QStringLiteral("none")));
    auto storing = service->storePicked(QStringLiteral("log-1"), picture);

    // The rows were read during the calls themselves, while removing the files still needs a pool
    // thread.
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(QFileInfo::exists(QDir(root()).filePath(cut)));
    EXPECT_TRUE(QFileInfo::exists(QDir(root()).filePath(unreferenced)));
    // Without this the next runTask would wait for a thread that does not come free.
    pool.release();
    runTask(std::move(removing));
    const CookLogPhoto stored = runTask(std::move(storing));
    EXPECT_EQ(filesInStore(), QStringList{stored.storageKey()});
}

TEST(UnavailableCookLogPhotoServiceTest, StoresResolvesAndDeletesNothing)
{
    UnavailableCookLogPhotoService service;
    // Storing and erasing report Storage, while resolving, removing and recovering give an empty
    // result or do nothing, so callers can use those without handling an error.
    EXPECT_EQ(expectThrows<CookLogPhotoException>(service.pickAndStore(QStringLiteral("log"), CookLogPhotoSource::File))
                  .reason(),
              Reason::Storage);
    EXPECT_EQ(expectThrows<CookLogPhotoException>(service.eraseManagedPhotoStore()).reason(), Reason::Storage);
    EXPECT_FALSE(service.resolvePath(QStringLiteral("cook_log_photos/abc/p.jpg")));
    runTask(service.remove(QStringLiteral("cook_log_photos/abc/p.jpg")));
    EXPECT_FALSE(runTask(service.recoverPendingCameraPhoto()));
    EXPECT_FALSE(service.supportsCamera());
}

} // namespace
