/*
 * Supplies the factory for the shopping list store; database and clock are looked up when it runs,
 * so they may be registered after this call.
 */
#include "data/stores/shopping_list_registration.h"

#include "core/clock.h"
#include "core/registry.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_shopping_list_repository.h"

void registerShoppingList(Registry &registry)
{
    registry.lazy<ShoppingListRepository>(BuildWhen::FirstLookup, [](Registry &r) {
        return std::make_shared<SqliteShoppingListRepository>(r.get<PyrelloDatabase>(), r.get<Clock>());
    });
}
