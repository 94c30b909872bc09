/*
 * Decides between light and dark and puts the matching theme on the QApplication. A portal reply
 * or change signal passes through setPortalValue(), which emits changed() when the resulting
 * brightness differs; the manager then runs update() if the preference is System. update()
 * replaces the stored theme between its two signals and touches the application only once
 * applyToApplication() has run. The platform's palette has to be saved before the theme's palette
 * is set, because it is the fallback for the portal's answer.
 */
#include "ui/core/themes/theme_manager.h"

#include "ui/core/themes/keyboard_focus.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QtConcurrent/qtconcurrentrun.h>
#include <QStyle>
#include <QStyleFactory>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

ThemeBrightness brightnessOf(const QPalette &palette)
{
    // lightness() runs from 0 to 255, so a window colour of 127 counts as dark and 128 as light.
    return palette.color(QPalette::Window).lightness() < 128 ? ThemeBrightness::Dark : ThemeBrightness::Light;
}

} // namespace

PortalSystemColorScheme::PortalSystemColorScheme(const QPalette &platformPalette, QObject *parent)
    : SystemColorScheme(parent)
    , _fallback(brightnessOf(platformPalette))
{
    // The session bus is reached on a pooled thread: the window's first frame
    // never waits for the connection (the start's helper thread makes it
    // meanwhile), nor for the portal's answer.
    QtConcurrent::run([] { return QDBusConnection::sessionBus(); }).then(this, [this](QDBusConnection bus) {
        // With this object as context, the continuation runs on its thread, so the members need no
        // lock.
        listenTo(bus);
    });
}

void PortalSystemColorScheme::listenTo(QDBusConnection bus)
{
    // Without a bus _portal stays empty and brightness() goes on returning the palette's value.
    if (!bus.isConnected()) {
        return;
    }
    // Subscribing before the read leaves no gap in which a change could be missed. The slot is
    // matched by its signature text, so renaming it or changing its parameter types fails at run
    // time, not when compiling.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));

    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    read << appearanceNamespace << colorSchemeKey;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        // The watcher is still emitting its signal here, so it cannot be deleted on the spot.
        call->deleteLater();
        const QDBusPendingReply<QVariant> reply = *call;
        if (reply.isError()) {
            return; // no portal: the palette decides
        }
        setPortalValue(reply.value());
    });
}

ThemeBrightness PortalSystemColorScheme::brightness() const
{
    return _portal.value_or(_fallback);
}

std::optional<ThemeBrightness> PortalSystemColorScheme::brightnessFromPortalValue(uint value)
{
    switch (value) {
    case 1:
        return ThemeBrightness::Dark;
    case 2:
        return ThemeBrightness::Light;
    default:
        return std::nullopt;
    }
}

void PortalSystemColorScheme::onSettingChanged(const QString &settingNamespace, const QString &key,
                                               const QDBusVariant &value)
{
    // The signal reports other settings of the portal too, so both namespace and key must match.
    if (settingNamespace == appearanceNamespace && key == colorSchemeKey) {
        setPortalValue(value.variant());
    }
}

void PortalSystemColorScheme::setPortalValue(const QVariant &value)
{
    // Read() wraps the value in one more variant than SettingChanged does.
    QVariant v = value;
    // Peels off wrappers until a plain value is left: a variant holding a variant holding 1 ends
    // as 1 after two passes.
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>()) {
        v = qvariant_cast<QDBusVariant>(v).variant();
    }
    bool ok = false;
    const uint number = v.toUInt(&ok);
    // A value that is not a number clears _portal just as "no preference" does, and the fallback
    // decides again.
    const auto next = ok ? brightnessFromPortalValue(number) : std::nullopt;
    if (next != _portal) {
        const ThemeBrightness before = brightness();
        _portal = next;
        // Compares the effective brightness, not the stored value: with a dark fallback, a first
        // answer of 1 fills _portal but changes nothing visible, so no signal goes out.
        if (brightness() != before) {
            Q_EMIT changed();
        }
    }
}

ThemeManager &ThemeManager::instance()
{
    // Allocated on first use and not destroyed at exit, so no destructor runs after the
    // application object has gone.
    static ThemeManager *manager = new ThemeManager;
    return *manager;
}

ThemeManager::ThemeManager()
    : _theme(AppTheme::light())
{
}

ThemeManager::~ThemeManager() = default;

void ThemeManager::setPreference(AppThemePreference preference)
{
    _preference = preference;
    update();
}

void ThemeManager::setSystemColorScheme(std::unique_ptr<SystemColorScheme> source)
{
    installSystemColorScheme(std::move(source));
    update();
}

void ThemeManager::installSystemColorScheme(std::unique_ptr<SystemColorScheme> source)
{
    // Destroying the previous source also ends its connection to this manager.
    _system = std::move(source);
    if (_system) {
        connect(_system.get(), &SystemColorScheme::changed, this, [this] {
            // Under a fixed preference the signal can be ignored, since resolveBrightness() asks
            // the source afresh when the preference returns to System.
            if (_preference == AppThemePreference::System) {
                update();
            }
        });
    }
}

ThemeBrightness ThemeManager::resolveBrightness()
{
    switch (_preference) {
    case AppThemePreference::Light:
        return ThemeBrightness::Light;
    case AppThemePreference::Dark:
        return ThemeBrightness::Dark;
    case AppThemePreference::System:
        break;
    }
    if (!_system) {
        // Still the desktop's palette at this point: applyToApplication() fills the member before
        // the theme's palette is set.
        if (!_platformPalette) {
            _platformPalette = QGuiApplication::palette();
        }
        // Not setSystemColorScheme(), which would call update() from inside the resolving that
        // update() itself started.
        installSystemColorScheme(std::make_unique<PortalSystemColorScheme>(*_platformPalette));
    }
    return _system->brightness();
}

void ThemeManager::update()
{
    const ThemeBrightness brightness = resolveBrightness();
    // A new preference that resolves to the same brightness, such as System to Dark on a dark
    // desktop, sends no signals and restyles nothing.
    if (brightness == _theme.brightness) {
        return;
    }
    Q_EMIT themeAboutToChange();
    _theme = AppTheme::theme(brightness);
    // Applied before themeChanged(), so its listeners find theme() and the application's palette
    // in agreement.
    if (_applied) {
        apply();
    }
    Q_EMIT themeChanged();
}

void ThemeManager::applyToApplication()
{
    if (_applied) {
        return;
    }
    if (!_platformPalette) {
        // Keep the desktop's own palette for the "system" lightness fallback
        // before ours replaces it.
        _platformPalette = QGuiApplication::palette();
    }
    // Set before the signals below, so a listener that calls this method again returns at once.
    _applied = true;
    QApplication::setFont(AppTheme::baseFont());
    const ThemeBrightness brightness = resolveBrightness();
    // The stored theme starts out light: a dark start sends both signals, a light one sends
    // neither. Either way apply() must run, as nothing has been styled yet.
    const bool changed = brightness != _theme.brightness;
    if (changed) {
        Q_EMIT themeAboutToChange();
    }
    _theme = AppTheme::theme(brightness);
    apply();
    if (changed) {
        Q_EMIT themeChanged();
    }
}

void ThemeManager::apply()
{
    // The cast gives null when there is no application object or it is not a widget application;
    // there is nothing to style then.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app) {
        return;
    }
    if (QString::compare(app->style()->name(), QStringLiteral("fusion"), Qt::CaseInsensitive) != 0) {
        app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    app->setPalette(_theme.palette());
    // The kit's keyboard rules go with its look: focus rings, Tab out of text areas.
    keyboard_focus::install();
    app->setStyleSheet(_theme.styleSheet());
}
