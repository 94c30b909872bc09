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

    // --screenshot FILE: render the window once the first frames have settled,
    // save it as PNG and exit.
    QString screenshotFile;
    QSize windowSize{1280, 800};
    // --language hu|en and --theme light|dark|system override the preferences.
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

// Parses the arguments (argv[0] first), with or without the toolkit started:
// its own options pass. On an error, `error` is set and the result is the
// defaults.
LaunchOptions parseLaunchOptions(const QStringList &arguments, QString *error);
