/*
 * Tells the registry how to build and dispose of the two app-wide view models of the folder
 * feature. Each factory collects its repositories and services from the registry, starts
 * initialize() without waiting for it and hands the view model out at once. Whoever receives one
 * can therefore see it before its first data is read and has to follow its change notifications.
 */
#include "ui/collection/view_models/collection_view_model_registration.h"

#include "core/async.h"
#include "core/local_data_status.h"
#include "core/registry.h"
#include "data/repositories/device_identity_repository.h"
#include "data/repositories/favorite_repository.h"
#include "data/repositories/recipe_collection_repository.h"
#include "data/services/account_scope/account_scope_coordinator.h"
#include "data/services/sync/favorite_sync_service.h"
#include "data/services/sync/recipe_collection_sync_service.h"
#include "ui/collection/view_models/favorites_view_model.h"
#include "ui/collection/view_models/recipe_collections_view_model.h"

void registerCollectionViewModels(Registry &registry)
{
    // Both factories below ask for LocalDataStatus, so the shared one is set up first.
    sharedLocalDataStatus(registry);
    registry.lazy<FavoritesViewModel>(
        BuildWhen::FirstDisplay,
        [](Registry &r) {
            auto viewModel = std::make_shared<FavoritesViewModel>(
                r.get<FavoriteRepository>(), r.get<FavoriteSyncService>(), r.get<AccountScopeCoordinator>(),
                r.get<DeviceIdentityRepository>(), r.get<RecipeCollectionRepository>(), r.get<LocalDataStatus>());
            detach(viewModel->initialize()); // its failures end as its status
            return viewModel;
        },
        [](FavoritesViewModel &viewModel) -> QCoro::Task<> {
            // Other owners, such as a screen, may still hold the shared pointer, so the work is
            // stopped explicitly instead of being left to the destructor.
            viewModel.dispose();
            co_return;
        });
    // The device list's revocation of this installation pauses and renews through it.
    registry.alias<FavoritesDeviceRevocation, FavoritesViewModel>();
    registry.lazy<RecipeCollectionsViewModel>(
        BuildWhen::FirstDisplay,
        [](Registry &r) {
            auto viewModel = std::make_shared<RecipeCollectionsViewModel>(
                r.get<RecipeCollectionRepository>(), r.get<AccountScopeCoordinator>(),
                r.get<RecipeCollectionSyncService>(), r.get<LocalDataStatus>());
            detach(viewModel->initialize()); // its failures end as its error
            return viewModel;
        },
        [](RecipeCollectionsViewModel &viewModel) -> QCoro::Task<> {
            viewModel.dispose();
            co_return;
        });
}
