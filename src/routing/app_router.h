#pragma once

#include "routing/router.h"

#include <QHash>

#include <memory>

// The screens of the routes, by route pattern (the feature modules contribute
// them; see screen_registration.h).
class ScreenFactories
{
public:
    // `pattern` is one of the paths in route_paths.h.
    void set(const QString &pattern, ScreenFactory factory);
    ScreenFactory find(const QString &pattern) const;

private:
    QHash<QString, ScreenFactory> _factories;
};

// The application's router: the four detail routes above the shell, then the
// shell with its five branches, started at `initialLocation`.
std::unique_ptr<Router> createAppRouter(const ScreenFactories &screens, const QString &initialLocation,
                                        Router::InitialPage initialPage = Router::InitialPage::Build);
