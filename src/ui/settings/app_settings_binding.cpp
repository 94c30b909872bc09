/*
 * Carries the stored language and theme into the two application-wide singletons, once when bound
 * and again on each changed signal.
 */
#include "ui/settings/app_settings_binding.h"

#include "l10n/app_localizations.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/settings/view_models/app_settings_view_model.h"

#include <QObject>

namespace {

void apply(const AppSettingsViewModel &settings)
{
    const AppLocale locale = resolveInterfaceLocale(AppSettingsViewModel::localeCodeOf(settings.locale()),
                                                    AppLocale::system());
    Localization &localization = Localization::instance();
    if (locale.languageCode() != localization.locale().languageCode()) {
        localization.setLocale(locale);
    }
    ThemeManager &theme = ThemeManager::instance();
    theme.setPreference(themePreferenceFromMode(settings.themeMode()));
    theme.applyToApplication();
}

} // namespace

void bindAppSettings(const std::shared_ptr<AppSettingsViewModel> &settings, QObject *context)
{
    apply(*settings);
    // The connection holds only a weak pointer, so it does not keep the view model alive; it ends
    // with the context object.
    const std::weak_ptr<AppSettingsViewModel> weak = settings;
    QObject::connect(settings.get(), &AppSettingsViewModel::changed, context, [weak] {
        if (const auto model = weak.lock()) {
            apply(*model);
        }
    });
}
