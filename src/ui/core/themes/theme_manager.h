#pragma once

#include "domain/models/app_preferences.h"
#include "ui/core/themes/app_theme.h"

#include <QObject>
#include <QPalette>

#include <memory>
#include <optional>

class QDBusConnection;
class QDBusVariant;

// The desktop's light/dark preference, for the "system" theme mode.
class SystemColorScheme : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual ThemeBrightness brightness() const = 0;

Q_SIGNALS:
    void changed();
};

// Reads org.freedesktop.appearance color-scheme from the XDG desktop portal
// (1 prefer dark, 2 prefer light) and follows its SettingChanged signal. Until
// the portal answers, and when it has no preference or is missing, the
// lightness of the platform's own palette decides.
class PortalSystemColorScheme final : public SystemColorScheme
{
    Q_OBJECT
public:
    explicit PortalSystemColorScheme(const QPalette &platformPalette, QObject *parent = nullptr);

    ThemeBrightness brightness() const override;

    // The brightness a portal color-scheme value stands for; none for "no
    // preference" and unknown values.
    static std::optional<ThemeBrightness> brightnessFromPortalValue(uint value);

private Q_SLOTS:
    void onSettingChanged(const QString &settingNamespace, const QString &key, const QDBusVariant &value);

private:
    void listenTo(QDBusConnection bus);
    void setPortalValue(const QVariant &value);

    ThemeBrightness _fallback = ThemeBrightness::Light;
    std::optional<ThemeBrightness> _portal;
};

// The application's current theme. Picks light or dark from the theme
// preference (system follows SystemColorScheme) and applies it to the whole
// application: Fusion, the theme's QPalette and its one style sheet. Widgets
// repaint on the resulting PaletteChange; custom-painted ones read theme().
class ThemeManager : public QObject
{
    Q_OBJECT
public:
    static ThemeManager &instance();

    const AppTheme &theme() const { return _theme; }
    AppThemePreference preference() const { return _preference; }

    void setPreference(AppThemePreference preference);

    // Replaces the desktop preference source (tests, start-up). Without one,
    // "system" builds a PortalSystemColorScheme on first use.
    void setSystemColorScheme(std::unique_ptr<SystemColorScheme> source);

    // Applies the current theme to the application when it is not applied
    // yet. A start does so before it builds its first widget: a widget
    // polished without the style sheet and again with it would be styled
    // twice, and painted one way and then the other.
    void applyToApplication();

Q_SIGNALS:
    // The theme in force is about to turn light or dark, whatever the cause
    // (the preference, the desktop's switch in "system" mode): theme() and the
    // application still show the old one.
    void themeAboutToChange();
    void themeChanged();

private:
    ThemeManager();
    ~ThemeManager() override;

    void installSystemColorScheme(std::unique_ptr<SystemColorScheme> source);
    ThemeBrightness resolveBrightness();
    void update();
    void apply();

    AppThemePreference _preference = AppThemePreference::System;
    std::unique_ptr<SystemColorScheme> _system;
    std::optional<QPalette> _platformPalette;
    AppTheme _theme;
    bool _applied = false;
};

// The theme in force; custom-painted widgets take every colour and size from it.
inline const AppTheme &appTheme()
{
    return ThemeManager::instance().theme();
}
