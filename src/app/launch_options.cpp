/*
 * Turns the words of the command line into a LaunchOptions, or into an error text or a usage for
 * the caller to print. One table of options feeds the parser, the usage and the reading done
 * before the toolkit starts. That early reading sorts out the words the app knows, notes whether
 * others were left, and passes its own words to the same parser as the later reading. The parser
 * judges in a fixed order: malformed lines first, then requests for the usage, then modes refused
 * here, and last the single values.
 */
#include "app/launch_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>

namespace {

// The toolkit's own options as its usage names them: --help-all lists them
// after the app's (the toolkit itself takes them off the line when it starts,
// whatever this list says).
QList<QCommandLineOption> toolkitOptions()
{
    // These entries reach only the second parser that --help-all builds for its text. Adding one
    // changes the printed list and does not make parseLaunchOptions() accept the option.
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
                                    {QStringLiteral("qwindowtitle"),
                                        QStringLiteral("Title of the first window."), QStringLiteral("title")},
                                        {QStringLiteral("reverse"),
                                                        QStringLiteral("Sets the application's layout direction to Qt::RightToLeft (debugging helper).")},
                                         {QStringLiteral("session"),
                                             QStringLiteral("Restores the application from an earlier session."),
                                                            QStringLiteral("session")},
                                             {QStringLiteral("display"),
                                                 QStringLiteral("Sets the X display (default is $DISPLAY)."),
                                                                QStringLiteral("display")},
                                                 {QStringLiteral("name"), QStringLiteral("Sets the application name."),
                                                                             QStringLiteral("name")},
                                                     {QStringLiteral("geometry"),
                                                         QStringLiteral("Sets the client geometry of the first window that is shown."),
                                                                        QStringLiteral("geometry")},
                                                         {QStringLiteral("icon"), QStringLiteral("Sets the default window icon."),
                                                                                     QStringLiteral("icon")},
                                                             {QStringLiteral("title"),
                                                                 QStringLiteral("Sets the title of the first window."),
                                                                                QStringLiteral("title")},
                                                                 {QStringLiteral("visual"),
                                                                     QStringLiteral("Forces the application to use the given visual ID as the default visual."),
                                                                         QStringLiteral("id")},
                                                                     {QStringLiteral("style"),
                                                                         QStringLiteral("Sets the application's widget style."),
                                                                             QStringLiteral("style")},
                                                                         {QStringLiteral("stylesheet"),
                                                                             QStringLiteral("Sets the application's style sheet."),
                                                                                 QStringLiteral("file")},
                                                                         };
}

// The parser's usage, naming the program as the line does: it is read before
// the toolkit starts, when the parser does not know the program's name.
QString usageOf(const QCommandLineParser &parser, const QStringList &arguments)
{
    // Without an application object Qt writes the placeholder <executable_name> into its usage
    // line. With the arguments "pyrello --help" it becomes "pyrello"; with an empty list there is
    // no name to put there and the placeholder stays.
    QString usage = parser.helpText();
    if (!QCoreApplication::instance() && !arguments.isEmpty()) {
        usage.replace(QStringLiteral("<executable_name>"), arguments.first());
    }
    return usage;
}

// The app's own options, in the order of `app_option::Index`.
namespace app_option {
// Each value is a position in the list appOptions() returns, counted from 0: Width is 2 and picks
// the third option appended. A new option has to go in at the same place in both. A mismatch still
// compiles, and parseLaunchOptions() would then read one option under another's name.
enum Index {
    Route,
    Screenshot,
    Width,
    Height,
    Language,
    Theme,
    FirstFrameProbe,
    ContentProbe,
    KeepOpen,
    NotificationPayload,
    BackgroundSync,
    NotificationAgent,
};
} // namespace app_option

// Both the parser and the early sorting of words call this, so an option added here is known to
// both. An option with a value name takes a value and one without is a plain flag; the early
// reading relies on that difference.
QList<QCommandLineOption> appOptions()
{
    // Works on its own copy and returns it. A hidden option is parsed like the others and is
    // missing only from the usage, from that of --help-all too.
    auto hidden = [](QCommandLineOption option) {
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        return option;
    };
    QList<QCommandLineOption> options;
    // The default makes the parser answer "/" when the option is absent, so the check for a
    // leading slash passes without a special case.
    options.append(QCommandLineOption(QStringLiteral("route"), QStringLiteral("Open at this location."), QStringLiteral("path"), QStringLiteral("/")));
    options.append(QCommandLineOption(QStringLiteral("screenshot"),
        QStringLiteral("Save a picture of the window as PNG once it has settled, and end."), QStringLiteral("file")));
    // No default is given to the parser for the two sizes: the real ones stand in
    // LaunchOptions::windowSize. The numbers in these descriptions are text only and have to be
    // changed together with it.
    options.append(QCommandLineOption(
        QStringLiteral("width"), QStringLiteral("Width of the window (1280 if not given)."), QStringLiteral("pixels")));
    options.append(QCommandLineOption(QStringLiteral("height"), QStringLiteral("Height of the window (800 if not given)."), QStringLiteral("pixels")));
    options.append(QCommandLineOption(QStringLiteral("language"), QStringLiteral("Language of this run: hu, en or system (the saved choice if not given)."),
                                    QStringLiteral("code")));
    options.append(QCommandLineOption(QStringLiteral("theme"), QStringLiteral("Appearance of this run: light, dark or system (the saved choice if not given)."),
                                 QStringLiteral("mode")));
    // The benchmarks' probes.
    options.append(hidden(QCommandLineOption(QStringLiteral("first-frame-probe"))));
    options.append(hidden(QCommandLineOption(QStringLiteral("content-probe"))));
    options.append(hidden(QCommandLineOption(QStringLiteral("keep-open"))));
    // Given by the notification agent when a selected notification starts the app.
    options.append(hidden({QStringLiteral("notification-payload"), QString(), QStringLiteral("payload")}));
    // The two other ways to run, which main() takes before this parser when
    // they stand first on the line; here they are listed in the usage and
    // refused anywhere else.
    options.append(QCommandLineOption(QStringLiteral("background-sync"),
        QStringLiteral("Run one sync of the signed-in account without a window and end (first on the line)."),
                       QStringLiteral("task")));
    options.append(QCommandLineOption(QStringLiteral("notification-agent"),
        QStringLiteral("Show the scheduled notifications while the app is closed (alone on the line).")));
    return options;
}

} // namespace

// Expects the program's name as the first word, which the parser skips. `error` is written only
// when something is refused, so the caller has to pass it in empty to tell the two outcomes apart.
LaunchOptions parseLaunchOptions(const QStringList &arguments, QString *error)
{
    QCommandLineParser parser;
    // Options are read in either form, -route as --route, as the toolkit reads its own.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral("Pyrello, a grilling cookbook and cook planner."));
    // The returned option covers the short and long help names. --help-all is registered by the
    // same call but is not part of it, which is why it is looked up by its name below.
    const QCommandLineOption help = parser.addHelpOption();
    // The references that follow point into this list, so it must stay unchanged and alive until
    // the last of them is used.
    const QList<QCommandLineOption> ours = appOptions();
    parser.addOptions(ours);
    const QCommandLineOption &route = ours[app_option::Route];
    const QCommandLineOption &screenshot = ours[app_option::Screenshot];
    const QCommandLineOption &width = ours[app_option::Width];
    const QCommandLineOption &height = ours[app_option::Height];
    const QCommandLineOption &language = ours[app_option::Language];
    const QCommandLineOption &theme = ours[app_option::Theme];
    const QCommandLineOption &probe = ours[app_option::FirstFrameProbe];
    const QCommandLineOption &contentProbe = ours[app_option::ContentProbe];
    const QCommandLineOption &keepOpen = ours[app_option::KeepOpen];
    const QCommandLineOption &payload = ours[app_option::NotificationPayload];
    const QCommandLineOption &backgroundSync = ours[app_option::BackgroundSync];
    const QCommandLineOption &notificationAgent = ours[app_option::NotificationAgent];

    LaunchOptions options;
    // parse() only reports a failure, such as an unknown option or --width as the last word with
    // no value after it. process() would print the message and end the program itself.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return options;
    }
    // The usage is printed by main(), which then returns: showHelp() would
    // end the process at once, under threads still at work.
    if (parser.isSet(QStringLiteral("help-all"))) {
        // A separate parser is filled for the text alone, with the app's options ahead of the
        // toolkit's. This test stands before the one for --help, so a line with both gets the
        // longer list.
        QCommandLineParser all;
        all.setApplicationDescription(parser.applicationDescription());
        all.addHelpOption();
        all.addOptions(ours + toolkitOptions());
        options.usage = usageOf(all, arguments);
        return options;
    }
    // Asked before the values are judged: "--help --width abc" prints the usage and does not
    // complain about the width.
    if (parser.isSet(help)) {
        options.usage = usageOf(parser, arguments);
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
    // A word after a flag ends up here as well: in "--keep-open yes" the flag takes no value, so
    // "yes" is refused as unexpected.
    if (const QStringList extra = parser.positionalArguments(); !extra.isEmpty()) {
        *error = QStringLiteral("unexpected argument: %1").arg(extra.first());
        return options;
    }
    if (!parser.value(route).startsWith(QLatin1Char('/'))) {
        *error = QStringLiteral("--route needs a path that starts with /");
        return options;
    }
    // "--screenshot=" is set but empty, and an empty screenshotFile means that no picture is
    // wanted. Without this test the request would be dropped silently.
    if (parser.isSet(screenshot) && parser.value(screenshot).isEmpty()) {
        *error = QStringLiteral("--screenshot needs a file name");
        return options;
    }
    options.route = parser.value(route);
    // The route is "/" both when it was left out and when "--route /" was given; only this flag
    // tells them apart.
    options.routeGiven = parser.isSet(route);
    options.screenshotFile = parser.value(screenshot);
    options.firstFrameProbe = parser.isSet(probe);
    options.contentProbe = parser.isSet(contentProbe);
    options.keepOpen = parser.isSet(keepOpen);
    // The optional stays unset unless the option was given, so an empty payload still differs from
    // none.
    if (parser.isSet(payload)) {
        options.notificationPayload = parser.value(payload);
    }

    // Gives the fallback when the option is absent. Zero, "-5", "12.5" and "abc" set `error` and
    // also give the fallback, so a refusal shows in `error` and not in the returned size.
    auto positive = [&](const QCommandLineOption &option, int fallback) {
        if (!parser.isSet(option)) {
            return fallback;
        }
        // A number too large for an int also leaves this false and is refused like a word.
        bool ok = false;
        const int value = parser.value(option).toInt(&ok);
        if (!ok || value <= 0) {
            *error = QStringLiteral("--%1 needs a positive number of pixels").arg(option.names().first());
            return fallback;
        }
        return value;
    };
    // Both fallbacks are read from the default size before it is replaced, so "--width 900" alone
    // gives 900 by 800.
    options.windowSize =
        QSize(positive(width, options.windowSize.width()), positive(height, options.windowSize.height()));

    // Left unset when the option is absent, which keeps the saved choice in force. The comparison
    // is exact: "HU" is refused.
    if (parser.isSet(language)) {
        const QString code = parser.value(language);
        if (code != u"hu" && code != u"en" && code != u"system") {
            *error = QStringLiteral("--language takes hu, en or system");
        } else {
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

// Copies the words the app can judge into `own` and skips the rest. "pyrello -platform offscreen
// --width 900" becomes "pyrello --width 900": -platform is unknown, "offscreen" may be its value,
// and --width is the app's again.
LaunchOptions parseLaunchOptionsBeforeToolkit(const QStringList &arguments, QString *error, bool *leftForToolkit)
{
    // Each name of the app's own options, with whether it takes a value.
    QHash<QString, bool> ownNames;
    // The parser adds the help options itself, so appOptions() does not hold them. Missing here,
    // --help would count as an option for the toolkit and print nothing before it starts.
    for (const char *name : {"h", "?", "help", "help-all"}) {
        ownNames.insert(QLatin1String(name), false);
    }
    for (const QCommandLineOption &option : appOptions()) {
        for (const QString &name : option.names()) {
            ownNames.insert(name, !option.valueName().isEmpty());
        }
    }
    QStringList own;
    bool left = false;
    bool leaving = false; // the words after an option left for the toolkit may be its values
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // The program's name is copied without being judged. From "--" on, everything is copied as
        // it stands and the loop ends, because the parser takes all words after it as plain
        // arguments.
        if (i == 0 || argument == u"--") {
            own += arguments.mid(i, i == 0 ? 1 : -1);
            if (i > 0) {
                break;
            }
            continue;
        }
        // A plain word is dropped only behind a skipped option. Elsewhere it is kept, so that the
        // parser refuses "pyrello foo" before the toolkit starts.
        if (!argument.startsWith(QLatin1Char('-')) || argument == u"-") {
            if (leaving) {
                continue;
            }
            own.append(argument);
            continue;
        }
        // Cuts one or two dashes and anything from the first "=" on: "-route=/x" and "--route"
        // both give "route", matching the parser's mode for single dashes.
        const QString name = argument.mid(argument.startsWith(u"--") ? 2 : 1).section(QLatin1Char('='), 0, 0);
        const auto ownName = ownNames.constFind(name);
        // A misspelled option of the app lands here too, as it cannot be told from one of the
        // toolkit's; it is judged in the second reading.
        if (ownName == ownNames.constEnd()) {
            left = leaving = true;
            continue;
        }
        leaving = false;
        own.append(argument);
        // The next word belongs to the option even if it starts with a dash, as the parser would
        // take it; otherwise it would be looked up as an option. A value after "=" is already in
        // the word, and at the end of the line the parser reports the missing value.
        if (ownName.value() && !argument.contains(QLatin1Char('=')) && i + 1 < arguments.size()) {
            own.append(arguments[++i]);
        }
    }
    *leftForToolkit = left;
    return parseLaunchOptions(own, error);
}
