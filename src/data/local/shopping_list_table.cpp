/*
 * Specifies shopping_list_items, where a recipe_id and normalized_key pair may occur once.
 */
#include "data/local/shopping_list_table.h"

PYRELLO_TABLE_SPEC(ShoppingListItemsTable, TableId::ShoppingListItems, "shopping_list_items", ("item_id"),
                   ("UNIQUE (recipe_id, normalized_key)"), std::nullopt)
