// The built app's command line: each option does what the usage says and
// only there, and every line it refuses says what was wrong, on stderr, with
// exit code 2 (1 for the agent without a session bus), leaving the home
// folder untouched.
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

// Runs the built app with `arguments` in `home`, offscreen and with a
// session bus address that leads nowhere; one that has not ended after
// 30 s is killed (a refused line ends at once).
CommandLineOutcome runCommandLine(const TemporaryHome &home, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.filePath(QString()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    environment.remove(QStringLiteral("DISPLAY"));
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
        {{"--route", "/cook", "--background-sync", "pyrello.background-sync"}, 2, "", "--background-sync must come first"},
        {{"--background-sync"}, 2, "", "usage: pyrello --background-sync <task>"},
        {{"--screenshot", ""}, 2, "", "--screenshot needs a file name"},
        {{"--route", ""}, 2, "", "--route needs a path that starts with /"},
        {{"--route", "cook"}, 2, "", "--route needs a path that starts with /"},
        {{"cook"}, 2, "", "unexpected argument: cook"},
        {{"--frobnicate"}, 2, "", "frobnicate"},
        {{"--width", "0"}, 2, "", "--width needs a positive number"},
        {{"--language", "fr"}, 2, "", "--language takes hu, en or system"},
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
        EXPECT_EQ(QDir(home.filePath(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
    }
}
