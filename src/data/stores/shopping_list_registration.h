#pragma once

class Registry;

// Registers SqliteShoppingListRepository, over the registered PyrelloDatabase
// and Clock, as ShoppingListRepository, built on first lookup.
void registerShoppingList(Registry &registry);
