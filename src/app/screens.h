#pragma once

#include "routing/app_router.h"

class Registry;

// Every feature's screens, by route. A route left out shows its placeholder.
// Features add their registrations here, taking their collaborators from
// `registry` (the application root's scope).
ScreenFactories createScreenFactories(Registry &registry);
