/*
 * Registers the collection feature in one call: first its view models, then the shared card
 * actions, and last the screen of its route. The card actions and the screen both work over the
 * registered view models.
 */
#include "ui/collection/collection_registration.h"

#include "core/registry.h"
#include "data/repositories/recipe_repository.h"
#include "routing/route_paths.h"
#include "routing/screen_registration.h"
#include "ui/collection/collection_card_actions.h"
#include "ui/collection/collection_screen.h"
#include "ui/collection/view_models/collection_view_model_registration.h"
#include "ui/collection/view_models/favorites_view_model.h"
#include "ui/collection/view_models/recipe_collections_view_model.h"

namespace {

RecipeCollectionModels collectionModelsOf(Registry &registry)
{
    return RecipeCollectionModels{registry.get<FavoritesViewModel>(), registry.get<RecipeCollectionsViewModel>()};
}

} // namespace

void registerCollection(Registry &registry)
{
    registerCollectionViewModels(registry);
    // The scope is handed in at lookup, so nothing of the registry is captured here.
    registry.lazy<RecipeCardActions>(BuildWhen::FirstLookup, [](Registry &scope) {
        return std::make_shared<CollectionCardActions>(collectionModelsOf(scope));
    });
    // The listed types and the builder's shared pointers correspond by position: a need added to
    // one list has to be added at the same place in the other.
    registerScreen<RecipeRepository, FavoritesViewModel, RecipeCollectionsViewModel>(
        registry, routes::collection,
        [](const RouteMatch &, QWidget *parent, std::shared_ptr<RecipeRepository> recipes,
           std::shared_ptr<FavoritesViewModel> favorites,
           std::shared_ptr<RecipeCollectionsViewModel> collections) -> QWidget * {
            return new CollectionScreen(std::move(recipes),
                                        RecipeCollectionModels{std::move(favorites), std::move(collections)}, parent);
        });
}
