#pragma once

#include "routing/router.h"

#include <QHash>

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
