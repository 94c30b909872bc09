#pragma once

class Registry;

// Registers the shopping list screen at "/planner/shopping" over the
// registered ShoppingListRepository (registerShoppingList first).
void registerShoppingListScreen(Registry &registry);
