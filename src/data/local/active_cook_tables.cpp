/*
 * Gives the running cook's tables their keys and CHECK rules. A second sample of one channel in
 * the same bucket collides with the first.
 */
#include "data/local/active_cook_tables.h"

// The fixed key allows one row at most. The probe history flag and its time must be set in one
// UPDATE: 1 with NULL fails, and so does 0 with a time.
PYRELLO_TABLE_SPEC(ActiveCookSessionsTable, TableId::ActiveCookSessions, "active_cook_sessions", ("singleton_id"),
                   ("CHECK (singleton_id = 1)", "CHECK (current_step_index >= 0)",
                    "CHECK ((persist_probe_history = 0 AND probe_history_enabled_at_utc IS NULL) OR "
                    "(persist_probe_history = 1 AND probe_history_enabled_at_utc IS NOT NULL))"),
                   std::nullopt)
PYRELLO_TABLE_SPEC(ActiveCookTimersTable, TableId::ActiveCookTimers, "active_cook_timers", ("timer_id"),
                   ("CHECK (duration_seconds >= 1 AND duration_seconds <= 86400)", "CHECK (step_index >= 0)"),
                   std::nullopt)
PYRELLO_TABLE_SPEC(ActiveCookProbeSamplesTable, TableId::ActiveCookProbeSamples, "active_cook_probe_samples",
                   ("session_id", "channel_key_hash", "sample_bucket_utc"), (), std::nullopt)
