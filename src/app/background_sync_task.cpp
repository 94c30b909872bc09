#include "app/background_sync_task.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/registry.h"
#include "data/local/app_run_lock.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/grill_event_progress_repository.h"
#include "data/services/account_scope/account_scope_coordinator.h"
#include "data/services/account_scope/account_scope_registration.h"
#include "data/services/auth/auth_configuration.h"
#include "data/services/auth/auth_registration.h"
#include "data/services/auth/oidc/keyring_oidc_managers.h"
#include "data/services/http/network_module_sync_transport.h"
#include "data/services/profile/profile_registration.h"
#include "data/services/profile/profile_sync_step.h"
#include "data/services/sync/favorite_sync_service.h"
#include "data/services/sync/grill_event_sync_service.h"
#include "data/services/sync/recipe_collection_sync_service.h"
#include "data/services/sync/sync_service_registration.h"
#include "data/stores/favorite_store_registration.h"
#include "data/stores/grill_event_store_registration.h"
#include "data/stores/timing_store_registration.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

#ifndef PYRELLO_APP_ID
#define PYRELLO_APP_ID "io.pyrello.Pyrello"
#endif

namespace {

constexpr const char *optionName = "--background-sync";

constexpr std::chrono::seconds longestRequestWindow{300};

// What one run needs, registered as the app's composition registers it (see
// CompositionRoot::start), each line after what it builds on. Nothing is built
// before its first lookup; the registry's disposal releases what was built,
// latest first, and closes the database last.
void registerBackgroundSync(Registry &registry, const AuthConfiguration &configuration)
{
    registry.value<Clock>(std::make_shared<SystemClock>());
    registry.value<UuidSource>(std::make_shared<RandomUuidSource>());
    // This run's own database object, beside a running app's.
    registry.value<PyrelloDatabase>(std::make_shared<PyrelloDatabase>(),
                                    [](PyrelloDatabase &opened) { return opened.close(); });
    registerTimingStores(registry); // the day progress, which follows the account after the grill events
    registerFavoriteStores(registry);
    registerGrillEventStore(registry);
    registerAuth(registry, configuration, keyringOidcManagers(registry.get<Clock>()));
    registerAccountScope(registry);
    registerProfile(registry, configuration);
    registerSyncServices(registry, configuration);
}

// The coordinator, built once the gateway has restored the session, switches
// the scoped stores to it; a failed switch fails the run.
QCoro::Task<> enterSessionScope(std::shared_ptr<AccountScopeCoordinator> coordinator)
{
    co_await coordinator->settled();
    if (const std::exception_ptr failure = coordinator->lastFailure()) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> enterProgressScope(std::shared_ptr<AccountScopedGrillEventProgressRepository> progress, QString scope)
{
    progress->activateAccountScope(scope);
    co_return;
}

QCoro::Task<BackgroundSyncOutcome> registerAndRun(Registry &registry, const AuthConfiguration &configuration)
{
    registerBackgroundSync(registry, configuration);
    BackgroundSyncExecutorDeps deps;
    deps.gateway = registry.get<AuthGateway>().get();
    deps.activateAccountScope = {
        [&registry](QString) { return enterSessionScope(registry.get<AccountScopeCoordinator>()); },
        // As the grill event sync lifecycle moves it in the app.
        [&registry](QString scope) {
            return enterProgressScope(registry.get<AccountScopedGrillEventProgressRepository>(), std::move(scope));
        },
    };
    deps.favorites = registry.get<FavoriteSyncService>().get();
    deps.collections = registry.get<RecipeCollectionSyncService>().get();
    // The profile's push and then the server's profile read, as the app's passes do.
    deps.profile = registry.get<ProfileSyncStep>().get();
    deps.grillEvents = registry.get<GrillEventSyncService>().get();
    BackgroundSyncExecutor executor(std::move(deps));
    co_return co_await executor.run();
}

} // namespace

std::chrono::seconds backgroundSyncRequestWindow()
{
    bool given = false;
    const int seconds = qEnvironmentVariableIntValue("PYRELLO_BACKGROUND_SYNC_SECONDS", &given);
    if (given && seconds > 0 && seconds < longestRequestWindow.count()) {
        return std::chrono::seconds(seconds);
    }
    return longestRequestWindow;
}

QCoro::Task<BackgroundSyncOutcome> runConfiguredBackgroundSync()
{
    const AuthConfiguration configuration = AuthConfiguration::fromEnvironment();
    if (!configuration.isConfigured()) {
        co_return BackgroundSyncOutcome::Disabled;
    }
    if (AppRunLock::isHeldOn(PyrelloDatabase::defaultFilePath())) {
        // The running app syncs on its own; this run opens nothing and comes again later.
        co_return BackgroundSyncOutcome::RetryRequested;
    }
    NetworkModuleSyncTransport::endEveryRequestBy(std::chrono::steady_clock::now() + backgroundSyncRequestWindow());
    Registry registry;
    BackgroundSyncOutcome outcome = BackgroundSyncOutcome::Failed;
    try {
        outcome = co_await registerAndRun(registry, configuration);
    } catch (...) {
        outcome = BackgroundSyncOutcome::Failed;
    }
    co_await awaitQuietly(registry.dispose());
    NetworkModuleSyncTransport::endEveryRequestBy(std::nullopt);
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
    AppRunLock::setGuestProcess(true);
    try {
        return runToEnd(backgroundSyncCallbackDispatcher()(taskName)) ? exitDone : exitRetry;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return exitFailed;
    }
}

} // namespace background_sync_process
