// The local database layer against raw sqlite3 calls on the same machine and
// file system, in the same run: 10,000 single-row upserts each in its own
// transaction, one 10,000-row batch, the round trip of a small select through
// the worker, 1,000 inserts in one transaction, and the time from a commit to
// the watcher's fresh result. Ratios (layer / raw) are printed at the end.
//
// The files go to $PYRELLO_BENCH_DIR when set, else to the temporary folder.

#include "data/local/favorite_tables.h"
#include "data/local/local_schema.h"
#include "data/local/pyrello_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int rowCount = 10'000;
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

FavoriteStatesCompanion favorite(int index, bool isFavorite = true)
{
    return FavoriteStatesCompanion{.accountScope = QStringLiteral("anonymous"),
                                   .recipeId = QStringLiteral("recipe-%1").arg(index),
                                   .isFavorite = isFavorite,
                                   .updatedAtUtc = t0.addSecs(index)};
}

// A database of the layer, opened and created before timing starts.
struct LayerFixture
{
    QTemporaryDir dir{benchFolder() + QStringLiteral("/pyrello-bench-XXXXXX")};
    PyrelloDatabase db{dir.filePath(QStringLiteral("layer.sqlite"))};

    LayerFixture() { await(db.customSelect("SELECT 1")); }
    ~LayerFixture() { await([](PyrelloDatabase &d) -> QCoro::Task<int> { co_await d.close(); co_return 0; }(db)); }
};

// The same file set-up with raw sqlite3 calls on the calling thread.
struct RawFixture
{
    QTemporaryDir dir{benchFolder() + QStringLiteral("/pyrello-bench-XXXXXX")};
    sqlite3 *db = nullptr;
    sqlite3_stmt *upsert = nullptr;
    sqlite3_stmt *begin = nullptr;
    sqlite3_stmt *commit = nullptr;

    RawFixture()
    {
        sqlite3_open(dir.filePath(QStringLiteral("raw.sqlite")).toUtf8().constData(), &db);
        const std::string create = createTableSql(FavoriteStatesTable::schema()).toStdString();
        sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA busy_timeout = 5000", nullptr,
                     nullptr, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT INTO favorite_states (account_scope, recipe_id, is_favorite, updated_at_utc) "
                           "VALUES (?, ?, ?, ?) ON CONFLICT (account_scope, recipe_id) DO UPDATE SET "
                           "is_favorite = excluded.is_favorite, updated_at_utc = excluded.updated_at_utc",
                           -1, &upsert, nullptr);
        sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr);
        sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
    }
    ~RawFixture()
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

    void upsertOne(int index, bool isFavorite = true)
    {
        const QByteArray recipe = QStringLiteral("recipe-%1").arg(index).toUtf8();
        sqlite3_bind_text(upsert, 1, "anonymous", -1, SQLITE_STATIC);
        sqlite3_bind_text(upsert, 2, recipe.constData(), int(recipe.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(upsert, 3, isFavorite ? 1 : 0);
        sqlite3_bind_int64(upsert, 4, t0.toSecsSinceEpoch() + index);
        step(upsert);
    }
};

void BM_Raw_UpsertsEachInItsOwnTransaction(benchmark::State &state)
{
    RawFixture raw;
    for (auto _ : state) {
        for (int i = 0; i < rowCount; ++i) {
            RawFixture::step(raw.begin);
            raw.upsertOne(i);
            RawFixture::step(raw.commit);
        }
    }
}

void BM_Layer_UpsertsEachInItsOwnTransaction(benchmark::State &state)
{
    LayerFixture layer;
    for (auto _ : state) {
        for (int i = 0; i < rowCount; ++i) {
            await(layer.db.transaction([row = favorite(i)](SqlExecutor &tx) { return tx.upsert(row); }));
        }
    }
}

void BM_Raw_BatchOf10000Upserts(benchmark::State &state)
{
    RawFixture raw;
    for (auto _ : state) {
        RawFixture::step(raw.begin);
        for (int i = 0; i < rowCount; ++i) {
            raw.upsertOne(i);
        }
        RawFixture::step(raw.commit);
    }
}

void BM_Layer_BatchOf10000Upserts(benchmark::State &state)
{
    LayerFixture layer;
    std::vector<FavoriteStatesCompanion> rows;
    for (int i = 0; i < rowCount; ++i) {
        rows.push_back(favorite(i));
    }
    for (auto _ : state) {
        await(layer.db.transaction([&rows](SqlExecutor &tx) {
            for (const FavoriteStatesCompanion &row : rows) {
                tx.upsert(row);
            }
            return 0;
        }));
    }
}

void BM_Layer_SmallSelectRoundTrip(benchmark::State &state)
{
    LayerFixture layer;
    await(layer.db.insert(favorite(1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            await(layer.db.select<FavoriteStatesTable>("WHERE account_scope = ? AND recipe_id = ?",
                                                       {"anonymous", "recipe-1"})));
    }
}

void BM_Layer_1000InsertsInOneTransaction(benchmark::State &state)
{
    LayerFixture layer;
    int round = 0;
    for (auto _ : state) {
        const int base = 1000 * round++;
        await(layer.db.transaction([base](SqlExecutor &tx) {
            for (int i = 0; i < 1000; ++i) {
                tx.insert(favorite(base + i));
            }
            return 0;
        }));
    }
}

// From the end of the writing closure (COMMIT follows at once) to the delivery
// of the watcher's fresh result on the caller's thread.
void BM_Layer_CommitToWatcherResult(benchmark::State &state)
{
    LayerFixture layer;
    QObject context;
    std::atomic<qint64> closureEnd{0};
    QElapsedTimer clock;
    clock.start();
    qint64 delivered = 0;
    int deliveries = 0;
    QEventLoop *waiting = nullptr;
    WatchSubscription subscription =
        layer.db
            .watch(TableId::FavoriteStates,
                   [](SqlExecutor &tx) { return tx.selectFirst<FavoriteStatesTable>("WHERE recipe_id = 'recipe-1'"); })
            .listen(&context, [&](std::optional<StoredFavorite>) {
                delivered = clock.nsecsElapsed();
                ++deliveries;
                if (waiting) {
                    waiting->quit();
                }
            });
    while (deliveries == 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    bool flag = false;
    for (auto _ : state) {
        flag = !flag;
        const int before = deliveries;
        await(layer.db.transaction([&closureEnd, &clock, flag](SqlExecutor &tx) {
            tx.upsert(favorite(1, flag));
            closureEnd = clock.nsecsElapsed();
            return 0;
        }));
        if (deliveries == before) {
            QEventLoop loop;
            waiting = &loop;
            loop.exec();
            waiting = nullptr;
        }
        state.SetIterationTime(double(delivered - closureEnd.load()) / 1e9);
    }
}

BENCHMARK(BM_Raw_UpsertsEachInItsOwnTransaction)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Layer_UpsertsEachInItsOwnTransaction)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Raw_BatchOf10000Upserts)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Layer_BatchOf10000Upserts)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Layer_SmallSelectRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Layer_1000InsertsInOneTransaction)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Layer_CommitToWatcherResult)->Iterations(200)->Unit(benchmark::kMicrosecond)->UseManualTime();

// Keeps each run's real time so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            _times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatio(const char *what, const std::string &layer, const std::string &raw) const
    {
        const auto l = _times.find(layer);
        const auto r = _times.find(raw);
        if (l != _times.end() && r != _times.end() && r->second > 0) {
            std::printf("%-44s layer / raw = %.2f (goal: at most 1.30)\n", what, l->second / r->second);
        }
    }

private:
    std::map<std::string, double> _times;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("10,000 upserts, one transaction each:",
                        "BM_Layer_UpsertsEachInItsOwnTransaction/iterations:1/real_time",
                        "BM_Raw_UpsertsEachInItsOwnTransaction/iterations:1/real_time");
    reporter.printRatio("one batch of 10,000 upserts:", "BM_Layer_BatchOf10000Upserts/iterations:5/real_time",
                        "BM_Raw_BatchOf10000Upserts/iterations:5/real_time");
    std::printf("commit to fresh watcher result: see BM_Layer_CommitToWatcherResult (goal: under 2 ms)\n");
    benchmark::Shutdown();
    return 0;
}
