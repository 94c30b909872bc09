// The local database layer against raw sqlite3 calls, fairly: both open their
// file the same way (no SQLite mutex, WAL, the same PRAGMAs, in the same
// folder), both write the same pre-built rows (the raw side binds ready UTF-8
// keys), and they alternate transaction by transaction, the side that goes
// first changing every round. For 1, 100, 1,000 and 10,000 upserts per
// transaction it prints the median over the rounds of each round's ratio
// (layer / raw, goal: at most 1.30). The layer's figure includes its hand-over
// to the worker thread and back.
//
// Then the time from a commit to the watcher's fresh result on the caller's
// thread, whole (from the end of the writing closure) and the part after the
// COMMIT statement returns on the worker (goal: under 1 ms).
//
//   ./bench/local_database_bench [rounds]
//
// The files go to $PYRELLO_BENCH_DIR when set, else to the temporary folder.

#include "support/child_process.h"

#include "data/local/favorite_tables.h"
#include "data/local/local_schema.h"
#include "data/local/pyrello_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

QString benchFolder()
{
    const QString chosen = qEnvironmentVariable("PYRELLO_BENCH_DIR");
    return chosen.isEmpty() ? QDir::tempPath() : chosen;
}

template<typename T>
T await(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    auto runner = [](QCoro::Task<T> inner, std::optional<T> *out, std::exception_ptr *failure,
                     QEventLoop *done) -> QCoro::Task<> {
        try {
            out->emplace(co_await std::move(inner));
        } catch (...) {
            *failure = std::current_exception();
        }
        done->quit();
    }(std::move(task), &result, &error, &loop);
    if (!result && !error) {
        loop.exec();
    }
    if (error) {
        std::rethrow_exception(error);
    }
    return std::move(*result);
}

// The rows both sides write: the layer's typed rows and the same values ready
// for raw binding. Two versions of each row, one per parity of the round, so
// that every write changes its row (SQLite writes, and syncs, nothing for an
// update that changes nothing).
struct Inputs
{
    std::vector<FavoriteStatesCompanion> rows;
    std::vector<std::string> recipeIds;
    std::vector<qint64> seconds;
    int count;

    explicit Inputs(int count) : count(count)
    {
        for (int version = 0; version < 2; ++version) {
            for (int i = 0; i < count; ++i) {
                const QString recipe = QStringLiteral("recipe-%1").arg(i);
                rows.push_back(FavoriteStatesCompanion{.accountScope = QStringLiteral("anonymous"),
                                                       .recipeId = recipe,
                                                       .isFavorite = (i + version) % 2 == 0,
                                                       .updatedAtUtc = t0.addSecs(i + version)});
                recipeIds.push_back(recipe.toStdString());
                seconds.push_back(t0.toSecsSinceEpoch() + i + version);
            }
        }
    }
};

struct Layer
{
    PyrelloDatabase db;

    explicit Layer(const QString &path) : db(path) { await(db.customSelect("SELECT 1")); }
    ~Layer() { await([](PyrelloDatabase &d) -> QCoro::Task<int> { co_await d.close(); co_return 0; }(db)); }

    void upserts(const Inputs &inputs, int begin, int end)
    {
        await(db.transaction([&inputs, begin, end](SqlExecutor &tx) {
            for (int i = begin; i < end; ++i) {
                tx.upsert(inputs.rows[std::size_t(i)]);
            }
            return 0;
        }));
    }
};

// The same file set-up with raw sqlite3 calls on the calling thread.
struct Raw
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *upsert = nullptr;
    sqlite3_stmt *begin = nullptr;
    sqlite3_stmt *commit = nullptr;

    explicit Raw(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr);
        const std::string create = createTableSql(FavoriteStatesTable::schema()).toStdString();
        sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA busy_timeout = 5000", nullptr,
                     nullptr, nullptr);
        sqlite3_prepare_v3(db,
                           "INSERT INTO favorite_states (account_scope, recipe_id, is_favorite, updated_at_utc) "
                           "VALUES (?, ?, ?, ?) ON CONFLICT (account_scope, recipe_id) DO UPDATE SET "
                           "is_favorite = excluded.is_favorite, updated_at_utc = excluded.updated_at_utc",
                           -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
        sqlite3_prepare_v3(db, "BEGIN IMMEDIATE", -1, SQLITE_PREPARE_PERSISTENT, &begin, nullptr);
        sqlite3_prepare_v3(db, "COMMIT", -1, SQLITE_PREPARE_PERSISTENT, &commit, nullptr);
    }
    ~Raw()
    {
        sqlite3_finalize(upsert);
        sqlite3_finalize(begin);
        sqlite3_finalize(commit);
        sqlite3_close(db);
    }

    static void step(sqlite3_stmt *statement)
    {
        if (sqlite3_step(statement) != SQLITE_DONE) {
            std::abort();
        }
        sqlite3_reset(statement);
    }

    void upserts(const Inputs &inputs, int first, int end)
    {
        step(begin);
        for (int i = first; i < end; ++i) {
            const std::string &recipe = inputs.recipeIds[std::size_t(i)];
            sqlite3_bind_text(upsert, 1, "anonymous", 9, SQLITE_STATIC);
            sqlite3_bind_text(upsert, 2, recipe.data(), int(recipe.size()), SQLITE_STATIC);
            sqlite3_bind_int(upsert, 3, i % inputs.count % 2 == (i / inputs.count) % 2 ? 1 : 0);
            sqlite3_bind_int64(upsert, 4, inputs.seconds[std::size_t(i)]);
            step(upsert);
        }
        step(commit);
    }
};

template<typename F>
double millisecondsOf(F &&work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void compareBatches(const QString &folder, int rounds)
{
    std::printf("upserts per transaction, interleaved; %d rounds, median of each round's ratio:\n", rounds);
    std::printf("  rows/tx  tx/round   raw ms/tx   layer ms/tx   layer/raw (round by round)   min    max\n");
    const Inputs inputs(10'000);
    struct Size
    {
        int rows;
        int transactions; // per side and round
    };
    for (const Size size : {Size{1, 40}, Size{100, 10}, Size{1000, 4}, Size{10'000, 1}}) {
        Raw raw(QDir(folder).filePath(QStringLiteral("raw-%1.sqlite").arg(size.rows)));
        Layer layer(QDir(folder).filePath(QStringLiteral("layer-%1.sqlite").arg(size.rows)));
        std::vector<double> ratios, rawTimes, layerTimes;
        for (int round = -1; round < rounds; ++round) { // round -1 warms up
            double rawMs = 0;
            double layerMs = 0;
            for (int t = 0; t < size.transactions; ++t) {
                const int begin = (t * size.rows) % 10'000 + (round + 2) % 2 * 10'000;
                const int end = begin + size.rows;
                const auto runRaw = [&] { rawMs += millisecondsOf([&] { raw.upserts(inputs, begin, end); }); };
                const auto runLayer = [&] { layerMs += millisecondsOf([&] { layer.upserts(inputs, begin, end); }); };
                if ((round + t) % 2 == 0) {
                    runRaw();
                    runLayer();
                } else {
                    runLayer();
                    runRaw();
                }
            }
            if (round >= 0) {
                ratios.push_back(layerMs / rawMs);
                rawTimes.push_back(rawMs / size.transactions);
                layerTimes.push_back(layerMs / size.transactions);
            }
        }
        std::printf("  %7d  %8d  %10.3f  %12.3f  %27.2f  %5.2f  %5.2f\n", size.rows, size.transactions,
                    bench::median(rawTimes), bench::median(layerTimes), bench::median(ratios),
                    *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    }
}

// When the COMMIT statements of the watched database end, on the worker
// thread: SQLite reports each finished statement to a profile callback that
// an automatic extension installs on that database's connection.
std::atomic<qint64> commitEndedNs{0};

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

int traceCommits(unsigned type, void *, void *statement, void *)
{
    if (type == SQLITE_TRACE_PROFILE && std::strncmp(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)), "COMMIT", 6) == 0) {
        commitEndedNs = nowNs();
    }
    return 0;
}

int installCommitTrace(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    const char *file = sqlite3_db_filename(db, "main");
    if (file && std::strstr(file, "watched.sqlite")) {
        sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &traceCommits, nullptr);
    }
    return SQLITE_OK;
}

void commitToWatcher(const QString &folder, int iterations)
{
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&installCommitTrace));
    Layer layer(QDir(folder).filePath(QStringLiteral("watched.sqlite")));
    QObject context;
    qint64 deliveredNs = 0;
    int deliveries = 0;
    QEventLoop *waiting = nullptr;
    WatchSubscription subscription =
        layer.db
            .watch(TableId::FavoriteStates,
                   [](SqlExecutor &tx) { return tx.selectFirst<FavoriteStatesTable>("WHERE recipe_id = 'recipe-1'"); })
            .listen(&context, [&](std::optional<StoredFavorite>) {
                deliveredNs = nowNs();
                ++deliveries;
                if (waiting) {
                    waiting->quit();
                }
            });
    while (deliveries == 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const Inputs inputs(2);
    const FavoriteStatesCompanion &watched = inputs.rows[1];
    std::atomic<qint64> closureEndNs{0};
    std::vector<double> whole, commit, afterCommit;
    for (int i = 0; i < iterations; ++i) {
        const int before = deliveries;
        await(layer.db.transaction([&closureEndNs, &inputs, &watched, i](SqlExecutor &tx) {
            tx.upsert(i % 2 == 0 ? watched : inputs.rows[3]);
            closureEndNs = nowNs();
            return 0;
        }));
        if (deliveries == before) {
            QEventLoop loop;
            waiting = &loop;
            loop.exec();
            waiting = nullptr;
        }
        whole.push_back(double(deliveredNs - closureEndNs) / 1e6);
        commit.push_back(double(commitEndedNs - closureEndNs) / 1e6);
        afterCommit.push_back(double(deliveredNs - commitEndedNs) / 1e6);
    }
    std::printf("commit to the watcher's fresh result, median of %d commits:\n", iterations);
    std::printf("  whole (end of the writing closure to the result)   %7.3f ms\n", bench::median(whole));
    std::printf("  of which the COMMIT statement itself               %7.3f ms\n", bench::median(commit));
    std::printf("  after the COMMIT returns                           %7.3f ms  (goal: under 1 ms)\n",
                bench::median(afterCommit));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const std::string loadBefore = bench::loadAverage();
    QTemporaryDir dir(benchFolder() + QStringLiteral("/pyrello-bench-XXXXXX"));
    std::printf("files in %s\n", qPrintable(dir.path()));
    compareBatches(dir.path(), rounds);
    commitToWatcher(dir.path(), 200);
    std::printf("machine load (1/5/15 min): before %s, after %s\n", loadBefore.c_str(), bench::loadAverage().c_str());
    return 0;
}
