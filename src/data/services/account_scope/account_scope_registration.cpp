#include "data/services/account_scope/account_scope_registration.h"

#include "core/registry.h"
#include "data/repositories/favorite_repository.h"
#include "data/repositories/recipe_collection_repository.h"
#include "data/services/account_scope/account_scope_coordinator.h"
#include "data/services/auth/auth_gateway.h"

#include <vector>

namespace {

// The stores added with addAccountScopedStore, in the order they switch.
struct AccountScopedStoreOrder
{
    std::vector<std::function<std::shared_ptr<AccountScopedStore>(Registry &)>> stores;
};

std::shared_ptr<AccountScopedStoreOrder> storeOrderOf(Registry &registry)
{
    if (auto order = registry.find<AccountScopedStoreOrder>()) {
        return order;
    }
    auto order = std::make_shared<AccountScopedStoreOrder>();
    registry.value<AccountScopedStoreOrder>(order);
    return order;
}

} // namespace

void addAccountScopedStore(Registry &registry, std::function<std::shared_ptr<AccountScopedStore>(Registry &)> store)
{
    storeOrderOf(registry)->stores.push_back(std::move(store));
}

void registerAccountScope(Registry &registry)
{
    auto order = storeOrderOf(registry);
    registry.lazy<AccountScopeCoordinator>(BuildWhen::FirstLookup, [order](Registry &r) {
        // The favorites store switches first: on sign-in its anonymous favorites
        // move into the account before the collections follow; then the stores
        // added by the later features, in the order they were added.
        std::vector<std::shared_ptr<AccountScopedStore>> stores{r.get<FavoriteRepository>(),
                                                                r.get<RecipeCollectionRepository>()};
        for (const auto &store : order->stores) {
            stores.push_back(store(r));
        }
        auto coordinator = std::make_shared<AccountScopeCoordinator>(r.get<AuthGateway>(), std::move(stores));
        coordinator->start();
        return coordinator;
    });
}
