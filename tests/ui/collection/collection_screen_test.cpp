/*
 * Drives the collection page end to end over the real wiring and database file that
 * CollectionUiTest sets up. Tests change state by clicking widgets found by object name, or by
 * running tasks on the shared view models, and then call settleUntil before they look at the page.
 * The derived fixtures swap one part each, such as the recipe repository, the sign-in, the sync
 * services or the database file. They do so by overriding hooks that SetUp calls, so what a hook
 * hands out must exist before SetUp runs. Widgets hang from the fixture's window and go with it in
 * TearDown.
 */
#include "core/errors.h"
#include "data/local/collection_tables.h"
#include "data/repositories/recipe_repository.h"
#include "l10n/app_localizations.h"
#include "ui/collection/collection_screen.h"
#include "ui/collection/view_models/collection_view_model.h"
#include "ui/collection/widgets/folder_cards.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/collection_pictogram.h"
#include "ui/core/widgets/recipe_card_grid.h"
#include "ui/core/widgets/recipe_summary_card.h"
#include "support/damaged_index.h"
#include "support/fake_auth_gateway.h"
#include "support/fake_recipe_collection_sync_service.h"
#include "support/utf8.h"

#include "collection_test_support.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

// An id that the built-in catalog must not contain. The folder test stores it to get a stored
// count larger than the number of cards shown.
const QString missingRecipe = QStringLiteral("00000000-0000-5000-8000-0000000000ff");

class CollectionScreenTest : public CollectionUiTest
{
protected:
    // The new screen is a child of `screen`, so the window deletes it and callers may drop the
    // pointer. The wait ends when loading ends, which a failed read also reaches, so the failure
    // tests can use this too. It uses EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    CollectionScreen *makeScreen()
    {
        auto *collectionScreen = new CollectionScreen(registry.get<RecipeRepository>(), models(), screen);
        collectionScreen->setGeometry(screen->rect());
        collectionScreen->show();
        EXPECT_TRUE(settleUntil([&] { return !collectionScreen->viewModel()->isLoading(); }));
        return collectionScreen;
    }

    // A missing label is reported with its key and read as an empty string, so the caller's
    // comparison fails instead of the test crashing on a null pointer.
    QString text(const QString &key) const
    {
        auto *label = find<QLabel>(key);
        EXPECT_TRUE(label) << key.toStdString();
        return label ? label->text() : QString();
    }

    // The tiles not explicitly hidden, in the order findChildren returns them. Tests rely on that
    // order: index 0 is the default folder and index 1 the folder made after it.
    QList<FolderCard *> folderCards() const
    {
        QList<FolderCard *> cards;
        for (FolderCard *card : window->findChildren<FolderCard *>()) {
            if (!card->isHidden()) {
                cards.append(card);
            }
        }
        return cards;
    }

    // Keeps the order of the grid's cards, so a comparison with a list checks both which recipes
    // are shown and their order.
    QStringList gridIds(const CollectionScreen &collectionScreen) const
    {
        QStringList ids;
        for (const RecipeSummaryCard *card : collectionScreen.grid()->visibleCards()) {
            ids.append(card->summary().id);
        }
        return ids;
    }

    // Returns once the view model reports the new selection. The result of the wait is dropped, so
    // a selection that does not arrive shows up in the caller's next check.
    void select(const QString &collectionId)
    {
        runTask(collections->selectCollection(collectionId));
        settleUntil([&] { return collections->selectedCollectionId() == collectionId; });
    }
};

// How far the widget's pixels stand, on average, from its own ground (the
// colour near its left edge, beside what it shows in its middle).
double standsOut(QWidget *widget)
{
    // RGB32 has no alpha channel, so the sums below compare plain colours.
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The sample point comes from the image's size, not the widget's, because a grab on a scaled
    // display has more pixels than the widget has units. In an image of 200 by 40 it is the point
    // (20, 20).
    const QColor ground = image.pixelColor(image.width() / 10, image.height() / 2);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Adds the distance of the three channels. With a ground of (200, 200, 200), a pixel
            // of (180, 210, 200) adds 20 + 10 + 0 = 30.
            sum += std::abs(pixel.red() - ground.red()) + std::abs(pixel.green() - ground.green())
                   + std::abs(pixel.blue() - ground.blue());
        }
    }
    // Dividing by the pixel count gives an average per pixel, from 0 for a flat widget up to 765.
    return sum / double(image.width() * image.height());
}

TEST_F(CollectionScreenTest, ANewInstallationShowsAnEmptyFavoritesFolder)
{
    makeScreen();

    EXPECT_EQ(text("collection-title"), QStringLiteral("Recipe folders"));
    EXPECT_EQ(text("collection-count"), QStringLiteral("0 recipes"));
    const QList<FolderCard *> cards = folderCards();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards.front()->displayName(), QStringLiteral("Favorites"));
    EXPECT_EQ(cards.front()->countText(), QStringLiteral("0 recipes"));
    EXPECT_TRUE(cards.front()->isSelected());
    EXPECT_EQ(cards.front()->accessibleName(), QStringLiteral("Favorites, 0 recipes"));
    // Favorites is the selected folder here, and the delete button is hidden for it. isHidden
    // tests the button's own flag, so the check does not pass merely because a parent is hidden.
    EXPECT_TRUE(find<QPushButton>("collection-delete-folder")->isHidden());
    EXPECT_TRUE(find<QWidget>("collection-empty")->isVisible());
    EXPECT_EQ(find<CollectionPictogram>("collection-empty-pictogram")->icon(), RecipeCollectionIcon::Favorites);

    // No sync in this build: the status says so and the button stays disabled.
    EXPECT_EQ(text("collection-sync-status"),
              QStringLiteral("Cloud sync is not configured for this build. Local favorites still work."));
    auto *syncButton = find<QWidget>("collection-sync-button");
    EXPECT_FALSE(syncButton->isEnabled());
    // It looks disabled too: its picture fades with its ground, and the
    // pointer over it is no hand.
    const double disabledLook = standsOut(syncButton);
    // Measured while the button is still disabled. The lines below enable it just long enough to
    // measure the same widget again.
    EXPECT_NE(syncButton->cursor().shape(), Qt::PointingHandCursor);
    syncButton->setEnabled(true);
    // The faded look must be less than half as strong as the enabled one: if the enabled button
    // averages 40, the disabled one must stay below 20.
    EXPECT_LT(disabledLook, 0.5 * standsOut(syncButton));
    syncButton->setEnabled(false);

    // The page is already built, so this checks that texts on show change with the language, the
    // default folder's name included.
    Localization::instance().setLocale(AppLocale(QStringLiteral("hu")));
    // Delivers events still waiting in the queue, so a text that is renewed through a posted event
    // is up to date when it is read.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(text("collection-title"), QString::fromUtf8("Receptmappák"));
    EXPECT_EQ(text("collection-count"), QStringLiteral("0 recept"));
    EXPECT_EQ(folderCards().front()->displayName(), QStringLiteral("Kedvencek"));
    // The locale belongs to a process-wide instance, so it is put back for the tests that run
    // after this one. The text checks above use EXPECT, which lets the test go on to this line
    // when one fails.
    Localization::instance().setLocale(AppLocale(QStringLiteral("en")));
}

TEST_F(CollectionScreenTest, AFolderShowsItsStoredCountButOnlyTheRecipesTheCatalogHas)
{
    CollectionScreen *collectionScreen = makeScreen();
    ASSERT_FALSE(collectionScreen->viewModel()->summaries().isEmpty());
    const QList<RecipeSummary> &catalog = collectionScreen->viewModel()->summaries();
    // Catalog positions 0 and 5 give two recipes whose order in the catalog is known, so the
    // grid's order can be told from the order of adding.
    const QString first = catalog.at(0).id;
    const QString later = catalog.at(5).id;
    const RecipeCollection trip = makeFolder(QStringLiteral("Trip"), RecipeCollectionIcon::Camping);
    // Added out of catalog order, with one recipe the catalog no longer has.
    for (const QString &recipeId : {later, missingRecipe, first}) {
        // Each write is finished before the next starts, so the recipes go in as later, missing,
        // first.
        runTask(collections->setRecipeMembership(trip.id, true, recipeId));
    }
    select(trip.id);
    // Three recipes are stored, but the grid settles at two cards because the missing one has no
    // summary to show.
    ASSERT_TRUE(settleUntil([&] { return gridIds(*collectionScreen).size() == 2; }));

    // The title line counts stored memberships (3), while the grid lists catalog matches (2) in
    // catalog order, not in the order they were added.
    EXPECT_EQ(text("collection-count"), QStringLiteral("3 recipes"));
    EXPECT_EQ(gridIds(*collectionScreen), (QStringList{first, later}));
    EXPECT_FALSE(find<QPushButton>("collection-delete-folder")->isHidden());

    for (const QString &recipeId : {first, later}) {
        // Takes out the two recipes the catalog knows and leaves the missing one: 3 - 2 = 1
        // stored, none to show.
        runTask(collections->setRecipeMembership(trip.id, false, recipeId));
    }
    // The empty notice depends on what can be shown, not on the stored count, so it appears while
    // the count line still says "1 recipe".
    ASSERT_TRUE(settleUntil([&] { return find<QWidget>("collection-empty")->isVisible(); }));
    EXPECT_EQ(text("collection-count"), QStringLiteral("1 recipe"));
    EXPECT_FALSE(collectionScreen->grid()->isVisible());
    // The empty notice carries the selected folder's own pictogram; the new-installation test sees
    // the Favorites one in the same place.
    EXPECT_EQ(find<CollectionPictogram>("collection-empty-pictogram")->icon(), RecipeCollectionIcon::Camping);
}

TEST_F(CollectionScreenTest, DeletingTheSelectedFolderAsksFirstThenSelectsFavorites)
{
    makeScreen();
    const RecipeCollection trip = makeFolder(QStringLiteral("Trip"));
    ASSERT_TRUE(settleUntil([&] { return folderCards().size() == 2; }));
    // Selects through the tile itself, so the path from the click to the view model is covered as
    // well.
    folderCards().at(1)->click();
    ASSERT_TRUE(settleUntil([&] { return collections->selectedCollectionId() == trip.id; }));
    EXPECT_TRUE(folderCards().at(1)->isSelected());

    find<QPushButton>("collection-delete-folder")->click();
    ASSERT_TRUE(settleUntil([&] { return find<QWidget>("collection-delete-dialog"); }));
    find<QPushButton>("collection-delete-cancel")->click();
    // The dialog must be gone before the next one is asked for. Both have the same object name, so
    // a search could otherwise find the closing one.
    settleUntil([&] { return !find<QWidget>("collection-delete-dialog"); });
    // Cancelling deletes nothing: Favorites and Trip are both still there.
    EXPECT_EQ(collections->collections().size(), 2);

    find<QPushButton>("collection-delete-folder")->click();
    ASSERT_TRUE(settleUntil([&] { return find<QWidget>("collection-delete-dialog"); }));
    find<QPushButton>("collection-delete-confirm")->click();
    // With its selected folder deleted, the view model falls back to the default one.
    ASSERT_TRUE(settleUntil([&] { return collections->selectedCollectionId() == kDefaultRecipeCollectionId; }));
    // Awaited apart from the selection, since a changed id in the view model does not prove that
    // the strip has dropped its tile.
    ASSERT_TRUE(settleUntil([&] { return folderCards().size() == 1; }));
    EXPECT_TRUE(folderCards().front()->isSelected());
    EXPECT_TRUE(find<QPushButton>("collection-delete-folder")->isHidden());
}

TEST_F(CollectionScreenTest, AFolderMadeFromTheStripAddsATileAndKeepsTheSelection)
{
    makeScreen();
    find<QWidget>("collection-new-folder")->setFocus();
    // The cast is unchecked, so the widget with this name has to be a ClickableWidget. It is
    // needed because click() is not part of QWidget.
    static_cast<ClickableWidget *>(find<QWidget>("collection-new-folder"))->click();
    ASSERT_TRUE(settleUntil([&] { return find<QLineEdit>("collection-name-field"); }));
    QTest::keyClicks(find<QLineEdit>("collection-name-field"), QStringLiteral("Weekend"));
    find<QPushButton>("collection-dialog-create")->click();

    ASSERT_TRUE(settleUntil([&] { return folderCards().size() == 2; }));
    EXPECT_EQ(folderCards().at(1)->displayName(), QStringLiteral("Weekend"));
    // Creating a folder from the strip does not select it: the first tile and the view model both
    // stay on Favorites.
    EXPECT_TRUE(folderCards().at(0)->isSelected());
    EXPECT_FALSE(folderCards().at(1)->isSelected());
    EXPECT_EQ(collections->selectedCollectionId(), kDefaultRecipeCollectionId);
}

TEST_F(CollectionScreenTest, ALongPasteOfFlamesNamesTheFolderWithWholeFlamesOnly)
{
    makeScreen();
    static_cast<ClickableWidget *>(find<QWidget>("collection-new-folder"))->click();
    ASSERT_TRUE(settleUntil([&] { return find<QLineEdit>("collection-name-field"); }));
    // A flame takes two UTF-16 units, so the single leading letter puts the limit of 48 in the
    // middle of a flame.
    QGuiApplication::clipboard()->setText(QStringLiteral("a") + s("🔥").repeated(5000));

    // Pastes through the key press, so the field's own handling of pasted text is what gets
    // tested.
    QTest::keyClick(find<QLineEdit>("collection-name-field"), Qt::Key_V, Qt::ControlModifier);
    // One letter and 23 flames make 1 + 2 * 23 = 47 units. A 24th flame would make 49, so it is
    // left out whole and one unit stays free.
    EXPECT_EQ(text(QStringLiteral("collection-name-counter")), QStringLiteral("47/48"));
    find<QPushButton>("collection-dialog-create")->click();

    // Reads the table directly, leaving out the default folder, so the check is on what was stored
    // and not on what a widget shows.
    const auto folders = [&] { return rows("SELECT name FROM recipe_collections WHERE is_default = 0"); };
    ASSERT_TRUE(settleUntil([&] { return folders().size() == 1; }));
    const QString stored = folders().front().text(u"name");
    EXPECT_EQ(stored, QStringLiteral("a") + s("🔥").repeated(23));
    // Half a flame would be a lone surrogate, which has no valid UTF-8 form and can turn into the
    // replacement character when text is converted.
    EXPECT_FALSE(stored.contains(QChar::ReplacementCharacter));
}

// A catalog that cannot be read.
class BrokenRecipeRepository final : public RecipeRepository
{
public:
    QCoro::Task<QList<RecipeSummary>> fetchRecipeSummaries() override
    {
        throw StateError(QStringLiteral("unreadable"));
        // Never reached, but co_return is what makes this function a coroutine. The error is
        // therefore kept in the task and thrown where the task is awaited, not at the call.
        co_return {};
    }
    QCoro::Task<std::optional<RecipeDetail>> fetchRecipeById(QString) override { co_return std::nullopt; }
    QCoro::Task<RecipeCatalog> fetchCatalog() override
    {
        throw StateError(QStringLiteral("unreadable"));
        // Needed for the same reason as above: it keeps the throw inside the task.
        co_return RecipeCatalog{};
    }
};

class CollectionScreenFailureTest : public CollectionScreenTest
{
protected:
    // SetUp calls this while it fills the registry, so the broken repository is in place before a
    // view model can ask for recipes.
    std::shared_ptr<RecipeRepository> recipeRepository() override { return std::make_shared<BrokenRecipeRepository>(); }
};

TEST_F(CollectionScreenFailureTest, AFailedReadShowsTheFailureAndKeepsTheFoldersUsable)
{
    // The folders come from the database and the recipes from the repository, so here one half
    // works while the other fails.
    CollectionScreen *collectionScreen = makeScreen();
    const RecipeCollection trip = makeFolder(QStringLiteral("Trip"));
    ASSERT_TRUE(settleUntil([&] { return folderCards().size() == 2; }));

    // The view model keeps the kind and the message of the thrown StateError, while the label
    // below shows a general sentence and not that message.
    EXPECT_EQ(collectionScreen->viewModel()->failure(), (Failure{FailureKind::State, QStringLiteral("unreadable")}));
    EXPECT_TRUE(find<QLabel>("collection-error")->isVisible());
    EXPECT_EQ(text("collection-error"), QStringLiteral("The recipes could not be loaded."));
    // A failed read must not look like an empty folder, so the empty notice and the grid both stay
    // away.
    EXPECT_FALSE(find<QWidget>("collection-empty")->isVisible());
    EXPECT_FALSE(collectionScreen->grid()->isVisible());

    folderCards().at(1)->click();
    ASSERT_TRUE(settleUntil([&] { return collections->selectedCollectionId() == trip.id; }));
    EXPECT_TRUE(find<QPushButton>("collection-delete-folder")->isVisible());
    // Selecting another folder does not clear the failure, because the recipes are still unread.
    EXPECT_TRUE(find<QLabel>("collection-error")->isVisible());
}

// A database file the app cannot use, made before the app starts: the page
// names why in its one notice, in the place of the folders and their controls
// (on a build without accounts, where nothing is queued), and a file found
// there is left byte for byte as it was.
struct UnusableFile
{
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char *name;
    std::function<void(const QString &path)> make;
    // The whole text the notice must show, compared for equality and not just searched for.
    const char *cause;
};

// Creates the file if there is none. ASSERT works here because the function returns void, but it
// leaves this function only and does not stop the caller.
void runSql(const QString &path, const char *sql)
{
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before returning, because SetUp reads the file's bytes right after this.
    sqlite3_close(raw);
}

// A file a start of the app left, whose key index of the folders then lost
// the default folder's entry.
void writeFileWithADamagedFolderIndex(const QString &path)
{
    {
        // The inner block ends the database object's life before the file is damaged, so no open
        // connection works on the file during the change.
        PyrelloDatabase earlier(path);
        runTask(earlier.insert(RecipeCollectionsCompanion{.accountScope = QStringLiteral("anonymous"),
                                                          .collectionId = kDefaultRecipeCollectionId,
                                                          .name = QStringLiteral("Favorites"),
                                                          .iconKey = QStringLiteral("favorites"),
                                                          .isDefault = true,
                                                          .createdAtUtc = QDateTime::currentDateTimeUtc(),
                                                          .updatedAtUtc = QDateTime::currentDateTimeUtc()}));
        // Awaited, so the close has finished before the bytes are edited.
        runTask(earlier.close());
    }
    QString error;
    // SQLite gives the indexes it makes for key and unique constraints names of this form,
    // numbered from 1 for each table. The entry is found by the folder id's UTF-8 bytes.
    ASSERT_TRUE(damageIndexEntry(path, QStringLiteral("sqlite_autoindex_recipe_collections_1"),
                                 kDefaultRecipeCollectionId.toUtf8(), &error))
        << error.toStdString();
}

// Shared by two cases, since a lost index entry and a file that is no database at all are reported
// to the user alike.
const char *const damagedLine = "The saved data on this device is damaged and was left unchanged. Nothing can be "
                                "read from it or saved to it.";

// Each case pairs a way to spoil the path with the sentence it must lead to. The valid databases
// differ in what they hold: a raised user_version reads as a newer app's file, a strange table
// without it as another program's. In the last case the path is a directory, so no file can be
// opened there.
const UnusableFile unusableFiles[] = {
    {"NewerVersion",
     [](const QString &path) { runSql(path, "CREATE TABLE later_table (x INTEGER); PRAGMA user_version = 37;"); },
     "The saved data on this device comes from a newer version of Pyrello and was left unchanged. Update Pyrello "
     "to use it."},
    {"DamagedIndex", writeFileWithADamagedFolderIndex, damagedLine},
    {"RandomBytes",
     [](const QString &path) {
         // ASSERT may be used in these lambdas because they return nothing.
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write(QByteArray(4096, '\x5a'));
     },
     damagedLine},
    {"AnotherProgramsDatabase",
     [](const QString &path) { runSql(path, "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"); },
     "The file where Pyrello keeps the saved data on this device belongs to another program and was left "
     "unchanged. Nothing can be read from it or saved to it."},
    {"AFolderInItsPlace", [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); },
     "The saved data on this device cannot be opened for reading and writing. Check that its place in Documents "
     "is a file Pyrello may read and write."},
};

class CollectionScreenUnusableFileTest : public CollectionScreenTest,
                                         public ::testing::WithParamInterface<UnusableFile>
{
protected:
    // The order matters: spoil the path, record its bytes, and then let the base class open it.
    // Recording later could hide a change made while opening.
    void SetUp() override
    {
        GetParam().make(path());
        before = fileBytes(path());
        CollectionScreenTest::SetUp();
    }

    // Has to be the path the fixture's database opens, or the app would start on a fresh file and
    // show no notice.
    QString path() const { return _dir.filePath(QStringLiteral("local.sqlite")); }
    // The base version also waits for one folder, which an unusable file cannot deliver, so here
    // the end of loading is enough.
    bool storesLoaded() const override { return !collections->isLoading(); }

    QByteArray before;
};

TEST_P(CollectionScreenUnusableFileTest, TheNoticeNamesTheCauseAloneAndTheFileIsLeftAsItWas)
{
    makeScreen();
    // Joins the texts of the notice's visible labels, so comparing with the cause also proves that
    // no other line stands beside it. Without a notice the result is empty, and the wait goes on.
    const auto noticeText = [&] {
        auto *notice = find<QWidget>("local-data-notice");
        QStringList texts;
        for (const QLabel *label : notice ? notice->findChildren<QLabel *>() : QList<QLabel *>()) {
            if (label->isVisible() && !label->text().isEmpty()) {
                texts.append(label->text());
            }
        }
        return texts.join(u'\n');
    };

    ASSERT_TRUE(settleUntil([&] { return noticeText() == QLatin1String(GetParam().cause); }))
        << noticeText().toStdString();
    for (const char *key : {"collection-count", "collection-sync-status", "collection-folder-strip",
                            "collection-new-folder", "collection-error", "collection-loading"}) {
        // isVisible is also false when a parent is hidden, so the page may hide these controls
        // singly or as a group.
        EXPECT_FALSE(find<QWidget>(key)->isVisible()) << key;
    }
    // Compared after the page has settled, so the attempts to load are covered too.
    EXPECT_EQ(fileBytes(path()), before);
}

// The parameter's name replaces the running number in the test's name, so a failure tells which
// kind of file it was.
INSTANTIATE_TEST_SUITE_P(Files, CollectionScreenUnusableFileTest, ::testing::ValuesIn(unusableFiles),
                         [](const ::testing::TestParamInfo<UnusableFile> &info) { return info.param.name; });

// With sync configured: the button runs a sync and stays disabled, with its
// progress circle, while the sync runs.
class CollectionScreenSyncTest : public CollectionScreenTest
{
protected:
    // Favorites get a fake the test can hold back, while folder sync stays disabled, so the sync
    // line follows the favorites alone.
    void registerSyncServices() override
    {
        registry.value<FavoriteSyncService>(sync);
        registry.value<RecipeCollectionSyncService>(std::make_shared<DisabledRecipeCollectionSyncService>());
    }

    // Made with the fixture object, hence before SetUp registers it. The test keeps this pointer
    // to work the gate and count the runs.
    std::shared_ptr<FakeFavoriteSyncService> sync = std::make_shared<FakeFavoriteSyncService>();
};

TEST_F(CollectionScreenSyncTest, TheSyncButtonIsDisabledWhileFavoritesSynchronize)
{
    // Closed before the button is clicked, so the sync stops at the gate and the busy state can be
    // checked without a race.
    sync->gate.close();
    makeScreen();
    ClickableWidget *button = find<ClickableWidget>("collection-sync-button");
    // Nobody is signed in, and still the button can be pressed: this status does not disable it.
    ASSERT_TRUE(settleUntil([&] { return favorites->status() == FavoriteSyncStatus::SignInRequired; }));
    EXPECT_EQ(text("collection-sync-status"), QStringLiteral("Sign in to synchronize. Local changes are safely queued."));
    ASSERT_TRUE(button->isEnabled());
    EXPECT_TRUE(find<QWidget>("collection-sync-progress")->isHidden());

    button->click();
    // One run has begun and is held at the gate, so the page has to show the busy state until the
    // gate opens.
    ASSERT_TRUE(settleUntil([&] { return sync->runs == 1; }));
    EXPECT_EQ(text("collection-sync-status"), QString::fromUtf8("Synchronizing favorites…"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(find<QWidget>("collection-sync-progress")->isHidden());

    sync->gate.open();
    ASSERT_TRUE(settleUntil([&] { return favorites->status() == FavoriteSyncStatus::Synchronized; }));
    EXPECT_EQ(text("collection-sync-status"), QStringLiteral("Favorites are synchronized."));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(find<QWidget>("collection-sync-progress")->isHidden());
}

// Signed in, with the account's server down and then back, both syncs run
// as the app runs them after each return to the window.
class CollectionScreenSignedInTest : public CollectionScreenTest
{
protected:
    // The session is set before the gateway is handed over, so the app's wiring starts out signed
    // in.
    std::shared_ptr<AuthGateway> authGateway() override
    {
        auto auth = std::make_shared<FakeAuthGateway>();
        auth->setSession(sessionOf(QStringLiteral("ada")));
        return auth;
    }

    void registerSyncServices() override
    {
        // Both hooks ask throwWhileDown at each run, so a test can flip serverDown between two
        // syncs without registering anything again.
        favoritesSync->onRun = [this] { throwWhileDown(); };
        foldersSync->during = [this]() -> QCoro::Task<> {
            throwWhileDown();
            co_return;
        };
        registry.value<FavoriteSyncService>(favoritesSync);
        registry.value<RecipeCollectionSyncService>(foldersSync);
    }

    void throwWhileDown() const
    {
        if (serverDown) {
            throw StateError(QStringLiteral("The server cannot be reached."));
        }
    }

    void syncBoth()
    {
        // Favorites go first and are awaited, then the folders, so the state of the folders' sync
        // is the last to arrive.
        runTask(favorites->syncNow());
        runTask(collections->syncNow());
        int rounds = 0; // a few round trips: what the syncs set reaches the screen
        // The condition counts its own calls: it is false for 1, 2 and 3 and true at 4, which
        // gives three rounds of database and event work.
        settleUntil([&] { return ++rounds > 3; });
    }

    std::shared_ptr<FakeFavoriteSyncService> favoritesSync = std::make_shared<FakeFavoriteSyncService>();
    std::shared_ptr<FakeRecipeCollectionSyncService> foldersSync = std::make_shared<FakeRecipeCollectionSyncService>();
    // Down from the start, so a sync that runs before a test sets this fails as well.
    bool serverDown = true;
};

// Every row is on the device: a failed sync says so on the sync line only,
// the folder shows its recipes, and the next sync that works clears it.
TEST_F(CollectionScreenSignedInTest, AFailedSyncLeavesTheFolderShownAndGoesWithTheNextSyncThatWorks)
{
    CollectionScreen *collectionScreen = makeScreen();
    ASSERT_FALSE(collectionScreen->viewModel()->summaries().isEmpty());
    const QString recipe = collectionScreen->viewModel()->summaries().front().id;
    ASSERT_EQ(runTask(favorites->toggle(recipe)), FavoriteToggleResult::Saved);
    // A new favorite joins the default folder, which is the selected one, so the recipe is on show
    // before the syncs start.
    ASSERT_TRUE(settleUntil([&] { return collections->selectedRecipeIds().contains(recipe); }));

    // Down comes first on purpose: the second pass then proves that a working sync clears the
    // message the first one left.
    for (const bool down : {true, false}) {
        SCOPED_TRACE(down ? "server down" : "server back");
        serverDown = down;
        syncBoth();

        EXPECT_EQ(text("collection-sync-status"),
                  down ? QStringLiteral("Synchronization is temporarily unavailable. Local changes remain queued.")
                       : QStringLiteral("Favorites are synchronized."));
        EXPECT_FALSE(find<QLabel>("collection-error")->isVisible());
        EXPECT_TRUE(collectionScreen->grid()->isVisible());
        // The grid is the same in both passes, because its recipes are read from the device and
        // not from the server.
        EXPECT_EQ(gridIds(*collectionScreen), QStringList{recipe});
    }
}

// Favorites synchronized but the folders' own sync failed: the sync line says
// so, and what is stored stays shown.
TEST_F(CollectionScreenSignedInTest, TheFoldersFailedSyncShowsOnTheSyncLineAfterTheFavoritesOne)
{
    CollectionScreen *collectionScreen = makeScreen();
    serverDown = false;
    // The failure is given to the folders' fake alone while the server counts as up, so the
    // favorites sync just before it succeeds.
    foldersSync->failures.push_back(std::make_exception_ptr(StateError(QStringLiteral("The server cannot be reached."))));
    syncBoth();

    EXPECT_EQ(favorites->status(), FavoriteSyncStatus::Synchronized);
    // The folders' failure wins over the favorites' success, though the favorites' own status
    // stays Synchronized.
    EXPECT_EQ(text("collection-sync-status"),
              QStringLiteral("Synchronization is temporarily unavailable. Local changes remain queued."));
    // Nothing was saved in this test, so the folder shows its empty notice and not an error.
    EXPECT_TRUE(find<QWidget>("collection-empty")->isVisible());
    EXPECT_FALSE(find<QLabel>("collection-error")->isVisible());
    Q_UNUSED(collectionScreen);
}

// A name too long for its tile (folders also arrive from other devices) reads
// whole in the tile's tool tip, and markup in it as written.
TEST(FolderCardTest, ALongNameReadsWholeAndAsWrittenInItsToolTip)
{
    // A plain TEST has no fixture to prepare the user interface, so it is done here before the
    // first widget is made.
    prepareUiForTest();
    const QString name = QStringLiteral("<b>Smoke house</b> weekend brisket, ribs & wings");
    FolderCard card(RecipeCollection{.id = QStringLiteral("f1"), .name = name}, false);

    const QList<QLabel *> labels = card.findChildren<QLabel *>();
    ASSERT_FALSE(labels.isEmpty());
    // Takes the tile's first label to be the name, so this depends on the order in which the tile
    // makes its labels.
    QLabel *shownName = labels.front();

    EXPECT_NE(shownName->text(), name); // cut to two lines
    // Plain text keeps the label from reading the b tags in the name as formatting.
    EXPECT_EQ(shownName->textFormat(), Qt::PlainText);
    // Qt shows a tool tip that looks like HTML as rich text, so the name has to be prepared for it
    // or its tags would vanish and the ampersand could be misread.
    EXPECT_EQ(toolTipAsShown(*shownName), name);
}

} // namespace
