#pragma once

#include <QString>

#include <optional>

enum class AppThemePreference { System, Light, Dark };

// "system", "light", "dark": the stored form.
QString appThemePreferenceName(AppThemePreference preference);
std::optional<AppThemePreference> appThemePreferenceFromName(const QString &name);

// The interface language and theme chosen for this device.
struct AppPreferences
{
    std::optional<QString> localeCode; // absent: follow the system language
    AppThemePreference themePreference = AppThemePreference::System;

    bool operator==(const AppPreferences &other) const = default;
};
