#include "data/local/database_tables.h"
#include "data/local/pyrello_database.h"

#include "database_test_support.h"
#include "support/task_helpers.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdio>

namespace {

constexpr const char *databaseVariable = "PYRELLO_CRASH_TEST_DATABASE";
constexpr int rowsPerTransaction = 3;

// Run as a child process by the test below: commits transactions of three rows
// each, printing the number of each one after its commit, until it is killed.
TEST(CrashSafetyChild, DISABLED_WritesUntilKilled)
{
    const QString path = qEnvironmentVariable(databaseVariable);
    ASSERT_FALSE(path.isEmpty());
    PyrelloDatabase db(path);
    for (qint64 number = 1; number < 1'000'000; ++number) {
        runTask(db.transaction([number](SqlExecutor &tx) {
            for (int i = 0; i < rowsPerTransaction; ++i) {
                tx.insert(AppMetadataCompanion{.accountScope = QString::number(number),
                                               .key = QString::number(i),
                                               .value = QStringLiteral("v")});
            }
        }));
        std::printf("committed %lld\n", static_cast<long long>(number));
        std::fflush(stdout);
    }
}

// Runs the child above on `path` and kills it once it has reported `commits`
// commits; returns the last commit it reported (fewer when it ended first).
qint64 writeUntilKilled(const QString &path, qint64 commits)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(databaseVariable), path);
    child.setProcessEnvironment(environment);
    const QStringList arguments = {QStringLiteral("--gtest_also_run_disabled_tests"),
                                   QStringLiteral("--gtest_filter=CrashSafetyChild.DISABLED_WritesUntilKilled")};
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForStarted()) {
        return 0;
    }

    qint64 lastReported = 0;
    const auto readReports = [&] {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line.startsWith("committed ")) {
                lastReported = line.mid(10).toLongLong();
            }
        }
    };
    while (lastReported < commits && child.state() == QProcess::Running) {
        if (!child.canReadLine() && !child.waitForReadyRead(30'000)) {
            break;
        }
        readReports();
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished();
    readReports(); // what it printed before it died
    return lastReported;
}

TEST(CrashSafetyTest, AKilledProcessLeavesExactlyItsCommittedTransactions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crash.sqlite"));
    const qint64 lastReported = writeUntilKilled(path, 40);
    ASSERT_GE(lastReported, 40);

    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    const auto single = [raw](const char *sql) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(raw, sql, -1, &statement, nullptr);
        sqlite3_step(statement);
        const QByteArray value(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return value;
    };
    const QByteArray integrity = single("PRAGMA integrity_check");
    const qint64 transactions = single("SELECT COUNT(DISTINCT account_scope) FROM app_metadata").toLongLong();
    const qint64 highest = single("SELECT MAX(CAST(account_scope AS INTEGER)) FROM app_metadata").toLongLong();
    const qint64 partial = single("SELECT COUNT(*) FROM (SELECT account_scope FROM app_metadata "
                                  "GROUP BY account_scope HAVING COUNT(*) <> 3)")
                               .toLongLong();
    sqlite3_close(raw);

    EXPECT_EQ(integrity, QByteArray("ok"));
    EXPECT_EQ(partial, 0);
    EXPECT_EQ(transactions, highest);
    // Every reported commit is there; at most the one in flight went further.
    EXPECT_GE(highest, lastReported);
    EXPECT_LE(highest, lastReported + 1);
}

// A run that ended without closing the file leaves it to the full check at
// the next first use: its record of the last clean close is gone.
TEST(CrashSafetyTest, AFileAKilledRunHadOpenIsCheckedInFullAtTheNextFirstUse)
{
    using Check = OpeningChecks::Check;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crash.sqlite"));
    {
        PyrelloDatabase first(path);
        runTask(first.customSelect("SELECT 1"));
        runTask(first.close());
    }
    const OpeningChecks checks;
    {
        PyrelloDatabase closedCleanly(path);
        runTask(closedCleanly.customSelect("SELECT 1"));
        runTask(closedCleanly.close());
    }
    ASSERT_GE(writeUntilKilled(path, 1), 1);

    PyrelloDatabase afterTheKill(path);
    runTask(afterTheKill.customSelect("SELECT 1"));
    runTask(afterTheKill.close());

    EXPECT_EQ(checks.seen(), (std::vector<Check>{Check::None, Check::Full}));
}

} // namespace
