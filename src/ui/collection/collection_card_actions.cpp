#include "ui/collection/collection_card_actions.h"

#include "core/async.h"
#include "core/registry.h"
#include "ui/collection/recipe_collection_dialogs.h"
#include "ui/collection/view_models/favorites_view_model.h"

CollectionCardActions::CollectionCardActions(Registry &registry, QObject *parent)
    : RecipeCardActions(parent)
    , _registry(registry)
    , _favorites(registry.get<FavoritesViewModel>())
{
    connect(_favorites.get(), &FavoritesViewModel::changed, this, &RecipeCardActions::favoritesChanged);
}

CollectionCardActions::~CollectionCardActions() = default;

bool CollectionCardActions::isFavorite(const QString &recipeId) const
{
    return _favorites->isFavorite(recipeId);
}

void CollectionCardActions::toggleFavorite(QWidget *context, const QString &recipeId)
{
    detach(toggleFavoriteWithFolderPrompt(context, _registry, recipeId));
}

void CollectionCardActions::organize(QWidget *context, const QString &recipeId)
{
    detach(showRecipeCollectionPicker(context, _registry, recipeId));
}

void registerCollectionCardActions(Registry &registry)
{
    registry.lazy<RecipeCardActions>(BuildWhen::FirstLookup, [](Registry &scope) {
        return std::make_shared<CollectionCardActions>(scope);
    });
}
