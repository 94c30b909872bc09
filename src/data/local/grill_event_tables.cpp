/*
 * Supplies the SQL side of the grill event tables: names, key columns, constraints and the parent
 * table. Seven of the children reference grill_events directly; zone targets reference
 * grill_event_grills, so deleting an event removes its grills and, through them, their targets.
 * The parent appears twice, in the foreign key text and as the last argument, and both have to
 * agree. The foreign keys are not deferred, so an event row has to be written before its children
 * and a grill before its zone targets. SQLite applies them only on a connection where foreign key
 * enforcement is on.
 */
#include "data/local/grill_event_tables.h"

// One table constraint, shared by the direct children of grill_events. The two literals are joined
// by the compiler, so the space after DELETE is needed; without it the SQL would read
// DELETECASCADE. The referenced pair has to stay the parent's key, as SQLite accepts only a
// primary key or unique columns there. Replacing an event with INSERT OR REPLACE deletes the old
// row first and so cascades to its children; an UPDATE or upsert keeps them.
#define PYRELLO_EVENT_REFERENCE_                                                                        \
    "FOREIGN KEY (account_scope, event_id) REFERENCES grill_events (account_scope, event_id) ON DELETE " \
    "CASCADE"

// A capacity of 0 or 5 is refused, while a NULL preparation_capacity passes. server_version starts
// at 1, yet a queued upsert below may carry expected_version 0; a queued delete needs at least 1
// and no snapshot.
PYRELLO_TABLE_SPEC(GrillEventsTable, TableId::GrillEvents, "grill_events", ("account_scope", "event_id"),
                   ("CHECK (cooking_capacity >= 1 AND cooking_capacity <= 4)",
                    "CHECK (preparation_capacity IS NULL OR (preparation_capacity >= 1 AND preparation_capacity <= 4))",
                    "CHECK ((grill_profile_id IS NULL AND grill_name_snapshot IS NULL) OR (length(grill_profile_id) "
                    "BETWEEN 1 AND 64 AND length(grill_name_snapshot) BETWEEN 1 AND 60))",
                    "CHECK (updated_at_utc >= created_at_utc)", "CHECK (server_version IS NULL OR server_version >= 1)"),
                   std::nullopt)
PYRELLO_TABLE_SPEC(GrillEventItemsTable, TableId::GrillEventItems, "grill_event_items",
                   ("account_scope", "event_id", "recipe_id"), (PYRELLO_EVENT_REFERENCE_), TableId::GrillEvents)
PYRELLO_TABLE_SPEC(GrillEventPreparationStationsTable, TableId::GrillEventPreparationStations,
                   "grill_event_preparation_stations", ("account_scope", "event_id", "lane_number"),
                   (PYRELLO_EVENT_REFERENCE_, "UNIQUE (account_scope, event_id, name_snapshot COLLATE NOCASE)",
                    "CHECK (lane_number BETWEEN 1 AND 4)"),
                   TableId::GrillEvents)
PYRELLO_TABLE_SPEC(GrillEventGrillsTable, TableId::GrillEventGrills, "grill_event_grills",
                   ("account_scope", "event_id", "position"),
                   (PYRELLO_EVENT_REFERENCE_, "UNIQUE (account_scope, event_id, grill_profile_id)",
                    "CHECK (position >= 0 AND position < 4)", "CHECK (cooking_zones BETWEEN 1 AND 4)",
                    "CHECK (heating_minutes IS NULL OR heating_minutes BETWEEN 0 AND 1440)",
                    "CHECK (target_temperature_celsius IS NULL OR target_temperature_celsius BETWEEN 40 AND 600)"),
                   TableId::GrillEvents)
PYRELLO_TABLE_SPEC(GrillEventGrillZoneTargetsTable, TableId::GrillEventGrillZoneTargets,
                   "grill_event_grill_zone_targets", ("account_scope", "event_id", "grill_profile_id", "zone_number"),
                   ("FOREIGN KEY (account_scope, event_id, grill_profile_id) REFERENCES grill_event_grills "
                    "(account_scope, event_id, grill_profile_id) ON DELETE CASCADE",
                    "CHECK (zone_number BETWEEN 1 AND 4)", "CHECK (target_temperature_celsius BETWEEN 40 AND 600)"),
                   TableId::GrillEventGrills)
PYRELLO_TABLE_SPEC(GrillEventRecipeAssignmentsTable, TableId::GrillEventRecipeAssignments,
                   "grill_event_recipe_assignments", ("account_scope", "event_id", "recipe_id"),
                   (PYRELLO_EVENT_REFERENCE_,
                    "CHECK (grill_zone_number IS NULL OR grill_zone_number BETWEEN 1 AND 4)"),
                   TableId::GrillEvents)
PYRELLO_TABLE_SPEC(GrillEventStepChecksTable, TableId::GrillEventStepChecks, "grill_event_step_checks",
                   ("account_scope", "event_id", "step_key"), (PYRELLO_EVENT_REFERENCE_), TableId::GrillEvents)
PYRELLO_TABLE_SPEC(PendingGrillEventOperationsTable, TableId::PendingGrillEventOperations,
                   "pending_grill_event_operations", (),
                   (PYRELLO_EVENT_REFERENCE_, "UNIQUE (account_scope, event_id)",
                    "CHECK (kind IN ('upsertEvent', 'deleteEvent'))", "CHECK (expected_version >= 0)",
                    "CHECK ((kind = 'upsertEvent' AND snapshot_json IS NOT NULL) OR (kind = 'deleteEvent' AND "
                    "snapshot_json IS NULL AND expected_version >= 1))",
                    "CHECK (attempt_count >= 0)"),
                   TableId::GrillEvents)
PYRELLO_TABLE_SPEC(GrillEventConflictsTable, TableId::GrillEventConflicts, "grill_event_conflicts",
                   ("account_scope", "event_id"),
                   (PYRELLO_EVENT_REFERENCE_, "CHECK (remote_version >= 1)",
                    "CHECK ((remote_deleted = 1 AND remote_snapshot_json IS NULL) OR (remote_deleted = 0 AND "
                    "remote_snapshot_json IS NOT NULL))"),
                   TableId::GrillEvents)
