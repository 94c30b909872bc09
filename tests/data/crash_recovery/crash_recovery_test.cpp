// A process killed with SIGKILL inside a sync page's apply or inside an
// account erasure's clean-up: the file it leaves is opened again through the
// real layer, holds only whole transactions, and the next start finishes the
// work from there.
#include "helpers/crash_point_work.h"

#include "data/local/database_tables.h"

#include "support/sync_test_server.h"
#include "support/task_helpers.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each database a test opens is kept in `_open` until TearDown, so handing the pointer to a
// repository or a coroutine never makes the test its last owner. The killed process is a separate
// program: it shares nothing with the test but the file path, the arguments and one environment
// variable.
class CrashRecoveryTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Closing here runs before any member is destroyed, so the databases let go of their files
        // before `_dir` deletes the folder.
        for (const auto &database : _open) {
            runTask(database->close());
        }
    }

    QString file(const QString &name) const { return _dir.filePath(name + QStringLiteral(".sqlite")); }

    std::shared_ptr<PyrelloDatabase> open(const QString &path)
    {
        auto database = std::make_shared<PyrelloDatabase>(path);
        _open.push_back(database);
        return database;
    }

    // Runs the host until it holds still at `pauseAt`, then ends it with SIGKILL.
    static void killAt(const QStringList &arguments, const QString &pauseAt)
    {
        // The ASSERT checks in this function return from it alone; the calling test goes on and
        // meets the file as it then is.
        QProcess host;
        // The new environment replaces the inherited one as a whole, so it starts as a copy of the
        // test's own and only gains the pause point.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PYRELLO_TEST_PAUSE_AT"), pauseAt);
        host.setProcessEnvironment(environment);
        host.start(QStringLiteral(PYRELLO_CRASH_POINT_HOST), arguments);
        ASSERT_TRUE(host.waitForStarted(10'000));
        QByteArray output;
        const QDeadlineTimer deadline(30'000);
        // Output is gathered over all rounds because "paused" may arrive split between two reads.
        // The loop also ends when the host exits by itself or after 30 seconds, and the check
        // below then prints what the host wrote.
        while (!output.contains("paused") && host.state() == QProcess::Running && !deadline.hasExpired()) {
            host.waitForReadyRead(100);
            output += host.readAllStandardOutput();
        }
        ASSERT_TRUE(output.contains("paused")) << output.constData() << host.readAllStandardError().constData();

        host.kill(); // SIGKILL
        ASSERT_TRUE(host.waitForFinished(10'000));
        // Qt reports CrashExit for a process ended by a signal. A normal exit would mean the host
        // finished its work before the kill, and the file would prove nothing.
        EXPECT_EQ(host.exitStatus(), QProcess::CrashExit);
    }

    static qint64 count(PyrelloDatabase &database, SqlText sql, SqlParams params = {})
    {
        // Reads the first column of the first row, so the statement must return at least one row.
        // A COUNT without GROUP BY does so even over an empty table.
        return runTask(database.customSelect(sql, std::move(params))).at(0).at(0).toInteger();
    }

private:
    QTemporaryDir _dir;
    std::vector<std::shared_ptr<PyrelloDatabase>> _open;
};

TEST_F(CrashRecoveryTest, APageApplyKilledHalfwayLeavesTheCursorWithTheRowsItCommitted)
{
    SyncTestServer server;
    server.addToken(QStringLiteral("alice-token"), QStringLiteral("alice"), {QStringLiteral("favorites:sync")});
    const QString module = QStringLiteral(PYRELLO_NETWORK_MODULE);
    // Another installation put 250 favorites on the server: pages of 200 and 50.
    {
        auto other = open(file(QStringLiteral("other")));
        SqliteFavoriteRepository store(other, std::make_shared<SystemClock>(), std::make_shared<RandomUuidSource>());
        for (int i = 0; i < 250; ++i) {
            runTask(store.setFavorite(QStringLiteral("recipe-%1").arg(i), true));
        }
        // Without all 250 on the server, the page arithmetic of the cases below would not hold.
        ASSERT_EQ(runTask(crash_point::pullFavorites(other, server.baseUrl(), module)).pushed, 250);
    }
    struct Case
    {
        // Names the table operation, and which one of its kind, at which the host stops. The rows
        // kept and the rows pulled afterwards add up to 250 in each case: 0 + 250 and 200 + 50.
        const char *pauseAt;
        qint64 rowsKept;
        bool cursorKept;
        int pulledByTheNextStart;
    };
    // Insert 5 belongs to the first page of 200, so nothing has been committed yet. Insert 210 is
    // the tenth of the second page: the first 200 rows stay with their cursor and the begun page
    // is lost whole.
    const Case cases[] = {
        {"insert favorite_states 5", 0, false, 250},   // inside the first page
        {"insert favorite_states 210", 200, true, 50}, // inside the second, after the first committed
    };
    int installation = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pauseAt);
        // A fresh file for each case, so that no rows or cursor carry over from the one before.
        const QString path = file(QStringLiteral("device-%1").arg(++installation));

        killAt({QStringLiteral("pull"), path, server.baseUrl().toString(), module}, QString::fromLatin1(c.pauseAt));

        auto database = open(path);
        EXPECT_EQ(count(*database, "SELECT COUNT(*) FROM favorite_states"), c.rowsKept);
        // The cursor must be there exactly when its page's rows are. A cursor without them would
        // make the next pull skip those rows for good.
        EXPECT_EQ(count(*database, "SELECT COUNT(*) FROM app_metadata WHERE key = 'favorites_sync_cursor'"),
                  c.cursorKept ? 1 : 0);
        // The next start pulls from the kept cursor exactly what is missing.
        const FavoriteSyncReport next = runTask(crash_point::pullFavorites(database, server.baseUrl(), module));
        EXPECT_EQ(next.pulled, c.pulledByTheNextStart);
        EXPECT_EQ(count(*database, "SELECT COUNT(*) FROM favorite_states WHERE is_favorite"), 250);
    }
}

TEST_F(CrashRecoveryTest, AnErasureKilledInItsCleanUpIsFinishedByTheNextStartWithoutTheServer)
{
    const AuthSession alice = sessionOf(QStringLiteral("alice"));
    const QString aliceScope = alice.accountScopeKey();
    // Bob's rows are the control: the erasure must leave them alone.
    const QString otherScope = sessionOf(QStringLiteral("bob")).accountScopeKey();
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    // Gives each account three favorites, one collection and one metadata row, which are the 5
    // that `rowsOf` counts. The media manifest carries no account scope and is checked by itself.
    const auto seed = [&](PyrelloDatabase &database) {
        for (const QString &scope : {aliceScope, otherScope}) {
            for (const char *recipe : {"tarja", "csirke", "lazac"}) {
                runTask(database.insert(FavoriteStatesCompanion{.accountScope = scope,
                                                                .recipeId = QString::fromLatin1(recipe),
                                                                .isFavorite = true,
                                                                .updatedAtUtc = at}));
            }
            runTask(database.insert(RecipeCollectionsCompanion{.accountScope = scope,
                                                               .collectionId = QStringLiteral("c"),
                                                               .name = QStringLiteral("Nyár"),
                                                               .iconKey = QStringLiteral("sun"),
                                                               .createdAtUtc = at,
                                                               .updatedAtUtc = at}));
            runTask(database.insert(AppMetadataCompanion{.accountScope = scope,
                                                         .key = QStringLiteral("favorites_sync_cursor"),
                                                         .value = QStringLiteral("x")}));
        }
        runTask(database.upsert(RecipeMediaManifestsCompanion{
            .etag = QStringLiteral("e"), .manifestJson = QStringLiteral("{}"), .updatedAtUtc = at}));
    };
    const auto rowsOf = [&](PyrelloDatabase &database, const QString &scope) {
        // One bound value serves all three subqueries through ?1. The erasure's own marker lives
        // in app_metadata too and is left out, so the sum stays 5 whether or not it is set.
        return count(database, "SELECT (SELECT COUNT(*) FROM favorite_states WHERE account_scope = ?1)"
                               " + (SELECT COUNT(*) FROM recipe_collections WHERE account_scope = ?1)"
                               " + (SELECT COUNT(*) FROM app_metadata WHERE account_scope = ?1"
                               "    AND key <> 'account-erasure-primary-confirmed')",
                     {scope});
    };
    // Inside the one transaction that deletes the account's rows: halfway
    // through its tables, and at its last.
    const char *pauses[] = {"delete favorite_states 2", "delete app_metadata 1"};
    int installation = 0;
    for (const char *pauseAt : pauses) {
        SCOPED_TRACE(pauseAt);
        const QString path = file(QStringLiteral("erasing-%1").arg(++installation));
        {
            // Opened without `open()`, which would hold the file until TearDown. It has to be
            // closed before the host process starts on the same file.
            PyrelloDatabase seeding(path);
            seed(seeding);
            runTask(seeding.close());
        }

        killAt({QStringLiteral("erase"), path}, QString::fromLatin1(pauseAt));

        auto database = open(path);
        SqliteAccountErasureCheckpointRepository checkpoints(database);
        // The marker was committed before the transaction that the kill cut off, so it survives
        // while all 5 of the account's rows come back.
        EXPECT_TRUE(runTask(checkpoints.isPrimaryConfirmed(aliceScope)));
        EXPECT_EQ(rowsOf(*database, aliceScope), 5);
        EXPECT_EQ(count(*database, "SELECT COUNT(*) FROM recipe_media_manifests"), 0); // committed before
        // The next start's retry skips the server and finishes the device.
        auto server = std::make_shared<crash_point::ConfirmingServerApi>();
        runTask(crash_point::eraseAlice(database, server, path + QStringLiteral(".photos")));
        EXPECT_EQ(server->calls, 0);
        // The marker lasts only as long as the work it stands for: still set in the reopened file,
        // gone once the retry has finished.
        EXPECT_FALSE(runTask(checkpoints.isPrimaryConfirmed(aliceScope)));
        EXPECT_EQ(rowsOf(*database, aliceScope), 0);
        EXPECT_EQ(rowsOf(*database, otherScope), 5);
    }
}

} // namespace
