#pragma once

#include "ui/core/themes/theme_manager.h"

// The desktop's light/dark preference, switched by a test.
class FakeSystemColorScheme final : public SystemColorScheme
{
public:
    ThemeBrightness brightness() const override { return value; }
    void set(ThemeBrightness next)
    {
        value = next;
        Q_EMIT changed();
    }
    ThemeBrightness value = ThemeBrightness::Light;
};
