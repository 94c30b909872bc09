#include "app/screens.h"

#include "core/registry.h"
#include "routing/route_paths.h"

ScreenFactories createScreenFactories(Registry &registry)
{
    Q_UNUSED(registry);
    ScreenFactories screens;
    // The library (routes::discover, routes::recipeDetail), collection, cook,
    // planner (routes::planner, routes::grillEventTimeline, routes::shoppingList,
    // routes::cookLogDetail) and settings screens register here as they land:
    //   screens.set(routes::discover, [&registry](const RouteMatch &) { return new LibraryScreen(...); });
    return screens;
}
