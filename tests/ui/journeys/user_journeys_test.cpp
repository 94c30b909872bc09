// Journeys through the screens as the app wires them: the shared view models
// and card actions from one registry over a real database file and the
// bundled catalog, the real screens in a shown window, driven by clicks and
// typing on the widgets a user sees.

#include "core/errors.h"
#include "data/repositories/recipe_collection_repository.h"
#include "data/repositories/recipe_repository.h"
#include "ui/collection/collection_card_actions.h"
#include "ui/collection/collection_screen.h"
#include "ui/collection/view_models/collection_view_model.h"
#include "ui/collection/widgets/create_recipe_collection_dialog.h"
#include "ui/collection/widgets/folder_cards.h"
#include "ui/collection/widgets/recipe_collection_picker.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/core/ui/recipe_card_actions.h"
#include "ui/core/widgets/recipe_card_grid.h"
#include "ui/core/widgets/recipe_summary_card.h"
#include "ui/library/library_screen.h"
#include "ui/library/view_models/library_view_model.h"
#include "ui/recipe_detail/recipe_detail_screen.h"
#include "ui/recipe_detail/view_models/recipe_detail_view_model.h"

#include "ui/collection/collection_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>

namespace {

const QString favoritesId = kDefaultRecipeCollectionId;

class UserJourneyTest : public CollectionUiTest
{
protected:
    void SetUp() override
    {
        CollectionUiTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The card actions every screen's recipe cards use.
        cardActions = std::make_shared<CollectionCardActions>(models());
        catalog = runTask(registry.get<RecipeRepository>()->fetchRecipeSummaries());
        ASSERT_GE(catalog.size(), 3);
    }

    // Puts `next` in the window in place of the screen shown so far, as the
    // shell does when the user navigates.
    template<typename S>
    S *navigateTo(S *next)
    {
        delete current;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        current = next;
        next->setGeometry(screen->rect());
        next->show();
        return next;
    }

    LibraryScreen *openLibrary()
    {
        auto *library = navigateTo(
            new LibraryScreen(registry.get<RecipeRepository>(), cardActions.get(), screen));
        EXPECT_TRUE(settleUntil([&] { return !library->viewModel()->isLoading() && !library->grid()->visibleCards().isEmpty(); }));
        return library;
    }

    CollectionScreen *openCollection()
    {
        auto *collection = navigateTo(new CollectionScreen(registry.get<RecipeRepository>(), models(), screen));
        EXPECT_TRUE(settleUntil([&] { return !collection->viewModel()->isLoading() && !collections->isLoading(); }));
        return collection;
    }

    RecipeDetailScreen *openRecipe(const QString &recipeId)
    {
        auto *detail = navigateTo(new RecipeDetailScreen(recipeId, RecipeDetailDependencies{registry.get<RecipeRepository>(), cardActions, {}}, screen));
        EXPECT_TRUE(settleUntil([&] { return detail->viewModel()->recipe().has_value(); }));
        return detail;
    }

    // Clicks the shown widget named `key` with the mouse, as a user would.
    void click(const QString &key)
    {
        QWidget *target = nullptr;
        ASSERT_TRUE(settleUntil([&] {
            target = shown(key);
            return target != nullptr;
        })) << key.toStdString();
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }

    // The widget named `key` when it is on screen, in the window or in a
    // window of its own.
    QWidget *shown(const QString &key) const
    {
        QList<QWidget *> candidates = window->findChildren<QWidget *>(key);
        for (QWidget *topLevel : QApplication::topLevelWidgets()) {
            if (topLevel->objectName() == key) {
                candidates.append(topLevel);
            }
            candidates.append(topLevel->findChildren<QWidget *>(key));
        }
        for (QWidget *candidate : candidates) {
            if (candidate->isVisible()) {
                return candidate;
            }
        }
        return nullptr;
    }

    RecipeCollectionPicker *picker() const
    {
        return qobject_cast<RecipeCollectionPicker *>(shown(QStringLiteral("recipe-collection-picker")));
    }

    // The shown folder tiles of the collection screen's strip, in order.
    QList<FolderCard *> folderTiles() const
    {
        QList<FolderCard *> tiles;
        for (FolderCard *tile : window->findChildren<FolderCard *>()) {
            if (tile->isVisible()) {
                tiles.append(tile);
            }
        }
        std::sort(tiles.begin(), tiles.end(), [](FolderCard *a, FolderCard *b) { return a->x() < b->x(); });
        return tiles;
    }

    FolderCard *folderTile(const QString &collectionId) const
    {
        for (FolderCard *tile : folderTiles()) {
            if (tile->collection().id == collectionId) {
                return tile;
            }
        }
        return nullptr;
    }

    QStringList gridIds(const CollectionScreen &collection) const
    {
        QStringList ids;
        for (const RecipeSummaryCard *card : collection.grid()->visibleCards()) {
            ids.append(card->summary().id);
        }
        return ids;
    }

    QString labelText(const QString &key) const
    {
        auto *label = qobject_cast<QLabel *>(shown(key));
        return label ? label->text() : QStringLiteral("<no label %1>").arg(key);
    }

    // Names a folder through the new-folder dialog that is opening now.
    void createFolderInDialog(const QString &name)
    {
        QLineEdit *field = nullptr;
        ASSERT_TRUE(settleUntil([&] {
            field = qobject_cast<QLineEdit *>(shown(QStringLiteral("collection-name-field")));
            return field != nullptr;
        }));
        QTest::keyClicks(field, name);
        click(QStringLiteral("collection-dialog-create"));
        ASSERT_TRUE(settleUntil([&] { return !shown(QStringLiteral("create-recipe-collection-dialog")); }));
    }

    std::optional<RecipeCollection> folderNamed(const QString &name) const
    {
        for (const RecipeCollection &folder : collections->collections()) {
            if (folder.name == name) {
                return folder;
            }
        }
        return std::nullopt;
    }

    QList<RecipeSummary> catalog;
    std::shared_ptr<CollectionCardActions> cardActions;
    QWidget *current = nullptr;
};

TEST_F(UserJourneyTest, AHeartOnALibraryCardFilesTheRecipeUnderFavorites)
{
    LibraryScreen *library = openLibrary();
    const RecipeSummaryCard *card = library->grid()->visibleCards().at(2);
    const QString recipeId = card->summary().id;
    ASSERT_FALSE(card->isFavorite());

    click(QStringLiteral("favorite-toggle-") + recipeId);
    ASSERT_TRUE(settleUntil([&] { return card->isFavorite() && MessageBar::current(window.get()); }));
    EXPECT_EQ(shown(QStringLiteral("favorite-toggle-") + recipeId)->toolTip(), QStringLiteral("Remove from favorites"));
    EXPECT_EQ(MessageBar::current(window.get())->text(), QStringLiteral("Recipe saved to Favorites."));
    EXPECT_FALSE(library->grid()->visibleCards().at(1)->isFavorite());
    EXPECT_EQ(storedFolders(recipeId), QSet<QString>{favoritesId});

    CollectionScreen *collection = openCollection();
    ASSERT_TRUE(settleUntil([&] { return gridIds(*collection) == QStringList{recipeId}; }));
    EXPECT_EQ(collections->selectedCollectionId(), favoritesId);
    EXPECT_EQ(labelText(QStringLiteral("collection-count")), QStringLiteral("1 recipe"));
    ASSERT_EQ(folderTiles().size(), 1);
    EXPECT_EQ(folderTiles().front()->displayName(), QStringLiteral("Favorites"));
    EXPECT_EQ(folderTiles().front()->countText(), QStringLiteral("1 recipe"));
    EXPECT_TRUE(collection->grid()->visibleCards().front()->isFavorite());

    // The heart on the collection's own card takes it out again.
    click(QStringLiteral("favorite-toggle-") + recipeId);
    ASSERT_TRUE(settleUntil([&] { return shown(QStringLiteral("collection-empty")) != nullptr; }));
    EXPECT_EQ(labelText(QStringLiteral("collection-count")), QStringLiteral("0 recipes"));
    EXPECT_EQ(folderTiles().front()->countText(), QStringLiteral("0 recipes"));
    EXPECT_FALSE(collection->grid()->isVisible());
    EXPECT_FALSE(favorites->isFavorite(recipeId));
    EXPECT_TRUE(storedFolders(recipeId).isEmpty());
}

TEST_F(UserJourneyTest, AFolderMadeFromTheRecipePageHoldsThatRecipe)
{
    const QString recipeId = catalog.at(1).id;
    openRecipe(recipeId);

    click(QStringLiteral("recipe-detail-save-to-folder"));
    ASSERT_TRUE(settleUntil([&] { return picker() != nullptr; }));
    EXPECT_EQ(picker()->recipeId(), recipeId);
    EXPECT_TRUE(picker()->workingSet().isEmpty());

    click(QStringLiteral("collection-picker-new-folder"));
    createFolderInDialog(QStringLiteral("  Smoke   house "));
    // Stored trimmed, with its runs of blanks as one.
    ASSERT_TRUE(settleUntil([&] { return folderNamed(QStringLiteral("Smoke house")).has_value(); }));
    const RecipeCollection made = *folderNamed(QStringLiteral("Smoke house"));

    // Filing it made it a favorite too; the picker shows both rows checked.
    const QSet<QString> filed{favoritesId, made.id};
    const auto rowChecked = [&](const QString &id) {
        auto *row = qobject_cast<ClickableWidget *>(shown(QStringLiteral("collection-picker-row-") + id));
        return row && row->isChecked();
    };
    ASSERT_TRUE(settleUntil([&] { return picker() && picker()->workingSet() == filed; }));
    EXPECT_TRUE(settleUntil([&] { return rowChecked(favoritesId) && rowChecked(made.id); }));
    EXPECT_EQ(storedFolders(recipeId), filed);
    EXPECT_TRUE(favorites->isFavorite(recipeId));

    click(QStringLiteral("collection-picker-done"));
    ASSERT_TRUE(settleUntil([&] { return picker() == nullptr; }));
    EXPECT_EQ(shown(QStringLiteral("recipe-detail-favorite"))->toolTip(), QStringLiteral("Remove from favorites"));

    // The collection screen's strip shows the new folder after Favorites, and
    // choosing it lists the recipe.
    CollectionScreen *collection = openCollection();
    ASSERT_TRUE(settleUntil([&] { return folderTiles().size() == 2; }));
    EXPECT_EQ(folderTiles().at(0)->collection().id, favoritesId);
    EXPECT_EQ(folderTiles().at(1)->collection().id, made.id);
    EXPECT_EQ(folderTiles().at(1)->displayName(), QStringLiteral("Smoke house"));
    EXPECT_EQ(folderTiles().at(1)->countText(), QStringLiteral("1 recipe"));
    EXPECT_EQ(folderTiles().at(0)->countText(), QStringLiteral("1 recipe"));

    QTest::mouseClick(folderTiles().at(1), Qt::LeftButton);
    ASSERT_TRUE(settleUntil([&] { return collections->selectedCollectionId() == made.id && gridIds(*collection) == QStringList{recipeId}; }));
    EXPECT_TRUE(folderTile(made.id)->isSelected());
    EXPECT_FALSE(folderTile(favoritesId)->isSelected());
    EXPECT_EQ(labelText(QStringLiteral("collection-count")), QStringLiteral("1 recipe"));
}

TEST_F(UserJourneyTest, MarkupInAFolderNameIsShownAsTyped)
{
    const QString name = QStringLiteral("<b>x</b><img src=/etc/passwd>");
    openCollection();
    click(QStringLiteral("collection-new-folder"));
    createFolderInDialog(name);
    ASSERT_TRUE(settleUntil([&] { return folderNamed(name) && folderTile(folderNamed(name)->id); }));
    const RecipeCollection made = *folderNamed(name);

    // Every text of the tile is plain, and its name label reads the name.
    const auto expectLiteral = [&](QWidget *holder, const char *where) {
        ASSERT_TRUE(holder) << where;
        QStringList texts;
        for (QLabel *label : holder->findChildren<QLabel *>()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << where << ": " << label->text().toStdString();
            texts.append(label->text());
        }
        EXPECT_TRUE(texts.contains(name)) << where << ": " << texts.join(u'|').toStdString();
    };
    FolderCard *tile = folderTile(made.id);
    expectLiteral(tile, "folder tile");
    EXPECT_EQ(tile->displayName(), name);
    EXPECT_EQ(tile->accessibleName(), name + QStringLiteral(", 0 recipes"));

    // The same folder as a row of the picker, opened from a library card.
    LibraryScreen *library = openLibrary();
    const QString recipeId = library->grid()->visibleCards().at(0)->summary().id;
    click(QStringLiteral("organize-recipe-") + recipeId);
    ASSERT_TRUE(settleUntil([&] { return picker() && picker()->recipeId() == recipeId; }));
    expectLiteral(shown(QStringLiteral("collection-picker-row-") + made.id), "picker row");

    // Checking the row files the recipe under exactly that name.
    click(QStringLiteral("collection-picker-row-") + made.id);
    ASSERT_TRUE(settleUntil([&] { return storedFolders(recipeId).contains(made.id); }));
    click(QStringLiteral("collection-picker-done"));
    ASSERT_TRUE(settleUntil([&] { return picker() == nullptr; }));
    EXPECT_TRUE(settleUntil([&] { return folderNamed(name)->recipeCount == 1; }));
}

TEST_F(UserJourneyTest, TheFavoritesFolderCannotBeDeleted)
{
    CollectionScreen *collection = openCollection();
    const RecipeCollection trip = makeFolder(QStringLiteral("Trip"));
    ASSERT_TRUE(settleUntil([&] { return folderTiles().size() == 2; }));

    // Favorites, selected at first, offers no delete; another folder does;
    // coming back to Favorites takes the action away again.
    QPushButton *deleteButton = collection->findChild<QPushButton *>(QStringLiteral("collection-delete-folder"));
    ASSERT_TRUE(deleteButton);
    EXPECT_EQ(collections->selectedCollectionId(), favoritesId);
    EXPECT_FALSE(deleteButton->isVisible());
    QTest::mouseClick(folderTile(trip.id), Qt::LeftButton);
    ASSERT_TRUE(settleUntil([&] { return collections->selectedCollectionId() == trip.id; }));
    EXPECT_TRUE(deleteButton->isVisible());
    QTest::mouseClick(folderTile(favoritesId), Qt::LeftButton);
    ASSERT_TRUE(settleUntil([&] { return collections->selectedCollectionId() == favoritesId; }));
    EXPECT_FALSE(deleteButton->isVisible());

    // Asked directly, the store refuses with its argument error and the view
    // model reports it as a failure with the store's message; Favorites stays.
    const auto refusal = expectThrows<ArgumentError>(
        registry.get<RecipeCollectionRepository>()->deleteCollection(favoritesId));
    EXPECT_EQ(refusal.message(), QStringLiteral("The default collection cannot be deleted."));
    EXPECT_EQ(runTask(collections->deleteCollection(favoritesId)), CollectionOperationResult::Failed);
    EXPECT_EQ(collections->actionFailure(),
              (Failure{FailureKind::Invalid, QStringLiteral("The default collection cannot be deleted.")}));

    const QList<RecipeCollection> stored = runTask(registry.get<RecipeCollectionRepository>()->getCollections());
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.front().id, favoritesId);
    EXPECT_TRUE(stored.front().isDefault);
    // What the refusals may have delivered has arrived once a later read
    // through the same database worker has.
    ASSERT_EQ(runTask(collections->collectionIdsForRecipe(catalog.at(0).id)).value(), QSet<QString>{});
    QCoreApplication::processEvents();
    EXPECT_EQ(folderTiles().size(), 2);
    EXPECT_EQ(collections->failure(), std::nullopt);
    EXPECT_EQ(collections->selectedCollectionId(), favoritesId);
    EXPECT_FALSE(shown(QStringLiteral("collection-error")));
}

} // namespace
