#pragma once

#include "core/registry.h"
#include "routing/app_router.h"

#include <QString>

#include <functional>
#include <vector>

// The screens the feature modules contribute, one per route. The composition
// root registers one ScreenRoutes; each feature module adds its route's screen
// with registerScreen<…>(); the application root checks every screen's
// registrations at start-up and builds its router's factories from them.
class ScreenRoutes
{
public:
    using Check = std::function<void(const Registry &scope)>;
    using Build = std::function<QWidget *(Registry &scope, const RouteMatch &match, QWidget *parent)>;

    // `pattern` is one of the paths in route_paths.h; a route is added once.
    void add(const QString &pattern, Check check, Build build);

    // Checks what every screen needs against `scope` without building any of
    // it; throws MissingRegistrationError naming the route and the first
    // missing type.
    void check(const Registry &scope) const;

    // The router's factories, each building its screen from `scope` when its
    // route is first shown (`scope` outlives the router).
    ScreenFactories factoriesIn(Registry &scope) const;

private:
    struct Route
    {
        QString pattern;
        Check check;
        Build build;
    };
    std::vector<Route> _routes;
};

// Adds the screen of `pattern` to the registered ScreenRoutes. `build(scope,
// match, parent)` makes the screen, a child of `parent`, from the registrations
// Needs (which the start-up check requires) and may find optional ones,
// passing each on typed.
template<class... Needs>
void registerScreen(Registry &registry, const QString &pattern, ScreenRoutes::Build build)
{
    registry.get<ScreenRoutes>()->add(
        pattern, [](const Registry &scope) { scope.require<Needs...>(); }, std::move(build));
}
