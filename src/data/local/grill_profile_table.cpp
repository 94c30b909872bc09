/*
 * Gives grill_profiles its CHECK constraints, so SQLite itself refuses an unlisted grill type or a
 * zone count outside 1 to 4.
 */
#include "data/local/grill_profile_table.h"

PYRELLO_TABLE_SPEC(GrillProfilesTable, TableId::GrillProfiles, "grill_profiles", ("grill_id"),
                   ("CHECK (grill_type IN ('charcoal', 'gas', 'kamado', 'pelletSmoker', 'offsetSmoker', 'electric', "
                    "'plancha', 'pizzaOven', 'openFire', 'other'))",
                    "CHECK (cooking_zones BETWEEN 1 AND 4)"),
                   std::nullopt)
