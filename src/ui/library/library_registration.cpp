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
        registry, routes::discover, [](Registry &scope, const RouteMatch &, QWidget *parent) -> QWidget * {
            // The card actions live as long as the registry, which outlives every screen.
            return new LibraryScreen(scope.get<RecipeRepository>(), scope.get<RecipeCardActions>().get(), parent);
        });
}
