// `pyrello --help` and `--help-all` print the usage and end, every time:
// several runs at once, so the start-up's helper thread is still busy with
// the fonts when the usage is printed.
#include "support/temporary_home.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

constexpr int helpWaitMs = 60'000;

struct HelpRun
{
    bool ended = false;
    int exitCode = -1; // -1: ended by a signal
    QString out;
    QString err;
};

// Starts `runs` processes of the built app with `option` in `home` at once
// and waits for them all (those not ended in time are killed).
std::vector<HelpRun> runHelpTogether(const TemporaryHome &home, const QString &option, int runs)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.filePath(QString()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < runs; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(PYRELLO_BINARY), {option});
        processes.push_back(std::move(process));
    }
    std::vector<HelpRun> results;
    const QDeadlineTimer deadline(helpWaitMs);
    for (const auto &process : processes) {
        HelpRun run;
        run.ended = process->waitForFinished(int(deadline.remainingTime()));
        if (!run.ended) {
            process->kill();
            process->waitForFinished();
        }
        run.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
        run.out = QString::fromLocal8Bit(process->readAllStandardOutput());
        run.err = QString::fromLocal8Bit(process->readAllStandardError());
        results.push_back(run);
    }
    return results;
}

} // namespace

TEST(HelpOption, PrintsTheUsageAndEndsWithoutStartingTheAppEveryTime)
{
    struct Case
    {
        const char *option;
        bool toolkitOptions; // --help-all adds the toolkit's own options
    };
    for (const Case c : std::array{Case{"--help", false}, Case{"--help-all", true}}) {
        SCOPED_TRACE(c.option);
        TemporaryHome home;
        ASSERT_TRUE(home.isValid());
        for (int round = 0; round < 5; ++round) {
            for (const HelpRun &run : runHelpTogether(home, QString::fromLatin1(c.option), 6)) {
                ASSERT_TRUE(run.ended) << "the app started instead";
                EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
                EXPECT_TRUE(run.out.startsWith(QStringLiteral("Usage: "))) << run.out.toStdString();
                EXPECT_TRUE(run.out.contains(QStringLiteral("--route <path>"))) << run.out.toStdString();
                EXPECT_EQ(run.out.contains(QStringLiteral("--platform <platformName[:options]>")), c.toolkitOptions);
                for (const char *option : {"--screenshot <file>", "--width <pixels>", "--height <pixels>",
                                           "--language <code>", "--theme <mode>"}) {
                    EXPECT_TRUE(run.out.contains(QLatin1String(option))) << option;
                }
                for (const char *probe :
                     {"--first-frame-probe", "--content-probe", "--keep-open", "--notification-payload"}) {
                    EXPECT_FALSE(run.out.contains(QLatin1String(probe))) << probe; // the benchmarks' and the agent's
                }
                EXPECT_FALSE(run.err.contains(QStringLiteral("QMutex"))) << run.err.toStdString();
            }
        }
        // Nothing of the app's own: no database, no settings, no agent.
        EXPECT_EQ(QDir(home.filePath(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
    }
}
