/*
 * Gives the two account profile tables their ids, SQL names, keys and CHECK rules, with
 * account_scope alone as the key of both.
 */
#include "data/local/account_profile_tables.h"

// Versions start at 1, so 0 is refused, and 'Metric' fails too because SQLite compares text
// case-sensitively by default.
PYRELLO_TABLE_SPEC(CachedAccountProfilesTable, TableId::CachedAccountProfiles, "cached_account_profiles",
                   ("account_scope"),
                   ("CHECK (measurement_system IN ('metric', 'imperial'))", "CHECK (server_version >= 1)"),
                   std::nullopt)
PYRELLO_TABLE_SPEC(PendingAccountProfileUpdatesTable, TableId::PendingAccountProfileUpdates,
                   "pending_account_profile_updates", ("account_scope"),
                   ("CHECK (measurement_system IN ('metric', 'imperial'))", "CHECK (expected_version >= 1)",
                    "CHECK (attempt_count >= 0)"),
                   std::nullopt)
