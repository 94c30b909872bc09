/*
 * Checks the local database on real SQLite files: how a file is created and opened, which files
 * are refused, how several openers share one connection, and how transactions, watches and bound
 * values behave. The first statement opens and checks the file, and a failure there is kept for
 * the statements that follow. Tests run the database's tasks with runTask and often compare the
 * outcome with a raw sqlite3 connection, the file's bytes or its mode. Watch results arrive
 * through the caller's event loop, so a test that counts them calls settle first; without it a
 * result could still be on its way.
 */
#include "data/local/pyrello_database.h"

#include "core/errors.h"
#include "data/local/database_errors.h"
#include "data/local/database_tables.h"
#include "data/local/local_schema.h"
#include "database_test_support.h"
#include "domain/models/recipe_collection.h"
#include "support/damaged_index.h"
#include "support/file_modes.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <functional>
#include <future>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A coroutine that keeps only a reference, so the database must outlive the task. It starts when
// called, up to its first co_await, which lets tests queue a count behind other work. COUNT gives
// one row even for an empty table, so front() is valid.
QCoro::Task<qint64> favoriteCount(PyrelloDatabase &database)
{
    const SqlRows rows = co_await database.customSelect("SELECT COUNT(*) AS n FROM favorite_states");
    co_return rows.front().integer(u"n");
}

// Scope and time are fixed, so two calls with the same recipe id describe the same row and collide
// on its key.
FavoriteStatesCompanion favorite(const QString &recipeId, bool isFavorite = true)
{
    return FavoriteStatesCompanion{.accountScope = QStringLiteral("anonymous"),
                                   .recipeId = recipeId,
                                   .isFavorite = isFavorite,
                                   .updatedAtUtc = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC)};
}

// Runs `sql` on the file at `path` through a connection of its own, as another program would.
void execRaw(const QString &path, const char *sql)
{
    sqlite3 *raw = nullptr;
    // A failed ASSERT returns from this helper only, not from the test that called it, and it
    // needs the function to return void.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
    // An EXPECT, not an ASSERT, so that the connection is closed even when the statement fails.
    EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    // When this is the last connection to a file in WAL mode, closing it checkpoints the journal,
    // so the change ends up in the main file.
    sqlite3_close(raw);
}

// The names in `folder`, with the permission bits of each.
QStringList entriesWithModes(const QString &folder)
{
    QStringList entries;
    // Hidden and System bring in dot files and things such as pipes, which a plain listing would
    // leave out. Sorting by name makes two listings comparable as text.
    for (const QString &name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        // Base 8 gives the usual notation, for example "local.sqlite 644".
        entries << name + u' ' + QString::number(fileMode(QDir(folder).filePath(name)), 8);
    }
    return entries;
}

// Writes a file of the given user_version with SQLite directly.
void writeFileWithVersion(const QString &path, int version)
{
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    const std::string sql =
        "CREATE TABLE later_table (x INTEGER); PRAGMA user_version = " + std::to_string(version) + ";";
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
}

// The fixed collection id makes a second insert collide with the first on the key, as long as the
// key's index still holds the entry.
RecipeCollectionsCompanion defaultFolder()
{
    return RecipeCollectionsCompanion{.accountScope = QStringLiteral("anonymous"),
                                      .collectionId = kDefaultRecipeCollectionId,
                                      .name = QStringLiteral("Favorites"),
                                      .iconKey = QStringLiteral("favorites"),
                                      .isDefault = true,
                                      .createdAtUtc = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC),
                                      .updatedAtUtc = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC)};
}

// Collects the values a watch delivers.
template<typename T>
struct Recorder
{
    // Members are destroyed in reverse order, so the subscription goes first and the context last.
    // The callbacks hold this recorder's address, so it must stay where it is while it listens.
    QObject context;
    std::vector<T> values;
    // Counts the calls of the last callback. Closing the database makes one, cancelling the
    // subscription makes none.
    int done = 0;
    WatchSubscription subscription;

    void listen(const WatchedQuery<T> &query)
    {
        subscription = query.listen(
            &context, [this](T value) { values.push_back(std::move(value)); }, {}, [this] { ++done; });
    }
};

WatchedQuery<qint64> countFavorites(PyrelloDatabase &database)
{
    // The table named here decides which commits cause a re-run: a write to favorite_states does,
    // one to app_metadata does not. The query itself runs inside the executor, so it selects
    // directly without awaiting.
    return database.watch(TableId::FavoriteStates, [](SqlExecutor &tx) {
        return tx.select("SELECT COUNT(*) AS n FROM favorite_states").front().integer(u"n");
    });
}

using PyrelloDatabaseTest = DatabaseTest;

TEST_F(PyrelloDatabaseTest, FirstStatementCreatesTheSchemaInOrderWithItsPragmas)
{
    // Rows of sqlite_master come in rowid order, which in a newly created file is the order of
    // creation. The filter drops the indexes SQLite makes for keys by itself.
    const SqlRows tables = runTask(db().customSelect(
        "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid"));
    // Foreign key enforcement and the busy timeout belong to a connection, not to the file, so
    // they have to be read through the database itself; a raw connection would show its own
    // settings.
    const SqlRows pragmas = runTask(db().read([](SqlExecutor &tx) {
        return tx.select("SELECT (SELECT journal_mode FROM pragma_journal_mode) AS journal, "
                         "(SELECT foreign_keys FROM pragma_foreign_keys) AS fk, "
                         "(SELECT timeout FROM pragma_busy_timeout) AS busy, "
                         "(SELECT user_version FROM pragma_user_version) AS version");
    }));

    QStringList expected;
    for (const TableSchema *table : localschema::allTables()) {
        expected << QStringLiteral("table:") + QLatin1String(table->sqlName);
    }
    // The index is expected last, after all the tables.
    expected << QStringLiteral("index:one_primary_grill_profile");
    QStringList actual;
    for (const SqlRow &row : tables) {
        if (row.text(u"type") != QLatin1String("index") || !row.text(u"name").startsWith(QLatin1String("sqlite_"))) {
            actual << row.text(u"type") + QLatin1Char(':') + row.text(u"name");
        }
    }
    // 29 tables and one index. A table added to the schema changes this number, and the version
    // checked below is a literal too.
    EXPECT_EQ(expected.size(), 30);
    EXPECT_EQ(actual, expected);
    const SqlRow &state = pragmas.front();
    EXPECT_EQ(state.text(u"journal"), QStringLiteral("wal"));
    EXPECT_EQ(state.integer(u"fk"), 1);
    EXPECT_EQ(state.integer(u"busy"), 5000);
    EXPECT_EQ(state.integer(u"version"), 36);
}

TEST_F(PyrelloDatabaseTest, AFileOfTheCurrentVersionGetsOnlyThePragmas)
{
    // The first use creates the file at the current version. Dropping a table afterwards leaves
    // user_version as it was, so the missing table shows whether a later opening runs the creation
    // again.
    runTask(favoriteCount(db()));
    runTask(db().close());
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "DROP TABLE grill_profiles", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    // A new object is needed, since a closed one refuses further statements.
    PyrelloDatabase reopened(path());
    const SqlRow state = runTask(reopened.customSelect(
                                     "SELECT (SELECT COUNT(*) FROM sqlite_master WHERE name = 'grill_profiles') AS n, "
                                     "(SELECT foreign_keys FROM pragma_foreign_keys) AS fk"))
                             .front();

    EXPECT_EQ(state.integer(u"n"), 0); // no creation step ran
    EXPECT_EQ(state.integer(u"fk"), 1);
}

TEST_F(PyrelloDatabaseTest, NothingIsOpenedBeforeTheFirstStatementAndAMissingFolderIsCreated)
{
    // Two folder levels are missing, Documents and sub, so creating just the last one would not be
    // enough.
    const QString nested = path(QStringLiteral("Documents/sub/local.sqlite"));
    PyrelloDatabase database(nested);
    EXPECT_FALSE(QFile::exists(nested));

    EXPECT_EQ(runTask(favoriteCount(database)), 0);
    EXPECT_TRUE(QFile::exists(nested));
}

// Whatever the umask, only the owner reads the file and its journals; a file
// an earlier run left readable to others is narrowed when it is opened again.
// The folder made for it is the owner's alone too.
TEST_F(PyrelloDatabaseTest, OnlyTheOwnerReadsTheFileAndItsJournals)
{
    // Set before anything is created: under umask 022 a file made with SQLite's usual mode would
    // come out as 0644, readable to everyone.
    const Umask022 umask;
    const QString file = path(QStringLiteral("Documents/local.sqlite"));
    // To be called while the database is open, because the last clean close removes the -wal and
    // -shm files.
    const auto modes = [&file] {
        QList<int> found;
        for (const char *suffix : {"", "-wal", "-shm"}) {
            found.append(fileMode(file + QLatin1String(suffix)));
        }
        return found;
    };
    const QList<int> ownerOnly{0600, 0600, 0600};

    // The first round creates the file, the second opens it after it was widened to 0644. SQLite
    // gives new journals the mode of the database file, so the file has to be narrowed before they
    // are made.
    for (const char *recipe : {"r1", "r2"}) {
        SCOPED_TRACE(recipe);
        PyrelloDatabase database(file);
        runTask(database.insert(favorite(QString::fromLatin1(recipe))));
        EXPECT_EQ(modes(), ownerOnly);
        runTask(database.close());
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0); // as an earlier run left it
    }
    EXPECT_EQ(fileMode(path(QStringLiteral("Documents"))), 0700);
}

// A run on a file its owner had made read-only cannot checkpoint, so it leaves
// its journals beside the file, read-only like it. Once the owner makes the
// file writable again, the database is: its journals are the owner's to write.
TEST_F(PyrelloDatabaseTest, AFileWritableAgainIsWritableWhateverAReadOnlyRunLeftBesideIt)
{
    const Umask022 umask;
    const QByteArray file = QFile::encodeName(path());
    {
        PyrelloDatabase database(path());
        // Writes one row and closes cleanly, so the read-only run below starts with a file in WAL
        // mode and no journals.
        runTask(database.insert(favorite(QStringLiteral("r1"))));
        runTask(database.close());
    }
    ASSERT_EQ(::chmod(file.constData(), 0444), 0);
    sqlite3 *reader = nullptr; // the run on the read-only file, read-only whoever runs the test
    ASSERT_EQ(sqlite3_open_v2(file.constData(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Reading a database in WAL mode needs the shared-memory file, so even this SELECT creates the
    // journals, with the 0444 of the file.
    ASSERT_EQ(sqlite3_exec(reader, "SELECT COUNT(*) FROM favorite_states", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(reader);
    ASSERT_TRUE(QFile::exists(path() + QStringLiteral("-shm")));
    // Only the database file becomes writable again. What lies beside it still has the mode of the
    // read-only run.
    ASSERT_EQ(::chmod(file.constData(), 0600), 0);

    PyrelloDatabase database(path());
    runTask(database.insert(favorite(QStringLiteral("r2"))));

    // r1 from the first run and r2 from this one: nothing was lost on the way.
    EXPECT_EQ(runTask(favoriteCount(database)), 2);
    EXPECT_EQ(fileMode(path() + QStringLiteral("-wal")), 0600);
    EXPECT_EQ(fileMode(path() + QStringLiteral("-shm")), 0600);
    runTask(database.close());
}

// Another process reading the new file (the notification agent, a background
// sync, a test polling it) holds a shared lock while the first use creates the
// schema; the creation waits for it instead of failing the whole start.
TEST_F(PyrelloDatabaseTest, AReaderOfAnotherConnectionMakesTheFirstCreationWaitNotFail)
{
    QFile empty(path()); // an empty file, as a first start leaves it
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    sqlite3 *reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path().toUtf8().constData(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // BEGIN alone takes no lock. The SELECT takes the shared one, and the open transaction keeps
    // it until the COMMIT.
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr), SQLITE_OK);
    // The timer fires only while this thread's event loop runs, which runTask below sees to. The
    // 300 ms lie well within the busy timeout of 5000 ms that the first test reads, so the
    // creation can wait them out.
    QTimer::singleShot(300, [reader] { sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr); });

    EXPECT_EQ(runTask(favoriteCount(db())), 0);
    sqlite3_close(reader);
}

TEST_F(PyrelloDatabaseTest, HeldWorkWaitsForResumeInOrderAndACloseRunsItFirst)
{
    const QString file = path(QStringLiteral("Documents/held.sqlite"));
    {
        PyrelloDatabase database(file);
        // Comes before any work is queued. The watch, the insert and the count that follow line up
        // in that order.
        database.holdWork();
        Recorder<qint64> watcher;
        watcher.listen(countFavorites(database));
        auto write = database.insert(favorite(QStringLiteral("r1")));
        auto count = favoriteCount(database);
        // Gives work that ignored the hold time to run and deliver, so that the two checks below
        // could catch it.
        QThread::msleep(50);
        QCoreApplication::processEvents();
        EXPECT_FALSE(QFile::exists(file)); // nothing opened while held
        EXPECT_TRUE(watcher.values.empty());

        database.resumeWork();
        runTask(std::move(write));
        EXPECT_EQ(runTask(std::move(count)), 1); // after the write it was queued behind
        settle(database);
        // Only the first and last values are checked; how many results came in between is left
        // open.
        EXPECT_EQ(watcher.values.front(), 0); // the watch's first run came before the write
        EXPECT_EQ(watcher.values.back(), 1);
    }
    {
        PyrelloDatabase database(file);
        database.holdWork();
        auto write = database.insert(favorite(QStringLiteral("r2")));
        // No resumeWork is called here. The close itself has to run the held write, and the task
        // awaited afterwards shows that it ended without an error.
        runTask(database.close());
        runTask(std::move(write));
    }
    PyrelloDatabase later(file);
    // r1 from the first block and r2 from the held write, read by an opener that saw neither.
    EXPECT_EQ(runTask(favoriteCount(later)), 2);
}

TEST_F(PyrelloDatabaseTest, TwoOpenersShareOneConnectionAndSeeEachOthersWrites)
{
    // The same path as db(), through an object of its own.
    PyrelloDatabase other(path());
    Recorder<qint64> watcher;
    watcher.listen(countFavorites(other));
    settle(other);

    // No table is named for this statement, so it gives the watch no reason to run again.
    runTask(db().customStatement("CREATE TEMP TABLE scratch (x INTEGER)", {}, {}));
    runTask(db().insert(favorite(QStringLiteral("r1"))));
    settle(other);

    // A TEMP table lives in one connection only: the other opener sees it.
    EXPECT_NO_THROW(runTask(other.customSelect("SELECT x FROM scratch")));
    // 0 from the first run, then 1 after an insert made through db(), although the watch listens
    // through the other opener.
    EXPECT_EQ(watcher.values, (std::vector<qint64>{0, 1}));
}

TEST_F(PyrelloDatabaseTest, AnOpenerOnAnotherThreadSharesTheWorkerAndRefreshesWatchers)
{
    Recorder<qint64> watcher;
    watcher.listen(countFavorites(db()));
    settle(db());

    // An exception that left the thread's function would end the process, so its text is carried
    // out here instead. It is read only after wait(), when the thread has ended.
    QString failure;
    std::unique_ptr<QThread> background(QThread::create([this, &failure] {
        PyrelloDatabase database(path()); // resumes on this thread
        try {
            runTask(database.insert(favorite(QStringLiteral("from-background"))));
            runTask(database.close());
        } catch (const PyrelloError &error) {
            failure = error.message();
        }
    }));
    background->start();
    // Blocks this thread, event loop included, so the notice of the write is handled only by
    // settle on the next line.
    background->wait();
    settle(db());

    EXPECT_EQ(failure, QString());
    EXPECT_EQ(watcher.values, (std::vector<qint64>{0, 1}));
}

TEST_F(PyrelloDatabaseTest, TheLastCloseEndsTheWorkerAndALaterOpenerFindsTheFile)
{
    PyrelloDatabase other(path());
    settle(other); // a client of the worker from now on
    // The temporary table marks the connection: it is visible while that connection lives and gone
    // with it, whereas the favorite row stays in the file.
    runTask(db().customStatement("CREATE TEMP TABLE scratch (x INTEGER)", {}, {}));
    runTask(db().insert(favorite(QStringLiteral("r1"))));
    runTask(db().close());
    EXPECT_NO_THROW(runTask(other.customSelect("SELECT x FROM scratch"))); // worker still there
    // The last client leaves, and the connection with its temporary table ends here.
    runTask(other.close());

    PyrelloDatabase later(path());
    EXPECT_THROW(runTask(later.customSelect("SELECT x FROM scratch")), DatabaseError); // new connection
    EXPECT_EQ(runTask(favoriteCount(later)), 1);
    // A database object stays closed, even though another opener has the file in use.
    EXPECT_THROW(runTask(db().customSelect("SELECT 1")), StateError);
}

TEST_F(PyrelloDatabaseTest, ANewerSchemaIsRefusedForEveryStatementAndTheFileStaysUntouched)
{
    // One above the current version 36, the smallest step that counts as newer.
    writeFileWithVersion(path(), 37);
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // A second opener of the same file, to show that the refusal holds for each of them and not
    // just for the one that ran into it first.
    PyrelloDatabase other(path());

    const NewerDatabaseError first = expectThrows<NewerDatabaseError>(favoriteCount(db()));
    const NewerDatabaseError again = expectThrows<NewerDatabaseError>(favoriteCount(other));
    runTask(db().close());
    runTask(other.close());

    EXPECT_EQ(first.message(), QStringLiteral("Downgrading the local database from schema 37 to 36 is not supported."));
    EXPECT_EQ(first.failureKind(), FailureKind::NewerData);
    EXPECT_EQ(again.message(), first.message());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Closing both openers came first, so a write made while closing would show up here as well.
    EXPECT_EQ(file.readAll(), before);
}

// A damaged key index would let a second default folder in beside the one it
// lost; the file is refused as damaged before anything is written to it.
TEST_F(PyrelloDatabaseTest, AFileWithADamagedIndexIsRefusedForEveryStatementAndStaysUntouched)
{
    // The folder has to be in the file, and the file closed, before the entry is damaged in its
    // bytes.
    runTask(db().insert(defaultFolder()));
    runTask(db().close());
    QString error;
    ASSERT_TRUE(damageIndexEntry(path(), QStringLiteral("sqlite_autoindex_recipe_collections_1"),
                                 kDefaultRecipeCollectionId.toUtf8(), &error))
        << error.toStdString();
    // Taken after the damage and before the reopening, so it is the damaged file that must stay as
    // it is.
    const QByteArray before = fileBytes(path());
    PyrelloDatabase reopened(path());

    // With a sound index OrIgnore would skip the existing folder. With the entry lost, SQLite
    // would find no conflict and add a second one, so this insert, as the first statement, shows
    // that the check comes before the write.
    const DatabaseError refused = expectThrows<DatabaseError>(reopened.insert(defaultFolder(), InsertMode::OrIgnore));
    const DatabaseError again = expectThrows<DatabaseError>(favoriteCount(reopened));
    runTask(reopened.close());

    EXPECT_EQ(refused.failureKind(), FailureKind::DamagedData);
    EXPECT_TRUE(refused.message().contains(u"missing from index sqlite_autoindex_recipe_collections_1"))
        << refused.message().toStdString();
    // The second statement repeats the first refusal word for word, although it only reads.
    EXPECT_EQ(again.message(), refused.message());
    EXPECT_EQ(fileBytes(path()), before);
}

// The full check reads every page, so it runs only where damage can have come
// in since the app last closed the file: a file another program wrote, one
// rewritten or put in its place, one whose close left no record. A file as
// the app's clean close left it opens without it, and so does each changed
// file once a clean close has followed its full check.
TEST_F(PyrelloDatabaseTest, OnlyAFileChangedSinceTheLastCleanCloseIsCheckedInFull)
{
    using Check = OpeningChecks::Check;
    struct Case
    {
        const char *name;
        // Applied to the closed file, between the clean close and the next opening.
        std::function<void(const QString &file)> change;
        Check check;
    };
    const std::vector<Case> cases = {
        {"closed cleanly", [](const QString &) {}, Check::None},
        {"written by another program",
         [](const QString &file) { execRaw(file, "INSERT INTO app_metadata VALUES ('anonymous', 'k', 'v')"); },
         Check::Full},
        {"rewritten in place with the same bytes",
         [](const QString &file) {
             const QByteArray bytes = fileBytes(file);
             QFile same(file);
             // ReadWrite does not truncate, so the same bytes go over the old ones in the same
             // file. The content ends up equal, so content alone cannot tell that the file was
             // touched.
             ASSERT_TRUE(same.open(QIODevice::ReadWrite));
             ASSERT_EQ(same.write(bytes), bytes.size());
         },
         Check::Full},
        {"replaced by a copy of itself",
         [](const QString &file) {
             ASSERT_TRUE(QFile::copy(file, file + QStringLiteral(".copy")));
             // rename puts the copy over the existing file, which QFile::rename refuses to do. The
             // path and bytes stay the same, but it is another file underneath.
             ASSERT_EQ(::rename(QFile::encodeName(file + QStringLiteral(".copy")).constData(), QFile::encodeName(file).constData()),
                       0);
         },
         Check::Full},
        {"its close left no record", [](const QString &file) { ASSERT_TRUE(QFile::remove(file + QStringLiteral("-lock"))); },
         Check::Full},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The distance from the first element is the index of the case, giving case-0.sqlite,
        // case-1.sqlite and so on. It works only because the loop takes each case by reference.
        const QString file = path(QStringLiteral("case-%1.sqlite").arg(&c - cases.data()));
        {
            PyrelloDatabase first(file);
            runTask(first.insert(favorite(QStringLiteral("r1"))));
            runTask(first.close());
        }
        c.change(file);
        // Created after the first run has closed, so the check made when the file was created is
        // not among those recorded.
        const OpeningChecks checks;

        // The first opening shows the effect of the change. The second follows a clean close and
        // must need no full check, whatever the first one needed.
        for (int run = 0; run < 2; ++run) {
            PyrelloDatabase reopened(file);
            // Stays 1 in each case, as the row another program adds goes to app_metadata.
            EXPECT_EQ(runTask(favoriteCount(reopened)), 1);
            runTask(reopened.close());
        }

        EXPECT_EQ(checks.seen(), (std::vector<Check>{c.check, Check::None}));
    }
}

// What is in the database's place, or around it, that it cannot use: each is
// refused with the kind that names why, and a file found there is left as it is.
TEST_F(PyrelloDatabaseTest, WhatCannotBeUsedIsRefusedWithItsCauseAndLeftAsItIs)
{
    // WriteOnly truncates, so the file holds exactly the given bytes afterwards. When they come
    // from fileBytes of the same file, they are read before this opens it.
    const auto writeBytes = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // A file of this app with several pages, as a start leaves it.
    const auto writeOwnFile = [&](const QString &path) {
        PyrelloDatabase own(path);
        for (int i = 0; i < 20; ++i) {
            runTask(own.insert(favorite(QStringLiteral("recipe-%1").arg(i))));
        }
        runTask(own.close());
    };
    // Opened by the last case and kept open across the attempt to use the file; the loop below
    // releases it.
    sqlite3 *holder = nullptr; // another program's connection holding the file
    // What is made in the database's place, what the refusal names, and the
    // mode the file is given afterwards (-1: the mode it was made with).
    struct Case
    {
        const char *name;
        std::function<void(const QString &folder, const QString &file)> make;
        FailureKind kind;
        int mode;
    };
    const std::vector<Case> cases = {
        {"random bytes",
         [&](const QString &, const QString &file) {
             // A fixed formula, so the bytes are the same on each run: the first is 13, the second
             // (7919 + 13) % 251 = 151. They do not form the header SQLite looks for.
             QByteArray bytes(8192, '\0');
             for (int i = 0; i < bytes.size(); ++i) {
                 bytes[i] = char((i * 7919 + 13) % 251);
             }
             writeBytes(file, bytes);
         },
         FailureKind::DamagedData, 0644},
        {"a file cut inside its header",
         [&](const QString &, const QString &file) {
             writeOwnFile(file);
             // An SQLite header is 100 bytes long, so 60 bytes end in the middle of it.
             writeBytes(file, fileBytes(file).left(60));
         },
         FailureKind::DamagedData, 0444},
        {"a file cut after its first pages",
         [&](const QString &, const QString &file) {
             writeOwnFile(file);
             // 3 * 4096 = 12288 bytes, three pages of SQLite's default size. The header is whole,
             // but the pages it counts on are missing.
             writeBytes(file, fileBytes(file).left(3 * 4096));
         },
         FailureKind::DamagedData, 0644},
        {"a file with a damaged index",
         [&](const QString &, const QString &file) {
             PyrelloDatabase own(file);
             runTask(own.insert(defaultFolder()));
             runTask(own.close());
             QString error;
             ASSERT_TRUE(damageIndexEntry(file, QStringLiteral("sqlite_autoindex_recipe_collections_1"),
                                          kDefaultRecipeCollectionId.toUtf8(), &error))
                 << error.toStdString();
         },
         FailureKind::DamagedData, 0644},
        {"a file of a newer version",
         [&](const QString &, const QString &file) {
             writeOwnFile(file);
             execRaw(file, "CREATE TABLE later_table (x INTEGER); PRAGMA user_version = 37;");
         },
         FailureKind::NewerData, 0444},
        {"another program's database",
         [&](const QString &, const QString &file) {
             // One of the app's table names with other columns, and no version set, so
             // user_version is 0.
             execRaw(file, "CREATE TABLE favorite_states (id INTEGER PRIMARY KEY, title TEXT);"
                           "INSERT INTO favorite_states (title) VALUES ('not a recipe');");
         },
         FailureKind::ForeignData, 0644},
        {"another program's tables under this version's number",
         [&](const QString &, const QString &file) {
             execRaw(file, "CREATE TABLE t (x); INSERT INTO t VALUES ('not a recipe'); PRAGMA user_version = 36;");
         },
         FailureKind::ForeignData, 0644},
        {"the app's tables and another program's under this version's number",
         [&](const QString &, const QString &file) {
             // writeOwnFile leaves the current version and the whole schema in place; only the
             // extra table tells this file from the app's own.
             writeOwnFile(file);
             execRaw(file, "CREATE TABLE notes (x); INSERT INTO notes VALUES ('not a recipe');");
         },
         FailureKind::ForeignData, 0444},
        {"tables of the app's names with other columns under this version's number",
         [&](const QString &, const QString &file) {
             execRaw(file, "CREATE TABLE favorite_states (id INTEGER PRIMARY KEY, title TEXT);"
                           "CREATE TABLE pending_favorite_operations (id INTEGER PRIMARY KEY, note TEXT);"
                           "CREATE TABLE app_metadata (key TEXT, value TEXT); PRAGMA user_version = 36;");
         },
         FailureKind::ForeignData, 0644},
        {"another program's tables under an earlier version's number",
         [&](const QString &, const QString &file) {
             // 12 lies below the current 36, so the number alone would make this an older file to
             // bring up to date. It has to be recognized as foreign before any of that changes it.
             execRaw(file, "CREATE TABLE t (x); INSERT INTO t VALUES ('not a recipe'); PRAGMA user_version = 12;");
         },
         FailureKind::ForeignData, 0644},
        {"the app's tables under a version below 0",
         [&](const QString &, const QString &file) {
             writeOwnFile(file);
             execRaw(file, "PRAGMA user_version = -1;");
         },
         FailureKind::ForeignData, 0644},
        {"a folder in its place",
         [&](const QString &, const QString &file) {
             ASSERT_TRUE(QDir().mkpath(file));
         },
         FailureKind::InaccessibleData, 0755},
        {"a pipe in its place",
         [&](const QString &, const QString &file) {
             // An ordinary open of a pipe for reading waits until someone writes, so such an open
             // would hang the test.
             ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
         },
         FailureKind::InaccessibleData, 0644},
        {"a file its owner may not read", [&](const QString &, const QString &file) { writeOwnFile(file); },
         FailureKind::InaccessibleData, 0},
        {"a file where its folder belongs",
         [&](const QString &folder, const QString &) {
             // Here the folder's own path is a file, so nothing can exist at the database's path.
             // That is why the mode is -1: there is nothing to change it on.
             writeBytes(folder, "notes");
         },
         FailureKind::InaccessibleData, -1},
        {"a file another program holds",
         [&](const QString &, const QString &file) {
             writeOwnFile(file);
             ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &holder), SQLITE_OK);
             // Leaving WAL mode and taking the exclusive lock keeps even readers out, and the
             // uncommitted insert keeps the lock held until the ROLLBACK below.
             ASSERT_EQ(sqlite3_exec(holder, "PRAGMA journal_mode = DELETE; PRAGMA locking_mode = EXCLUSIVE; "
                                            "BEGIN EXCLUSIVE; INSERT INTO app_metadata VALUES ('anonymous', 'k', 'v');",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
         },
         FailureKind::LockedData, 0644},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QStringLiteral("documents-%1").arg(&c - cases.data()));
        const QString file = QDir(folder).filePath(QStringLiteral("local.sqlite"));
        // The case is recognized by the start of its name, as the unreadable file is below.
        // Renaming either case means changing these texts as well.
        if (!QString::fromLatin1(c.name).startsWith(u"a file where its folder")) {
            ASSERT_TRUE(QDir().mkpath(folder));
        }
        c.make(folder, file);
        if (c.mode >= 0) {
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode_t(c.mode)), 0);
        }
        if (QString::fromLatin1(c.name).contains(u"may not read") && ::access(QFile::encodeName(file), R_OK) == 0) {
            continue; // the super-user reads whatever the mode says
        }
        // A pipe is never read here: that would wait for a writer.
        const auto bytesOf = [](const QString &path) {
            // Anything but a regular file gives an empty array, both before and after, so for a
            // folder or a pipe it is the listing with modes that shows a change.
            struct stat info = {};
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode)
                ? fileBytes(path)
                : QByteArray();
        };
        // Bytes and listing are taken after the mode is set and before the database object exists,
        // so they are the state that must be found again.
        const QByteArray before = bytesOf(file);
        const QStringList entriesBefore = entriesWithModes(folder);
        PyrelloDatabase database(file);

        // Stays empty when nothing is thrown, which the ASSERT below reports. The failure is read
        // inside the handler, while the exception is still the current one.
        std::optional<Failure> refused;
        try {
            runTask(favoriteCount(database));
        } catch (...) {
            refused = currentFailure();
        }
        runTask(database.close());
        // Listed after the close, so leftovers of the attempt are final, and before the holder
        // lets go, so its own journal is in both listings.
        const QStringList entriesAfter = entriesWithModes(folder);
        // Released before the checks, because a failing ASSERT would leave the function with the
        // connection open. Resetting the pointer keeps a later round from closing it twice.
        if (holder) {
            sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(holder);
            holder = nullptr;
        }

        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->kind, c.kind) << refused->message.toStdString();
        EXPECT_EQ(bytesOf(file), before);
        // Its mode too, and no journal is left beside it that was not there.
        EXPECT_EQ(entriesAfter.join(u", ").toStdString(), entriesBefore.join(u", ").toStdString());
    }
}

TEST_F(PyrelloDatabaseTest, AFailedFirstUseIsKeptEvenAfterTheFileIsRepaired)
{
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The right size for a page but without an SQLite header, hence SQLITE_NOTADB below.
    file.write(QByteArray(4096, 'x'));
    file.close();

    const DatabaseError first = expectThrows<DatabaseError>(favoriteCount(db()));
    // With the path free, a new opening could create a fresh database. The same error again shows
    // that this object keeps its first failure and does not try once more.
    QFile::remove(path());
    const DatabaseError again = expectThrows<DatabaseError>(favoriteCount(db()));

    EXPECT_EQ(first.primaryCode(), SQLITE_NOTADB);
    EXPECT_EQ(again.message(), first.message());
}

TEST_F(PyrelloDatabaseTest, AnUnopenablePathFailsEveryStatementWithTheSameError)
{
    // A regular file stands where the parent folder would be, so the folder can neither be used
    // nor created.
    QFile blocker(path(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PyrelloDatabase database(path(QStringLiteral("not-a-folder/local.sqlite")));

    const DatabaseError first = expectThrows<DatabaseError>(favoriteCount(database));
    const DatabaseError again = expectThrows<DatabaseError>(favoriteCount(database));

    EXPECT_EQ(first.primaryCode(), SQLITE_CANTOPEN);
    EXPECT_EQ(again.message(), first.message());
}

TEST_F(PyrelloDatabaseTest, AThrowingTransactionRollsBackReportsItsErrorAndTellsNoWatcher)
{
    Recorder<qint64> watcher;
    watcher.listen(countFavorites(db()));
    settle(db());

    // Both inserts have run by the time of the throw, so the count of 0 below comes from the
    // rollback. The error keeps its own type and text on its way to the caller.
    const StateError error = expectThrows<StateError>(db().transaction([](SqlExecutor &tx) {
        tx.insert(favorite(QStringLiteral("r1")));
        tx.insert(favorite(QStringLiteral("r2")));
        throw StateError(QStringLiteral("changed meanwhile"));
    }));
    // Gives a wrongly sent notice the chance to arrive; without it the single recorded value would
    // prove little.
    settle(db());

    EXPECT_EQ(error.message(), QStringLiteral("changed meanwhile"));
    EXPECT_EQ(runTask(favoriteCount(db())), 0);
    EXPECT_EQ(watcher.values, (std::vector<qint64>{0}));
}

TEST_F(PyrelloDatabaseTest, ATransactionReturnsItsValueAndCommitsOnce)
{
    Recorder<qint64> watcher;
    watcher.listen(countFavorites(db()));
    settle(db());

    const qint64 written = runTask(db().transaction([](SqlExecutor &tx) {
        // Each insert returns the number of rows it wrote, so the sum is 1 + 1 = 2.
        return tx.insert(favorite(QStringLiteral("r1"))) + tx.insert(favorite(QStringLiteral("r2")));
    }));
    settle(db());

    EXPECT_EQ(written, 2);
    // There is no 1 between the two values: watchers are told at the commit, not after each
    // insert.
    EXPECT_EQ(watcher.values, (std::vector<qint64>{0, 2}));
}

TEST_F(PyrelloDatabaseTest, WatchersRerunOncePerRelevantCommitAndFoldBursts)
{
    Recorder<qint64> watcher;
    watcher.listen(countFavorites(db()));
    settle(db());

    runTask(db().insert(favorite(QStringLiteral("r1"))));
    settle(db());
    // A commit to another table. The values checked below have no entry for it, not even a
    // repeated 1.
    runTask(db().insert(AppMetadataCompanion{.accountScope = QStringLiteral("anonymous"),
                                             .key = QStringLiteral("device_id"),
                                             .value = QStringLiteral("d")}));
    settle(db());
    EXPECT_EQ(watcher.values, (std::vector<qint64>{0, 1}));

    // Five commits queued at once: the re-run sees all of them, once.
    std::vector<QCoro::Task<qint64>> writes;
    // Adds r2 to r6, five rows on top of r1, hence the 6 below. The tasks start when they are
    // created, so all five are queued before the first one is awaited.
    for (int i = 2; i <= 6; ++i) {
        writes.push_back(db().insert(favorite(QStringLiteral("r%1").arg(i))));
    }
    for (auto &write : writes) {
        runTask(std::move(write));
    }
    settle(db());
    EXPECT_EQ(watcher.values, (std::vector<qint64>{0, 1, 6}));

    // A write that changes nothing tells nobody.
    runTask(db().insert(favorite(QStringLiteral("r1")), InsertMode::OrIgnore));
    settle(db());
    // r1 exists already, so OrIgnore wrote no row, and the list stays at its three values.
    EXPECT_EQ(watcher.values.size(), 3u);
}

TEST_F(PyrelloDatabaseTest, AWatchStopsWithItsHandleItsContextOrTheDatabase)
{
    Recorder<qint64> byHandle;
    Recorder<qint64> byClose;
    // Held by pointer so that the recorder, and the context inside it, can be destroyed in the
    // middle of the test.
    auto byContext = std::make_unique<Recorder<qint64>>();
    byHandle.listen(countFavorites(db()));
    byClose.listen(countFavorites(db()));
    byContext->listen(countFavorites(db()));
    settle(db());

    byHandle.subscription.cancel();
    // The handle is moved out to outlive its recorder. That way it is the end of the context that
    // stops the watch, and the handle can still be asked about it.
    const WatchSubscription orphan = std::move(byContext->subscription);
    byContext.reset();
    runTask(db().insert(favorite(QStringLiteral("r1"))));
    settle(db());
    // Just the 0 from before the cancel; the insert that followed did not reach it.
    EXPECT_EQ(byHandle.values.size(), 1u);
    EXPECT_FALSE(orphan.isActive());
    EXPECT_EQ(byClose.values, (std::vector<qint64>{0, 1}));

    runTask(db().close());
    EXPECT_EQ(byClose.done, 1);
    // Cancelling is not a completion: the last callback is made for a watch that the close ended,
    // not for one its listener gave up.
    EXPECT_EQ(byHandle.done, 0);
    EXPECT_FALSE(byClose.subscription.isActive());
}

TEST_F(PyrelloDatabaseTest, FirstGivesOneResult)
{
    runTask(db().insert(favorite(QStringLiteral("r1"))));
    // Takes the current result as a single awaited value, with no listener to set up or cancel.
    EXPECT_EQ(runTask(countFavorites(db()).first()), 1);
}

// The other opener's statement waits for an open transaction while the
// caller's event loop keeps running.
TEST_F(PyrelloDatabaseTest, AnOpenTransactionHoldsOtherOpenersWithoutBlockingTheCaller)
{
    PyrelloDatabase other(path());
    settle(other);
    // The test ends the transaction through this promise. The shared future can be copied, so the
    // transaction's function holds one of its own.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> entered;
    auto inside = entered.get_future();

    // The function blocks the thread that runs it until the release. That must not be the caller's
    // thread, or the wait for entered below would never return.
    auto holder = db().transaction([released, &entered](SqlExecutor &tx) {
        tx.insert(favorite(QStringLiteral("r1")));
        entered.set_value();
        released.wait();
    });
    // From here on the transaction is certainly open and its insert made, so the read that follows
    // is queued behind it.
    inside.wait();
    bool readDone = false;
    qint64 seen = -1;
    // Everything comes in as parameters, which are copied into the coroutine's frame. Captures
    // would belong to the temporary lambda, which is gone by the time the coroutine resumes.
    auto reader = [](PyrelloDatabase &database, bool *done, qint64 *count) -> QCoro::Task<> {
        *count = co_await favoriteCount(database);
        *done = true;
    }(other, &readDone, &seen);

    int ticks = 0;
    QTimer ticker;
    QEventLoop loop;
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        if (++ticks == 20) {
            loop.quit();
        }
    });
    // An interval of 0 fires on each pass of the loop, so 20 ticks show that the caller's loop
    // kept turning while the read was waiting.
    ticker.start(0);
    loop.exec();
    EXPECT_FALSE(readDone);

    // Has to come before the two runTask calls, which would otherwise wait for a transaction that
    // nobody ends.
    release.set_value();
    runTask(std::move(holder));
    runTask(std::move(reader));
    // The read sees the row of the transaction it waited for. The starting -1 would show that it
    // never stored a count.
    EXPECT_EQ(seen, 1);
}

} // namespace

// Prepared statements are found again by the address of their fixed text and
// the shape they were generated for: the same text on two tables, two texts on
// one table and two column sets under one text must each run their own
// statement; texts outside ASCII (a surrogate pair among them) and values of
// many sizes in one statement travel whole.
TEST_F(PyrelloDatabaseTest, StatementsOfOneTextOrOneShapeStayApartAndTextsTravelWhole)
{
    // Being static, the text has a single address, which the updates, selects and deletes below
    // share. Only the table and the set of columns tell their statements apart.
    static constexpr SqlText byScope = "WHERE account_scope = ?";
    const QString scope = QStringLiteral("fiók-ő-\U0001F525");
    // 307 characters, but 608 bytes in UTF-8, where é and á take two each. A length counted in
    // characters would cut it short.
    const QString longId = QString(300, QChar(u'é')) + QStringLiteral("-gulyás");

    const auto [favorites, metadata, updatedOnce, updatedTwice] = runTask(db().transaction([&](SqlExecutor &tx) {
        FavoriteStatesCompanion first = favorite(QStringLiteral("r1"));
        first.accountScope = scope;
        FavoriteStatesCompanion second = favorite(longId);
        second.accountScope = scope;
        tx.insert(first);
        tx.insert(second);
        tx.insert(favorite(QStringLiteral("r3"))); // another scope
        tx.insert(AppMetadataCompanion{.accountScope = scope, .key = QStringLiteral("k"), .value = longId});

        // The two updates share one text but set different columns. If the second ran the first
        // one's statement, the time would stay unchanged and the check for at(5) below would fail.
        const qint64 once = tx.update(FavoriteStatesCompanion{.isFavorite = false}, byScope, {scope});
        const qint64 twice = tx.update(FavoriteStatesCompanion{.updatedAtUtc = at(5)}, byScope, {scope});
        return std::tuple(tx.selectRows<FavoriteStatesTable>(byScope, {scope}),
                          tx.selectRows<AppMetadataTable>(byScope, {scope}), once, twice);
    }));

    ASSERT_EQ(favorites.size(), 2u);
    EXPECT_EQ(updatedOnce, 2);
    EXPECT_EQ(updatedTwice, 2);
    for (const StoredFavorite &row : favorites) {
        EXPECT_EQ(row.accountScope, scope);
        EXPECT_FALSE(row.isFavorite);
        EXPECT_EQ(row.updatedAtUtc, at(5));
    }
    // The query names no order. r1 comes first both by insertion and by its text, so the long id
    // is the second row.
    EXPECT_EQ(favorites[1].recipeId, longId);
    ASSERT_EQ(metadata.size(), 1u);
    EXPECT_EQ(metadata.front().value, longId);

    // The other text over the same table, and deletes of one text on two tables.
    const auto [others, deletedFavorites, deletedMetadata] = runTask(db().transaction([&](SqlExecutor &tx) {
        auto rows = tx.selectRows<FavoriteStatesTable>("WHERE account_scope <> ?", {scope});
        // One text on two tables again, this time for deletes: two favorites and one metadata row.
        // Mixing the statements up would show in the counts.
        const qint64 favoritesGone = tx.deleteWhere<FavoriteStatesTable>(byScope, {scope});
        const qint64 metadataGone = tx.deleteWhere<AppMetadataTable>(byScope, {scope});
        return std::tuple(std::move(rows), favoritesGone, metadataGone);
    }));
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others.front().recipeId, QStringLiteral("r3"));
    EXPECT_EQ(deletedFavorites, 2);
    EXPECT_EQ(deletedMetadata, 1);
    // r3, in the other scope, is the row left over.
    EXPECT_EQ(runTask(favoriteCount(db())), 1);
}

// Values travel bound, never inside a statement's text: values that read as
// SQL (quotes, terminators, comments, parameter marks) are stored and found
// as exactly the text they are, and touch no other row or table.
TEST_F(PyrelloDatabaseTest, ValuesThatReadAsSqlAreStoredAndFoundAsThemselves)
{
    const QStringList values{
        QStringLiteral("r1'); DROP TABLE favorite_states; --"),
        QStringLiteral("' OR '1'='1"),
        QStringLiteral("\"; DELETE FROM app_metadata; /*"),
        QStringLiteral("?1 ?2 :name @x $y"),
        QStringLiteral("x' UNION SELECT sql FROM sqlite_master --"),
    };
    static constexpr SqlText byId = "WHERE recipe_id = ?";
    const auto [found, metadata] = runTask(db().transaction([&](SqlExecutor &tx) {
        // A row that none of the values names. Text that took effect as SQL could remove it or
        // return it along with the others.
        tx.insert(favorite(QStringLiteral("bystander")));
        for (const QString &value : values) {
            tx.insert(favorite(value));
            // Scope, key and value are the same text, so a row can be checked against itself
            // below.
            tx.insert(AppMetadataCompanion{.accountScope = value, .key = value, .value = value});
        }
        std::vector<std::vector<StoredFavorite>> rows;
        for (const QString &value : values) {
            rows.push_back(tx.selectRows<FavoriteStatesTable>(byId, {value}));
        }
        return std::pair(std::move(rows), tx.selectRows<AppMetadataTable>());
    }));

    ASSERT_EQ(found.size(), std::size_t(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        // Exactly one row for each value. Read as part of the condition, ' OR '1'='1 would match
        // all six rows instead.
        ASSERT_EQ(found[std::size_t(i)].size(), 1u) << values[i].toStdString();
        EXPECT_EQ(found[std::size_t(i)].front().recipeId, values[i]);
    }
    ASSERT_EQ(metadata.size(), std::size_t(values.size()));
    for (const AppMetadataEntry &row : metadata) {
        EXPECT_TRUE(values.contains(row.key));
        EXPECT_EQ(row.value, row.key);
    }
    // The five values and the bystander make 6, so the DROP TABLE text did nothing either.
    EXPECT_EQ(runTask(favoriteCount(db())), values.size() + 1);

    // A custom statement deletes exactly the one row its value names.
    EXPECT_EQ(runTask(db().customStatement("DELETE FROM favorite_states WHERE recipe_id = ?", {values[1]},
                                           TableId::FavoriteStates, WriteKind::Delete)),
              1);
    // 6 - 1 = 5: the value used was ' OR '1'='1, which would have emptied the table had it become
    // part of the statement.
    EXPECT_EQ(runTask(favoriteCount(db())), values.size());
}
