#pragma once

#include "core/registry.h"
#include "routing/screen_factories.h"

#include <QString>

#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

// Names, in a screen's list of needs, a registration the screen can do
// without: its builder receives null when nothing is registered as I, and
// the start-up check passes over it.
template<class I>
struct Optional;

namespace screen_needs {

// How one entry of a screen's list of needs is checked at start-up and
// looked up when the screen is built.
template<class Need>
struct Lookup
{
    static void check(const Registry &scope) { scope.require<Need>(); }
    static std::shared_ptr<Need> resolve(Registry &scope) { return scope.get<Need>(); }
};

template<class I>
struct Lookup<Optional<I>>
{
    static void check(const Registry &) {}
    static std::shared_ptr<I> resolve(Registry &scope) { return scope.find<I>(); }
};

} // namespace screen_needs

// The screens the feature modules contribute, one per route. The composition
// root registers one ScreenRoutes; each feature module adds its route's screen
// with registerScreen<…>(); the application root checks every screen's
// registrations at start-up and builds its router's factories from them.
class ScreenRoutes
{
public:
    // Adds the screen of `pattern` (one of the paths in route_paths.h; a
    // route is added once). Needs lists what the screen is built over, and
    // is all it is built over: the start-up check requires each of them
    // (passing over an Optional<I>), and `build(match, parent, needs...)`
    // receives them as shared pointers in the listed order, looked up in
    // that order, to make the screen as a child of `parent`.
    template<class... Needs, class Build>
    void add(const QString &pattern, Build build)
    {
        addRoute(Route{
            pattern,
            [](const Registry &scope) { (screen_needs::Lookup<Needs>::check(scope), ...); },
            [build = std::move(build)](Registry &scope, const RouteMatch &match, QWidget *parent) -> QWidget * {
                // A braced list looks them up from left to right.
                std::tuple needs{screen_needs::Lookup<Needs>::resolve(scope)...};
                return std::apply(
                    [&](auto &&...resolved) -> QWidget * { return build(match, parent, std::move(resolved)...); },
                    std::move(needs));
            },
        });
    }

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
        std::function<void(const Registry &scope)> check;
        std::function<QWidget *(Registry &scope, const RouteMatch &match, QWidget *parent)> build;
    };
    void addRoute(Route route);

    std::vector<Route> _routes;
};

// Adds the screen of `pattern` to the registered ScreenRoutes, built by
// `build(match, parent, needs...)` from exactly the registrations Needs lists
// (see ScreenRoutes::add).
template<class... Needs, class Build>
void registerScreen(Registry &registry, const QString &pattern, Build build)
{
    registry.get<ScreenRoutes>()->add<Needs...>(pattern, std::move(build));
}
