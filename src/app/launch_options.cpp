#include "app/launch_options.h"

#include <QCommandLineParser>

namespace {

// The toolkit's own options, which it reads before the app does: --help-all
// lists them after the app's.
QList<QCommandLineOption> toolkitOptions()
{
    return {
        {QStringLiteral("qmljsdebugger"),
         QStringLiteral("Activates the QML/JS debugger with a specified port. The value must be of format "
                        "port:1234[,block]. \"block\" makes the application wait for a connection."),
         QStringLiteral("value")},
        {QStringLiteral("platform"),
         QStringLiteral("QPA plugin. See QGuiApplication documentation for available options for each plugin."),
         QStringLiteral("platformName[:options]")},
        {QStringLiteral("platformpluginpath"), QStringLiteral("Path to the platform plugins."), QStringLiteral("path")},
        {QStringLiteral("platformtheme"), QStringLiteral("Platform theme."), QStringLiteral("theme")},
        {QStringLiteral("plugin"), QStringLiteral("Additional plugins to load, can be specified multiple times."),
         QStringLiteral("plugin")},
        {QStringLiteral("qwindowgeometry"),
         QStringLiteral("Window geometry for the main window, using the X11-syntax, like 100x100+50+50."),
         QStringLiteral("geometry")},
        {QStringLiteral("qwindowicon"), QStringLiteral("Default window icon."), QStringLiteral("icon")},
        {QStringLiteral("qwindowtitle"), QStringLiteral("Title of the first window."), QStringLiteral("title")},
        {QStringLiteral("reverse"),
         QStringLiteral("Sets the application's layout direction to Qt::RightToLeft (debugging helper).")},
        {QStringLiteral("session"), QStringLiteral("Restores the application from an earlier session."),
         QStringLiteral("session")},
    };
}

} // namespace

LaunchOptions parseLaunchOptions(const QStringList &arguments, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Pyrello, a grilling cookbook and cook planner."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption route(QStringLiteral("route"), QStringLiteral("Open at this location."),
                                   QStringLiteral("path"), QStringLiteral("/"));
    auto hidden = [](QCommandLineOption option) {
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        return option;
    };
    const QCommandLineOption screenshot = hidden({QStringLiteral("screenshot"), QString(), QStringLiteral("file")});
    const QCommandLineOption width = hidden({QStringLiteral("width"), QString(), QStringLiteral("pixels")});
    const QCommandLineOption height = hidden({QStringLiteral("height"), QString(), QStringLiteral("pixels")});
    const QCommandLineOption language = hidden({QStringLiteral("language"), QString(), QStringLiteral("code")});
    const QCommandLineOption theme = hidden({QStringLiteral("theme"), QString(), QStringLiteral("mode")});
    const QCommandLineOption probe = hidden(QCommandLineOption(QStringLiteral("first-frame-probe")));
    const QCommandLineOption contentProbe = hidden(QCommandLineOption(QStringLiteral("content-probe")));
    const QCommandLineOption keepOpen = hidden(QCommandLineOption(QStringLiteral("keep-open")));
    // Given by the notification agent when a selected notification starts the app.
    const QCommandLineOption payload = hidden({QStringLiteral("notification-payload"), QString(), QStringLiteral("payload")});
    // The two other ways to run, which main() takes before this parser when
    // they stand first on the line; here they are listed in the usage and
    // refused anywhere else.
    const QCommandLineOption backgroundSync(
        QStringLiteral("background-sync"),
        QStringLiteral("Run one sync of the signed-in account without a window and end (first on the line)."),
        QStringLiteral("task"));
    const QCommandLineOption notificationAgent(
        QStringLiteral("notification-agent"),
        QStringLiteral("Show the scheduled notifications while the app is closed (alone on the line)."));
    const QList<QCommandLineOption> ours{route,    screenshot,   width,   height,  language,       theme,
                                         probe,    contentProbe, keepOpen, payload, backgroundSync, notificationAgent};
    parser.addOptions(ours);

    LaunchOptions options;
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return options;
    }
    // The usage is printed by main(), which then returns: showHelp() would
    // end the process at once, under threads still at work.
    if (parser.isSet(QStringLiteral("help-all"))) {
        QCommandLineParser all;
        all.setApplicationDescription(parser.applicationDescription());
        all.addHelpOption();
        all.addOptions(ours + toolkitOptions());
        options.usage = all.helpText();
        return options;
    }
    if (parser.isSet(help)) {
        options.usage = parser.helpText();
        return options;
    }
    if (parser.isSet(backgroundSync)) {
        *error = QStringLiteral("--background-sync must come first: pyrello --background-sync <task>");
        return options;
    }
    if (parser.isSet(notificationAgent)) {
        *error = QStringLiteral("--notification-agent takes no other argument: pyrello --notification-agent");
        return options;
    }
    if (const QStringList extra = parser.positionalArguments(); !extra.isEmpty()) {
        *error = QStringLiteral("unexpected argument: %1").arg(extra.first());
        return options;
    }
    if (!parser.value(route).startsWith(QLatin1Char('/'))) {
        *error = QStringLiteral("--route needs a path that starts with /");
        return options;
    }
    if (parser.isSet(screenshot) && parser.value(screenshot).isEmpty()) {
        *error = QStringLiteral("--screenshot needs a file name");
        return options;
    }
    options.route = parser.value(route);
    options.screenshotFile = parser.value(screenshot);
    options.firstFrameProbe = parser.isSet(probe);
    options.contentProbe = parser.isSet(contentProbe);
    options.keepOpen = parser.isSet(keepOpen);
    if (parser.isSet(payload)) {
        options.notificationPayload = parser.value(payload);
    }

    auto positive = [&](const QCommandLineOption &option, int fallback) {
        if (!parser.isSet(option)) {
            return fallback;
        }
        bool ok = false;
        const int value = parser.value(option).toInt(&ok);
        if (!ok || value <= 0) {
            *error = QStringLiteral("--%1 needs a positive number of pixels").arg(option.names().first());
            return fallback;
        }
        return value;
    };
    options.windowSize = QSize(positive(width, options.windowSize.width()), positive(height, options.windowSize.height()));

    if (parser.isSet(language)) {
        const QString code = parser.value(language);
        if (code != u"hu" && code != u"en" && code != u"system") {
            *error = QStringLiteral("--language takes hu, en or system");
        } else if (code != u"system") {
            options.language = code;
        }
    }
    if (parser.isSet(theme)) {
        const QString mode = parser.value(theme);
        if (mode != u"light" && mode != u"dark" && mode != u"system") {
            *error = QStringLiteral("--theme takes light, dark or system");
        } else {
            options.theme = mode;
        }
    }
    return options;
}
