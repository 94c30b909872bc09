#include "app/pyrello_app.h"

#include "app/notification_launch_routing.h"
#include "app/screens.h"
#include "core/allocator.h"
#include "core/async.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/cook_session_repository.h"
#include "data/repositories/cook_timer_repository.h"
#include "data/repositories/grill_event_repository.h"
#include "data/repositories/timing_plan_repository.h"
#include "data/services/media/recipe_media_controller.h"
#include "data/services/notifications/notification_launch_intent_service.h"
#include "data/services/temperature_probes/temperature_probe_registration.h"
#include "l10n/app_localizations.h"
#include "routing/route_paths.h"
#include "routing/router.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/ui/first_paint.h"
#include "ui/core/ui/picture_cache.h"
#include "ui/core/ui/recipe_media_image.h"
#include "ui/core/ui/remote_pictures.h"
#include "ui/core/ui/wheel_policy.h"
#include "ui/core/widgets/press_guard.h"
#include "ui/motion/motion.h"
#include "ui/settings/app_settings_binding.h"
#include "ui/settings/view_models/app_settings_view_model.h"

#include <QCloseEvent>
#include <QGraphicsOpacityEffect>
#include <QKeySequence>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QTimer>

namespace {

// A still picture over its parent, painted as it is (no style applies).
class PictureCover : public QWidget
{
public:
    PictureCover(QPixmap picture, QWidget *parent)
        : QWidget(parent)
        , _picture(std::move(picture))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, _picture);
    }

private:
    QPixmap _picture;
};

} // namespace

PyrelloApp::PyrelloApp(Registry &registry, const AppPreferences &preferences, const QString &initialLocation,
                       QSize windowSize)
    : _scope(&registry)
{
    // The root's own registration is the probe provider. Every other store
    // and service is registered once in the composition registry (the
    // composition root and the modules' registration functions); the screens
    // reach them through this scope.
    registerTemperatureProbeProvider(_scope);

    // Every screen's registrations are checked before anything changes or
    // shows: a missing one ends the start here, naming its type.
    const ScreenFactories screens = createScreenFactories(_scope);

    // Theme and language first, style sheet included, so every widget is
    // built and painted in them once (the first frame is never restyled);
    // from then on they follow the settings.
    applyPreferences(preferences);
    // The wheel scrolls pages; a value control takes it only with the focus.
    installWheelPolicy();
    // A double click's second press acts only where its first one did.
    press_guard::install();
    if (const auto settings = registry.find<AppSettingsViewModel>()) {
        bindAppSettings(settings, this);
    }
    // Every change of the theme in force fades in under a picture of the old
    // one: one chosen in the settings, and the desktop's own light/dark switch
    // while the theme follows the system.
    connect(&ThemeManager::instance(), &ThemeManager::themeAboutToChange, this, &PyrelloApp::crossfadeTheme);

    // The first screen is built after the window's first frame (see show()).
    _router = createAppRouter(screens, initialLocation, Router::InitialPage::Defer);

    // Every recipe picture below the router asks the one media controller,
    // which reads the cached picture manifest once, in the background. That
    // read needs the catalog's digest, so like the catalog it starts once the
    // first frame is on screen; a picture asked for earlier (a recipe page
    // opened at start) follows the controller's change signal.
    if (const auto media = _scope.find<RecipeMediaController>()) {
        _media = media;
        _remotePictures = new RemotePictures(std::make_shared<NetworkModuleFetcher>(), this);
        new RecipeMediaScope(media.get(), _remotePictures, _router->rootWidget());
        // A manifest that cannot be read (the database failing) leaves the bundled pictures.
        connect(this, &PyrelloApp::firstFrameShown, this,
                [media] { detach(media->initialize(), [](std::exception_ptr) {}); });
    }

    // A selected notification opens its cook, plan or event while it still
    // qualifies.
    if (const auto intents = _scope.find<NotificationLaunchIntentService>()) {
        NotificationLaunchTargets targets;
        targets.cookSessions = _scope.find<CookSessionRepository>().get();
        targets.cookTimers = _scope.find<CookTimerRepository>().get();
        targets.timingPlans = _scope.find<TimingPlanRepository>().get();
        if (const auto events = _scope.find<GrillEventRepository>()) {
            targets.loadGrillEvent = [events](QString eventId) { return events->load(std::move(eventId)); };
        }
        // The routing goes before the router (see releaseWindow()); a
        // navigation that still finds the router gone does nothing.
        _launchRouting = std::make_unique<NotificationLaunchRouting>(
            *intents, std::move(targets), [router = QPointer<Router>(_router.get())](const QString &location) {
                if (router) {
                    router->go(location);
                }
            });
        // Reaching the notification agent does not hold up the first frame.
        connect(this, &PyrelloApp::firstFrameShown, _launchRouting.get(), &NotificationLaunchRouting::start);
    }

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
    releaseWindow();
}

void PyrelloApp::releaseWindow()
{
    // Selected notifications stop opening anything (a lookup under way ends
    // without navigating) before the router goes.
    _launchRouting.reset();
    if (_window) {
        _window->removeEventFilter(this);
        _window->hide();
        // The router's widgets live in the window; release them together.
        _window->takeCentralWidget();
    }
    _router.reset();
    _window.reset();
}

QCoro::Task<> PyrelloApp::close()
{
    // The media controller first (the composition registry's disposal finds
    // it disposed), then the launch routing's subscription, then the window
    // and the root's own registrations.
    if (_media) {
        _media->dispose();
    }
    _launchRouting.reset();
    releaseWindow();
    co_await _scope.dispose();
}

void PyrelloApp::applyPreferences(const AppPreferences &preferences)
{
    Localization::instance().setLocale(resolveInterfaceLocale(preferences.localeCode, AppLocale::system()));
    ThemeManager &theme = ThemeManager::instance();
    theme.setPreference(preferences.themePreference);
    theme.applyToApplication();
}

void PyrelloApp::crossfadeTheme()
{
    if (!motion::enabled() || !_window || !_window->isVisible() || !_window->centralWidget()) {
        return;
    }
    QWidget *content = _window->centralWidget();
    delete content->findChild<QWidget *>(QString::fromLatin1(themeCrossfadeKey), Qt::FindDirectChildrenOnly);
    // The window as it looks now, over the window in the new theme, fading out.
    auto *cover = new PictureCover(content->grab(), content);
    cover->setObjectName(QString::fromLatin1(themeCrossfadeKey));
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    cover->setGeometry(content->rect());
    auto *opacity = new QGraphicsOpacityEffect(cover);
    cover->setGraphicsEffect(opacity);
    cover->show();
    cover->raise();
    auto *fade = new QPropertyAnimation(opacity, "opacity", cover);
    fade->setDuration(themeAnimationMs);
    fade->setEasingCurve(QEasingCurve::Linear);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, cover, &QObject::deleteLater);
    fade->start();
}

void PyrelloApp::show()
{
    // The window and its navigation reach the screen first; the first screen
    // is built on the next turn (or by any navigation before it).
    // (The action is dropped with the window, which goes with the router.)
    afterFirstPaint(_window.get(), [this] {
        Q_EMIT firstFrameShown();
        // The file as this run first reads it: what others write from now on
        // reaches the screens when the window is activated.
        lookForOutsideChanges();
        _router->buildInitialPage();
        // Laid out at once: its pictures know their sizes and decode while
        // its first frame is painted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // A start on a page below a destination leaves the focus with that
        // page itself, showing none, as a start on a destination leaves it
        // with the navigation: the window would hand it to the page's first
        // control (its back button) as it becomes active, to hold it unseen
        // and be passed over by the first Tab.
        QWidget *page = _router->currentPage();
        QWidget *focused = _window->focusWidget();
        if (page && _router->canPop() && (!focused || page->isAncestorOf(focused))) {
            page->setFocus(Qt::OtherFocusReason);
        }
        // Once the first screen has settled, the navigation's source pictures
        // go (what was painted from them stays, scaled), the allocator returns
        // to its usual settings and gives back the start's unused memory, and
        // the code and data only the start-up ran leave the resident set.
        QTimer::singleShot(startUpSettleMs, this, [] {
            releaseKeptSmallPictures();
            settleStartUpMemory();
            releaseProgramFilePages();
        });
    });
    _window->show();
}

QString PyrelloApp::bringForward(const std::optional<QString> &route, const std::optional<QString> &notificationPayload)
{
    if (!_window) {
        return QStringLiteral("the window is closing");
    }
    _window->show();
    _window->setWindowState((_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    _window->raise();
    _window->activateWindow();
    if (notificationPayload) {
        const std::optional<LocalNotificationLaunchIntent> intent =
            parseLocalNotificationLaunchIntent(notificationPayload);
        if (!intent) {
            return QStringLiteral("not a notification of this app");
        }
        if (_launchRouting) {
            detach(_launchRouting->handle(*intent));
        }
    }
    if (route) {
        const QString location = routes::initialLocation(*route);
        if (!_router->match(location)) {
            return QStringLiteral("no place at %1").arg(*route);
        }
        _router->go(location);
    }
    return {};
}

void PyrelloApp::lookForOutsideChanges()
{
    // A failed look changes nothing.
    if (const auto database = _scope.find<PyrelloDatabase>()) {
        detach(database->announceOutsideChanges(), [](std::exception_ptr) {});
    }
}

bool PyrelloApp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _window.get()) {
        // Another program (a person's sqlite3, another process of the app)
        // may have written to the file meanwhile: the screens read again
        // when it did.
        if (event->type() == QEvent::WindowActivate) {
            lookForOutsideChanges();
        }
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
