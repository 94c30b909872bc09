#include "core/errors.h"
#include "data/services/auth/auth_configuration.h"
#include "domain/models/app_locale.h"
#include "l10n/app_localizations.h"
#include "routing/app_router.h"
#include "ui/core/themes/theme_manager.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pyrello"));

    const AuthConfiguration configuration = AuthConfiguration::fromEnvironment();
    if (configuration.isConfigured()) {
        try {
            configuration.validate();
        } catch (const FormatError &error) {
            std::fprintf(stderr, "%s\n", qPrintable(error.message()));
            return 1;
        }
    }

    Localization::instance().setLocale(resolveInterfaceLocale(std::nullopt, AppLocale::system()));
    ThemeManager::instance().applyToApplication();

    ScreenFactories screens;
    const auto router = createAppRouter(screens, QStringLiteral("/"));
    QWidget *window = router->rootWidget();
    window->setWindowTitle(QStringLiteral("Pyrello"));
    window->resize(1280, 800);
    window->show();
    return app.exec();
}
