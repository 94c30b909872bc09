// Favorites sync pass against the loopback sync server: one run that pushes
// 1,000 queued favorites (ten batches) and pulls 20,000 changes (one hundred
// pages of 200), from a fresh database file (goal: under 3 s), and the longest
// time the event loop went without a turn during that run (goal: under 16 ms).
// The account's other 19,000 changes are put on the server before the clock
// starts, by another installation of the account.
//
// The files go to $PYRELLO_BENCH_DIR when set, else to the temporary folder.

#include "core/clock.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_favorite_repository.h"
#include "data/services/http/network_module_sync_transport.h"
#include "data/services/http/sync_exception.h"
#include "data/services/sync/favorite_sync_coordinator.h"
#include "data/services/sync/http/http_favorite_sync_api.h"
#include "data/services/http/sync_request_discipline.h"

#include "support/bench_support.h"
#include "support/fake_auth_gateway.h"
#include "support/sync_test_server.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <string>

namespace {

constexpr int queuedFavorites = 1000;
constexpr int otherChanges = 19000;

std::unique_ptr<SyncHttpTransport> transport()
{
    return std::make_unique<NetworkModuleSyncTransport>(QStringLiteral(PYRELLO_NETWORK_MODULE));
}

// The other installation's changes, in batches of 100.
void seedOtherChanges(SyncTestServer &server, FakeAuthGateway &gateway, std::shared_ptr<UuidSource> ids)
{
    HttpFavoriteSyncApi other(server.baseUrl(), gateway, transport());
    const QString device = ids->next();
    finish(other.registerDevice(device, currentSyncPlatform()));
    for (int batch = 0; batch < otherChanges / 100; ++batch) {
        QList<PendingFavoriteOperation> operations;
        for (int i = 0; i < 100; ++i) {
            operations.append({ids->next(), QStringLiteral("other-%1-%2").arg(batch).arg(i), i % 4 != 0});
        }
        finish(other.pushFavorites(ids->next(), device, operations));
    }
}

void BM_FavoriteSyncPass(benchmark::State &state)
{
    SyncTestServer server(1800);
    FakeAuthGateway gateway;
    auto ids = std::make_shared<RandomUuidSource>();
    auto clock = std::make_shared<SystemClock>();
    double longestStallMs = 0;
    int account = 0;
    std::string failure; // outlives the run that reports it
    for (auto _ : state) {
        state.PauseTiming();
        const QString token = QStringLiteral("token-%1").arg(++account);
        server.addToken(token, QStringLiteral("account-%1").arg(account), {QStringLiteral("favorites:sync")});
        gateway.setAccessToken(token);
        seedOtherChanges(server, gateway, ids);
        QTemporaryDir folder(benchFolder() + QStringLiteral("/pyrello-sync-pass-XXXXXX"));
        auto database = std::make_shared<PyrelloDatabase>(QDir(folder.path()).filePath(QStringLiteral("local.sqlite")));
        auto favorites = std::make_shared<SqliteFavoriteRepository>(database, clock, ids);
        for (int i = 0; i < queuedFavorites; ++i) {
            finish(favorites->setFavorite(QStringLiteral("mine-%1").arg(i), true));
        }
        FavoriteSyncCoordinator coordinator(
            favorites, std::make_unique<HttpFavoriteSyncApi>(server.baseUrl(), gateway, transport()), ids,
            currentSyncPlatform());

        // The event loop's turns during the run, seen by a timer that fires on each.
        QElapsedTimer sinceTurn;
        double longestGapMs = 0;
        QTimer turns;
        turns.setInterval(0);
        QObject::connect(&turns, &QTimer::timeout, [&] {
            longestGapMs = std::max(longestGapMs, double(sinceTurn.nsecsElapsed()) / 1e6);
            sinceTurn.restart();
        });
        state.ResumeTiming();

        sinceTurn.start();
        turns.start();
        std::optional<FavoriteSyncReport> report;
        try {
            report = finish(coordinator.synchronize());
        } catch (const SyncException &error) {
            failure = "the pass failed: " + error.message().toStdString();
        }
        turns.stop();

        state.PauseTiming();
        longestStallMs = std::max(longestStallMs, longestGapMs);
        if (!report) {
            state.SkipWithError(failure.c_str());
        } else if (report->pushed != queuedFavorites || report->pulled != queuedFavorites + otherChanges) {
            state.SkipWithError("the pass did not push and pull everything");
        }
        finish(coordinator.dispose());
        finish(database->close());
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = longestStallMs;
}
BENCHMARK(BM_FavoriteSyncPass)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

PYRELLO_QT_BENCHMARK_MAIN()
