/*
 * Gives the four tables declared in the header their SQL names, composite or single keys and
 * table-wide CHECKs; std::nullopt stands in the last place because none of them has a foreign key.
 */
#include "data/local/favorite_tables.h"

PYRELLO_TABLE_SPEC(FavoriteStatesTable, TableId::FavoriteStates, "favorite_states", ("account_scope", "recipe_id"),
                   (), std::nullopt)
PYRELLO_TABLE_SPEC(PendingFavoriteOperationsTable, TableId::PendingFavoriteOperations, "pending_favorite_operations",
                   (), (), std::nullopt)
PYRELLO_TABLE_SPEC(AppMetadataTable, TableId::AppMetadata, "app_metadata", ("account_scope", "key"), (), std::nullopt)
PYRELLO_TABLE_SPEC(AppPreferencesEntriesTable, TableId::AppPreferences, "app_preferences", ("singleton_id"),
                   ("CHECK (singleton_id = 1)", "CHECK (theme_mode IN ('system', 'light', 'dark'))"), std::nullopt)
