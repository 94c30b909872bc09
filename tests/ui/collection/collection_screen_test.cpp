#include "core/errors.h"
#include "data/repositories/recipe_repository.h"
#include "l10n/app_localizations.h"
#include "ui/collection/collection_screen.h"
#include "ui/collection/view_models/collection_view_model.h"
#include "ui/collection/widgets/folder_cards.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/collection_pictogram.h"
#include "ui/core/widgets/recipe_card_grid.h"
#include "ui/core/widgets/recipe_summary_card.h"
#include "support/utf8.h"

#include "collection_test_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

const QString missingRecipe = QStringLiteral("00000000-0000-5000-8000-0000000000ff");

class CollectionScreenTest : public CollectionUiTest
{
protected:
    CollectionScreen *makeScreen()
    {
        auto *collectionScreen = new CollectionScreen(registry.get<RecipeRepository>(), models(), screen);
        collectionScreen->setGeometry(screen->rect());
        collectionScreen->show();
        EXPECT_TRUE(settleUntil([&] { return !collectionScreen->viewModel()->isLoading(); }));
        return collectionScreen;
    }

    QString text(const QString &key) const
    {
        auto *label = find<QLabel>(key);
        EXPECT_TRUE(label) << key.toStdString();
        return label ? label->text() : QString();
    }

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

    QStringList gridIds(const CollectionScreen &collectionScreen) const
    {
        QStringList ids;
        for (const RecipeSummaryCard *card : collectionScreen.grid()->visibleCards()) {
            ids.append(card->summary().id);
        }
        return ids;
    }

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
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor ground = image.pixelColor(image.width() / 10, image.height() / 2);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            sum += std::abs(pixel.red() - ground.red()) + std::abs(pixel.green() - ground.green())
                   + std::abs(pixel.blue() - ground.blue());
        }
    }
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
    EXPECT_NE(syncButton->cursor().shape(), Qt::PointingHandCursor);
    syncButton->setEnabled(true);
    EXPECT_LT(disabledLook, 0.5 * standsOut(syncButton));
    syncButton->setEnabled(false);

    Localization::instance().setLocale(AppLocale(QStringLiteral("hu")));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(text("collection-title"), QString::fromUtf8("Receptmappák"));
    EXPECT_EQ(text("collection-count"), QStringLiteral("0 recept"));
    EXPECT_EQ(folderCards().front()->displayName(), QStringLiteral("Kedvencek"));
    Localization::instance().setLocale(AppLocale(QStringLiteral("en")));
}

TEST_F(CollectionScreenTest, AFolderShowsItsStoredCountButOnlyTheRecipesTheCatalogHas)
{
    CollectionScreen *collectionScreen = makeScreen();
    ASSERT_FALSE(collectionScreen->viewModel()->summaries().isEmpty());
    const QList<RecipeSummary> &catalog = collectionScreen->viewModel()->summaries();
    const QString first = catalog.at(0).id;
    const QString later = catalog.at(5).id;
    const RecipeCollection trip = makeFolder(QStringLiteral("Trip"), RecipeCollectionIcon::Camping);
    // Added out of catalog order, with one recipe the catalog no longer has.
    for (const QString &recipeId : {later, missingRecipe, first}) {
        runTask(collections->setRecipeMembership(trip.id, true, recipeId));
    }
    select(trip.id);
    ASSERT_TRUE(settleUntil([&] { return gridIds(*collectionScreen).size() == 2; }));

    EXPECT_EQ(text("collection-count"), QStringLiteral("3 recipes"));
    EXPECT_EQ(gridIds(*collectionScreen), (QStringList{first, later}));
    EXPECT_FALSE(find<QPushButton>("collection-delete-folder")->isHidden());

    for (const QString &recipeId : {first, later}) {
        runTask(collections->setRecipeMembership(trip.id, false, recipeId));
    }
    ASSERT_TRUE(settleUntil([&] { return find<QWidget>("collection-empty")->isVisible(); }));
    EXPECT_EQ(text("collection-count"), QStringLiteral("1 recipe"));
    EXPECT_FALSE(collectionScreen->grid()->isVisible());
    EXPECT_EQ(find<CollectionPictogram>("collection-empty-pictogram")->icon(), RecipeCollectionIcon::Camping);
}

TEST_F(CollectionScreenTest, DeletingTheSelectedFolderAsksFirstThenSelectsFavorites)
{
    makeScreen();
    const RecipeCollection trip = makeFolder(QStringLiteral("Trip"));
    ASSERT_TRUE(settleUntil([&] { return folderCards().size() == 2; }));
    folderCards().at(1)->click();
    ASSERT_TRUE(settleUntil([&] { return collections->selectedCollectionId() == trip.id; }));
    EXPECT_TRUE(folderCards().at(1)->isSelected());

    find<QPushButton>("collection-delete-folder")->click();
    ASSERT_TRUE(settleUntil([&] { return find<QWidget>("collection-delete-dialog"); }));
    find<QPushButton>("collection-delete-cancel")->click();
    settleUntil([&] { return !find<QWidget>("collection-delete-dialog"); });
    EXPECT_EQ(collections->collections().size(), 2);

    find<QPushButton>("collection-delete-folder")->click();
    ASSERT_TRUE(settleUntil([&] { return find<QWidget>("collection-delete-dialog"); }));
    find<QPushButton>("collection-delete-confirm")->click();
    ASSERT_TRUE(settleUntil([&] { return collections->selectedCollectionId() == kDefaultRecipeCollectionId; }));
    ASSERT_TRUE(settleUntil([&] { return folderCards().size() == 1; }));
    EXPECT_TRUE(folderCards().front()->isSelected());
    EXPECT_TRUE(find<QPushButton>("collection-delete-folder")->isHidden());
}

TEST_F(CollectionScreenTest, AFolderMadeFromTheStripAddsATileAndKeepsTheSelection)
{
    makeScreen();
    find<QWidget>("collection-new-folder")->setFocus();
    static_cast<ClickableWidget *>(find<QWidget>("collection-new-folder"))->click();
    ASSERT_TRUE(settleUntil([&] { return find<QLineEdit>("collection-name-field"); }));
    QTest::keyClicks(find<QLineEdit>("collection-name-field"), QStringLiteral("Weekend"));
    find<QPushButton>("collection-dialog-create")->click();

    ASSERT_TRUE(settleUntil([&] { return folderCards().size() == 2; }));
    EXPECT_EQ(folderCards().at(1)->displayName(), QStringLiteral("Weekend"));
    EXPECT_TRUE(folderCards().at(0)->isSelected());
    EXPECT_FALSE(folderCards().at(1)->isSelected());
    EXPECT_EQ(collections->selectedCollectionId(), kDefaultRecipeCollectionId);
}

TEST_F(CollectionScreenTest, ALongPasteOfFlamesNamesTheFolderWithWholeFlamesOnly)
{
    makeScreen();
    static_cast<ClickableWidget *>(find<QWidget>("collection-new-folder"))->click();
    ASSERT_TRUE(settleUntil([&] { return find<QLineEdit>("collection-name-field"); }));
    QGuiApplication::clipboard()->setText(QStringLiteral("a") + s("🔥").repeated(5000));

    QTest::keyClick(find<QLineEdit>("collection-name-field"), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(QStringLiteral("collection-name-counter")), QStringLiteral("47/48"));
    find<QPushButton>("collection-dialog-create")->click();

    const auto folders = [&] { return rows("SELECT name FROM recipe_collections WHERE is_default = 0"); };
    ASSERT_TRUE(settleUntil([&] { return folders().size() == 1; }));
    const QString stored = folders().front().text(u"name");
    EXPECT_EQ(stored, QStringLiteral("a") + s("🔥").repeated(23));
    EXPECT_FALSE(stored.contains(QChar::ReplacementCharacter));
}

// A catalog that cannot be read.
class BrokenRecipeRepository final : public RecipeRepository
{
public:
    QCoro::Task<QList<RecipeSummary>> fetchRecipeSummaries() override
    {
        throw StateError(QStringLiteral("unreadable"));
        co_return {};
    }
    QCoro::Task<std::optional<RecipeDetail>> fetchRecipeById(QString) override { co_return std::nullopt; }
    QCoro::Task<RecipeCatalog> fetchCatalog() override
    {
        throw StateError(QStringLiteral("unreadable"));
        co_return RecipeCatalog{};
    }
};

class CollectionScreenFailureTest : public CollectionScreenTest
{
protected:
    std::shared_ptr<RecipeRepository> recipeRepository() override { return std::make_shared<BrokenRecipeRepository>(); }
};

TEST_F(CollectionScreenFailureTest, AFailedReadShowsTheFailureAndKeepsTheFoldersUsable)
{
    CollectionScreen *collectionScreen = makeScreen();
    const RecipeCollection trip = makeFolder(QStringLiteral("Trip"));
    ASSERT_TRUE(settleUntil([&] { return folderCards().size() == 2; }));

    EXPECT_EQ(collectionScreen->viewModel()->failure(), (Failure{FailureKind::State, QStringLiteral("unreadable")}));
    EXPECT_TRUE(find<QLabel>("collection-error")->isVisible());
    EXPECT_EQ(text("collection-error"), QStringLiteral("The recipes could not be loaded."));
    EXPECT_FALSE(find<QWidget>("collection-empty")->isVisible());
    EXPECT_FALSE(collectionScreen->grid()->isVisible());

    folderCards().at(1)->click();
    ASSERT_TRUE(settleUntil([&] { return collections->selectedCollectionId() == trip.id; }));
    EXPECT_TRUE(find<QPushButton>("collection-delete-folder")->isVisible());
    EXPECT_TRUE(find<QLabel>("collection-error")->isVisible());
}

// The database file comes from a newer version of the app.
class CollectionScreenNewerDataTest : public CollectionScreenTest
{
protected:
    void SetUp() override
    {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(_dir.filePath(QStringLiteral("local.sqlite")).toUtf8().constData(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE later_table (x INTEGER); PRAGMA user_version = 37;", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
        CollectionScreenTest::SetUp();
    }

    bool storesLoaded() const override { return !collections->isLoading(); }
};

// Nothing can be read from a newer version's file, which is left as it is:
// the sync line names that, not a sync that is unavailable for a while.
TEST_F(CollectionScreenNewerDataTest, TheSyncLineNamesANewerVersionsDataAsTheCause)
{
    makeScreen();

    ASSERT_TRUE(settleUntil([&] { return favorites->status() == FavoriteSyncStatus::NewerData; }));
    EXPECT_EQ(text("collection-sync-status"),
              QStringLiteral("The saved data on this device comes from a newer version of Pyrello and was left "
                             "unchanged. Update Pyrello to use it."));
}

// With sync configured: the button runs a sync and stays disabled, with its
// progress circle, while the sync runs.
class CollectionScreenSyncTest : public CollectionScreenTest
{
protected:
    void registerSyncServices() override
    {
        registry.value<FavoriteSyncService>(sync);
        registry.value<RecipeCollectionSyncService>(std::make_shared<DisabledRecipeCollectionSyncService>());
    }

    std::shared_ptr<FakeFavoriteSyncService> sync = std::make_shared<FakeFavoriteSyncService>();
};

TEST_F(CollectionScreenSyncTest, TheSyncButtonIsDisabledWhileFavoritesSynchronize)
{
    sync->gate.close();
    makeScreen();
    ClickableWidget *button = find<ClickableWidget>("collection-sync-button");
    ASSERT_TRUE(settleUntil([&] { return favorites->status() == FavoriteSyncStatus::SignInRequired; }));
    EXPECT_EQ(text("collection-sync-status"), QStringLiteral("Sign in to synchronize. Local changes are safely queued."));
    ASSERT_TRUE(button->isEnabled());
    EXPECT_TRUE(find<QWidget>("collection-sync-progress")->isHidden());

    button->click();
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

// A name too long for its tile (folders also arrive from other devices) reads
// whole in the tile's tool tip, and markup in it as written.
TEST(FolderCardTest, ALongNameReadsWholeAndAsWrittenInItsToolTip)
{
    prepareUiForTest();
    const QString name = QStringLiteral("<b>Smoke house</b> weekend brisket, ribs & wings");
    FolderCard card(RecipeCollection{.id = QStringLiteral("f1"), .name = name}, false);

    const QList<QLabel *> labels = card.findChildren<QLabel *>();
    ASSERT_FALSE(labels.isEmpty());
    QLabel *shownName = labels.front();

    EXPECT_NE(shownName->text(), name); // cut to two lines
    EXPECT_EQ(shownName->textFormat(), Qt::PlainText);
    EXPECT_EQ(toolTipAsShown(*shownName), name);
}

} // namespace
