#include "routing/screen_registration.h"

void ScreenRoutes::add(const QString &pattern, Check check, Build build)
{
    for (const Route &route : _routes) {
        if (route.pattern == pattern) {
            throw StateError(QStringLiteral("the screen of %1 is registered twice").arg(pattern));
        }
    }
    _routes.push_back(Route{pattern, std::move(check), std::move(build)});
}

void ScreenRoutes::check(const Registry &scope) const
{
    for (const Route &route : _routes) {
        try {
            route.check(scope);
        } catch (const MissingRegistrationError &missing) {
            throw MissingRegistrationError(
                QStringLiteral("the screen of %1 cannot be built: %2").arg(route.pattern, missing.message()));
        }
    }
}

ScreenFactories ScreenRoutes::factoriesIn(Registry &scope) const
{
    ScreenFactories factories;
    for (const Route &route : _routes) {
        factories.set(route.pattern, [&scope, build = route.build](const RouteMatch &match, QWidget *parent) {
            return build(scope, match, parent);
        });
    }
    return factories;
}
