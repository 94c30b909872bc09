/*
 * Keeps screen factories by route pattern; an unknown pattern gives an empty std::function.
 */
#include "routing/screen_factories.h"

void ScreenFactories::set(const QString &pattern, ScreenFactory factory)
{
    _factories.insert(pattern, std::move(factory));
}

ScreenFactory ScreenFactories::find(const QString &pattern) const
{
    return _factories.value(pattern);
}
