/*
 * Keys the checklist by recipe and item, so each item has at most one row per recipe.
 */
#include "data/local/cook_preflight_table.h"

// A new checklist item must be added to this list, or its insert fails.
PYRELLO_TABLE_SPEC(CookPreflightChecksTable, TableId::CookPreflightChecks, "cook_preflight_checks",
                   ("recipe_id", "item_key"),
                   ("CHECK (item_key IN ('safe-grill-area', 'extinguishing-ready', 'ingredients-and-tools-ready', "
                    "'clean-hands-and-surfaces', 'raw-and-ready-separated'))"),
                   std::nullopt)
