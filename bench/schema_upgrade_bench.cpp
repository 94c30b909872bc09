// The first open of an old database file: the upgrade to the current schema,
// its one transaction and the PRAGMAs, measured from the first statement to its
// answer. Three files, each of the version whose steps touch the most of its
// data:
//   v1: 10,000 favorites, 10,000 queued favorite operations and 100 metadata
//       values (every row is copied into the scoped tables);
//   v4: the same favorites, 500 collections with 5,000 items (ids rewritten,
//       columns added and 5,500 sync operations queued with SQL-made UUIDs);
//   v9: favorites, collections and items as above plus 1,000 cook-log entries
//       (columns added to the filled cook log).
// After the runs every file is checked for lost rows.
//
// The files go to $PYRELLO_BENCH_DIR when set, else to the temporary folder.

#include "data/local/pyrello_database.h"
#include "data/local/sqlite_connection.h"
#include "support/legacy_schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>

namespace {

// The row counts are both the sizes `fill` inserts and the numbers the check after the runs
// expects, so a change here carries through to both. Collections times items per collection gives
// 500 * 10 = 5,000 items.
constexpr int favorites = 10'000;
constexpr int collections = 500;
constexpr int itemsPerCollection = 10;
constexpr int cookLogEntries = 1'000;

QString benchFolder()
{
    const QString chosen = qEnvironmentVariable("PYRELLO_BENCH_DIR");
    return chosen.isEmpty() ? QDir::tempPath() : chosen;
}

// Runs the task to its end on the caller's thread by spinning a local event loop. An exception is
// caught inside the coroutine, kept in `error` and rethrown here once the loop is left, so the
// caller sees it like one from a plain call.
void await(QCoro::Task<SqlRows> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    // The lambda captures nothing because the closure is a temporary that dies before the
    // coroutine ends; arguments are kept in the coroutine's frame instead. The pointers to locals
    // stay valid since this function does not return until the coroutine is through.
    auto runner = [](QCoro::Task<SqlRows> inner, bool *finished, std::exception_ptr *failure,
                     QEventLoop *events) -> QCoro::Task<> {
        try {
            co_await std::move(inner);
        } catch (...) {
            *failure = std::current_exception();
        }
        *finished = true;
        events->quit();
    }(std::move(task), &done, &error, &loop);
    // The coroutine may have finished already, and quit() on a loop that is not running has no
    // effect, so exec() would then wait forever.
    if (!done) {
        loop.exec();
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

void awaitClose(PyrelloDatabase &database)
{
    QEventLoop loop;
    auto runner = [](PyrelloDatabase *db, QEventLoop *events) -> QCoro::Task<> {
        co_await db->close();
        events->quit();
    }(&database, &loop);
    if (!database.isClosed()) {
        loop.exec();
    }
}

// The filled tables of a file and their expected row counts after the upgrade.
using Expected = std::map<QString, qint64>;

// Fills the tables of an old file and returns the counts to expect after the upgrade, which are
// not always the counts inserted here. Versions 1 and 4 return early; later ones also get cook-log
// entries.
Expected fill(SqliteConnection &db, int version)
{
    Expected expected;
    // Version 1 has no account_scope column in its favorites table. Both strings carry their own
    // trailing comma, so an empty one leaves a valid column list and SELECT.
    const QString scope = version == 1 ? QString() : QStringLiteral("'anonymous', ");
    const QString scopeColumn = version == 1 ? QString() : QStringLiteral("account_scope, ");
    // The SQL passes through QString::arg first, so a modulo needs its space: `i % 2` survives,
    // while `%2` would be taken as a placeholder.
    auto run = [&](const QString &sql) { db.exec(sql.toStdString()); };

    // Rows made by recursive CTEs: one statement per table.
    run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO favorite_states (%2recipe_id, is_favorite, server_version, updated_at_utc) "
                       "SELECT %3'recipe-' || i, i % 2, NULL, 1700000000 + i FROM n")
            .arg(favorites)
            .arg(scopeColumn, scope));
    expected[QStringLiteral("favorite_states")] = favorites;
    if (version == 1) {
        run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO pending_favorite_operations (operation_id, recipe_id, is_favorite, "
                           "occurred_at_utc, attempt_count) SELECT 'op-' || i, 'recipe-' || i, 1, 1700000000 + i, 0 "
                           "FROM n")
                .arg(favorites));
        run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                           "INSERT INTO app_metadata (key, value) SELECT 'key-' || i, 'value-' || i FROM n"));
        expected[QStringLiteral("pending_favorite_operations")] = favorites;
        expected[QStringLiteral("app_metadata")] = 100;
        return expected;
    }
    const QString defaultId = legacyschema::defaultCollectionId(version);
    // Row 1 is the default collection and takes the id of that schema version; the others are
    // collection-2 to collection-500.
    run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO recipe_collections (account_scope, collection_id, name, icon_key, is_default, "
                       "created_at_utc, updated_at_utc) SELECT 'anonymous', CASE i WHEN 1 THEN '%2' ELSE "
                       "'collection-' || i END, 'Gyűjtemény ' || i, 'summer', i = 1, 1700000000, 1700000000 + i "
                       "FROM n")
            .arg(collections)
            .arg(defaultId));
    // Here `i%5` is no modulo but `i` followed by placeholder 5, the extra updated_at_utc value
    // from version 5 on. Integer division assigns the items: 0 to 9 go to the default collection,
    // 10 to 19 to collection-2, and 4,999 to collection-500.
    run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
                       "INSERT INTO recipe_collection_items (account_scope, collection_id, recipe_id, added_at_utc%4) "
                       "SELECT 'anonymous', CASE i / %2 WHEN 0 THEN '%3' ELSE 'collection-' || (i / %2 + 1) END, "
                       "'recipe-' || i, 1700000000 + i%5 FROM n")
            .arg(collections * itemsPerCollection)
            .arg(itemsPerCollection)
            .arg(defaultId, version >= 5 ? QStringLiteral(", updated_at_utc") : QString(),
                 version >= 5 ? QStringLiteral(", 1700000000 + i") : QString()));
    expected[QStringLiteral("recipe_collections")] = collections;
    expected[QStringLiteral("recipe_collection_items")] = collections * itemsPerCollection;
    if (version == 4) {
        // Nothing was inserted into this table: the upgrade itself queues one operation per
        // collection and per item, 500 + 5,000 = 5,500.
        expected[QStringLiteral("pending_recipe_collection_operations")] =
            collections + collections * itemsPerCollection;
        return expected;
    }
    run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO cook_log_entries (log_id, recipe_id, title_json, title_fallback_language_code, "
                       "subtitle_json, subtitle_fallback_language_code, steps_json, completed_step_index, "
                       "started_at_utc, completed_at_utc) SELECT 'log-' || i, 'recipe-' || i, '{\"hu\":\"Csirke\"}', "
                       "'hu', '{}', 'hu', '[\"Gyújts be.\"]', 3, 1690000000 + i, 1690003600 + i FROM n")
            .arg(cookLogEntries));
    expected[QStringLiteral("cook_log_entries")] = cookLogEntries;
    return expected;
}

struct Template
{
    QString path;
    Expected expected;
};

// Builds the filled file of a version on first use and keeps it for later calls. The returned
// reference stays valid when other versions are added, as std::map does not move its elements. The
// folder is static so that the files outlive the call.
const Template &templateFile(int version)
{
    static std::map<int, Template> templates;
    static QTemporaryDir dir(benchFolder() + QStringLiteral("/pyrello-upgrade-XXXXXX"));
    auto found = templates.find(version);
    if (found == templates.end()) {
        Template made;
        made.path = dir.filePath(QStringLiteral("v%1.sqlite").arg(version));
        legacyschema::writeFile(made.path, version, false);
        SqliteConnection db(made.path);
        // One transaction around the inserts spares a commit for each statement.
        db.exec("BEGIN");
        made.expected = fill(db, version);
        db.exec("COMMIT");
        found = templates.emplace(version, std::move(made)).first;
    }
    return found->second;
}

// Keyed by version; an empty text means that the check passed.
std::map<int, QString> lossReports;

void BM_UpgradeOnFirstOpen(benchmark::State &state)
{
    const int version = int(state.range(0));
    const Template &source = templateFile(version);
    const QString target = source.path + QStringLiteral(".run");
    for (auto _ : state) {
        state.PauseTiming();
        // QFile::copy does not overwrite, so without the removal later passes would open a file
        // that is already upgraded. A leftover -wal or -shm would belong to the previous copy, not
        // to the fresh one.
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-wal"));
        QFile::remove(target + QStringLiteral("-shm"));
        QFile::copy(source.path, target);
        auto database = std::make_unique<PyrelloDatabase>(target);
        state.ResumeTiming();

        await(database->customSelect("SELECT 1"));

        state.PauseTiming();
        // The close has to finish here, because the next pass replaces the file and the check
        // after the loop opens it with a connection of its own.
        awaitClose(*database);
        state.ResumeTiming();
    }
    // The target now holds the copy upgraded by the last pass.
    SqliteConnection db(target);
    QString report;
    // The number must follow the current schema version, or each run ends in an error.
    if (db.integerPragma("PRAGMA user_version") != 36) {
        report += QStringLiteral(" user_version is not 36;");
    }
    for (const auto &[table, rows] : source.expected) {
        const qint64 found =
            db.query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table).toStdString()).front().integer(u"n");
        // Surplus rows count as a failure too, not just missing ones.
        if (found != rows) {
            report += QStringLiteral(" %1 has %2 rows, expected %3;").arg(table).arg(found).arg(rows);
        }
    }
    // Stored even when empty, so that `main` can print a line for a version that passed.
    lossReports[version] = report;
    if (!report.isEmpty()) {
        state.SkipWithError(report.toStdString().c_str());
    }
}

// Real time is needed because the calling thread mostly waits in its event loop, and its CPU time
// would miss the work done on the database's worker thread.
BENCHMARK(BM_UpgradeOnFirstOpen)->Arg(1)->Arg(4)->Arg(9)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The event loops in `await` and `awaitClose` need the application object, so it comes before
    // the benchmarks.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // A version left out by a benchmark filter has no entry and so gets no line.
    for (const auto &[version, report] : lossReports) {
        std::printf("v%d file: %s\n", version, report.isEmpty() ? "every row carried over" : qPrintable(report));
    }
    std::printf("goal: each upgrade under 1 s, no row lost\n");
    benchmark::Shutdown();
    return 0;
}
