// The grill event store: the time from one committed change to the watched
// event list that shows it, with 50 events of which 5 are of the largest
// shape an event can take (goal: under 10 ms), the time of a new watch's
// first list (the query alone, no commit), and the time of one save of such
// an event (goal: under 5 ms).
//
// The largest event: 12 recipes, 4 grills, 4 preparation stations, a zone
// target on every zone and a grill and zone for every recipe. The zones of an
// event's grills add up to its cooking capacity (at most 4), so 4 grills
// carry one zone each and the event has 4 zone targets.
//
// The files go to $PYRELLO_BENCH_DIR when set, else to the temporary folder.

#include "core/async.h"
#include "core/clock.h"
#include "data/local/grill_event_tables.h"
#include "data/local/pyrello_database.h"
#include "data/local/timing_plan_table.h"
#include "data/repositories/sqlite_grill_event_repository.h"
#include "support/bench_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

void await(QCoro::Task<> task)
{
    runToEnd([](QCoro::Task<> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    }(std::move(task)));
}

QString recipeId(int i)
{
    return QStringLiteral("recipe-%1").arg(i, 2, 10, QLatin1Char('0'));
}

// Event n: the largest shape for n < 5, else 3 recipes without grills.
GrillEvent benchEvent(int n, const QString &name = QStringLiteral("Garden party"))
{
    const bool largest = n < 5;
    GrillEvent::Fields fields{.eventId = QStringLiteral("event-%1").arg(n),
                              .name = name,
                              .servingAtUtc = t0.addDays(n),
                              .cookingCapacity = largest ? 4 : 2,
                              .createdAtUtc = t0,
                              .updatedAtUtc = t0};
    const int recipes = largest ? 12 : 3;
    for (int r = 0; r < recipes; ++r) {
        fields.recipeIds.append(recipeId((n + r) % 12));
    }
    if (largest) {
        fields.preparationCapacity = 4;
        for (int lane = 1; lane <= 4; ++lane) {
            fields.preparationStationNames.insert(lane, QStringLiteral("Station %1").arg(lane));
            const QString grill = QStringLiteral("grill-%1").arg(lane);
            fields.grills.emplace_back(grill, QStringLiteral("Grill %1").arg(lane), 1, 20, 220,
                                       GrillEventGrill::ZoneTargets{{1, 200 + lane}});
        }
        for (int r = 0; r < recipes; ++r) {
            fields.recipeGrillAssignments.insert(fields.recipeIds[r], QStringLiteral("grill-%1").arg(r % 4 + 1));
            fields.recipeGrillZoneAssignments.insert(fields.recipeIds[r], 1);
        }
    }
    return GrillEvent(std::move(fields));
}

// A database file with timing plans for every recipe and 50 saved events.
struct EventStore
{
    explicit EventStore(const QString &folder)
        : database(std::make_shared<PyrelloDatabase>(QDir(folder).filePath(QStringLiteral("local.sqlite"))))
        , store(std::make_shared<SqliteGrillEventRepository>(database, std::make_shared<SystemClock>(),
                                                             std::make_shared<RandomUuidSource>()))
    {
        auto plans = [](SqlExecutor &tx) {
            for (int r = 0; r < 12; ++r) {
                tx.insert(TimingPlansCompanion{.recipeId = recipeId(r),
                                               .recipeTitleJson = QStringLiteral(R"({"en":"Recipe"})"),
                                               .recipeTitleFallbackLanguageCode = QStringLiteral("en"),
                                               .servingAtUtc = t0,
                                               .preparationMinutes = qint64(10),
                                               .grillHeatingMinutes = qint64(15),
                                               .cookingMinutes = qint64(30),
                                               .restingMinutes = qint64(5),
                                               .bufferMinutes = qint64(5),
                                               .updatedAtUtc = t0});
            }
        };
        await(database->transaction(std::move(plans)));
        for (int n = 0; n < 50; ++n) {
            await(store->save(benchEvent(n)));
        }
    }

    ~EventStore() { await(database->close()); }

    std::shared_ptr<PyrelloDatabase> database;
    std::shared_ptr<SqliteGrillEventRepository> store;
};

void BM_WatchedEventsAfterOneCommit(benchmark::State &state)
{
    QTemporaryDir folder(benchFolder() + QStringLiteral("/pyrello-events-XXXXXX"));
    EventStore events(folder.path());

    QObject watcher;
    std::vector<GrillEvent> watched;
    QEventLoop *waiting = nullptr;
    std::function<bool()> arrived = [] { return true; };
    Subscription subscription = events.store->watchEvents(
        &watcher,
        [&](std::vector<GrillEvent> list) {
            watched = std::move(list);
            if (waiting && arrived()) {
                waiting->quit();
            }
        },
        {});
    auto waitUntilArrived = [&] {
        if (!arrived()) {
            QEventLoop loop;
            waiting = &loop;
            loop.exec();
            waiting = nullptr;
        }
    };
    arrived = [&] { return watched.size() == 50; };
    waitUntilArrived();

    int round = 0;
    for (auto _ : state) {
        // One commit that changes one event's row: its reminder.
        const bool reminder = ++round % 2 == 1;
        arrived = [&] { return watched.size() == 50 && watched[7].reminderEnabled() == reminder; };
        QElapsedTimer timer;
        timer.start();
        auto write = events.database->customStatement(
            "UPDATE grill_events SET reminder_enabled = ? WHERE account_scope = 'anonymous' AND event_id = 'event-7'",
            {reminder}, TableId::GrillEvents, WriteKind::Update);
        waitUntilArrived();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        await([](QCoro::Task<qint64> task) -> QCoro::Task<> { co_await std::move(task); }(std::move(write)));
    }
}
BENCHMARK(BM_WatchedEventsAfterOneCommit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_FirstListOfANewWatch(benchmark::State &state)
{
    QTemporaryDir folder(benchFolder() + QStringLiteral("/pyrello-events-XXXXXX"));
    EventStore events(folder.path());
    for (auto _ : state) {
        QObject watcher;
        QEventLoop loop;
        std::size_t listed = 0;
        QElapsedTimer timer;
        timer.start();
        Subscription subscription = events.store->watchEvents(
            &watcher,
            [&](std::vector<GrillEvent> list) {
                listed = list.size();
                loop.quit();
            },
            {});
        loop.exec();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (listed != 50) {
            state.SkipWithError("the list is incomplete");
        }
    }
}
BENCHMARK(BM_FirstListOfANewWatch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_SaveTheLargestEvent(benchmark::State &state)
{
    QTemporaryDir folder(benchFolder() + QStringLiteral("/pyrello-events-XXXXXX"));
    EventStore events(folder.path());
    int round = 0;
    for (auto _ : state) {
        // Each save changes the name, so it also rewrites the queued operation.
        const GrillEvent changed = benchEvent(0, QStringLiteral("Garden party %1").arg(++round));
        QElapsedTimer timer;
        timer.start();
        await(events.store->save(changed));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_SaveTheLargestEvent)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

PYRELLO_QT_BENCHMARK_MAIN()
