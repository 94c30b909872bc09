#include "ui/core/shell/app_router.h"

#include "routing/route_paths.h"
#include "ui/core/shell/adaptive_home_shell.h"
#include "ui/core/shell/not_found_screen.h"

namespace {

// A route without a screen (only where a test builds part of the app; the
// app's start checks that every route has one) shows an empty page.
ScreenFactory screenOf(const ScreenFactories &screens, const QString &pattern)
{
    if (auto factory = screens.find(pattern)) {
        return factory;
    }
    return [](const RouteMatch &, QWidget *parent) { return new QWidget(parent); };
}

} // namespace

std::unique_ptr<Router> createAppRouter(const ScreenFactories &screens, const QString &initialLocation,
                                        Router::InitialPage initialPage)
{
    auto router = std::make_unique<Router>();

    // Detail routes, above the shell. The planner's own go back to it when
    // they were opened alone.
    router->addRoute(routes::grillEventTimeline, PageTransition::fadeAndSlide(320, 220, 0.025),
                     screenOf(screens, routes::grillEventTimeline), routes::planner);
    router->addRoute(routes::shoppingList, PageTransition::fade(300, 300), screenOf(screens, routes::shoppingList),
                     routes::planner);
    router->addRoute(routes::cookLogDetail, PageTransition::fade(300, 300), screenOf(screens, routes::cookLogDetail),
                     routes::planner);
    router->addRoute(routes::recipeDetail, PageTransition::fadeAndSlide(360, 260, 0.035),
                     screenOf(screens, routes::recipeDetail));

    // The shell's branches, in destination order.
    for (const QString &branch : routes::branches()) {
        router->addBranch(branch, screenOf(screens, branch));
    }
    router->setShellFactory([](NavigationShell &shell) { return new AdaptiveHomeShell(shell); });
    router->setNotFoundFactory([](const RouteMatch &, QWidget *parent) { return new NotFoundScreen(parent); });

    router->start(routes::initialLocation(initialLocation), initialPage);
    return router;
}
