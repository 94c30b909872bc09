#pragma once

#include "core/registry.h"
#include "domain/models/app_preferences.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSize>

#include <memory>
#include <optional>

class QMainWindow;

// The picture of the old theme that fades out over the window after a theme
// change (its object name), and how long it takes, linearly.
inline constexpr const char *themeCrossfadeKey = "theme-crossfade";
inline constexpr int themeAnimationMs = 200;
// From the first frame until the start-up's own work (the first screen, its
// pictures) is over.
inline constexpr int startUpSettleMs = 1500;
class NotificationLaunchRouting;
class RecipeMediaController;
class RemotePictures;
class Router;

// The application root: below the composition registry it keeps a scope of
// its own registrations, applies the interface language and the theme,
// owns the router and the main window titled "Pyrello".
class PyrelloApp : public QObject
{
    Q_OBJECT
public:
    PyrelloApp(Registry &registry, const AppPreferences &preferences, const QString &initialLocation,
               QSize windowSize);
    ~PyrelloApp() override;

    // Language (chosen or the system's: en gives English, anything else
    // Hungarian) and theme mode (system, light, dark).
    static void applyPreferences(const AppPreferences &preferences);

    QMainWindow *window() const { return _window.get(); }
    Router &router() const { return *_router; }
    Registry &scope() { return _scope; }

    void show();

    // A later start of the app on the same file: the window comes forward,
    // then opens `route` (a location of the router's table) or the
    // notification `notificationPayload` selects, as a start with them would.
    // Returns why what was asked is refused (the window came forward all the
    // same), or nothing when it was taken.
    QString bringForward(const std::optional<QString> &route, const std::optional<QString> &notificationPayload);

    // Shuts the root down in order: the recipe pictures stop following the
    // media controller (disposed here), selected notifications stop opening
    // anything, the window closes, and the root's own registrations (the
    // probe provider) are disposed. The application registry is the caller's
    // to dispose afterwards.
    QCoro::Task<> close();

Q_SIGNALS:
    // The user closed the window; the composition root disposes and quits.
    void closeRequested();
    // The window's first frame is on screen (the navigation shell); the first
    // screen is built right after this.
    void firstFrameShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void releaseWindow();
    // Whether another program wrote to the database file since the last look;
    // when one did, every screen reads again.
    void lookForOutsideChanges();
    // Lays the window's current picture over it and fades it out: the theme
    // about to be applied shows through.
    void crossfadeTheme();

    Registry _scope;
    std::unique_ptr<Router> _router;
    std::unique_ptr<QMainWindow> _window;
    RemotePictures *_remotePictures = nullptr;
    std::shared_ptr<RecipeMediaController> _media;
    // Goes before the router it navigates.
    std::unique_ptr<NotificationLaunchRouting> _launchRouting;
};
