/*
 * Puts the favorites, collections and grill event engines through the same page limit test. A
 * factory method for each area builds store and engine over a given database and returns them as
 * an AreaPass, whose two closures hide the different signatures of synchronize. For each area and
 * backlog the test empties the server, plants the changes, opens a new database file, runs one
 * pass and notes the message of a SyncException, then disposes the engine.
 */
#include "data/repositories/sqlite_favorite_repository.h"
#include "data/repositories/sqlite_grill_event_repository.h"
#include "data/repositories/sqlite_recipe_collection_repository.h"
#include "data/services/sync/favorite_sync_coordinator.h"
#include "data/services/sync/grill_event_sync_coordinator.h"
#include "data/services/sync/http/http_favorite_sync_api.h"
#include "data/services/sync/http/http_grill_event_sync_api.h"
#include "data/services/sync/http/http_recipe_collection_sync_api.h"
#include "data/services/http/sync_request_discipline.h"
#include "data/services/sync/recipe_collection_sync_coordinator.h"

#include "sync_engine_fixture.h"

#include <functional>

namespace {

using namespace std::chrono_literals;

// A pass of one area's engine over a database file of its own.
struct AreaPass
{
    // Both closures share ownership of the engine, so it lives as long as the AreaPass does.
    std::function<QCoro::Task<>()> synchronize;
    std::function<QCoro::Task<>()> dispose;
};

class SyncPageLimitTest : public SyncEngineTest
{
public:
    // The factories are public because the test body, which TEST_F puts in a derived class, takes
    // their addresses through the name SyncPageLimitTest; C++ does not allow that for protected
    // members.
    AreaPass favorites(const std::shared_ptr<PyrelloDatabase> &db)
    {
        auto store = std::make_shared<SqliteFavoriteRepository>(db, clock, ids);
        auto engine = std::make_shared<FavoriteSyncCoordinator>(
            store, std::make_unique<HttpFavoriteSyncApi>(server.baseUrl(), gateway, transport()), ids,
            currentSyncPlatform());
        // The first lambda is itself a coroutine, and its captures live in the closure, not in the
        // coroutine's frame. The AreaPass must therefore outlive the running task; the test keeps
        // it in a local variable until after the disposal.
        return {[engine]() -> QCoro::Task<> { co_await engine->synchronize(); }, [engine] { return engine->dispose(); }};
    }

    AreaPass collections(const std::shared_ptr<PyrelloDatabase> &db)
    {
        auto store = std::make_shared<SqliteRecipeCollectionRepository>(db, clock, ids);
        runTask(store->activateAccountScope(scope));
        auto engine = std::make_shared<RecipeCollectionSyncCoordinator>(
            store, std::make_shared<SqliteFavoriteRepository>(db, clock, ids),
            std::make_unique<HttpRecipeCollectionSyncApi>(server.baseUrl(), gateway, transport()), ids,
            currentSyncPlatform());
        // This engine's task already has the type the closure needs, so no coroutine is wrapped
        // around it.
        return {[this, engine] { return engine->synchronize(scope); }, [engine] { return engine->dispose(); }};
    }

    AreaPass grillEvents(const std::shared_ptr<PyrelloDatabase> &db)
    {
        auto store = std::make_shared<SqliteGrillEventRepository>(db, clock, ids);
        auto engine = std::make_shared<GrillEventSyncCoordinator>(
            store, std::make_shared<SqliteFavoriteRepository>(db, clock, ids),
            std::make_unique<HttpGrillEventSyncApi>(server.baseUrl(), gateway, transport()), ids,
            currentSyncPlatform());
        // Captures this to reach scope, so the pass must not outlive the fixture.
        return {[this, engine]() -> QCoro::Task<> { co_await engine->synchronize(scope); },
                [engine] { return engine->dispose(); }};
    }

    const QString scope = QStringLiteral("account-alice");
};

// A pass pulls at most 100 pages of 200 changes. A backlog within them
// completes; a larger one ends the pass with the area's safety error, which
// reaches the caller instead of leaving it waiting.
TEST_F(SyncPageLimitTest, APullBeyondTheSafetyPageLimitFailsTheAreasPass)
{
    using Make = AreaPass (SyncPageLimitTest::*)(const std::shared_ptr<PyrelloDatabase> &);
    const struct
    {
        const char *area;
        Make make;
        QString message;
    } areas[] = {
        {"favorites", &SyncPageLimitTest::favorites, QStringLiteral("Favorite pull exceeded the safety page limit.")},
        {"collections", &SyncPageLimitTest::collections,
         QStringLiteral("Recipe collection pull exceeded the safety page limit.")},
        {"grillEvents", &SyncPageLimitTest::grillEvents,
         QStringLiteral("Grill event pull exceeded the safety page limit.")},
    };
    for (const auto &area : areas) {
        // With 200 changes a page, 19,800 make 99 pages and stay within the limit of 100, while
        // 20,200 make 101 and exceed it.
        for (const int backlog : {19'800, 20'200}) {
            SCOPED_TRACE(QStringLiteral("%1 x%2").arg(QString::fromLatin1(area.area)).arg(backlog).toStdString());
            resetServer();
            server.addChanges(QStringLiteral("alice"), QString::fromLatin1(area.area), backlog);
            // A file for each case, such as favorites-19800, so no progress stored by an earlier
            // pass shortens the pull.
            AreaPass pass = (this->*area.make)(openDatabase(QStringLiteral("%1-%2").arg(area.area).arg(backlog)));

            // Stays empty when the pass completes, which tells success apart from a failure with
            // any message.
            std::optional<QString> failure;
            try {
                runTaskWithin(pass.synchronize(), 120s);
            } catch (const SyncException &error) {
                failure = error.message();
            }

            if (backlog < 20'000) {
                EXPECT_EQ(failure, std::nullopt);
            } else {
                EXPECT_EQ(failure, area.message);
            }
            // Runs after a failed pass too, before the next round resets the server.
            runTaskWithin(pass.dispose(), 120s);
        }
    }
}

} // namespace
