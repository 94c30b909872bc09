/*
 * Builds the screen factories from the routes registered in the scope and throws unless each
 * branch and each of the four detail routes has one, so a gap shows when the table is made.
 */
#include "app/screens.h"

#include "core/registry.h"
#include "routing/route_paths.h"
#include "routing/screen_registration.h"

ScreenFactories createScreenFactories(Registry &scope)
{
    const std::shared_ptr<ScreenRoutes> routes = scope.get<ScreenRoutes>();
    routes->check(scope);
    ScreenFactories factories = routes->factoriesIn(scope);
    const QStringList detailRoutes{routes::recipeDetail, routes::grillEventTimeline, routes::shoppingList,
                                   routes::cookLogDetail};
    for (const QString &pattern : routes::branches() + detailRoutes) {
        if (!factories.find(pattern)) {
            throw MissingRegistrationError(QStringLiteral("no screen is registered for %1").arg(pattern));
        }
    }
    return factories;
}
