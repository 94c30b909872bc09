/*
 * Converts the theme preference to its stored name and back.
 */
#include "domain/models/app_preferences.h"

QString appThemePreferenceName(AppThemePreference preference)
{
    switch (preference) {
    case AppThemePreference::System:
        return QStringLiteral("system");
    case AppThemePreference::Light:
        return QStringLiteral("light");
    case AppThemePreference::Dark:
        return QStringLiteral("dark");
    }
    // Reached only by a value outside the enumerators, for instance one made by a cast.
    return QStringLiteral("system");
}

std::optional<AppThemePreference> appThemePreferenceFromName(const QString &name)
{
    // Searching through the writer's own names keeps both directions in step; a new theme must
    // join this list to be readable.
    for (auto value : {AppThemePreference::System, AppThemePreference::Light, AppThemePreference::Dark}) {
        if (appThemePreferenceName(value) == name) {
            return value;
        }
    }
    return std::nullopt;
}
