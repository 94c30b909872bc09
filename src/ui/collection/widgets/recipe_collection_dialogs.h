#pragma once

#include "domain/models/recipe_collection.h"
#include "ui/collection/view_models/recipe_collection_models.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

// The shared ways to keep a recipe as a favorite and file it into folders,
// from every screen that shows a recipe. `context` is the calling screen:
// sheets and dialogs open over its window, and every step after an await
// ends quietly when it is gone. `models` are the app-wide favorites and
// folders.

// Toggles the favorite. When the recipe becomes one, the floating message
// "Recipe saved to Favorites." replaces any shown one and stays until
// dismissed; its action "Manage folders" opens the folder picker over what
// the window shows when it is pressed, from any screen. Turning a favorite
// off shows nothing.
QCoro::Task<> toggleFavoriteWithFolderPrompt(QPointer<QWidget> context, RecipeCollectionModels models,
                                             QString recipeId);

// Opens the folder picker sheet for the recipe; completes when it closes (at
// once when the context is gone). Fails with the store's error when the
// recipe's folders cannot be read.
QCoro::Task<> showRecipeCollectionPicker(QPointer<QWidget> context, RecipeCollectionModels models, QString recipeId);

// The new-folder dialog; the created collection (holding `initialRecipeId`
// when given), or none when it was cancelled or dismissed.
QCoro::Task<std::optional<RecipeCollection>> showCreateRecipeCollectionDialog(
    QPointer<QWidget> context, std::shared_ptr<RecipeCollectionsViewModel> collections,
    std::optional<QString> initialRecipeId = std::nullopt);

// The icon's label in the interface language ("Summer grill" …).
QString collectionIconLabel(RecipeCollectionIcon icon);
