#pragma once

#include "routing/router.h"
#include "routing/screen_factories.h"

#include <memory>

// The application's router: the four detail routes above the shell, then the
// shell with its five branches, started at `initialLocation`.
std::unique_ptr<Router> createAppRouter(const ScreenFactories &screens, const QString &initialLocation,
                                        Router::InitialPage initialPage = Router::InitialPage::Build);
