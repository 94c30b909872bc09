#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <vector>

class AuthGateway;
class FavoriteSyncService;
class GrillEventSyncService;
class ProfileSyncService;
class RecipeCollectionSyncService;

// How one background sync run ended.
enum class BackgroundSyncOutcome { Completed, Disabled, SignedOut, UserActionRequired, RetryRequested, Failed };

// What a background run works with; it owns none of it.
struct BackgroundSyncExecutorDeps
{
    AuthGateway *gateway = nullptr;
    // Each store's switch to the account scope, in the order they switch:
    // favorites, collections, grill events, grill event progress.
    std::vector<std::function<QCoro::Task<>(QString)>> activateAccountScope;
    FavoriteSyncService *favorites = nullptr;
    RecipeCollectionSyncService *collections = nullptr;
    ProfileSyncService *profile = nullptr;
    GrillEventSyncService *grillEvents = nullptr;
};

// Runs every area's sync once, one after another, for the signed-in account,
// and tells how it went; no failure escapes.
class BackgroundSyncExecutor
{
public:
    explicit BackgroundSyncExecutor(BackgroundSyncExecutorDeps deps);

    QCoro::Task<BackgroundSyncOutcome> run();

    // The outcome a failure of a run stands for.
    static BackgroundSyncOutcome outcomeOf(std::exception_ptr failure);

private:
    QCoro::Task<BackgroundSyncOutcome> runSyncs();

    BackgroundSyncExecutorDeps _deps;
};
