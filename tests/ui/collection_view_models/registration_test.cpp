/*
 * Checks that the registrations work together: a registry is given a clock, an id source, a
 * database and a disabled sign-in, the register functions add the rest, and building the first
 * display must be enough to load the collections. Disposing the registry must then dispose both
 * view models.
 */
#include "ui/collection/view_models/collection_view_model_registration.h"

#include "core/registry.h"
#include "data/services/account_scope/account_scope_registration.h"
#include "data/services/auth/auth_configuration.h"
#include "data/services/sync/sync_service_registration.h"
#include "data/stores/favorite_store_registration.h"
#include "ui/collection/view_models/favorites_view_model.h"
#include "ui/collection/view_models/recipe_collections_view_model.h"
#include "view_model_test_support.h"

namespace {

using RegistrationTest = ViewModelTest;

TEST_F(RegistrationTest, TheFirstDisplayBuildsBothViewModelsOverOneStoreEach)
{
    Registry registry;
    registry.value<Clock>(std::make_shared<SystemClock>());
    registry.value<UuidSource>(std::make_shared<RandomUuidSource>());
    registry.value<PyrelloDatabase>(database());
    registry.value<AuthGateway>(std::make_shared<DisabledAuthGateway>());
    registerFavoriteStores(registry);
    registerAccountScope(registry);
    registerSyncServices(registry, AuthConfiguration::fromSettings({}, {}, {}));
    registerCollectionViewModels(registry);

    registry.buildFirstDisplay();
    auto favorites = registry.get<FavoritesViewModel>();
    auto collections = registry.get<RecipeCollectionsViewModel>();
    // The test never calls initialize() itself, so this wait succeeds only if building the first
    // display set the loading going.
    ASSERT_TRUE(settleUntil([&] { return collections->collections().size() == 1; }));

    SqliteFavoriteRepository *store = registry.get<SqliteFavoriteRepository>().get();
    // The cast leads each interface pointer back to the concrete object, so that addresses can be
    // compared; a second store instance would differ.
    EXPECT_EQ(dynamic_cast<SqliteFavoriteRepository *>(registry.get<FavoriteRepository>().get()), store);
    EXPECT_EQ(dynamic_cast<SqliteFavoriteRepository *>(registry.get<DeviceIdentityRepository>().get()), store);
    EXPECT_EQ(favorites->status(), FavoriteSyncStatus::Disabled);
    EXPECT_TRUE(collections->selectedCollection()->isDefault);

    // The shared pointers held here keep both models alive beyond the registry's disposal, so they
    // can still be asked about it.
    runTask(registry.dispose());
    EXPECT_TRUE(favorites->isDisposed());
    EXPECT_TRUE(collections->isDisposed());
}

} // namespace
