/*
 * Tests the cook-log detail view model without any widgets, over SQLite repositories and a photo
 * store in a temporary folder. Each test adds entries and photos, gets a loaded view model from
 * open(), runs its actions to the end with runTask() and compares its state with the rows and
 * files that remain. Loading the entry does not wait for the photo list: some tests wait for the
 * list, while others rely on it being incomplete.
 */
#include "data/cook_log/cook_log_store_fixture.h"
#include "data/cook_log/test_images.h"

#include "core/clock.h"
#include "data/favorites/scoped_store_test_support.h"
#include "data/repositories/sqlite_cook_log_photo_repository.h"
#include "data/repositories/temperature_probe_history_repository.h"
#include "data/services/cook_log_photos/managed_cook_log_photo_service.h"
#include "ui/cook_log/view_models/cook_log_detail_view_model.h"

#include <QDir>
#include <QFile>

namespace {

// Answers with whatever next holds at the time of the call, where an empty value stands for a
// cancelled dialog. The value is kept afterwards, so one assignment serves several picks in a row.
class QueuedPicker final : public CookLogImagePicker
{
public:
    QCoro::Task<std::optional<QString>> pickImage() override
    {
        const std::optional<QString> picked = next; // a member in co_return is moved from
        co_return picked;
    }
    std::optional<QString> next;
};

// Heat curves that cannot be read.
class UnreadableProbeHistory final : public TemperatureProbeHistoryRepository
{
public:
    QCoro::Task<bool> record(TemperatureProbeChannelSnapshot, QDateTime, QString) override { co_return false; }
    QCoro::Task<> setActivePersistence(bool, QString) override { co_return; }
    QCoro::Task<std::vector<TemperatureProbeHistorySeries>> loadActive(QString) override { co_return {}; }
    QCoro::Task<std::vector<TemperatureProbeHistorySeries>> loadArchived(QString) override
    {
        throw StateError(QStringLiteral("The heat curves are unreadable."));
        // Never reached, but a co_return is what makes this function a coroutine. Without it the
        // exception would leave the call itself instead of surfacing when the task is awaited.
        co_return {};
    }
};

class CookLogDetailViewModelTest : public CookLogStoreTest
{
protected:
    void SetUp() override
    {
        CookLogStoreTest::SetUp();
        ASSERT_TRUE(_files.isValid());
        photos = std::make_shared<SqliteCookLogPhotoRepository>(database);
        service = std::make_shared<ManagedCookLogPhotoService>(_files.filePath(QStringLiteral("store")), picker,
                                                               std::make_shared<ManualClock>(at(t0)), uuids,
                                                               QStringLiteral(PYRELLO_PHOTOS_MODULE));
        picture = _files.filePath(QStringLiteral("picked.jpg"));
        // The file is closed when this local goes out of scope at the end of SetUp, so the picture
        // is complete before a test picks it.
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test_images::encoded(80, 60, "JPG"));
    }

    // Returns after load() has finished, which settles the entry and its curves but not
    // necessarily the photos. The history can be replaced for a single call; by default the
    // disabled one is used.
    std::unique_ptr<CookLogDetailViewModel> open(const QString &logId,
                                                 std::shared_ptr<TemperatureProbeHistoryRepository> history =
                                                     DisabledTemperatureProbeHistoryRepository::instance())
    {
        auto viewModel = std::make_unique<CookLogDetailViewModel>(
            CookLogDetailDependencies{log, photos, service, std::move(history)}, logId);
        runTask(viewModel->load());
        return viewModel;
    }

    // Stores and registers one photo of the entry, as the gallery does.
    CookLogPhoto addPhoto(const QString &logId)
    {
        const CookLogPhoto photo = runTask(service->storePicked(logId, picture));
        runTask(photos->add(photo));
        return photo;
    }

    QString storeFolder() const { return _files.filePath(QStringLiteral("store/cook_log_photos")); }

    std::shared_ptr<QueuedPicker> picker = std::make_shared<QueuedPicker>();
    std::shared_ptr<SequentialUuidSource> uuids = std::make_shared<SequentialUuidSource>();
    std::shared_ptr<SqliteCookLogPhotoRepository> photos;
    std::shared_ptr<ManagedCookLogPhotoService> service;
    QString picture;

private:
    QTemporaryDir _files;
};

TEST_F(CookLogDetailViewModelTest, AnUnknownEntryIsNotFoundAndAKnownOneIsReady)
{
    addEntry(QStringLiteral("log-1"));

    // A missing id is a state of its own, separate from Failed, which is kept for entries that
    // exist but cannot be read.
    EXPECT_EQ(open(QStringLiteral("missing"))->state(), LoadState::NotFound);
    const auto viewModel = open(QStringLiteral("log-1"));
    EXPECT_EQ(viewModel->state(), LoadState::Ready);
    EXPECT_EQ(viewModel->entry()->logId(), QStringLiteral("log-1"));
    EXPECT_EQ(viewModel->failure(), std::nullopt);
    EXPECT_EQ(viewModel->archivedSeriesFailure(), std::nullopt);
}

TEST_F(CookLogDetailViewModelTest, AnUnreadableEntryFailsWhileUnreadableCurvesLeaveTheEntryShown)
{
    CookLogEntryRow unreadable = row(QStringLiteral("bad"), t0);
    // An empty list of steps is enough to make the stored row unreadable, which must be reported
    // as a Content failure with no entry.
    unreadable.stepsJson = QStringLiteral("[]");
    addEntry(unreadable);
    addEntry(QStringLiteral("log-1"));

    const auto failed = open(QStringLiteral("bad"));
    EXPECT_EQ(failed->state(), LoadState::Failed);
    ASSERT_TRUE(failed->failure());
    EXPECT_EQ(failed->failure()->kind, FailureKind::Content);
    EXPECT_FALSE(failed->entry());

    const auto withoutCurves = open(QStringLiteral("log-1"), std::make_shared<UnreadableProbeHistory>());
    EXPECT_EQ(withoutCurves->state(), LoadState::Ready);
    EXPECT_EQ(withoutCurves->failure(), std::nullopt);
    // Curves have a failure of their own, so losing them leaves the state Ready and failure()
    // empty.
    EXPECT_EQ(withoutCurves->archivedSeriesFailure(),
              (Failure{FailureKind::State, QStringLiteral("The heat curves are unreadable.")}));
    EXPECT_TRUE(withoutCurves->archivedSeries().empty());
}

TEST_F(CookLogDetailViewModelTest, AReflectionIsSavedClearedAndARefusedOneKeepsTheStoredData)
{
    addEntry(QStringLiteral("log-1"));
    const auto viewModel = open(QStringLiteral("log-1"));

    // Spaces around the notes are trimmed before saving.
    EXPECT_TRUE(runTask(viewModel->saveReflection(QStringLiteral(" Shorter sear "), 3)));
    EXPECT_EQ(viewModel->entry()->notes(), QStringLiteral("Shorter sear"));
    // One character over the limit of 2000. Notes and rating are refused together: the stored
    // rating stays 3 and does not become the 4 sent along.
    EXPECT_FALSE(runTask(viewModel->saveReflection(QString(2001, QLatin1Char('x')), 4)));
    EXPECT_EQ(viewModel->reflectionSaveFailure(),
              (Failure{FailureKind::Invalid, QStringLiteral("must be between 0 and 2000")}));
    EXPECT_EQ(runTask(log->loadById(QStringLiteral("log-1")))->rating(), 3);
    // Notes of spaces alone are stored as no notes, and a missing rating clears the stored one.
    // The successful save also clears the earlier failure.
    EXPECT_TRUE(runTask(viewModel->saveReflection(QStringLiteral("   "), std::nullopt)));
    EXPECT_EQ(viewModel->reflectionSaveFailure(), std::nullopt);
    EXPECT_FALSE(viewModel->entry()->notes());
    EXPECT_FALSE(viewModel->entry()->rating());
}

TEST_F(CookLogDetailViewModelTest, AddingPhotosStopsAtSixAndACancelIsNoFailure)
{
    addEntry(QStringLiteral("log-1"));
    const auto viewModel = open(QStringLiteral("log-1"));

    // With nothing picked, addPhoto() returns false like a failed attempt, so only the empty
    // photoFailure() tells a cancel apart.
    picker->next.reset();
    EXPECT_FALSE(runTask(viewModel->addPhoto(CookLogPhotoSource::File)));
    EXPECT_FALSE(viewModel->photoFailure());
    picker->next = picture;
    for (int n = 0; n < 6; ++n) {
        EXPECT_TRUE(runTask(viewModel->addPhoto(CookLogPhotoSource::File)));
    }
    // The list must have caught up with the six saved photos before the seventh attempt, so that
    // the limit is tested against a full list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewModel->photos().size() == 6; }, 5000));
    EXPECT_FALSE(runTask(viewModel->addPhoto(CookLogPhotoSource::File)));
    EXPECT_EQ(viewModel->photoFailure(), CookLogPhotoActionFailure::Limit);
    const QFileInfoList folders = QDir(storeFolder()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(QDir(folders.front().filePath()).entryList(QDir::Files).size(), 6); // the refused one left no file
}

TEST_F(CookLogDetailViewModelTest, APhotoRegisteredMeanwhilePastTheLimitLeavesNoFile)
{
    addEntry(QStringLiteral("log-1"));
    for (int n = 0; n < 6; ++n) {
        addPhoto(QStringLiteral("log-1"));
    }
    const auto viewModel = open(QStringLiteral("log-1")); // its photo list has not arrived yet
    // Guards the premise of the test: with fewer than six photos listed, the view model's own list
    // gives no reason to refuse. The refusal has to come from the six rows already stored.
    ASSERT_LT(viewModel->photos().size(), 6u);
    picker->next = picture;

    EXPECT_FALSE(runTask(viewModel->addPhoto(CookLogPhotoSource::File)));

    EXPECT_EQ(viewModel->photoFailure(), CookLogPhotoActionFailure::Limit);
    const QFileInfoList folders = QDir(storeFolder()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 1);
    // Six files for six rows: whatever was written for the refused photo must be gone again.
    EXPECT_EQ(QDir(folders.front().filePath()).entryList(QDir::Files).size(), 6);
}

TEST_F(CookLogDetailViewModelTest, APhotoWhoseFileVanishedCanStillBeDeleted)
{
    addEntry(QStringLiteral("log-1"));
    const CookLogPhoto photo = addPhoto(QStringLiteral("log-1"));
    const auto viewModel = open(QStringLiteral("log-1"));
    // Only the file goes; the row is still there for deletePhoto() to find and remove.
    ASSERT_TRUE(QFile::remove(*viewModel->resolvePhotoPath(photo)));

    EXPECT_TRUE(runTask(viewModel->deletePhoto(photo.photoId())));

    EXPECT_FALSE(viewModel->photoFailure());
    EXPECT_TRUE(runTask(photos->loadForLog(QStringLiteral("log-1"))).empty());
    EXPECT_FALSE(runTask(viewModel->deletePhoto(photo.photoId()))); // no such row any more
}

TEST_F(CookLogDetailViewModelTest, DeletingAnEntryRemovesItsRowsFilesAndFolderEvenBeforeItsPhotosArrived)
{
    addEntry(QStringLiteral("log-1"));
    addEntry(QStringLiteral("log-2"));
    addPhoto(QStringLiteral("log-1"));
    addPhoto(QStringLiteral("log-1"));
    // A photo of another entry, there to show that the deletion stays within log-1.
    const CookLogPhoto kept = addPhoto(QStringLiteral("log-2"));
    const auto viewModel = open(QStringLiteral("log-1"));
    ASSERT_TRUE(viewModel->photos().empty()); // the screen's list is not what decides

    EXPECT_TRUE(runTask(viewModel->deleteEntry()));

    EXPECT_EQ(viewModel->state(), LoadState::NotFound);
    EXPECT_FALSE(runTask(log->loadById(QStringLiteral("log-1"))));
    EXPECT_TRUE(runTask(photos->loadForLog(QStringLiteral("log-1"))).empty());
    const QStringList folders = QDir(storeFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // A storage key is a path split by slashes, and its second part is the entry's folder: from
    // a/b/c this takes b. The only folder left must be the one of log-2.
    EXPECT_EQ(folders, QStringList{kept.storageKey().section(QLatin1Char('/'), 1, 1)});
    EXPECT_TRUE(QFile::exists(*service->resolvePath(kept.storageKey())));
}

} // namespace
