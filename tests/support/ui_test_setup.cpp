#include "support/ui_test_setup.h"

#include "l10n/app_localizations.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/motion.h"

#include <QCoreApplication>

void prepareUiForTest(const QString &language)
{
    motion::setEnabled(false);
    Localization::instance().setLocale(AppLocale(language));
    ThemeManager::instance().setPreference(AppThemePreference::Light);
    ThemeManager::instance().applyToApplication();
    QCoreApplication::sendPostedEvents();
}
