#include "app/screens.h"

#include "core/registry.h"
#include "routing/screen_registration.h"

ScreenFactories createScreenFactories(Registry &scope)
{
    const std::shared_ptr<ScreenRoutes> routes = scope.get<ScreenRoutes>();
    routes->check(scope);
    return routes->factoriesIn(scope);
}
