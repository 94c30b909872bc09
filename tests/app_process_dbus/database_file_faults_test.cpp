#include "app_process_dbus/child_app.h"
#include "support/temporary_home.h"

#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

using namespace child_app;

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Overwrites the whole file in place (the same file the app has open) with random bytes.
bool overwriteWithGarbage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        return false;
    }
    QByteArray garbage(file.size(), Qt::Uninitialized);
    QRandomGenerator generator(32);
    for (char &byte : garbage) {
        byte = char(generator.bounded(256));
    }
    return file.write(garbage) == garbage.size() && file.flush();
}

// What the app prints for a failure that nothing handled, so nothing showed.
const QByteArray unhandledFailure = "failed without a handler";

} // namespace

// The database file is overwritten with garbage while the app runs: the app
// still quits in order; the next start, which cannot read the file, shows
// its window with the bundled library all the same and leaves the damaged file
// as it found it (no new, empty database is made over what may still be
// recovered from it). No failure of either run goes unhandled.
TEST(DatabaseReplacedByGarbage, TheAppGoesOnAndLeavesTheFileAsItIs)
{
    TemporaryHome home;
    ASSERT_TRUE(home.isValid());
    const QString database = databaseIn(home);
    {
        QProcess app;
        ASSERT_TRUE(startUntilFirstWrite(app, home, QProcess::SeparateChannels));
        ASSERT_TRUE(overwriteWithGarbage(database));
        EXPECT_EQ(quitWith(app, SIGTERM), 0);
        EXPECT_FALSE(app.readAllStandardError().contains(unhandledFailure));
    }
    const QByteArray damaged = contentsOf(database);
    ASSERT_FALSE(damaged.isEmpty());
    QFile::remove(database + QStringLiteral("-wal"));
    QFile::remove(database + QStringLiteral("-shm"));

    QProcess again;
    startPyrello(again, home, {QStringLiteral("--content-probe"), QStringLiteral("--keep-open")},
                 QProcess::SeparateChannels);
    ASSERT_TRUE(again.waitForStarted(processWaitMs));
    QByteArray printed;
    [[maybe_unused]] const bool ended = QTest::qWaitFor(
        [&] {
            printed += again.readAllStandardOutput();
            return printed.contains("content\n") || again.state() == QProcess::NotRunning;
        },
        processWaitMs);
    EXPECT_EQ(printed, QByteArray("first-frame\ncontent\n"));
    EXPECT_EQ(quitWith(again, SIGTERM), 0);
    EXPECT_FALSE(again.readAllStandardError().contains(unhandledFailure));

    EXPECT_EQ(contentsOf(database), damaged);
}
