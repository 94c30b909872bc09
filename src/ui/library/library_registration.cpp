/*
 * Ties the discover route to a factory that builds the library screen from the registry's recipe
 * repository and card actions. The screen shares ownership of the repository but gets the card
 * actions as a plain pointer.
 */
#include "ui/library/library_registration.h"

#include "core/registry.h"
#include "data/repositories/recipe_repository.h"
#include "routing/route_paths.h"
#include "routing/screen_registration.h"
#include "ui/core/ui/recipe_card_actions.h"
#include "ui/library/library_screen.h"

void registerLibrary(Registry &registry)
{
    registerScreen<RecipeRepository, RecipeCardActions>(
        registry, routes::discover,
        [](const RouteMatch &, QWidget *parent, std::shared_ptr<RecipeRepository> recipes,
           const std::shared_ptr<RecipeCardActions> &actions) -> QWidget * {
            // The card actions live as long as the registry, which outlives every screen.
            return new LibraryScreen(std::move(recipes), actions.get(), parent);
        });
}
