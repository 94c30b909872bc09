/*
 * Fixes the application-wide motion, language and theme for widget tests, and helps them read tool
 * tips and follow the keyboard focus.
 */
#include "support/ui_test_setup.h"

#include "l10n/app_localizations.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/motion/motion.h"

#include <QApplication>
#include <QTest>
#include <QTextDocumentFragment>
#include <QWidget>

void prepareUiForTest(const QString &language)
{
    motion::setEnabled(false);
    Localization::instance().setLocale(AppLocale(language));
    ThemeManager::instance().setPreference(AppThemePreference::Light);
    ThemeManager::instance().applyToApplication();
    // Delivers what the changes above posted, so widgets have handled it before the test looks at
    // them.
    QCoreApplication::sendPostedEvents();
}

QString toolTipAsShown(const QWidget &widget)
{
    const QString tip = widget.toolTip();
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

bool giveKeyboardTo(QWidget *window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

QList<QWidget *> tabStopsFrom(QWidget *start, int presses)
{
    QList<QWidget *> stops;
    start->setFocus(Qt::TabFocusReason);
    for (QWidget *at = QApplication::focusWidget(); at && stops.size() < presses;) {
        QTest::keyClick(at, Qt::Key_Tab);
        QCoreApplication::processEvents();
        at = QApplication::focusWidget();
        // From A in a ring A, B, C the result is B, C: the third Tab is back at A. Comparing with
        // the first stop ends a ring that leaves `start` out.
        if (!at || at == start || (!stops.isEmpty() && at == stops.first())) {
            break;
        }
        stops.append(at);
    }
    return stops;
}
