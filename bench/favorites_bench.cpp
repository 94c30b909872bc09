// Favorites and collections: the time of one favorite toggle from the view
// model call to the watched favorite set that shows it (goal: under 3 ms), and
// of the sign-in scope switch that moves 1,000 favorites and 100 collections
// with 2,000 memberships into the account (goal: under 300 ms), through the
// favorites view model (which also re-files every favorite in the default
// collection) and through the two stores alone.
//
// The files go to $PYRELLO_BENCH_DIR when set, else to the temporary folder.

#include "core/async.h"
#include "core/clock.h"
#include "data/local/collection_tables.h"
#include "data/local/favorite_tables.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_favorite_repository.h"
#include "data/repositories/sqlite_recipe_collection_repository.h"
#include "data/services/account_scope/account_scope_coordinator.h"
#include "data/services/auth/auth_gateway.h"
#include "data/services/sync/favorite_sync_service.h"
#include "domain/models/recipe_collection.h"
#include "ui/collection/view_models/favorites_view_model.h"

#include "support/bench_support.h"
#include "support/fake_auth_gateway.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Each benchmark opens a fresh database file in a temporary folder, fills or warms it untimed, and
// reports by hand only the part it wants measured. A Stores object puts the favorite and the
// collection repository on one shared database, clock and id source; the account scope coordinator
// ties both to an auth gateway, and the view model sits on top. Results come back through the
// event loop, so the code has to run a loop or `finish` a task before it reads them. The view
// model is disposed while the stores under it still exist.
const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

// Runs the event loop until `condition` holds, re-checking after every `signal`.
template<typename Sender, typename Signal>
void waitFor(Sender *sender, Signal signal, const std::function<bool()> &condition)
{
    // The first check is needed because a condition that already holds may bring no further
    // signal, and the loop would then never quit. There is no timeout, so the condition must be
    // true at some emission of `signal`.
    if (condition()) {
        return;
    }
    QEventLoop loop;
    // With the loop as context object the connection ends when the loop goes out of scope, so the
    // lambda never outlives the `condition` and `loop` it refers to.
    QObject::connect(sender, signal, &loop, [&] {
        if (condition()) {
            loop.quit();
        }
    });
    loop.exec();
}

// A database file with both stores.
struct Stores
{
    explicit Stores(const QString &folder)
        : database(std::make_shared<PyrelloDatabase>(QDir(folder).filePath(QStringLiteral("local.sqlite"))))
        , favorites(std::make_shared<SqliteFavoriteRepository>(database, clock, ids))
        , collections(std::make_shared<SqliteRecipeCollectionRepository>(database, clock, ids))
    {
    }

    // A started coordinator over both stores that follows `auth`.
    std::shared_ptr<AccountScopeCoordinator> accountScope(std::shared_ptr<AuthGateway> auth) const
    {
        // The stores are listed favorites first, then collections, the same order in which
        // BM_SignInThroughTheStores switches them by hand.
        auto coordinator = std::make_shared<AccountScopeCoordinator>(
            std::move(auth), std::vector<std::shared_ptr<AccountScopedStore>>{favorites, collections});
        coordinator->start();
        return coordinator;
    }

    // Members are initialised in the order declared here, not in that of the constructor's list.
    // The clock, the ids and the database must stay above the two repositories, whose construction
    // uses all three.
    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    std::shared_ptr<RandomUuidSource> ids = std::make_shared<RandomUuidSource>();
    std::shared_ptr<PyrelloDatabase> database;
    std::shared_ptr<SqliteFavoriteRepository> favorites;
    std::shared_ptr<SqliteRecipeCollectionRepository> collections;
};

QString recipeId(int i)
{
    // Pads the number with zeros to four digits, so 7 gives recipe-0007 and 1234 gives
    // recipe-1234.
    return QStringLiteral("recipe-%1").arg(i, 4, 10, QLatin1Char('0'));
}

// The anonymous scope of a long-time user: 1,000 favorites (each queued and
// filed in the default collection) and 99 more collections, 2,000 memberships
// in all, with their queued operations.
void fillAnonymousScope(PyrelloDatabase &database)
{
    // Runs as one transaction: 1 default collection, 4 rows for each of 1,000 favorites, 99
    // collections and 2 rows for each of 1,000 further memberships, 6,100 rows in all.
    auto work = [](SqlExecutor &tx) {
        const QString scope = QStringLiteral("anonymous");
        auto queueMembership = [&](const QString &collectionId, const QString &recipe, int n) {
            tx.insert(PendingRecipeCollectionOperationsCompanion{.accountScope = scope,
                                                                 .operationId = QStringLiteral("m-%1").arg(n),
                                                                 .kind = QStringLiteral("setMembership"),
                                                                 .collectionId = collectionId,
                                                                 .recipeId = recipe,
                                                                 .isMember = true,
                                                                 .occurredAtUtc = t0});
        };
        tx.insert(RecipeCollectionsCompanion{.accountScope = scope,
                                             .collectionId = kDefaultRecipeCollectionId,
                                             .name = kDefaultRecipeCollectionName,
                                             .iconKey = QStringLiteral("favorites"),
                                             .isDefault = true,
                                             .createdAtUtc = t0,
                                             .updatedAtUtc = t0});
        // Counts memberships over both loops and also numbers the queued operations, m-0 to
        // m-1999, so their ids stay unique. It stands at 1,000 when the second loop starts.
        int membership = 0;
        for (int i = 0; i < 1000; ++i) {
            const QString recipe = recipeId(i);
            tx.insert(FavoriteStatesCompanion{
                .accountScope = scope, .recipeId = recipe, .isFavorite = true, .updatedAtUtc = t0});
            tx.insert(PendingFavoriteOperationsCompanion{.accountScope = scope,
                                                         .operationId = QStringLiteral("f-%1").arg(i),
                                                         .recipeId = recipe,
                                                         .isFavorite = true,
                                                         .occurredAtUtc = t0});
            tx.insert(RecipeCollectionItemsCompanion{.accountScope = scope,
                                                     .collectionId = kDefaultRecipeCollectionId,
                                                     .recipeId = recipe,
                                                     .addedAtUtc = t0,
                                                     .updatedAtUtc = t0});
            queueMembership(kDefaultRecipeCollectionId, recipe, membership++);
        }
        for (int c = 1; c < 100; ++c) {
            const QString collectionId = QStringLiteral("collection-%1").arg(c);
            tx.insert(RecipeCollectionsCompanion{.accountScope = scope,
                                                 .collectionId = collectionId,
                                                 .name = QStringLiteral("Collection %1").arg(c),
                                                 .iconKey = QStringLiteral("summer"),
                                                 .createdAtUtc = t0,
                                                 .updatedAtUtc = t0});
            // Collections 1 to 90 take 11 recipes each, which brings the count to 1,990;
            // collection 91 takes the last 10, and 92 to 99 stay empty.
            for (int k = 0; k < 11 && membership < 2000; ++k) {
                // Spreads the picks over 2,000 recipe ids, so some are not among the 1,000
                // favorites. Collection 60 starts at 2220 % 2000, recipe-0220. Within one
                // collection the steps of 101 reach at most 1,010, so no recipe comes up twice.
                const QString recipe = recipeId((c * 37 + k * 101) % 2000);
                // An operation is queued, and the count raised, only when a row was really
                // inserted, which keeps memberships and queued operations equal in number.
                if (tx.insert(RecipeCollectionItemsCompanion{.accountScope = scope,
                                                             .collectionId = collectionId,
                                                             .recipeId = recipe,
                                                             .addedAtUtc = t0,
                                                             .updatedAtUtc = t0},
                              InsertMode::OrIgnore)
                    == 1) {
                    queueMembership(collectionId, recipe, membership++);
                }
            }
        }
    };
    finish(database.transaction(std::move(work)));
}

void BM_FavoriteToggleToWatchedSet(benchmark::State &state)
{
    QTemporaryDir folder(benchFolder() + QStringLiteral("/pyrello-favorites-XXXXXX"));
    Stores stores(folder.path());
    FavoritesViewModel viewModel(stores.favorites, std::make_shared<DisabledFavoriteSyncService>(),
                                 stores.accountScope(std::make_shared<DisabledAuthGateway>()), stores.favorites,
                                 stores.collections);
    finish(viewModel.initialize());
    for (int i = 0; i < 30; ++i) {
        // The wrapper turns the toggle into a plain QCoro::Task<> and drops any result. It
        // captures nothing and takes the id by value, so the coroutine holds its own copy across
        // suspension.
        finish([](FavoritesViewModel &vm, QString id) -> QCoro::Task<> { co_await vm.toggle(id); }(viewModel, recipeId(i)));
    }

    // A watcher of its own, as a screen would have.
    QObject watcher;
    QSet<QString> watched;
    QEventLoop *waiting = nullptr;
    std::function<bool()> arrived;
    Subscription subscription = stores.favorites->watchFavoriteRecipeIds(
        &watcher,
        [&](QSet<QString> ids) {
            watched = std::move(ids);
            // `waiting` is tested first because a delivery can come before the first iteration,
            // when `arrived` is still empty and calling it would throw.
            if (waiting && arrived()) {
                waiting->quit();
            }
        },
        {});

    const QString recipe = QStringLiteral("toggled-recipe");
    for (auto _ : state) {
        const bool favorite = !viewModel.isFavorite(recipe);
        // Refers to this iteration's `favorite`, so it must not be called once the iteration is
        // over; `waiting` is null outside the wait below, which keeps the callback from doing so.
        arrived = [&] { return watched.contains(recipe) == favorite; };
        QElapsedTimer timer;
        timer.start();
        // The task is kept instead of awaited here, since the clock has to stop when the watched
        // set shows the change, not when the whole toggle is done.
        auto toggle = viewModel.toggle(recipe);
        // The set may already have arrived during the call; entering the loop then would wait for
        // a delivery that has passed.
        if (!arrived()) {
            QEventLoop loop;
            waiting = &loop;
            loop.exec();
            // Cleared before the loop is destroyed, so a later delivery cannot quit a loop that no
            // longer exists.
            waiting = nullptr;
        }
        // The library expects seconds: 2,400,000 ns becomes 0.0024 and is printed as 2.4 ms.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // The toggle's tail (collection write, reload) ends before the next one.
        finish(std::move(toggle));
        auto idle = [](SqlExecutor &) {};
        finish(stores.database->read(std::move(idle)));
    }
    viewModel.dispose();
}
BENCHMARK(BM_FavoriteToggleToWatchedSet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// Shared by both sign-in benchmarks, so they switch to the same scope key.
const AuthSession account{QStringLiteral("https://id.example"), QStringLiteral("ada"), std::nullopt, std::nullopt};

void BM_SignInThroughTheFavoritesViewModel(benchmark::State &state)
{
    for (auto _ : state) {
        // A switch moves the rows out of the anonymous scope, so every iteration needs a newly
        // filled database. Filling and initialising happen before the timer starts.
        QTemporaryDir folder(benchFolder() + QStringLiteral("/pyrello-switch-XXXXXX"));
        Stores stores(folder.path());
        fillAnonymousScope(*stores.database);
        auto gateway = std::make_shared<FakeAuthGateway>();
        FavoritesViewModel viewModel(stores.favorites, std::make_shared<DisabledFavoriteSyncService>(),
                                     stores.accountScope(gateway), stores.favorites, stores.collections);
        finish(viewModel.initialize());
        const QString scope = account.accountScopeKey();

        QElapsedTimer timer;
        timer.start();
        gateway->setSession(account);
        // Both parts are needed: the anonymous scope also holds 1,000 favorites, so the count
        // alone could be true before the switch. The time ends at the `changed` signal that finds
        // both true.
        waitFor(&viewModel, &FavoritesViewModel::changed, [&] {
            return stores.collections->activeAccountScope() == scope && viewModel.favoriteIds().size() == 1000;
        });
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        viewModel.dispose();
        // Closes the database before the temporary folder, declared first and so destroyed last,
        // removes the file.
        finish(stores.database->close());
    }
}
BENCHMARK(BM_SignInThroughTheFavoritesViewModel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Has no gateway, coordinator or view model, so its distance from the benchmark above shows what
// those layers add. The second store starts only after the first has finished.
void BM_SignInThroughTheStores(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir folder(benchFolder() + QStringLiteral("/pyrello-switch-XXXXXX"));
        Stores stores(folder.path());
        fillAnonymousScope(*stores.database);
        const QString scope = account.accountScopeKey();

        QElapsedTimer timer;
        timer.start();
        finish(stores.favorites->activateAccountScope(scope));
        finish(stores.collections->activateAccountScope(scope));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        finish(stores.database->close());
    }
}
// The count is fixed because the library would otherwise pick it from the reported time alone,
// without regard to the much longer untimed filling.
BENCHMARK(BM_SignInThroughTheStores)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    // Must exist before a benchmark runs, as the event loops need an application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
