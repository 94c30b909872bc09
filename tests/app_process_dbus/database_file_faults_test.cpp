#include "app_process_dbus/child_app.h"
#include "support/file_modes.h"
#include "support/temporary_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// Starts the app on its library in `home`, kept open, and returns what it
// printed by the time its library settled (or it ended).
QByteArray startUntilContent(QProcess &app, const TemporaryHome &home)
{
    startPyrello(app, home, {QStringLiteral("--content-probe"), QStringLiteral("--keep-open")},
                 QProcess::SeparateChannels);
    if (!app.waitForStarted(processWaitMs)) {
        return {};
    }
    QByteArray printed;
    [[maybe_unused]] const bool ended = QTest::qWaitFor(
        [&] {
            printed += app.readAllStandardOutput();
            return printed.contains("content\n") || app.state() == QProcess::NotRunning;
        },
        processWaitMs);
    return printed;
}

// The database file and the journals beside it, each with its mode.
QStringList databaseFilesWithModes(const QString &database)
{
    QStringList found;
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString name = database + QLatin1String(suffix);
        if (QFileInfo::exists(name)) {
            found << QFileInfo(name).fileName() + u' ' + QString::number(fileMode(name), 8);
        }
    }
    return found;
}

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
    EXPECT_EQ(startUntilContent(again, home), QByteArray("first-frame\ncontent\n"));
    EXPECT_EQ(quitWith(again, SIGTERM), 0);
    EXPECT_FALSE(again.readAllStandardError().contains(unhandledFailure));

    EXPECT_EQ(contentsOf(database), damaged);
}

// A file in the database's place that the app refuses, as another program
// left it there, is left exactly as it was: not one byte written (its
// journal mode included), its mode kept and no journal left beside it. The
// app shows its library all the same.
TEST(RefusedDatabaseFile, IsLeftExactlyAsItWasItsModeIncluded)
{
    const struct
    {
        const char *name;
        const char *sql;
        mode_t mode;
    } cases[] = {
        {"another program's tables under this app's schema number",
         "CREATE TABLE t (x); INSERT INTO t VALUES ('not a recipe'); PRAGMA user_version = 36;", 0644},
        {"a newer version's file", "CREATE TABLE later_table (x INTEGER); PRAGMA user_version = 37;", 0444},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryHome home;
        ASSERT_TRUE(home.isValid());
        const QString database = databaseIn(home);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(database).absolutePath()));
        sqlite3 *other = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(database).constData(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        ASSERT_EQ(::chmod(QFile::encodeName(database).constData(), c.mode), 0);
        const QByteArray bytes = contentsOf(database);
        const QStringList files = databaseFilesWithModes(database);

        QProcess app;
        EXPECT_EQ(startUntilContent(app, home), QByteArray("first-frame\ncontent\n"));
        EXPECT_EQ(quitWith(app, SIGTERM), 0);

        EXPECT_EQ(contentsOf(database), bytes);
        EXPECT_EQ(databaseFilesWithModes(database).join(u", ").toStdString(), files.join(u", ").toStdString());
    }
}
