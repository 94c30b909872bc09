#include "app/background_sync_task.h"

#include "core/async.h"
#include "core/clock.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_favorite_repository.h"
#include "data/repositories/sqlite_grill_event_progress_repository.h"
#include "data/repositories/sqlite_grill_event_repository.h"
#include "data/repositories/sqlite_recipe_collection_repository.h"
#include "data/repositories/sqlite_user_profile_repository.h"
#include "data/services/auth/auth_configuration.h"
#include "data/services/auth/oidc/keyring_oidc_managers.h"
#include "data/services/auth/oidc_auth_gateway.h"
#include "data/services/profile/http_profile_api.h"
#include "data/services/profile/profile_sync_coordinator.h"
#include "data/services/sync/favorite_sync_coordinator.h"
#include "data/services/sync/grill_event_sync_coordinator.h"
#include "data/services/sync/http/http_favorite_sync_api.h"
#include "data/services/sync/http/http_grill_event_sync_api.h"
#include "data/services/sync/http/http_recipe_collection_sync_api.h"
#include "data/services/sync/http/sync_client_factory.h"
#include "data/services/sync/http/sync_request_discipline.h"
#include "data/services/sync/recipe_collection_sync_coordinator.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

#ifndef PYRELLO_APP_ID
#define PYRELLO_APP_ID "io.pyrello.Pyrello"
#endif

namespace {

constexpr const char *optionName = "--background-sync";

// What one run builds, released in reverse dependency order.
struct BackgroundSyncStack
{
    std::shared_ptr<PyrelloDatabase> database;
    std::shared_ptr<SqliteFavoriteRepository> favoritesStore;
    std::shared_ptr<SqliteRecipeCollectionRepository> collectionsStore;
    std::shared_ptr<SqliteGrillEventRepository> grillEventStore;
    std::shared_ptr<SqliteGrillEventProgressRepository> progressStore;
    std::shared_ptr<AuthGateway> gateway;
    std::shared_ptr<FavoriteSyncService> favoritesSync;
    std::shared_ptr<RecipeCollectionSyncService> collectionsSync;
    std::shared_ptr<ProfileSyncService> profileSync;
    std::shared_ptr<GrillEventSyncService> grillEventSync;
};

std::shared_ptr<AuthGateway> makeGateway(const AuthConfiguration &configuration, std::shared_ptr<Clock> clock)
{
    return OidcAuthGateway::fromConfiguration(configuration, keyringOidcManagers(std::move(clock)));
}

void build(BackgroundSyncStack &stack, const AuthConfiguration &configuration)
{
    const auto clock = std::make_shared<SystemClock>();
    const auto ids = std::make_shared<RandomUuidSource>();
    stack.database = std::make_shared<PyrelloDatabase>();
    stack.favoritesStore = std::make_shared<SqliteFavoriteRepository>(stack.database, clock, ids);
    stack.collectionsStore = std::make_shared<SqliteRecipeCollectionRepository>(stack.database, clock, ids);
    stack.grillEventStore = std::make_shared<SqliteGrillEventRepository>(stack.database, clock, ids);
    stack.progressStore = std::make_shared<SqliteGrillEventProgressRepository>(stack.database);
    stack.gateway = makeGateway(configuration, clock);
    AuthGateway &gateway = *stack.gateway;
    const QUrl api = configuration.apiBaseUrl();
    stack.favoritesSync = std::make_shared<FavoriteSyncCoordinator>(
        stack.favoritesStore, makeSyncClient<HttpFavoriteSyncApi>(api, gateway), ids, currentSyncPlatform());
    stack.collectionsSync = std::make_shared<RecipeCollectionSyncCoordinator>(
        stack.collectionsStore, stack.favoritesStore, makeSyncClient<HttpRecipeCollectionSyncApi>(api, gateway), ids,
        currentSyncPlatform());
    stack.profileSync = std::make_shared<ProfileSyncCoordinator>(
        std::make_shared<SqliteUserProfileRepository>(stack.database), makeSyncClient<HttpProfileApi>(api, gateway));
    stack.grillEventSync = std::make_shared<GrillEventSyncCoordinator>(
        stack.grillEventStore, stack.favoritesStore, makeSyncClient<HttpGrillEventSyncApi>(api, gateway), ids,
        currentSyncPlatform());
}

QCoro::Task<> release(BackgroundSyncStack &stack)
{
    if (stack.grillEventSync) {
        co_await awaitQuietly(stack.grillEventSync->dispose());
    }
    if (stack.collectionsSync) {
        co_await awaitQuietly(stack.collectionsSync->dispose());
    }
    if (stack.profileSync) {
        co_await awaitQuietly(stack.profileSync->dispose());
    }
    if (stack.favoritesSync) {
        co_await awaitQuietly(stack.favoritesSync->dispose());
    }
    if (stack.gateway) {
        co_await awaitQuietly(stack.gateway->dispose());
    }
    stack.progressStore.reset();
    stack.grillEventStore.reset();
    stack.collectionsStore.reset();
    stack.favoritesStore.reset();
    if (stack.database) {
        co_await awaitQuietly(stack.database->close());
    }
}

QCoro::Task<BackgroundSyncOutcome> buildAndRun(BackgroundSyncStack &stack, const AuthConfiguration &configuration)
{
    build(stack, configuration);
    BackgroundSyncExecutorDeps deps;
    deps.gateway = stack.gateway.get();
    deps.activateAccountScope = {
        [store = stack.favoritesStore](QString scope) { return store->activateAccountScope(scope); },
        [store = stack.collectionsStore](QString scope) { return store->activateAccountScope(scope); },
        [store = stack.grillEventStore](QString scope) { return store->activateAccountScope(scope); },
        [store = stack.progressStore](QString scope) -> QCoro::Task<> {
            store->activateAccountScope(scope);
            co_return;
        },
    };
    deps.favorites = stack.favoritesSync.get();
    deps.collections = stack.collectionsSync.get();
    deps.profile = stack.profileSync.get();
    deps.grillEvents = stack.grillEventSync.get();
    BackgroundSyncExecutor executor(std::move(deps));
    co_return co_await executor.run();
}

} // namespace

QCoro::Task<BackgroundSyncOutcome> runConfiguredBackgroundSync()
{
    const AuthConfiguration configuration = AuthConfiguration::fromEnvironment();
    if (!configuration.isConfigured()) {
        co_return BackgroundSyncOutcome::Disabled;
    }
    BackgroundSyncStack stack;
    BackgroundSyncOutcome outcome = BackgroundSyncOutcome::Failed;
    try {
        outcome = co_await buildAndRun(stack, configuration);
    } catch (...) {
        outcome = BackgroundSyncOutcome::Failed;
    }
    co_await release(stack);
    co_return outcome;
}

bool isBackgroundSyncTaskName(const QString &taskName)
{
    return taskName == QLatin1String("pyrello.background-sync")
        || taskName == QLatin1String(PYRELLO_APP_ID ".background-sync") || taskName == QLatin1String("iOSPerformFetch");
}

std::function<QCoro::Task<bool>(QString)> backgroundSyncCallbackDispatcher(BackgroundSyncRun run)
{
    return [run = std::move(run)](QString taskName) -> QCoro::Task<bool> {
        if (!isBackgroundSyncTaskName(taskName)) {
            co_return true;
        }
        const BackgroundSyncOutcome outcome = co_await run();
        if (outcome == BackgroundSyncOutcome::Failed) {
            throw BackgroundSyncTaskFailed();
        }
        co_return outcome != BackgroundSyncOutcome::RetryRequested;
    };
}

namespace background_sync_process {

bool isRequested(int argc, char **argv)
{
    return argc >= 2 && std::strcmp(argv[1], optionName) == 0;
}

int run(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Pyrello"));
    QCoreApplication::setOrganizationName(QStringLiteral("Pyrello"));
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: pyrello --background-sync <task>\n");
        return 2;
    }
    const QString taskName = QString::fromLocal8Bit(argv[2]);
    try {
        return runToEnd(backgroundSyncCallbackDispatcher()(taskName)) ? exitDone : exitRetry;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return exitFailed;
    }
}

} // namespace background_sync_process
