/*
 * Gives the cook log tables their keys and CHECK rules, with samples and photos tied to
 * cook_log_entries. Sample temperatures run from -50000 to 350000 thousandths of a degree, so -50
 * and 350 °C both still pass.
 */
#include "data/local/cook_log_tables.h"

// A cook may complete at the very time it started. A missing rating passes, but 0 does not.
PYRELLO_TABLE_SPEC(CookLogEntriesTable, TableId::CookLogEntries, "cook_log_entries", ("log_id"),
                   ("CHECK (completed_step_index >= 0)", "CHECK (completed_at_utc >= started_at_utc)",
                    "CHECK (rating IS NULL OR (rating >= 1 AND rating <= 5))"),
                   std::nullopt)
PYRELLO_TABLE_SPEC(CookLogProbeSamplesTable, TableId::CookLogProbeSamples, "cook_log_probe_samples",
                   ("log_id", "channel_key_hash", "sample_bucket_utc"),
                   ("CHECK (transport IN ('manual', 'bluetooth', 'cloud', 'simulator'))",
                    "CHECK (kind IN ('foodCore', 'ambient', 'unknown'))",
                    "CHECK (temperature_milli_celsius BETWEEN -50000 AND 350000)"),
                   TableId::CookLogEntries)
PYRELLO_TABLE_SPEC(CookLogPhotosTable, TableId::CookLogPhotos, "cook_log_photos", ("photo_id"),
                   ("CHECK (byte_length >= 1)", "CHECK (width >= 1)", "CHECK (height >= 1)"), TableId::CookLogEntries)
