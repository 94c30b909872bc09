#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks of this run. --help lists every option a person
// uses (--background-sync and --notification-agent main() runs apart); the
// benchmarks' probes and the notification agent's payload stay out of it.
struct LaunchOptions
{
    // --help, --help-all: the usage to print instead of starting (empty otherwise).
    QString usage;

    // Where the interface opens ("/" is Discover).
    QString route = QStringLiteral("/");
    // Whether --route was given (a later start then asks the running app to open it).
    bool routeGiven = false;

    // --screenshot FILE: render the window once the first frames have settled,
    // save it as PNG and exit.
    QString screenshotFile;
    QSize windowSize{1280, 800};
    // --language hu|en|system and --theme light|dark|system override the
    // preferences for this run ("system": the system's language or theme).
    std::optional<QString> language;
    std::optional<QString> theme;

    // --first-frame-probe: print "first-frame" once the window has painted and exit
    // (the start-up benchmark measures the time to that line).
    bool firstFrameProbe = false;
    // --content-probe: print "first-frame" as above, then "content" once the
    // library's page has settled (its first row of cards, its hero and the
    // category chips in sight painted with their pictures), and exit;
    // with --keep-open the window stays (the memory benchmark measures it).
    bool contentProbe = false;
    bool keepOpen = false;

    // --notification-payload=PAYLOAD: the selected notification that started
    // this run (the launch intent's parser judges it).
    std::optional<QString> notificationPayload;

    // The command that starts the notification agent when it is not running
    // (set by main() for a real run); empty: none is started and no autostart
    // entry is written, as in tests and developer probes.
    QStringList notificationAgentCommand;
};

// Parses the arguments (argv[0] first) as the app's own: once the toolkit has
// started and taken its own options off the line, what is left. On an error,
// `error` is set and the result is the defaults.
LaunchOptions parseLaunchOptions(const QStringList &arguments, QString *error);

// The same reading before the toolkit has started, so the usage and a line
// the app refuses need no display: the app's own options and arguments are
// judged here, and an option the app does not know is left, with the values
// that follow it, for the toolkit, which takes its own when it starts
// (`leftForToolkit` is then set, and what the toolkit leaves is read again
// with parseLaunchOptions()).
LaunchOptions parseLaunchOptionsBeforeToolkit(const QStringList &arguments, QString *error, bool *leftForToolkit);
