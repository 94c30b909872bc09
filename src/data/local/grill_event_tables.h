/*
 * Declares the columns of an event, its child rows, its queued change and its conflict as macro
 * lists for PYRELLO_TABLE. Lists that begin with the shared key macro get account_scope and
 * event_id first; the pending operations spell both out, since their own key is local_sequence. A
 * std::optional type marks a column that may be NULL, and the CHECKs in the .cpp test several of
 * these for NULL. Those CHECKs and keys name columns as plain strings, so renaming an SQL column
 * here means changing them too; the compiler does not notice a mismatch.
 */
#pragma once

#include "data/local/table_schema.h"

// The grill event family: grill_events and its children, all keyed by account
// scope and event identifier; every child goes with its event row by ON DELETE CASCADE.

#define PYRELLO_GRILL_EVENT_KEY_COLUMNS(C)                     \
    C(QString, accountScope, "account_scope", column::plain()) \
    C(QString, eventId, "event_id", column::plain())

// grill_events: one row per event and account scope, with its sync state.
#define PYRELLO_GRILL_EVENTS_COLUMNS(C)                                                       \
    PYRELLO_GRILL_EVENT_KEY_COLUMNS(C)                                                        \
    C(QString, name, "name", column::length(1, 60))                                           \
    C(QDateTime, servingAtUtc, "serving_at_utc", column::plain())                             \
    C(qint64, cookingCapacity, "cooking_capacity", column::plain())                           \
    C(std::optional<qint64>, preparationCapacity, "preparation_capacity", column::plain())    \
    C(std::optional<QString>, grillProfileId, "grill_profile_id", column::plain())            \
    C(std::optional<QString>, grillNameSnapshot, "grill_name_snapshot", column::plain())      \
    C(bool, reminderEnabled, "reminder_enabled", column::defaultsTo("0"))                     \
    C(QDateTime, createdAtUtc, "created_at_utc", column::plain())                             \
    C(QDateTime, updatedAtUtc, "updated_at_utc", column::plain())                             \
    C(std::optional<qint64>, serverVersion, "server_version", column::plain())                \
    C(std::optional<QDateTime>, deletedAtUtc, "deleted_at_utc", column::plain())
// A row with deleted_at_utc set still exists, so its children stay until the row itself is
// deleted. A queued 'deleteEvent' depends on that: it references this row and would vanish with it
// by cascade. The optional grill columns get their bounds, 64 and 60 characters, from a CHECK in
// the .cpp, whereas grill_event_grills states the same numbers through column::length; change both
// together. Recipe assignments reference the event and not a grill row, so removing one grill
// drops its zone targets but leaves the assignments that name it.
PYRELLO_TABLE(GrillEventsTable, StoredGrillEvent, GrillEventsCompanion, PYRELLO_GRILL_EVENTS_COLUMNS)

// grill_event_items: the event's recipes.
#define PYRELLO_GRILL_EVENT_ITEMS_COLUMNS(C)                      \
    PYRELLO_GRILL_EVENT_KEY_COLUMNS(C)                            \
    C(QString, recipeId, "recipe_id", column::plain())            \
    C(QDateTime, addedAtUtc, "added_at_utc", column::plain())
PYRELLO_TABLE(GrillEventItemsTable, StoredGrillEventItem, GrillEventItemsCompanion, PYRELLO_GRILL_EVENT_ITEMS_COLUMNS)

// grill_event_preparation_stations: names of the event's preparation lanes.
#define PYRELLO_GRILL_EVENT_PREPARATION_STATIONS_COLUMNS(C)               \
    PYRELLO_GRILL_EVENT_KEY_COLUMNS(C)                                    \
    C(qint64, laneNumber, "lane_number", column::plain())                 \
    C(QString, nameSnapshot, "name_snapshot", column::length(1, 40))
PYRELLO_TABLE(GrillEventPreparationStationsTable, StoredGrillEventPreparationStation,
              GrillEventPreparationStationsCompanion, PYRELLO_GRILL_EVENT_PREPARATION_STATIONS_COLUMNS)

// grill_event_grills: the grills an event uses, by position.
#define PYRELLO_GRILL_EVENT_GRILLS_COLUMNS(C)                                                     \
    PYRELLO_GRILL_EVENT_KEY_COLUMNS(C)                                                            \
    C(qint64, position, "position", column::plain())                                              \
    C(QString, grillProfileId, "grill_profile_id", column::length(1, 64))                         \
    C(QString, grillNameSnapshot, "grill_name_snapshot", column::length(1, 60))                   \
    C(qint64, cookingZones, "cooking_zones", column::plain())                                     \
    C(std::optional<qint64>, heatingMinutes, "heating_minutes", column::plain())                  \
    C(std::optional<qint64>, targetTemperatureCelsius, "target_temperature_celsius", column::plain())
PYRELLO_TABLE(GrillEventGrillsTable, StoredGrillEventGrill, GrillEventGrillsCompanion,
              PYRELLO_GRILL_EVENT_GRILLS_COLUMNS)

// grill_event_grill_zone_targets: manual per-zone targets; go with their grill row.
#define PYRELLO_GRILL_EVENT_GRILL_ZONE_TARGETS_COLUMNS(C)                                 \
    PYRELLO_GRILL_EVENT_KEY_COLUMNS(C)                                                    \
    C(QString, grillProfileId, "grill_profile_id", column::length(1, 64))                 \
    C(qint64, zoneNumber, "zone_number", column::plain())                                 \
    C(qint64, targetTemperatureCelsius, "target_temperature_celsius", column::plain())
PYRELLO_TABLE(GrillEventGrillZoneTargetsTable, StoredGrillEventGrillZoneTarget, GrillEventGrillZoneTargetsCompanion,
              PYRELLO_GRILL_EVENT_GRILL_ZONE_TARGETS_COLUMNS)

// grill_event_recipe_assignments: the grill (and optional zone) of each recipe.
#define PYRELLO_GRILL_EVENT_RECIPE_ASSIGNMENTS_COLUMNS(C)                               \
    PYRELLO_GRILL_EVENT_KEY_COLUMNS(C)                                                  \
    C(QString, recipeId, "recipe_id", column::length(1, 128))                           \
    C(QString, grillProfileId, "grill_profile_id", column::length(1, 64))               \
    C(std::optional<qint64>, grillZoneNumber, "grill_zone_number", column::plain())
PYRELLO_TABLE(GrillEventRecipeAssignmentsTable, StoredGrillEventRecipeAssignment, GrillEventRecipeAssignmentsCompanion,
              PYRELLO_GRILL_EVENT_RECIPE_ASSIGNMENTS_COLUMNS)

// grill_event_step_checks: the event-day steps checked off.
#define PYRELLO_GRILL_EVENT_STEP_CHECKS_COLUMNS(C)                   \
    PYRELLO_GRILL_EVENT_KEY_COLUMNS(C)                               \
    C(QString, stepKey, "step_key", column::length(1, 160))          \
    C(QDateTime, checkedAtUtc, "checked_at_utc", column::plain())
PYRELLO_TABLE(GrillEventStepChecksTable, StoredGrillEventStepCheck, GrillEventStepChecksCompanion,
              PYRELLO_GRILL_EVENT_STEP_CHECKS_COLUMNS)

// pending_grill_event_operations: at most one queued local change per event.
#define PYRELLO_PENDING_GRILL_EVENT_OPERATIONS_COLUMNS(C)                               \
    C(qint64, localSequence, "local_sequence", column::autoIncrementKey())              \
    C(QString, accountScope, "account_scope", column::plain())                          \
    C(QString, operationId, "operation_id", column::unique())                           \
    C(QString, kind, "kind", column::plain())                                           \
    C(QString, eventId, "event_id", column::plain())                                    \
    C(qint64, expectedVersion, "expected_version", column::plain())                     \
    C(std::optional<QString>, snapshotJson, "snapshot_json", column::plain())           \
    C(QDateTime, occurredAtUtc, "occurred_at_utc", column::plain())                     \
    C(qint64, attemptCount, "attempt_count", column::defaultsTo("0"))                   \
    C(bool, requiresResolution, "requires_resolution", column::defaultsTo("0"))
PYRELLO_TABLE(PendingGrillEventOperationsTable, PendingGrillEventOperationRow, PendingGrillEventOperationsCompanion,
              PYRELLO_PENDING_GRILL_EVENT_OPERATIONS_COLUMNS)

// grill_event_conflicts: a remote change waiting for the user's choice.
#define PYRELLO_GRILL_EVENT_CONFLICTS_COLUMNS(C)                                               \
    PYRELLO_GRILL_EVENT_KEY_COLUMNS(C)                                                         \
    C(std::optional<QString>, remoteSnapshotJson, "remote_snapshot_json", column::plain())     \
    C(qint64, remoteVersion, "remote_version", column::plain())                                \
    C(bool, remoteDeleted, "remote_deleted", column::plain())                                  \
    C(QDateTime, changedAtUtc, "changed_at_utc", column::plain())
PYRELLO_TABLE(GrillEventConflictsTable, StoredGrillEventConflict, GrillEventConflictsCompanion,
              PYRELLO_GRILL_EVENT_CONFLICTS_COLUMNS)
