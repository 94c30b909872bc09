/*
 * Collects the feature modules' screens, checks their needs at start-up and turns their builders
 * into router factories.
 */
#include "routing/screen_registration.h"

void ScreenRoutes::addRoute(Route route)
{
    for (const Route &added : _routes) {
        if (added.pattern == route.pattern) {
            throw StateError(QStringLiteral("the screen of %1 is registered twice").arg(route.pattern));
        }
    }
    _routes.push_back(std::move(route));
}

void ScreenRoutes::check(const Registry &scope) const
{
    for (const Route &route : _routes) {
        try {
            route.check(scope);
        } catch (const MissingRegistrationError &missing) {
            // Leaves the loop at the first route that fails, adding its pattern to the message.
            throw MissingRegistrationError(
                QStringLiteral("the screen of %1 cannot be built: %2").arg(route.pattern, missing.message()));
        }
    }
}

ScreenFactories ScreenRoutes::factoriesIn(Registry &scope) const
{
    ScreenFactories factories;
    for (const Route &route : _routes) {
        // Copies the builder, so the factories do not depend on this object afterwards.
        factories.set(route.pattern, [&scope, build = route.build](const RouteMatch &match, QWidget *parent) {
            return build(scope, match, parent);
        });
    }
    return factories;
}
