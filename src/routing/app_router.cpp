/*
 * Assembles the application's Router from a table of screen factories keyed by route pattern.
 * createAppRouter() looks up each route as it registers it, and a pattern with no factory gets a
 * placeholder screen, so a partly filled table still gives a working router. The table must
 * therefore be filled before the call. start() comes last because it builds the branch stacks and
 * the shell from what was registered.
 */
#include "routing/app_router.h"

#include "routing/route_paths.h"
#include "ui/core/ui/adaptive_home_shell.h"
#include "ui/core/ui/placeholder_screen.h"
#include "ui/core/ui/shell_texts.h"

void ScreenFactories::set(const QString &pattern, ScreenFactory factory)
{
    _factories.insert(pattern, std::move(factory));
}

ScreenFactory ScreenFactories::find(const QString &pattern) const
{
    // An unknown pattern yields an empty factory, which the callers below test as a bool.
    return _factories.value(pattern);
}

namespace {

ScreenFactory branchScreen(const ScreenFactories &screens, const QString &path, const Tr &title,
                           const QString &pictogram)
{
    if (auto factory = screens.find(path)) {
        return factory;
    }
    // The title is held by reference, so it must outlive the router that stores this factory; the
    // texts::shell objects passed below do.
    return [&title, pictogram](const RouteMatch &) { return new PlaceholderScreen(title, pictogram); };
}

ScreenFactory detailScreen(const ScreenFactories &screens, const QString &pattern, const Tr &title,
                           const QString &parameter)
{
    if (auto factory = screens.find(pattern)) {
        return factory;
    }
    return [&title, parameter](const RouteMatch &match) {
        // An empty parameter name, as the shopping list passes, leaves the detail text empty.
        return PlaceholderScreen::detail(title, parameter.isEmpty() ? QString() : match.parameter(parameter),
                                         texts::shell::placeholderMessage);
    };
}

} // namespace

std::unique_ptr<Router> createAppRouter(const ScreenFactories &screens, const QString &initialLocation,
                                        Router::InitialPage initialPage)
{
    namespace t = texts::shell;
    auto router = std::make_unique<Router>();

    // Detail routes, above the shell.
    router->addRoute(routes::grillEventTimeline, PageTransition::fadeAndSlide(320, 220, 0.025),
                     detailScreen(screens, routes::grillEventTimeline, t::grillEvent, QStringLiteral("eventId")));
    router->addRoute(routes::shoppingList, PageTransition::fade(300, 300),
                     detailScreen(screens, routes::shoppingList, t::shoppingList, QString()));
    router->addRoute(routes::cookLogDetail, PageTransition::fade(300, 300),
                     detailScreen(screens, routes::cookLogDetail, t::cookLog, QStringLiteral("logId")));
    // A push takes 360 ms and a pop 260 ms; in a stack 800 pixels high the page starts 0.035 * 800
    // = 28 pixels low.
    router->addRoute(routes::recipeDetail, PageTransition::fadeAndSlide(360, 260, 0.035),
                     detailScreen(screens, routes::recipeDetail, t::recipe, QStringLiteral("recipeId")));

    // The shell's branches, in destination order.
    router->addBranch(routes::discover, branchScreen(screens, routes::discover, t::discover, QStringLiteral("discover")));
    // The order of the addBranch() calls numbers the branches, 0 for Discover to 4 for Settings,
    // and has to agree with routes::branches().
    router->addBranch(routes::planner, branchScreen(screens, routes::planner, t::planner, QStringLiteral("planner")));
    router->addBranch(routes::cook, branchScreen(screens, routes::cook, t::cook, QStringLiteral("cook")));
    router->addBranch(routes::collection,
                      branchScreen(screens, routes::collection, t::collection, QStringLiteral("collection")));
    router->addBranch(routes::settings, branchScreen(screens, routes::settings, t::settings, QStringLiteral("settings")));
    router->setShellFactory([](NavigationShell &shell) { return new AdaptiveHomeShell(shell); });
    router->setNotFoundFactory([](const RouteMatch &) {
        return PlaceholderScreen::detail(t::notFound, QString(), t::notFoundMessage);
    });

    router->start(routes::initialLocation(initialLocation), initialPage);
    return router;
}
