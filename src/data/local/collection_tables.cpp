/*
 * Keys collections and their items within an account scope; the operation queue names no key here
 * because its column list already holds one.
 */
#include "data/local/collection_tables.h"

// Two accounts may hold the same collection_id, since only the pair must be unique.
PYRELLO_TABLE_SPEC(RecipeCollectionsTable, TableId::RecipeCollections, "recipe_collections",
                   ("account_scope", "collection_id"), (), std::nullopt)
PYRELLO_TABLE_SPEC(RecipeCollectionItemsTable, TableId::RecipeCollectionItems, "recipe_collection_items",
                   ("account_scope", "collection_id", "recipe_id"), (), std::nullopt)
PYRELLO_TABLE_SPEC(PendingRecipeCollectionOperationsTable, TableId::PendingRecipeCollectionOperations,
                   "pending_recipe_collection_operations", (), (), std::nullopt)
