#include "app/screens.h"

#include "core/registry.h"
#include "data/repositories/recipe_repository.h"
#include "routing/route_paths.h"
#include "ui/collection/collection_screen.h"
#include "ui/core/widgets/recipe_card_actions.h"
#include "ui/library/library_screen.h"
#include "ui/recipe_detail/recipe_detail_screen.h"
#include "ui/settings/settings_screen.h"

ScreenFactories createScreenFactories(Registry &registry)
{
    ScreenFactories screens;
    screens.set(routes::discover, [&registry](const RouteMatch &) {
        return new LibraryScreen(registry.get<RecipeRepository>(), registry.get<RecipeCardActions>().get());
    });
    screens.set(routes::collection, [&registry](const RouteMatch &) { return new CollectionScreen(registry); });
    screens.set(routes::settings, [&registry](const RouteMatch &) { return new SettingsScreen(registry); });
    screens.set(routes::recipeDetail, [&registry](const RouteMatch &m) {
        return new RecipeDetailScreen(m.parameter(QStringLiteral("recipeId")), registry);
    });
    // The cook and planner screens (routes::planner,
    // routes::grillEventTimeline, routes::shoppingList, routes::cookLogDetail)
    // register here as they land.
    return screens;
}
