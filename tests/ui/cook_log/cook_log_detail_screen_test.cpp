/*
 * Drives the cook-log detail page through the application's router and checks what it shows and
 * does. A test prepares the entries, photos or curves it needs, then calls open(), which builds
 * the page from the fixture's members and waits for the entry's load to end. From there widgets
 * are found by object name, and photos and curves are waited for separately because they can
 * arrive after the entry. Results are read from the widgets, the view model, the router's
 * location, the repositories and the disk. A service or repository replaced by a test must be in
 * place before open().
 */
#include "data/cook_log/cook_log_store_fixture.h"
#include "data/cook_log/test_images.h"

#include "core/clock.h"
#include "data/favorites/scoped_store_test_support.h"
#include "data/repositories/sqlite_cook_log_photo_repository.h"
#include "data/repositories/temperature_probe_history_repository.h"
#include "data/services/cook_log_photos/managed_cook_log_photo_service.h"
#include "routing/cook_log_detail_location.h"
#include "routing/route_paths.h"
#include "support/gate.h"
#include "support/ui_test_setup.h"
#include "ui/cook_log/cook_log_detail_screen.h"
#include "ui/cook_log/widgets/cook_photo_gallery.h"
#include "ui/core/shell/app_router.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/cook_log_marks.h"
#include "ui/core/widgets/probe_history_chart.h"
#include "ui/core/widgets/tabular_label.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>

namespace {

// The cook-log detail opened by the application's router over the real
// stores and the real photo store in a temporary folder.
class CookLogDetailScreenTest : public CookLogStoreTest
{
protected:
    // The base fixture runs first because the photo repository is built on its database.
    void SetUp() override
    {
        CookLogStoreTest::SetUp();
        prepareUiForTest();
        ASSERT_TRUE(_files.isValid());
        photos = std::make_shared<SqliteCookLogPhotoRepository>(database);
        service = std::make_shared<ManagedCookLogPhotoService>(_files.filePath(QStringLiteral("store")),
                                                               std::make_shared<NoPicker>(),
                                                               std::make_shared<ManualClock>(at(t0)), uuids,
                                                               QStringLiteral(PYRELLO_PHOTOS_MODULE));
        // The factory captures the fixture and reads its members when the page is built, not here.
        // That is how a test can still swap service or probeHistory after SetUp, as long as it
        // does so before open().
        screens.set(routes::cookLogDetail, [this](const RouteMatch &match, QWidget *parent) {
            return new CookLogDetailScreen(
                match.parameter(QStringLiteral("logId")),
                CookLogDetailDependencies{log, photos, service, probeHistory}, parent);
        });
    }

    void TearDown() override
    {
        // The router is dropped first, so its pages are gone while the stores they were given are
        // still set up. The base fixture is torn down last.
        router.reset();
        prepareUiForTest();
        CookLogStoreTest::TearDown();
    }

    // Starts the router at the planner and pushes the detail page on top of it. Returns once the
    // view model has left Loading, whether the entry was found or not. That says nothing about
    // photos, so tests that need them wait for photos() to reach the expected size.
    CookLogDetailScreen *open(const QString &logId)
    {
        router = createAppRouter(screens, routes::planner);
        router->rootWidget()->resize(1100, 900);
        router->rootWidget()->show();
        router->push(cookLogDetailLocation(logId));
        auto *screen = qobject_cast<CookLogDetailScreen *>(router->currentPage());
        EXPECT_TRUE(screen);
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->viewModel()->state() != LoadState::Loading; }, 5000));
        // Lets updates still queued in the event loop reach the widgets before the caller inspects
        // them.
        QCoreApplication::processEvents();
        return screen;
    }

    // Puts a photo in place without the page: the file is stored first, then the row that refers
    // to it is added. The source picture in.png is overwritten on each call, while the returned
    // photo carries the id and storage key of the stored one.
    CookLogPhoto addPhoto(const QString &logId, QColor color = QColor(200, 90, 40))
    {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(color);
        const QString path = _files.filePath(QStringLiteral("in.png"));
        image.save(path);
        const CookLogPhoto photo = runTask(service->storePicked(logId, path));
        runTask(photos->add(photo));
        return photo;
    }

    // Gives null both for a missing widget and for a hidden one, and also when the name belongs to
    // a widget of another type. Visibility is judged relative to the screen, so a widget counts as
    // shown if nothing between it and the screen is hidden.
    template<typename T = QWidget>
    static T *shown(QWidget *screen, const QString &key)
    {
        T *widget = screen->findChild<T *>(key);
        return widget && widget->isVisibleTo(screen) ? widget : nullptr;
    }

    // Waits for the top modal surface and clicks its control named `key`.
    static bool clickInDialog(const QString &key)
    {
        QPushButton *button = nullptr;
        const bool found = QTest::qWaitFor(
            [&] {
                // A dialog can be a window of its own, so all top-level widgets are searched
                // rather than the screen's children. Visibility is part of the match, which skips
                // a control that exists but is not showing. After three seconds without a match
                // nothing is clicked and the result is false.
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    if (auto *candidate = top->findChild<QPushButton *>(key); candidate && candidate->isVisible()) {
                        button = candidate;
                        return true;
                    }
                }
                return false;
            },
            3000);
        if (found) {
            button->click();
        }
        return found;
    }

    // Answers at once that no file was picked. It fills the service's picker slot in tests that
    // store their photos through addPhoto().
    class NoPicker final : public CookLogImagePicker
    {
    public:
        QCoro::Task<std::optional<QString>> pickImage() override { co_return std::nullopt; }
    };

    // Declared before router and therefore destroyed after it.
    ScreenFactories screens;
    std::unique_ptr<Router> router;
    // Shared with the service that a test builds in place of the default one, so both draw their
    // ids from the same source.
    std::shared_ptr<SequentialUuidSource> uuids = std::make_shared<SequentialUuidSource>();
    std::shared_ptr<SqliteCookLogPhotoRepository> photos;
    std::shared_ptr<ManagedCookLogPhotoService> service;
    // The default for tests that are not about curves; a test that is replaces it before open().
    std::shared_ptr<TemperatureProbeHistoryRepository> probeHistory = DisabledTemperatureProbeHistoryRepository::instance();

    // The folder on disk below the root handed to the service, used to check files without asking
    // the service about them.
    QString storeFolder() const { return _files.filePath(QStringLiteral("store/cook_log_photos")); }

private:
    QTemporaryDir _files;
};

// Hands out fixed archived curves.
class ArchivedCurves final : public TemperatureProbeHistoryRepository
{
public:
    explicit ArchivedCurves(std::vector<TemperatureProbeHistorySeries> series)
        : _series(std::move(series))
    {
    }

    QCoro::Task<bool> record(TemperatureProbeChannelSnapshot, QDateTime, QString) override { co_return false; }
    QCoro::Task<> setActivePersistence(bool, QString) override { co_return; }
    QCoro::Task<std::vector<TemperatureProbeHistorySeries>> loadActive(QString) override { co_return {}; }
    // The argument is ignored, so the curves are delivered for whichever entry the page asks
    // about.
    QCoro::Task<std::vector<TemperatureProbeHistorySeries>> loadArchived(QString) override { co_return _series; }

private:
    std::vector<TemperatureProbeHistorySeries> _series;
};

TEST_F(CookLogDetailScreenTest, EachSavedCurveIsDrawnOnItsOwnCardInTheOrderDelivered)
{
    addEntry(QStringLiteral("log-1"));
    const QString hash(64, u'a');
    std::vector<TemperatureProbeHistoryPoint> core;
    // Both ends are included, so minutes 0 to 65 give 66 samples spanning 65 minutes, which the
    // card must show as 1 h 5 min. The readings climb from 40.0 to 59.5.
    for (int minute = 0; minute <= 65; ++minute) {
        core.push_back({40.0 + minute * 0.3, at(t0 - 3600 + minute * 60)});
    }
    // Set before open(), since the page takes its repository when it is built. The second series
    // has a single point and so no duration, which covers the singular "1 sample" and the "less
    // than 1 minute" wording.
    probeHistory = std::make_shared<ArchivedCurves>(std::vector<TemperatureProbeHistorySeries>{
        TemperatureProbeHistorySeries(hash, QStringLiteral("combustion"), TemperatureProbeReadingKind::FoodCore, core),
        TemperatureProbeHistorySeries(QString(64, u'b'), QStringLiteral("pyrello-manual"),
                                      TemperatureProbeReadingKind::Unknown, {{63.5, at(t0 - 60)}})});

    CookLogDetailScreen *screen = open(QStringLiteral("log-1"));

    ProbeHistoryCard *first = nullptr;
    // Curves may come after the entry is ready, so the first card is waited for. The predicate
    // also stores the card it finds in first for the checks below.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (first = shown<ProbeHistoryCard>(screen, QStringLiteral("cook-log-probe-history-0"))); }, 5000))
        << "the first curve has no card";
    EXPECT_EQ(first->findChild<QLabel *>(QStringLiteral("cook-log-probe-history-0-title"))->text(),
              QStringLiteral("combustion · Food core"));
    // The expected text has no-break spaces between number and unit; ordinary spaces would make
    // the comparison fail.
    EXPECT_EQ(first->findChild<TabularLabel *>()->text(), QStringLiteral("66 samples · 1\u00a0h 5\u00a0min"));
    EXPECT_TRUE(shown(screen, QStringLiteral("cook-log-probe-history-0-chart")));
    EXPECT_TRUE(shown(screen, QStringLiteral("cook-log-probe-history-0-paint")));
    auto *second = shown<ProbeHistoryCard>(screen, QStringLiteral("cook-log-probe-history-1"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->findChild<TabularLabel *>()->text(), QStringLiteral("1 sample · less than 1\u00a0minute"));
}

TEST_F(CookLogDetailScreenTest, AnUnknownEntryShowsNotFoundWhoseButtonGoesToThePlanner)
{
    CookLogDetailScreen *screen = open(QStringLiteral("missing"));

    ASSERT_TRUE(shown(screen, QStringLiteral("cook-log-not-found")));
    auto *button = shown<QPushButton>(screen, QStringLiteral("cook-log-not-found-button"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("Back to cook log"));
    // The button's text speaks of the cook log, but the route it must lead to is the planner.
    button->click();
    EXPECT_EQ(router->location(), routes::planner);
}

TEST_F(CookLogDetailScreenTest, ARatedEntryShowsItsFilledFlamesAndCaption)
{
    CookLogEntryRow entry = row(QStringLiteral("log-1"), t0);
    entry.rating = 3;
    // Notes that look like markup: a label left to detect the format itself could render the tags,
    // so the test requires plain text, which shows them as typed.
    entry.notes = QStringLiteral("<b>More smoke</b>");
    addEntry(entry);

    CookLogDetailScreen *screen = open(QStringLiteral("log-1"));

    auto *caption = shown<QLabel>(screen, QStringLiteral("cook-log-rating-caption"));
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text(), QStringLiteral("3 of 5 flames"));
    auto *flames = shown<CookRatingFlames>(screen, QStringLiteral("cook-rating-flames"));
    ASSERT_TRUE(flames);
    const QList<CookFlameMark *> marks = flames->findChildren<CookFlameMark *>();
    ASSERT_EQ(marks.size(), 5);
    for (int n = 0; n < 5; ++n) {
        // With a rating of 3 the marks at index 0, 1 and 2 are filled and those at 3 and 4 are
        // not. The object names count from 1 instead, so cook-rating-flame-2 is the mark at index
        // 1.
        EXPECT_EQ(marks[n]->isFilled(), n < 3) << n;
    }
    EXPECT_EQ(flames->findChild<QWidget *>(QStringLiteral("cook-rating-flame-2"))->accessibleName(),
              QStringLiteral("2 of 5 flames"));
    EXPECT_EQ(shown<QLabel>(screen, QStringLiteral("cook-log-notes"))->textFormat(), Qt::PlainText);
    EXPECT_FALSE(shown(screen, QStringLiteral("cook-log-not-rated")));
}

TEST_F(CookLogDetailScreenTest, SixPhotosDisableAddPhotoAndTheSecondTileIsNamedForItsPlace)
{
    addEntry(QStringLiteral("log-1"));
    for (int n = 0; n < 6; ++n) {
        addPhoto(QStringLiteral("log-1"));
    }

    CookLogDetailScreen *screen = open(QStringLiteral("log-1"));
    // The photo list is not covered by the wait in open(), and the button, the count and the tiles
    // all depend on it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->viewModel()->photos().size() == 6; }, 5000));
    QCoreApplication::processEvents();

    auto *add = shown<QPushButton>(screen, QStringLiteral("cook-log-add-photo"));
    ASSERT_TRUE(add);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(shown<QLabel>(screen, QStringLiteral("cook-log-photo-count"))->text(), QStringLiteral("6 of 6 photos"));
    const CookLogPhoto second = screen->viewModel()->photos()[1];
    // A tile's object name ends in its photo's id, while its accessible name gives the position:
    // index 1 is read out as 2 of 6.
    auto *tile = shown(screen, QStringLiteral("cook-log-photo-") + second.photoId());
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->accessibleName(), QStringLiteral("Cook photo 2 of 6"));
}

TEST_F(CookLogDetailScreenTest, AddPhotoShowsItsProgressWhileThePictureIsStored)
{
    // A file dialog that answers only when let through.
    class GatedPicker final : public CookLogImagePicker
    {
    public:
        Gate gate;
        QString path;
        QCoro::Task<std::optional<QString>> pickImage() override
        {
            // The pick stays suspended here until the test opens the gate, which keeps the page
            // busy long enough to look at.
            co_await gate.passed();
            co_return path;
        }
    };
    QTemporaryDir dir;
    auto picker = std::make_shared<GatedPicker>();
    picker->path = dir.filePath(QStringLiteral("picked.jpg"));
    QFile picked(picker->path);
    ASSERT_TRUE(picked.open(QIODevice::WriteOnly));
    picked.write(test_images::encoded(640, 480, "JPG"));
    // Closing writes out buffered bytes, so the picture is complete on disk before the picker
    // hands over its path.
    picked.close();
    // The gate must be closed before the button is clicked, or the pick could finish before the
    // busy state is checked.
    picker->gate.close();
    service = std::make_shared<ManagedCookLogPhotoService>(dir.filePath(QStringLiteral("store")), picker,
                                                           std::make_shared<ManualClock>(at(t0)), uuids,
                                                           QStringLiteral(PYRELLO_PHOTOS_MODULE));
    addEntry(QStringLiteral("log-1"));
    CookLogDetailScreen *screen = open(QStringLiteral("log-1"));
    auto *add = shown<QPushButton>(screen, QStringLiteral("cook-log-add-photo"));
    ASSERT_TRUE(add);

    add->click();
    ClickableWidget *fileChoice = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                fileChoice = top->findChild<ClickableWidget *>(QStringLiteral("cook-log-source-file"));
                if (fileChoice && fileChoice->isVisible()) {
                    return true;
                }
            }
            return false;
        },
        3000));
    QTest::mouseClick(fileChoice, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->viewModel()->isPhotoBusy(); }, 3000));
    // Looked up with findChild rather than shown(), because the same pointer is used again below
    // when the indicator must be hidden.
    auto *progress = screen->findChild<QWidget *>(QStringLiteral("cook-log-add-photo-progress"));
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->isVisibleTo(screen));
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(add->text().isEmpty());

    // Lets the pick return its path, after which the picture is stored and listed. The indicator
    // must then give way to the button's text again.
    picker->gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->viewModel()->photos().size() == 1; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(progress->isVisibleTo(screen));
    EXPECT_TRUE(add->isEnabled());
    EXPECT_EQ(add->text(), QStringLiteral("Add photo"));
}

TEST_F(CookLogDetailScreenTest, AVanishedFileShowsThePlaceholderAndCanStillBeDeleted)
{
    addEntry(QStringLiteral("log-1"));
    const CookLogPhoto kept = addPhoto(QStringLiteral("log-1"));
    const CookLogPhoto vanished = addPhoto(QStringLiteral("log-1"));
    // Removes only the file. The row stays, so the page must still list two photos, one of them
    // without a picture.
    ASSERT_TRUE(QFile::remove(*service->resolvePath(vanished.storageKey())));

    CookLogDetailScreen *screen = open(QStringLiteral("log-1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->viewModel()->photos().size() == 2; }, 5000));
    QCoreApplication::processEvents();

    auto *tile = shown<ClickableWidget>(screen, QStringLiteral("cook-log-photo-") + vanished.photoId());
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->findChild<LocalPhoto *>()->showsPlaceholder());
    EXPECT_FALSE(shown<ClickableWidget>(screen, QStringLiteral("cook-log-photo-") + kept.photoId())
                     ->findChild<LocalPhoto *>()
                     ->showsPlaceholder());
    // Deleting takes three steps: the tile opens the photo, its delete button asks, and a second
    // button confirms.
    tile->click();
    ASSERT_TRUE(clickInDialog(QStringLiteral("cook-log-delete-photo")));
    ASSERT_TRUE(clickInDialog(QStringLiteral("cook-log-confirm-delete-photo")));

    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->viewModel()->photos().size() == 1; }, 5000));
    EXPECT_EQ(runTask(photos->loadForLog(QStringLiteral("log-1"))).front().photoId(), kept.photoId());
    EXPECT_FALSE(screen->viewModel()->photoFailure());
}

TEST_F(CookLogDetailScreenTest, DeletingAnEntryRemovesRowsFilesAndFolderThenShowsThePlanner)
{
    addEntry(QStringLiteral("log-1"));
    addPhoto(QStringLiteral("log-1"));
    addPhoto(QStringLiteral("log-1"));
    CookLogDetailScreen *screen = open(QStringLiteral("log-1"));

    shown<QPushButton>(screen, QStringLiteral("cook-log-delete"))->click();
    ASSERT_TRUE(clickInDialog(QStringLiteral("cook-log-confirm-delete")));

    // The location changes when the deletion is through, so the stores can be checked straight
    // after. The screen pointer is not used from here on, since leaving the page may destroy it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return router->location() == routes::planner; }, 5000));
    EXPECT_FALSE(runTask(log->loadById(QStringLiteral("log-1"))));
    EXPECT_TRUE(runTask(photos->loadForLog(QStringLiteral("log-1"))).empty());
    // Files and folders are both listed, so an empty folder left behind for the entry would fail
    // this too.
    EXPECT_TRUE(QDir(storeFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
