#pragma once

#include "core/registry.h"

#include <functional>
#include <memory>

class AccountScopedStore;

// The AccountScopeCoordinator, built on first lookup: it follows the
// AuthGateway and switches the favorites store, then the collections store,
// then every store added with addAccountScopedStore. Stands after the gateway's
// and every scoped store's registration, as its factory looks them up.
void registerAccountScope(Registry &registry);

// Adds a store to the coordinator's switch order, after those added before it:
// the one call a feature's registration makes for a store that keeps rows per
// account scope, e.g. addAccountScopedStore<GrillEventRepository>(registry),
// before registerAccountScope runs.
void addAccountScopedStore(Registry &registry, std::function<std::shared_ptr<AccountScopedStore>(Registry &)> store);

template<class Store>
void addAccountScopedStore(Registry &registry)
{
    addAccountScopedStore(registry, [](Registry &r) -> std::shared_ptr<AccountScopedStore> { return r.get<Store>(); });
}
