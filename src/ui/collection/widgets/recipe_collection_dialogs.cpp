/*
 * Ties the favorites and folder view models to the message bar, the picker sheet and the
 * new-folder dialog through coroutines. Making a recipe a favorite offers an action that starts
 * the picker; the picker first reads which folders hold the recipe and hands that set to the
 * sheet, which in turn comes back here for its new-folder dialog. The screen is held as a
 * QPointer, and settle() tells through gone() whether it went away during an await, so the screen
 * is touched only after that check.
 */
#include "ui/collection/widgets/recipe_collection_dialogs.h"

#include "core/async.h"
#include "core/settle.h"
#include "ui/collection/texts/collection_texts.h"
#include "ui/collection/view_models/favorites_view_model.h"
#include "ui/collection/view_models/recipe_collections_view_model.h"
#include "ui/collection/widgets/create_recipe_collection_dialog.h"
#include "ui/collection/widgets/recipe_collection_picker.h"
#include "ui/core/widgets/message_bar.h"

#include <QPointer>
#include <QWidget>

QCoro::Task<> toggleFavoriteWithFolderPrompt(QPointer<QWidget> screen, RecipeCollectionModels models,
                                             QString recipeId)
{
    const std::shared_ptr<FavoritesViewModel> favorites = models.favorites;
    // Read before the toggle, which changes the answer; afterwards there is no other way to tell
    // switching on from switching off.
    const bool wasFavorite = favorites->isFavorite(recipeId);
    auto toggled = co_await settle(screen.data(), favorites->toggle(recipeId));
    // Rethrown before the gone() check, so a failed toggle reaches the caller even when the screen
    // has closed meanwhile.
    toggled.rethrowFailure();
    if (toggled.gone()) {
        co_return;
    }
    // The message needs both a start as no favorite and an end as one: true to false stops at the
    // first test, false to false at the second.
    if (wasFavorite || !favorites->isFavorite(recipeId)) {
        co_return;
    }
    // Replaces the message shown now; stays until dismissed or acted on,
    // while the screen that asked shows.
    MessageBar *bar = MessageBar::showMessage(screen->window(), localized(texts::collection::savedToFavorites),
                                              localized(texts::collection::manageFolders), 0);
    bar->goWith(screen);
    QObject::connect(bar, &MessageBar::actionTriggered, screen, [screen, models, recipeId] {
        detach(showRecipeCollectionPicker(screen, models, recipeId));
    });
}

QCoro::Task<> showRecipeCollectionPicker(QPointer<QWidget> screen, RecipeCollectionModels models, QString recipeId)
{
    if (!screen) {
        co_return;
    }
    const std::shared_ptr<RecipeCollectionsViewModel> collections = models.collections;
    auto read = co_await settle(screen.data(), collections->collectionIdsForRecipe(recipeId));
    if (read.gone()) {
        co_return;
    }
    std::optional<QSet<QString>> holding = read.take();
    // No value means the folders could not be read; an empty set is a good answer and opens the
    // sheet with no row ticked.
    if (!holding) {
        MessageBar::showMessage(screen->window(), localized(texts::collection::loadFailure));
        co_return;
    }
    AwaitedDialog sheet(new RecipeCollectionPicker(screen, std::move(models), recipeId, std::move(*holding)));
    co_await sheet.open();
}

QCoro::Task<std::optional<RecipeCollection>> showCreateRecipeCollectionDialog(
    QPointer<QWidget> screen, std::shared_ptr<RecipeCollectionsViewModel> collections,
    std::optional<QString> initialRecipeId)
{
    if (!screen) {
        co_return std::nullopt;
    }
    AwaitedDialog dialog(new CreateRecipeCollectionDialog(screen, std::move(collections), std::move(initialRecipeId)));
    const int result = co_await dialog.open();
    // The dialog may have been destroyed while it was open, so it is tested before its result and
    // before createdCollection() is read.
    if (!dialog || result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return dialog->createdCollection();
}

QString collectionIconLabel(RecipeCollectionIcon icon)
{
    using namespace texts::collection;
    switch (icon) {
    case RecipeCollectionIcon::Favorites:
        return localized(iconFavorites);
    case RecipeCollectionIcon::Summer:
        return localized(iconSummer);
    case RecipeCollectionIcon::Family:
        return localized(iconFamily);
    case RecipeCollectionIcon::Friends:
        return localized(iconFriends);
    case RecipeCollectionIcon::Camping:
        return localized(iconCamping);
    case RecipeCollectionIcon::Spicy:
        return localized(iconSpicy);
    case RecipeCollectionIcon::Quick:
        return localized(iconQuick);
    case RecipeCollectionIcon::Experiments:
        return localized(iconExperiments);
    }
    // Reached only by a value outside the enumerators, for instance one cast from a number.
    return localized(iconFavorites);
}
