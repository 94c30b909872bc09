/*
 * Serves the recipe cards' actions from the shared favorites and folder models. Reads are answered
 * directly by FavoritesViewModel, while toggling and organizing start detached tasks, so their
 * callers get no result back.
 */
#include "ui/collection/collection_card_actions.h"

#include "core/async.h"
#include "ui/collection/view_models/favorites_view_model.h"
#include "ui/collection/widgets/recipe_collection_dialogs.h"

CollectionCardActions::CollectionCardActions(RecipeCollectionModels models, QObject *parent)
    : RecipeCardActions(parent)
    , _models(std::move(models))
{
    // Signal to signal: each change of the view model is passed on as favoritesChanged().
    connect(_models.favorites.get(), &FavoritesViewModel::changed, this, &RecipeCardActions::favoritesChanged);
}

CollectionCardActions::~CollectionCardActions() = default;

bool CollectionCardActions::isFavorite(const QString &recipeId) const
{
    return _models.favorites->isFavorite(recipeId);
}

std::shared_ptr<LocalDataStatus> CollectionCardActions::localData() const
{
    return _models.favorites->localData();
}

void CollectionCardActions::toggleFavorite(QWidget *context, const QString &recipeId)
{
    detach(toggleFavoriteWithFolderPrompt(context, _models, recipeId));
}

void CollectionCardActions::organize(QWidget *context, const QString &recipeId)
{
    detach(showRecipeCollectionPicker(context, _models, recipeId));
}
