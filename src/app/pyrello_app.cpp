#include "app/pyrello_app.h"

#include "app/screens.h"
#include "l10n/app_localizations.h"
#include "routing/router.h"
#include "ui/core/themes/theme_manager.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMouseEvent>
#include <QShortcut>

PyrelloApp::PyrelloApp(Registry &registry, const AppPreferences &preferences, const QString &initialLocation,
                       QSize windowSize)
    : _scope(&registry)
{
    // Theme and language first, so every screen is built in them.
    applyPreferences(preferences);

    // The root's own registrations (the cooking, planning and cook-log
    // stores, the notification service roles, the probe provider) go into
    // _scope here as their subsystems land.

    _router = createAppRouter(createScreenFactories(_scope), initialLocation);

    _window = std::make_unique<QMainWindow>();
    _window->setObjectName(QStringLiteral("main-window"));
    _window->setWindowTitle(QStringLiteral("Pyrello"));
    _window->setCentralWidget(_router->rootWidget());
    _window->resize(windowSize);
    _window->installEventFilter(this);

    // Back: Alt+Left, the Back key and the mouse's back button pop a page.
    auto back = [this] {
        if (_router->canPop()) {
            _router->pop();
        }
    };
    for (const QKeySequence &keys : {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)}) {
        auto *shortcut = new QShortcut(keys, _window.get());
        connect(shortcut, &QShortcut::activated, this, back);
    }
}

PyrelloApp::~PyrelloApp()
{
    if (_window) {
        _window->removeEventFilter(this);
        // The router's widgets live in the window; release them together.
        _window->takeCentralWidget();
    }
    _router.reset();
    _window.reset();
}

void PyrelloApp::applyPreferences(const AppPreferences &preferences)
{
    Localization::instance().setLocale(resolveInterfaceLocale(preferences.localeCode, AppLocale::system()));
    ThemeManager &theme = ThemeManager::instance();
    theme.setPreference(preferences.themePreference);
    theme.applyToApplication();
}

void PyrelloApp::show()
{
    _window->show();
}

bool PyrelloApp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _window.get()) {
        if (event->type() == QEvent::Close) {
            event->ignore();
            Q_EMIT closeRequested();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::BackButton && _router->canPop()) {
            _router->pop();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
