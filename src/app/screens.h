#pragma once

#include "ui/core/shell/app_router.h"

class Registry;

// Every feature's screens, by route, from the ScreenRoutes the feature
// modules filled. Checks first that `scope` holds everything each screen
// needs, building nothing: a missing registration fails here, at start-up,
// with MissingRegistrationError naming the route and the type, as does a
// route of the app no module contributes a screen to.
ScreenFactories createScreenFactories(Registry &scope);
