// Favorites sync: the time to decode a pulled changes page of 1 MiB (5,000
// changes, laid out as a server may send them, indented) through the favorites
// client, and to decode it and apply it through the favorites store into a
// fresh database (goal: under 150 ms for 5,000 changes). The page comes from
// an in-memory transport, so the figure is the client's and the store's work
// without the network.
//
// The files go to $PYRELLO_BENCH_DIR when set, else to the temporary folder.

#include "core/clock.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_favorite_repository.h"
#include "data/services/http/sync_http_transport.h"
#include "data/services/sync/http/http_favorite_sync_api.h"

#include "support/bench_support.h"
#include "support/fake_auth_gateway.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <nlohmann/json.hpp>

namespace {

constexpr int changeCount = 5000;
constexpr qsizetype pageBytes = 1'048'576;

// 5,000 changes, indented, padded with trailing blanks to exactly 1 MiB.
QByteArray changesPage()
{
    nlohmann::ordered_json changes = nlohmann::ordered_json::array();
    for (int i = 0; i < changeCount; ++i) {
        changes.push_back({{"recipeId", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                           {"favorite", i % 3 != 0},
                           {"version", 1000 + i},
                           {"changedAt", "2026-05-01T10:00:00.250+02:00"}});
    }
    const nlohmann::ordered_json page{{"changes", changes}, {"nextCursor", "p+5000/c=NTAwMA=="}, {"hasMore", false}};
    QByteArray text = QByteArray::fromStdString(page.dump(2));
    if (text.size() > pageBytes) {
        text = QByteArray::fromStdString(page.dump(1));
    }
    Q_ASSERT(text.size() <= pageBytes);
    text.append(QByteArray(pageBytes - text.size(), ' '));
    return text;
}

class PageTransport final : public SyncHttpTransport
{
public:
    explicit PageTransport(QByteArray page) : _page(std::move(page)) {}

    QCoro::Task<SyncHttpResponse> send(SyncHttpRequest) override
    {
        SyncHttpResponse response;
        response.outcome = SyncHttpOutcome::Completed;
        response.status = 200;
        response.body = _page;
        co_return response;
    }
    void close() override {}

private:
    QByteArray _page;
};

struct Client
{
    Client()
    {
        gateway.setAccessToken(QStringLiteral("token"));
    }

    FakeAuthGateway gateway;
    HttpFavoriteSyncApi api{QUrl(QStringLiteral("https://api.example/")), gateway,
                            std::make_unique<PageTransport>(changesPage())};
};

const QString device = QStringLiteral("6f1c4a52-1c2b-4c8e-9a51-0b1f5f8d2a10");

void BM_DecodeChangesPage(benchmark::State &state)
{
    Client client;
    state.counters["changes"] = changeCount;
    for (auto _ : state) {
        const FavoriteChangePage page = finish(client.api.getFavoriteChanges(std::nullopt, device));
        if (page.changes.size() != changeCount) {
            state.SkipWithError("the page lost changes");
        }
    }
}
BENCHMARK(BM_DecodeChangesPage)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DecodeAndApplyChangesPage(benchmark::State &state)
{
    Client client;
    for (auto _ : state) {
        QTemporaryDir folder(benchFolder() + QStringLiteral("/pyrello-sync-XXXXXX"));
        auto database = std::make_shared<PyrelloDatabase>(QDir(folder.path()).filePath(QStringLiteral("local.sqlite")));
        auto favorites = std::make_shared<SqliteFavoriteRepository>(database, std::make_shared<SystemClock>(),
                                                                    std::make_shared<RandomUuidSource>());
        // The file exists and the schema is in place before the clock starts.
        finish(favorites->getSyncCursor());

        QElapsedTimer timer;
        timer.start();
        FavoriteChangePage page = finish(client.api.getFavoriteChanges(std::nullopt, device));
        finish(favorites->applyRemoteChanges(std::move(page.changes), page.nextCursor));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);

        finish(database->close());
    }
}
BENCHMARK(BM_DecodeAndApplyChangesPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

PYRELLO_QT_BENCHMARK_MAIN()
