/*
 * Holds singleton_id to 1, the basis of the one-row table.
 */
#include "data/local/media_manifest_table.h"

PYRELLO_TABLE_SPEC(RecipeMediaManifestsTable, TableId::RecipeMediaManifests, "recipe_media_manifests",
                   ("singleton_id"), ("CHECK (singleton_id = 1)"), std::nullopt)
