/*
 * Ties the shopping list route to a factory that builds a new ShoppingListScreen over the
 * registered store. The local data status is requested as Optional, and the screen accepts null in
 * its place.
 */
#include "ui/shopping/shopping_registration.h"

#include "core/local_data_status.h"
#include "core/registry.h"
#include "data/repositories/shopping_list_repository.h"
#include "routing/route_paths.h"
#include "routing/screen_registration.h"
#include "ui/shopping/shopping_list_screen.h"

void registerShoppingListScreen(Registry &registry)
{
    registerScreen<ShoppingListRepository, Optional<LocalDataStatus>>(
        registry, routes::shoppingList,
        [](const RouteMatch &, QWidget *parent, std::shared_ptr<ShoppingListRepository> list,
           std::shared_ptr<LocalDataStatus> localData) -> QWidget * {
            return new ShoppingListScreen(std::move(list), std::move(localData), parent);
        });
}
