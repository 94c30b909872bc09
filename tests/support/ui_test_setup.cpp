#include "support/ui_test_setup.h"

#include "l10n/app_localizations.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/motion/motion.h"

#include <QCoreApplication>
#include <QTextDocumentFragment>
#include <QWidget>

void prepareUiForTest(const QString &language)
{
    motion::setEnabled(false);
    Localization::instance().setLocale(AppLocale(language));
    ThemeManager::instance().setPreference(AppThemePreference::Light);
    ThemeManager::instance().applyToApplication();
    QCoreApplication::sendPostedEvents();
}

QString toolTipAsShown(const QWidget &widget)
{
    const QString tip = widget.toolTip();
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}
