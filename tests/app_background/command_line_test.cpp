// The built app's command line: each option does what the usage says and
// only there, and every line it refuses says what was wrong, on stderr, with
// exit code 2 (1 for the agent without a session bus), leaving the home
// folder untouched, with or without a display; a run that needs one and finds
// none says so and ends with a code of its own.
#include "support/temporary_home.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct CommandLineOutcome
{
    bool ended = false;
    int exitCode = -1; // -1: ended by a signal
    QString out;
    QString err;
};

// Where the app would show its window.
enum class WindowSystem {
    Offscreen, // the toolkit's offscreen platform
    None,      // no platform chosen and neither DISPLAY nor WAYLAND_DISPLAY
    Dead,      // DISPLAY names a server that is not there
};

// Runs the built app with `arguments` in `home` on `display` and with a
// session bus address that leads nowhere; one that has not ended after
// 30 s is killed (a refused line ends at once).
CommandLineOutcome runCommandLine(const TemporaryHome &home, const QStringList &arguments,
                                  WindowSystem display = WindowSystem::Offscreen)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.filePath(QString()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                                      QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (display == WindowSystem::Offscreen) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else if (display == WindowSystem::Dead) {
        // No server listens at a display number this high.
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":64999"));
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(PYRELLO_BINARY), arguments);
    CommandLineOutcome outcome;
    outcome.ended = process.waitForFinished(30'000);
    if (!outcome.ended) {
        process.kill();
        process.waitForFinished();
    }
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    outcome.err = QString::fromLocal8Bit(process.readAllStandardError());
    return outcome;
}

// What a run left in `home`.
QStringList madeIn(const TemporaryHome &home)
{
    return QDir(home.filePath(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(CommandLine, RunsOnlyWhatTheUsageSaysAndNamesWhatItRefuses)
{
    struct Case
    {
        QStringList arguments;
        int exitCode;
        const char *out; // printed on stdout ("" where nothing need be)
        const char *err; // printed on stderr
    };
    const QList<Case> cases{
        {{"--help"}, 0, "--background-sync <task>", ""},
        {{"--help"}, 0, "--notification-agent", ""},
        {{"--notification-agent"}, 1, "", "no session bus"},
        {{"--route", "/cook", "--notification-agent"}, 2, "", "--notification-agent takes no other argument"},
        {{"--notification-agent", "--route", "/cook"}, 2, "", "usage: pyrello --notification-agent"},
        {{"--route", "/cook", "--background-sync", "pyrello.background-sync"},
         2,
         "",
         "--background-sync must come first"},
        {{"--background-sync"}, 2, "", "usage: pyrello --background-sync <task>"},
        {{"--screenshot", ""}, 2, "", "--screenshot needs a file name"},
        {{"--route", ""}, 2, "", "--route needs a path that starts with /"},
        {{"--route", "cook"}, 2, "", "--route needs a path that starts with /"},
        {{"cook"}, 2, "", "unexpected argument: cook"},
        {{"--width", "0"}, 2, "", "--width needs a positive number"},
        {{"--language", "fr"}, 2, "", "--language takes hu, en or system"},
    };
    // The usage and the refusals need no display.
    for (const WindowSystem display : {WindowSystem::Offscreen, WindowSystem::None}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
            SCOPED_TRACE(display == WindowSystem::None ? "without a display" : "offscreen");
            TemporaryHome home;
            ASSERT_TRUE(home.isValid());
            const CommandLineOutcome outcome = runCommandLine(home, c.arguments, display);
            ASSERT_TRUE(outcome.ended) << "it went on running";
            EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err.toStdString();
            EXPECT_TRUE(outcome.out.contains(QLatin1String(c.out))) << outcome.out.toStdString();
            EXPECT_TRUE(outcome.err.contains(QLatin1String(c.err))) << outcome.err.toStdString();
            EXPECT_EQ(madeIn(home), QStringList());
        }
    }
}

// What the app does not know is the toolkit's to take when it starts (in
// either form, with the values that follow): the line is run, and what the
// toolkit leaves is refused as the app's own refusals are, before anything
// is made.
TEST(CommandLine, TheToolkitTakesItsOwnOptionsAndWhatItLeavesIsRefused)
{
    struct Case
    {
        QStringList arguments;
        int exitCode;
        const char *out;
        const char *err;
    };
    const QList<Case> cases{
        {{"-widgetcount", "--first-frame-probe"}, 0, "first-frame", ""},
        {{"--first-frame-probe", "-testability"}, 0, "first-frame", ""},
        {{"-reverse", "--first-frame-probe"}, 0, "first-frame", ""},
        {{"-style", "fusion", "--first-frame-probe"}, 0, "first-frame", ""},
        {{"--style=fusion", "--route", "/cook", "--first-frame-probe"}, 0, "first-frame", ""},
        {{"-platform", "offscreen", "--first-frame-probe"}, 0, "first-frame", ""},
        {{"--frobnicate", "--first-frame-probe"}, 2, "", "frobnicate"},
        {{"-reverse", "cook", "--first-frame-probe"}, 2, "", "unexpected argument: cook"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        TemporaryHome home;
        ASSERT_TRUE(home.isValid());
        const CommandLineOutcome outcome = runCommandLine(home, c.arguments);
        ASSERT_TRUE(outcome.ended) << "it went on running";
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err.toStdString();
        EXPECT_TRUE(outcome.out.contains(QLatin1String(c.out))) << outcome.out.toStdString();
        EXPECT_TRUE(outcome.err.contains(QLatin1String(c.err))) << outcome.err.toStdString();
        if (c.exitCode == 2) {
            EXPECT_EQ(madeIn(home), QStringList());
        }
    }
}

// A platform plugin that is not there or does not load is no missing
// display: the run says that the plugin failed, in the toolkit's words.
TEST(CommandLine, APlatformPluginThatFailsIsToldApartFromAMissingDisplay)
{
    TemporaryHome home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.filePath(QString()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("bogus"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(PYRELLO_BINARY), QStringList());
    ASSERT_TRUE(process.waitForFinished(30'000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("could not start the window system's platform plugin")))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("Could not find the Qt platform plugin \"bogus\""))) << err.toStdString();
    EXPECT_FALSE(err.contains(QLatin1String("needs a display"))) << err.toStdString();
    EXPECT_EQ(madeIn(home), QStringList());
}

TEST(CommandLine, ARunThatFindsNoDisplaySaysSoInOneLineAndEndsWithItsOwnCode)
{
    struct Case
    {
        QStringList arguments;
        WindowSystem display;
        int exitCode;
        const char *out;
    };
    const QList<Case> cases{
        {{}, WindowSystem::None, 69, ""},
        {{"--route", "/cook"}, WindowSystem::None, 69, ""},
        {{"--screenshot", "window.png"}, WindowSystem::None, 69, ""},
        {{}, WindowSystem::Dead, 69, ""},
        // Without a display the toolkit that would judge an option the app does not know cannot start.
        {{"--frobnicate"}, WindowSystem::None, 69, ""},
        // The toolkit's own options pass the app's reading of the line, in either form.
        {{"-platform", "offscreen", "--help"}, WindowSystem::None, 0, "--route <path>"},
        {{"--display", ":64999", "--help-all"}, WindowSystem::None, 0, "--platform <platformName[:options]>"},
    };
    const QString noDisplay = QStringLiteral("Pyrello needs a display and could not open one: set DISPLAY or "
                                             "WAYLAND_DISPLAY to a running one, or choose a platform with "
                                             "QT_QPA_PLATFORM.\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        SCOPED_TRACE(c.display == WindowSystem::None ? "without a display" : "on a display that is not there");
        TemporaryHome home;
        ASSERT_TRUE(home.isValid());
        const CommandLineOutcome outcome = runCommandLine(home, c.arguments, c.display);
        ASSERT_TRUE(outcome.ended) << "it went on running";
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err.toStdString();
        EXPECT_TRUE(outcome.out.contains(QLatin1String(c.out))) << outcome.out.toStdString();
        if (c.exitCode == 69) {
            EXPECT_TRUE(outcome.err.endsWith(noDisplay)) << outcome.err.toStdString();
            EXPECT_FALSE(outcome.err.contains(QLatin1String("qt.qpa"))) << outcome.err.toStdString();
        }
        // Nothing is made: no Documents folder, no database, no lock.
        EXPECT_EQ(madeIn(home), QStringList());
    }
}
