/*
 * Checks background sync from two sides. The built app is run as a child process and judged by its
 * exit code and by the files it leaves in a temporary home. The dispatcher is called in process
 * with coroutines that return a fixed outcome in place of a real sync, so its answers can be
 * checked for one outcome at a time.
 */
#include "app/background_sync_task.h"

#include "support/task_helpers.h"
#include "support/temporary_home.h"

#include <QDirIterator>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Runs `pyrello --background-sync <task>` in `home` without an account
// configuration; the exit code, or -1 when it did not end in time.
int runBackgroundSync(const TemporaryHome &home, const QString &task)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.filePath(QString()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    // Overrides whatever the developer's own environment holds, since the child starts from a copy
    // of it.
    environment.insert(QStringLiteral("PYRELLO_OIDC_ISSUER"), QString());
    environment.insert(QStringLiteral("PYRELLO_OIDC_CLIENT_ID"), QString());
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(PYRELLO_BINARY), {QStringLiteral("--background-sync"), task});
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Waits for the killed child to be gone before the QProcess is destroyed.
        process.waitForFinished();
        return -1;
    }
    // After a crash exitCode() means nothing, so a signal also gives -1.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QStringList filesUnder(const TemporaryHome &home)
{
    QStringList files;
    // Hidden is needed to descend into .config and .local; directories alone do not count as files
    // left behind.
    QDirIterator it(home.filePath(QString()), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.append(it.next());
    }
    return files;
}

} // namespace

// Headless: no display and no platform plugin given, so a run that reached
// for a window or widgets would fail to start.
TEST(BackgroundSyncProcess, IsDoneWithoutOpeningADatabaseForAnUnknownTaskOrWithoutAccounts)
{
    for (const QString task : {"some.other-task", "pyrello.background-sync"}) {
        // A fresh home for each task, so files from one run cannot be blamed on the next.
        TemporaryHome home;
        ASSERT_TRUE(home.isValid());
        EXPECT_EQ(runBackgroundSync(home, task), background_sync_process::exitDone) << qPrintable(task);
        EXPECT_EQ(filesUnder(home), QStringList{}) << qPrintable(task);
    }
}

TEST(BackgroundSyncDispatcher, AnswersByOutcomeAndRunsOnlyForItsTaskNames)
{
    struct Case
    {
        BackgroundSyncOutcome outcome;
        bool answer;
    };
    // Only RetryRequested answers false; Failed is absent here because it throws instead, as
    // checked below.
    for (const Case &entry : {Case{BackgroundSyncOutcome::Completed, true}, Case{BackgroundSyncOutcome::Disabled, true},
                              Case{BackgroundSyncOutcome::SignedOut, true},
                              Case{BackgroundSyncOutcome::UserActionRequired, true},
                              Case{BackgroundSyncOutcome::RetryRequested, false}}) {
        // The coroutine reads entry from its closure, not from its own frame, so the dispatcher is
        // kept in a local that outlives runTask.
        const auto dispatch = backgroundSyncCallbackDispatcher([entry]() -> QCoro::Task<BackgroundSyncOutcome> {
            co_return entry.outcome;
        });
        for (const QString task : {"pyrello.background-sync", "iOSPerformFetch"}) {
            EXPECT_EQ(runTask(dispatch(task)), entry.answer) << int(entry.outcome) << qPrintable(task);
        }
    }

    const auto failing = backgroundSyncCallbackDispatcher(
        []() -> QCoro::Task<BackgroundSyncOutcome> { co_return BackgroundSyncOutcome::Failed; });
    const BackgroundSyncTaskFailed failure = expectThrows<BackgroundSyncTaskFailed>(failing(QStringLiteral("pyrello.background-sync")));
    EXPECT_STREQ(failure.what(), "BackgroundSyncTaskFailed");

    bool ran = false;
    const auto other = backgroundSyncCallbackDispatcher([&ran]() -> QCoro::Task<BackgroundSyncOutcome> {
        ran = true;
        co_return BackgroundSyncOutcome::Failed;
    });
    // One letter longer than the real name, so a prefix match would run the callback, set ran and
    // end in Failed. An unknown name is answered true, like finished work.
    EXPECT_TRUE(runTask(other(QStringLiteral("pyrello.background-syncs"))));
    EXPECT_FALSE(ran);
}
