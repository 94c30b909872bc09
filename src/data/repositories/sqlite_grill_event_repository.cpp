/*
 * Stores grill events per account scope as one event row plus five child tables, and keeps beside
 * them a queue of operations for the server and a table of conflicts. A local save or delete
 * changes the rows and the queue in one transaction; the sync side then reads the queue, marks
 * operations as attempted and hands back acknowledgements, which may queue a follow-up. Remote
 * changes go straight into the rows when nothing is queued for the event and become conflicts
 * otherwise. Operations take the scope that is active when they are called, and a scope switch
 * commits its own transaction before that scope changes.
 */
#include "data/repositories/sqlite_grill_event_repository.h"

#include "data/local/favorite_tables.h"
#include "data/local/grill_event_tables.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/scope_following_watch.h"
#include "domain/models/auth_session.h"
#include "domain/models/grill_event_snapshot.h"
#include "domain/models/text_trim.h"

#include <QHash>

#include <map>

// A call given a braced or closure temporary becomes a task in its own
// statement before it is awaited: g++ 12 destroys such a temporary twice
// inside a co_await expression.

namespace {

// The cursor is stored in the general metadata table under this key and the account scope, so each
// scope resumes from its own position.
const QString grillEventsCursorKey = QStringLiteral("grill_events_sync_cursor");

// The tables readEvents builds an event from, and so the ones watchEvents has to watch. Step
// checks, the queue and conflicts are absent because they do not alter the events delivered; a new
// child table that readEvents uses belongs here too.
constexpr TableSet eventTables{TableId::GrillEvents,
                               TableId::GrillEventItems,
                               TableId::GrillEventPreparationStations,
                               TableId::GrillEventGrills,
                               TableId::GrillEventGrillZoneTargets,
                               TableId::GrillEventRecipeAssignments};

// Identifiers of events and scopes: at least one non-blank character, at most 128.
QString checkedKey(const QString &value, const char *name)
{
    // Trimming serves only the blank test. The length is that of the untrimmed value in UTF-16
    // units, and the value is returned untrimmed, so " a " passes and stays three units long.
    if (trimEcmaScriptWhitespace(value).isEmpty() || value.size() > 128) {
        throw ArgumentError(QString::fromLatin1(name), QStringLiteral("must contain 1-128 chars"));
    }
    return value;
}

[[noreturn]] void failUnavailable(const char *message)
{
    throw GrillEventUnavailableException(QString::fromLatin1(message));
}

// Reading ---------------------------------------------------------------------

// The statements of one read: every event of a scope, or one event.
struct EventReadSql
{
    // Each field is the tail of a select on one table. The scope is the first placeholder and, in
    // the one-event set, the event id the second; readEvents binds the same parameters to all six.
    SqlText events;
    SqlText items;
    SqlText stations;
    SqlText grills;
    SqlText zoneTargets;
    SqlText assignments;
};

// Recipes in the order they were written: all items of one write share their
// time, and their rowids follow the event's list.
constexpr EventReadSql scopeReadSql{
    "WHERE account_scope = ? ORDER BY serving_at_utc, event_id",
    "WHERE account_scope = ? ORDER BY added_at_utc, rowid",
    "WHERE account_scope = ? ORDER BY lane_number",
    "WHERE account_scope = ? ORDER BY position",
    "WHERE account_scope = ? ORDER BY zone_number",
    "WHERE account_scope = ? ORDER BY recipe_id",
};
// The child orders match those of the scope-wide set, so an event reads the same whether it is
// loaded alone or in a list.
constexpr EventReadSql oneEventReadSql{
    "WHERE account_scope = ? AND event_id = ?",
    "WHERE account_scope = ? AND event_id = ? ORDER BY added_at_utc, rowid",
    "WHERE account_scope = ? AND event_id = ? ORDER BY lane_number",
    "WHERE account_scope = ? AND event_id = ? ORDER BY position",
    "WHERE account_scope = ? AND event_id = ? ORDER BY zone_number",
    "WHERE account_scope = ? AND event_id = ? ORDER BY recipe_id",
};

// One event's rows while they are being read.
struct EventAggregate
{
    // The event row is the only member without a default, since an aggregate is created from it
    // and the child rows are added afterwards.
    StoredGrillEvent row;
    QStringList recipeIds{};
    GrillEvent::StationNames stations{};
    std::map<qint64, StoredGrillEventGrill> grills{}; // by position
    // Zone temperatures by grill profile id, collected apart from the grills because they come
    // from a separate query and are joined only in eventOf.
    QHash<QString, GrillEventGrill::ZoneTargets> zoneTargets{};
    GrillEvent::GrillAssignments assignments{};
    GrillEvent::ZoneAssignments zones{};
};

// Turns collected rows into the model. The integers are stored as 64 bits and narrowed to int
// here, and null columns become empty optionals. The GrillEvent constructor applies the rules of
// the model, so this is where a stored event that breaks one throws.
GrillEvent eventOf(const EventAggregate &aggregate)
{
    std::vector<GrillEventGrill> grills;
    // The map is sorted by position, so the grills come out in the order replaceChildren numbered
    // them. A grill without zone targets gets the empty default from value().
    for (const auto &[position, grill] : aggregate.grills) {
        grills.emplace_back(grill.grillProfileId, grill.grillNameSnapshot, int(grill.cookingZones),
                            grill.heatingMinutes ? std::optional<int>(int(*grill.heatingMinutes)) : std::nullopt,
                            grill.targetTemperatureCelsius ? std::optional<int>(int(*grill.targetTemperatureCelsius))
                                                           : std::nullopt,
                            aggregate.zoneTargets.value(grill.grillProfileId));
    }
    const StoredGrillEvent &row = aggregate.row;
    return GrillEvent(GrillEvent::Fields{
        .eventId = row.eventId,
        .name = row.name,
        .servingAtUtc = row.servingAtUtc,
        .cookingCapacity = int(row.cookingCapacity),
        .preparationCapacity = row.preparationCapacity ? std::optional<int>(int(*row.preparationCapacity))
                                                       : std::nullopt,
        .preparationStationNames = aggregate.stations,
        .recipeIds = aggregate.recipeIds,
        .grills = std::move(grills),
        .recipeGrillAssignments = aggregate.assignments,
        .recipeGrillZoneAssignments = aggregate.zones,
        .reminderEnabled = row.reminderEnabled,
        .createdAtUtc = row.createdAtUtc,
        .updatedAtUtc = row.updatedAtUtc,
    });
}

// The events of a scope (or the one event), each child table read with one
// query, so a large event costs the sum of its rows and not their product.
// Events with fewer than two recipes are left out; a stored event that breaks
// a rule of the model fails the read with its ArgumentError.
std::vector<GrillEvent> readEvents(SqlExecutor &tx, const QString &scope, bool includeDeleted,
                                   const std::optional<QString> &eventId = std::nullopt)
{
    // The statements and the parameters must be chosen by the same test: the one-event set has two
    // placeholders, the scope-wide set one.
    const EventReadSql &sql = eventId ? oneEventReadSql : scopeReadSql;
    const SqlParams params = eventId ? SqlParams{scope, *eventId} : SqlParams{scope};

    std::vector<EventAggregate> aggregates;
    QHash<QString, std::size_t> byId;
    for (StoredGrillEvent &row : tx.selectRows<GrillEventsTable>(sql.events, params)) {
        if (includeDeleted || !row.deletedAtUtc) {
            // The size before push_back is the index the new aggregate will get: the first kept
            // event is 0, the second 1. Indexes are stored because a growing vector may move its
            // elements, which would leave pointers dangling. The id is also read before the row is
            // moved away.
            byId.insert(row.eventId, aggregates.size());
            aggregates.push_back(EventAggregate{.row = std::move(row)});
        }
    }
    // Without a kept event the five child queries could add nothing, so they are skipped.
    if (aggregates.empty()) {
        return {};
    }
    // Returns null for a child row whose event was not kept, such as a deleted one in a scope-wide
    // read; the loops below drop such rows. The pointer stays valid because the vector no longer
    // grows from here on.
    auto find = [&](const QString &id) -> EventAggregate * {
        const auto found = byId.constFind(id);
        return found == byId.cend() ? nullptr : &aggregates[*found];
    };
    for (const StoredGrillEventItem &item : tx.selectRows<GrillEventItemsTable>(sql.items, params)) {
        // A recipe that appears twice keeps its first place in the list.
        if (EventAggregate *aggregate = find(item.eventId); aggregate && !aggregate->recipeIds.contains(item.recipeId)) {
            aggregate->recipeIds.append(item.recipeId);
        }
    }
    for (const StoredGrillEventPreparationStation &station :
         tx.selectRows<GrillEventPreparationStationsTable>(sql.stations, params)) {
        if (EventAggregate *aggregate = find(station.eventId)) {
            aggregate->stations.insert(int(station.laneNumber), station.nameSnapshot);
        }
    }
    for (StoredGrillEventGrill &grill : tx.selectRows<GrillEventGrillsTable>(sql.grills, params)) {
        if (EventAggregate *aggregate = find(grill.eventId)) {
            aggregate->grills.insert_or_assign(grill.position, std::move(grill));
        }
    }
    for (const StoredGrillEventGrillZoneTarget &target :
         tx.selectRows<GrillEventGrillZoneTargetsTable>(sql.zoneTargets, params)) {
        if (EventAggregate *aggregate = find(target.eventId)) {
            aggregate->zoneTargets[target.grillProfileId].insert(int(target.zoneNumber),
                                                                 int(target.targetTemperatureCelsius));
        }
    }
    for (const StoredGrillEventRecipeAssignment &assignment :
         tx.selectRows<GrillEventRecipeAssignmentsTable>(sql.assignments, params)) {
        if (EventAggregate *aggregate = find(assignment.eventId)) {
            aggregate->assignments.insert(assignment.recipeId, assignment.grillProfileId);
            // A recipe can be assigned to a grill without a zone. It then appears in the
            // assignments but not in the zones, and replaceChildren writes that state back as a
            // null zone number.
            if (assignment.grillZoneNumber) {
                aggregate->zones.insert(assignment.recipeId, int(*assignment.grillZoneNumber));
            }
        }
    }

    std::vector<GrillEvent> events;
    events.reserve(aggregates.size());
    // Going through the vector keeps the order of the event query, by serving time and then id;
    // the hash serves only for lookup.
    for (const EventAggregate &aggregate : aggregates) {
        if (aggregate.recipeIds.size() >= GrillEvent::minimumRecipes) {
            events.push_back(eventOf(aggregate));
        }
    }
    return events;
}

// Null has three causes: no such row, a deleted row while includeDeleted is false, or fewer
// recipes than the model's minimum. Callers that must tell these apart look at storedEvent first.
std::optional<GrillEvent> loadEvent(SqlExecutor &tx, const QString &scope, const QString &eventId,
                                    bool includeDeleted)
{
    std::vector<GrillEvent> events = readEvents(tx, scope, includeDeleted, eventId);
    return events.empty() ? std::nullopt : std::optional(std::move(events.front()));
}

// Reads the bare row, deleted or not, without children and without the rules of the model. The
// write paths use it to learn the server version and the deletion mark, even for an event that
// loadEvent would leave out.
std::optional<StoredGrillEvent> storedEvent(SqlExecutor &tx, const QString &scope, const QString &eventId)
{
    return tx.selectFirst<GrillEventsTable>("WHERE account_scope = ? AND event_id = ?", {scope, eventId});
}

// Writing ---------------------------------------------------------------------

std::optional<qint64> wide(const std::optional<int> &value)
{
    return value ? std::optional<qint64>(*value) : std::nullopt;
}

// The step keys an event's checks may keep.
QString validStepKeys(const GrillEvent &event)
{
    // The prefixes have to match the keys passed to setStepChecked, otherwise the next save drops
    // those checks. An event with one grill and two recipes yields 1 + 2 * 4 = 9 keys.
    QStringList keys;
    // With no grill there is still one heating step, which belongs to the event as a whole. Adding
    // the first grill takes this key off the list, and a check on it goes with the next write.
    if (event.grills().empty()) {
        keys << QStringLiteral("heat:event");
    }
    for (const GrillEventGrill &grill : event.grills()) {
        keys << QStringLiteral("heat:") + grill.profileId();
    }
    for (const QString &recipeId : event.recipeIds()) {
        keys << QStringLiteral("prepare:") + recipeId << QStringLiteral("cook:") + recipeId
             << QStringLiteral("rest:") + recipeId << QStringLiteral("hold:") + recipeId;
    }
    // One JSON array bound as a single parameter lets the SQL unpack it with json_each, however
    // many keys there are.
    return scopedstore::jsonArray(keys);
}

// Rewrites the five data child tables of the event and drops the checks of
// steps it no longer has.
void replaceChildren(SqlExecutor &tx, const QString &scope, const GrillEvent &event)
{
    const QString &id = event.eventId();
    const SqlParams key{scope, id};
    tx.deleteWhere<GrillEventItemsTable>("WHERE account_scope = ? AND event_id = ?", key);
    // The order of insertion carries the order of the recipes: all rows get the same time, so
    // reading falls back on the rowid. Inserting them in another order would reorder the event.
    for (const QString &recipeId : event.recipeIds()) {
        tx.insert(GrillEventItemsCompanion{
            .accountScope = scope, .eventId = id, .recipeId = recipeId, .addedAtUtc = event.updatedAtUtc()});
    }
    tx.deleteWhere<GrillEventPreparationStationsTable>("WHERE account_scope = ? AND event_id = ?", key);
    for (const auto &[lane, name] : event.preparationStationNames()) {
        tx.insert(GrillEventPreparationStationsCompanion{
            .accountScope = scope, .eventId = id, .laneNumber = qint64(lane), .nameSnapshot = name});
    }
    tx.deleteWhere<GrillEventGrillZoneTargetsTable>("WHERE account_scope = ? AND event_id = ?", key);
    tx.deleteWhere<GrillEventGrillsTable>("WHERE account_scope = ? AND event_id = ?", key);
    // Positions are renumbered from 0 on each write, so removing the first of three grills leaves
    // 0 and 1 without a gap.
    qint64 position = 0;
    for (const GrillEventGrill &grill : event.grills()) {
        tx.insert(GrillEventGrillsCompanion{.accountScope = scope,
                                            .eventId = id,
                                            .position = position++,
                                            .grillProfileId = grill.profileId(),
                                            .grillNameSnapshot = grill.name(),
                                            .cookingZones = qint64(grill.cookingZones()),
                                            .heatingMinutes = wide(grill.heatingMinutes()),
                                            .targetTemperatureCelsius = wide(grill.targetTemperatureCelsius())});
        for (const auto &[zone, celsius] : grill.zoneTargetTemperaturesCelsius()) {
            tx.insert(GrillEventGrillZoneTargetsCompanion{.accountScope = scope,
                                                          .eventId = id,
                                                          .grillProfileId = grill.profileId(),
                                                          .zoneNumber = qint64(zone),
                                                          .targetTemperatureCelsius = qint64(celsius)});
        }
    }
    tx.deleteWhere<GrillEventRecipeAssignmentsTable>("WHERE account_scope = ? AND event_id = ?", key);
    for (const auto &[recipeId, profileId] : event.recipeGrillAssignments()) {
        // A null pointer means the recipe has no zone of its own, and the column is then written
        // as null.
        const int *zone = event.recipeGrillZoneAssignments().find(recipeId);
        tx.insert(GrillEventRecipeAssignmentsCompanion{
            .accountScope = scope,
            .eventId = id,
            .recipeId = recipeId,
            .grillProfileId = profileId,
            .grillZoneNumber = zone ? std::optional<qint64>(*zone) : std::nullopt});
    }
    // Unlike the tables above, checks are not rewritten: those whose key is still valid keep their
    // time. Taking recipe "r1" out of the event removes prepare:r1, cook:r1, rest:r1 and hold:r1
    // and leaves the other recipes' checks alone.
    tx.deleteWhere<GrillEventStepChecksTable>(
        "WHERE account_scope = ? AND event_id = ? AND step_key NOT IN (SELECT value FROM json_each(?))",
        {scope, id, validStepKeys(event)});
}

// Upserts the event row, live again, and replaces its children.
void writeEvent(SqlExecutor &tx, const QString &scope, const GrillEvent &event, std::optional<qint64> serverVersion)
{
    // The server version is written as passed, so the caller must supply the one the row should
    // carry: save hands back the stored version, applyCleanRemote that of the change. Passing null
    // for a known event would make it look as if the server had never seen it.
    tx.upsert(GrillEventsCompanion{.accountScope = scope,
                                   .eventId = event.eventId(),
                                   .name = event.name(),
                                   .servingAtUtc = event.servingAtUtc(),
                                   .cookingCapacity = qint64(event.cookingCapacity()),
                                   .preparationCapacity = wide(event.preparationCapacity()),
                                   .reminderEnabled = event.reminderEnabled(),
                                   .createdAtUtc = event.createdAtUtc(),
                                   .updatedAtUtc = event.updatedAtUtc(),
                                   .serverVersion = serverVersion,
                                   .deletedAtUtc = std::nullopt});
    replaceChildren(tx, scope, event);
}

// Removes the row itself. The deletion mark that deleteEvent sets is the softer form, kept while
// the server still has to be told.
void deleteEventRow(SqlExecutor &tx, const QString &scope, const QString &eventId)
{
    tx.deleteWhere<GrillEventsTable>("WHERE account_scope = ? AND event_id = ?", {scope, eventId});
}

// The queue -------------------------------------------------------------------

std::optional<PendingGrillEventOperationRow> pendingForEvent(SqlExecutor &tx, const QString &scope,
                                                             const QString &eventId)
{
    // Finds an operation in any state, including attempted and flagged ones, so a result does not
    // mean that it may be changed; isFresh decides that.
    return tx.selectFirst<PendingGrillEventOperationsTable>(
        "WHERE account_scope = ? AND event_id = ? ORDER BY local_sequence LIMIT 1", {scope, eventId});
}

// A new operation starts with no attempts and no flag, so isFresh holds for it. The expected
// version is the server version the change builds on, with 0 for an event the server has not
// confirmed. Callers make sure first that the event has no other operation queued.
void insertOperation(SqlExecutor &tx, const QString &scope, const scopedstore::SharedIdSource &ids,
                     const QString &eventId, GrillEventOperationKind kind, qint64 expectedVersion,
                     const QDateTime &occurredAt, const std::optional<QString> &snapshotJson)
{
    tx.insert(PendingGrillEventOperationsCompanion{.accountScope = scope,
                                                   .operationId = ids.next(),
                                                   .kind = grillEventOperationKindName(kind),
                                                   .eventId = eventId,
                                                   .expectedVersion = expectedVersion,
                                                   .snapshotJson = snapshotJson,
                                                   .occurredAtUtc = occurredAt.toUTC(),
                                                   .attemptCount = qint64(0),
                                                   .requiresResolution = false});
}

void deletePending(SqlExecutor &tx, const QString &scope, const QString &operationId)
{
    tx.deleteWhere<PendingGrillEventOperationsTable>("WHERE account_scope = ? AND operation_id = ?",
                                                     {scope, operationId});
}

bool isFresh(const PendingGrillEventOperationRow &operation)
{
    // Once an attempt is counted, the server may already have the snapshot, so changing it in
    // place would make the later acknowledgement stand for content that was never sent. A flagged
    // operation waits for a decision on its conflict.
    return operation.attemptCount == 0 && !operation.requiresResolution;
}

// One queued operation per event: a fresh one takes the new snapshot in place
// (keeping its id, place and expected version, and turning an unsent delete
// back into an upsert); an attempted or flagged one is left to its
// acknowledgement or resolution.
void queueDesiredUpsert(SqlExecutor &tx, const QString &scope, const scopedstore::SharedIdSource &ids,
                        const GrillEvent &event, std::optional<qint64> serverVersion)
{
    const std::optional<PendingGrillEventOperationRow> pending = pendingForEvent(tx, scope, event.eventId());
    // Taken before the branch because both the new and the rewritten operation carry it.
    const QString snapshot = grillEventSnapshotJson(event);
    if (!pending) {
        // An event without a server version is queued against 0, one stored at version 7 against
        // 7.
        insertOperation(tx, scope, ids, event.eventId(), GrillEventOperationKind::UpsertEvent,
                        serverVersion.value_or(0), event.updatedAtUtc(), snapshot);
    } else if (isFresh(*pending)) {
        // Two saves before the first sending therefore give one operation with the later snapshot.
        // When the operation is not fresh nothing is written here: acknowledge compares the sent
        // snapshot with the stored event and queues the difference.
        tx.update(PendingGrillEventOperationsCompanion{
                      .kind = grillEventOperationKindName(GrillEventOperationKind::UpsertEvent),
                      .snapshotJson = snapshot,
                      .occurredAtUtc = event.updatedAtUtc()},
                  "WHERE local_sequence = ?", {pending->localSequence});
    }
}

// The server's side ------------------------------------------------------------

std::optional<StoredGrillEventConflict> conflictOf(SqlExecutor &tx, const QString &scope, const QString &eventId)
{
    return tx.selectFirst<GrillEventConflictsTable>("WHERE account_scope = ? AND event_id = ?", {scope, eventId});
}

// Applies a remote change to an event without a queued operation: a deletion
// removes the row; an upsert writes the remote event with this device's
// reminder flag (off for a new event) at the change's version.
void applyCleanRemote(SqlExecutor &tx, const QString &scope, const RemoteGrillEventChange &change,
                      const std::optional<StoredGrillEvent> &stored)
{
    // Deleting an event this device does not hold is no error and changes nothing.
    if (change.deleted) {
        if (stored) {
            deleteEventRow(tx, scope, change.eventId);
        }
        return;
    }
    // A change that is neither a deletion nor carries an event cannot be applied. The exception
    // ends the batch before applyRemoteChanges reaches the cursor.
    if (!change.event) {
        failUnavailable("A remote upsert has no event snapshot.");
    }
    // Works on a copy of the fields. The id is taken from the change, so the row lands under the
    // id that was looked up, whatever the snapshot holds.
    GrillEvent::Fields fields = change.event->fields();
    fields.eventId = change.eventId;
    // The reminder belongs to this device, so the remote value is ignored. With no stored row the
    // expression is false.
    fields.reminderEnabled = stored && stored->reminderEnabled;
    writeEvent(tx, scope, GrillEvent(std::move(fields)), change.version);
}

// Keeps the remote side for a later decision without touching the event rows. It is an upsert
// because the operation stays queued, so further remote changes can reach an event that is already
// in conflict.
void recordConflict(SqlExecutor &tx, const QString &scope, const RemoteGrillEventChange &change)
{
    tx.upsert(GrillEventConflictsCompanion{
        .accountScope = scope,
        .eventId = change.eventId,
        .remoteSnapshotJson = change.event ? std::optional(grillEventSnapshotJson(*change.event)) : std::nullopt,
        .remoteVersion = change.version,
        .remoteDeleted = change.deleted,
        .changedAtUtc = change.changedAt.toUTC()});
    // The flag takes the operation out of getPendingOperations and makes isFresh false. Later
    // saves then change only the event rows; resolveConflictWithLocal reads those rows again and
    // so picks up the edits.
    tx.update(PendingGrillEventOperationsCompanion{.requiresResolution = true},
              "WHERE account_scope = ? AND event_id = ?", {scope, change.eventId});
}

// Takes one push result; throws when it does not match its queued operation.
void acknowledge(SqlExecutor &tx, const QString &scope, const scopedstore::SharedIdSource &ids,
                 const GrillEventPushResult &result, const QDateTime &now)
{
    const auto operation = tx.selectFirst<PendingGrillEventOperationsTable>(
        "WHERE account_scope = ? AND operation_id = ?", {scope, result.operationId});
    const bool isDelete = result.kind == GrillEventOperationKind::DeleteEvent;
    // The result must name a queued operation of this scope and agree with it on event and kind,
    // and its deleted flag must fit the kind. Acknowledging the same operation twice fails here,
    // since the first time removed it from the queue.
    if (!operation || operation->eventId != result.eventId
        || operation->kind != grillEventOperationKindName(result.kind) || result.serverVersion < 1
        || result.deleted != isDelete) {
        failUnavailable("The grill event push acknowledgement is invalid.");
    }
    // Read before the update below; its deletion mark tells whether the user changed course while
    // the operation was on its way.
    const std::optional<StoredGrillEvent> stored = storedEvent(tx, scope, operation->eventId);
    // Removed before any follow-up is inserted, so that the event has at most one queued operation
    // at a time.
    deletePending(tx, scope, operation->operationId);
    if (!stored) {
        return;
    }
    // The version is stored even when a follow-up is due, so that local row and follow-up agree on
    // what the server holds.
    tx.update(GrillEventsCompanion{.serverVersion = result.serverVersion}, "WHERE account_scope = ? AND event_id = ?",
              {scope, stored->eventId});
    // A confirmed deletion of a row still marked deleted needs no content, so the event is not
    // loaded. In the other cases deleted events are included, because an acknowledged upsert of an
    // event deleted meanwhile must get past the null check to queue its deletion.
    const std::optional<GrillEvent> event = isDelete && stored->deletedAtUtc
                                                ? std::nullopt
                                                : loadEvent(tx, scope, stored->eventId, true);
    if (isDelete) {
        // Both sides agree on the deletion, and the mark has done its work.
        if (stored->deletedAtUtc) {
            deleteEventRow(tx, scope, stored->eventId);
        } else if (event) {
            // Saved again while the deletion was on its way: the server holds
            // it deleted now, so it goes out again and comes back to life there.
            insertOperation(tx, scope, ids, stored->eventId, GrillEventOperationKind::UpsertEvent,
                            result.serverVersion, event->updatedAtUtc(), grillEventSnapshotJson(*event));
        }
        return;
    }
    if (!event) {
        return;
    }
    // The event was deleted while its upsert was on its way. deleteEvent only set the mark then,
    // so the deletion is queued now, against the version the server just reported.
    if (stored->deletedAtUtc) {
        insertOperation(tx, scope, ids, stored->eventId, GrillEventOperationKind::DeleteEvent, result.serverVersion,
                        now, std::nullopt);
    } else if (const QString snapshot = grillEventSnapshotJson(*event); operation->snapshotJson != snapshot) {
        // The event was edited after sending. If "Lunch" was sent, "Dinner" is stored and the
        // server answers with version 5, an upsert for "Dinner" is queued that expects 5. Equal
        // snapshots queue nothing.
        insertOperation(tx, scope, ids, stored->eventId, GrillEventOperationKind::UpsertEvent, result.serverVersion,
                        event->updatedAtUtc(), snapshot);
    }
}

// Account scopes ----------------------------------------------------------------

// Empties the anonymous scope; its cursor goes too, the accounts' stay.
void deleteAnonymousScope(SqlExecutor &tx)
{
    // Runs at sign-out and as the last step of adoption. At sign-out it discards anonymous
    // operations that were never sent; during adoption they have already moved to the account.
    const SqlParams anonymous{kAnonymousAccountScope};
    tx.deleteWhere<PendingGrillEventOperationsTable>("WHERE account_scope = ?", anonymous);
    tx.deleteWhere<GrillEventConflictsTable>("WHERE account_scope = ?", anonymous);
    tx.deleteWhere<GrillEventsTable>("WHERE account_scope = ?", anonymous);
    tx.deleteWhere<AppMetadataTable>("WHERE account_scope = ? AND key = ?",
                                     {kAnonymousAccountScope, grillEventsCursorKey});
}

// Sign-in: the anonymous events, their children, checks and queue become the
// account's. An event the account already holds keeps the account's row and
// children: the anonymous children of such an event are not copied over them.
// Every event of the account the server has never seen and nothing queues is
// queued as an upsert against version 0.
void adoptAnonymousScope(SqlExecutor &tx, const QString &scope, const scopedstore::SharedIdSource &ids)
{
    // Ids present in both scopes. Deleted rows count too, so an event the account has marked as
    // deleted is not brought back by an anonymous copy.
    QStringList held;
    for (const SqlRow &row : tx.select("SELECT a.event_id FROM grill_events a JOIN grill_events b "
                                       "ON b.event_id = a.event_id WHERE a.account_scope = ? AND b.account_scope = ?",
                                       {kAnonymousAccountScope, scope})) {
        held << row.text(u"event_id");
    }
    // Bound by number in the copies below: ?1 is the receiving account, ?2 the anonymous scope, ?3
    // the ids to leave out.
    const SqlParams copy{scope, kAnonymousAccountScope, scopedstore::jsonArray(held)};
    // Copied in SQL and not through the model, which keeps versions, deletion marks and two grill
    // columns that eventOf does not read.
    tx.execute("INSERT OR IGNORE INTO grill_events (account_scope, event_id, name, serving_at_utc, cooking_capacity, "
               "preparation_capacity, grill_profile_id, grill_name_snapshot, reminder_enabled, created_at_utc, "
               "updated_at_utc, server_version, deleted_at_utc) "
               "SELECT ?1, event_id, name, serving_at_utc, cooking_capacity, preparation_capacity, grill_profile_id, "
               "grill_name_snapshot, reminder_enabled, created_at_utc, updated_at_utc, server_version, deleted_at_utc "
               "FROM grill_events WHERE account_scope = ?2 AND event_id NOT IN (SELECT value FROM json_each(?3))",
               copy, TableId::GrillEvents, WriteKind::Insert);
    // The rowid order matters: recipes of one write share their time, so new rowids handed out in
    // another order would shuffle the list. The exclusion is needed beside OR IGNORE, which only
    // skips rows that collide: an anonymous recipe absent from the account's event would otherwise
    // slip into it.
    tx.execute("INSERT OR IGNORE INTO grill_event_items (account_scope, event_id, recipe_id, added_at_utc) "
               "SELECT ?1, event_id, recipe_id, added_at_utc FROM grill_event_items "
               "WHERE account_scope = ?2 AND event_id NOT IN (SELECT value FROM json_each(?3)) ORDER BY rowid",
               copy, TableId::GrillEventItems, WriteKind::Insert);
    tx.execute("INSERT OR IGNORE INTO grill_event_preparation_stations (account_scope, event_id, lane_number, "
               "name_snapshot) SELECT ?1, event_id, lane_number, name_snapshot FROM grill_event_preparation_stations "
               "WHERE account_scope = ?2 AND event_id NOT IN (SELECT value FROM json_each(?3))",
               copy, TableId::GrillEventPreparationStations, WriteKind::Insert);
    tx.execute("INSERT OR IGNORE INTO grill_event_grills (account_scope, event_id, position, grill_profile_id, "
               "grill_name_snapshot, cooking_zones, heating_minutes, target_temperature_celsius) "
               "SELECT ?1, event_id, position, grill_profile_id, grill_name_snapshot, cooking_zones, heating_minutes, "
               "target_temperature_celsius FROM grill_event_grills "
               "WHERE account_scope = ?2 AND event_id NOT IN (SELECT value FROM json_each(?3))",
               copy, TableId::GrillEventGrills, WriteKind::Insert);
    tx.execute("INSERT OR IGNORE INTO grill_event_grill_zone_targets (account_scope, event_id, grill_profile_id, "
               "zone_number, target_temperature_celsius) SELECT ?1, event_id, grill_profile_id, zone_number, "
               "target_temperature_celsius FROM grill_event_grill_zone_targets "
               "WHERE account_scope = ?2 AND event_id NOT IN (SELECT value FROM json_each(?3))",
               copy, TableId::GrillEventGrillZoneTargets, WriteKind::Insert);
    tx.execute("INSERT OR IGNORE INTO grill_event_recipe_assignments (account_scope, event_id, recipe_id, "
               "grill_profile_id, grill_zone_number) SELECT ?1, event_id, recipe_id, grill_profile_id, "
               "grill_zone_number FROM grill_event_recipe_assignments "
               "WHERE account_scope = ?2 AND event_id NOT IN (SELECT value FROM json_each(?3))",
               copy, TableId::GrillEventRecipeAssignments, WriteKind::Insert);
    // The times are copied as well, so the checked steps keep their order after sign-in.
    tx.execute("INSERT OR IGNORE INTO grill_event_step_checks (account_scope, event_id, step_key, checked_at_utc) "
               "SELECT ?1, event_id, step_key, checked_at_utc FROM grill_event_step_checks "
               "WHERE account_scope = ?2 AND event_id NOT IN (SELECT value FROM json_each(?3))",
               copy, TableId::GrillEventStepChecks, WriteKind::Insert);
    // Ids, places, attempts and flags stay. An event queued in both scopes
    // breaks the one-operation rule and fails the whole switch.
    tx.execute("UPDATE pending_grill_event_operations SET account_scope = ? WHERE account_scope = ?",
               {scope, kAnonymousAccountScope}, TableId::PendingGrillEventOperations, WriteKind::Update);

    // Runs after the queue has moved, so an adopted event that brought its own operation is not
    // queued a second time. It looks at the whole account, not only at the events just copied.
    for (const SqlRow &row : tx.select("SELECT event_id FROM grill_events e WHERE account_scope = ? "
                                       "AND server_version IS NULL AND deleted_at_utc IS NULL AND NOT EXISTS "
                                       "(SELECT 1 FROM pending_grill_event_operations p "
                                       "WHERE p.account_scope = e.account_scope AND p.event_id = e.event_id) "
                                       "ORDER BY created_at_utc, event_id",
                                       {scope})) {
        // An event with too few recipes yields null here and is not queued.
        if (const std::optional<GrillEvent> event = loadEvent(tx, scope, row.text(u"event_id"), false)) {
            queueDesiredUpsert(tx, scope, ids, *event, std::nullopt);
        }
    }
    // Must come last, since the copies above read the rows it deletes.
    deleteAnonymousScope(tx);
}

std::vector<GrillEventConflict> readConflicts(SqlExecutor &tx, const QString &scope)
{
    std::vector<GrillEventConflict> conflicts;
    // Newest conflict first, with the event id settling equal times.
    for (const StoredGrillEventConflict &row : tx.selectRows<GrillEventConflictsTable>(
             "WHERE account_scope = ? ORDER BY changed_at_utc DESC, event_id", {scope})) {
        // The local side includes a deleted event, so a conflict between a local deletion and a
        // remote edit still shows what was deleted; it is null when the event cannot be loaded.
        // The remote side is null when the change came without a snapshot.
        conflicts.push_back(GrillEventConflict{
            .eventId = row.eventId,
            .local = loadEvent(tx, scope, row.eventId, true),
            .remote = row.remoteSnapshotJson ? std::optional(grillEventFromSnapshot(row.eventId, *row.remoteSnapshotJson))
                                             : std::nullopt,
            .remoteDeleted = row.remoteDeleted,
            .remoteVersion = row.remoteVersion,
            .changedAt = row.changedAtUtc,
        });
    }
    return conflicts;
}

} // namespace

// Starts in the anonymous scope, so events can be created and watched before the first call to
// activateAccountScope.
SqliteGrillEventRepository::SqliteGrillEventRepository(std::shared_ptr<PyrelloDatabase> database,
                                                       std::shared_ptr<Clock> clock, std::shared_ptr<UuidSource> ids)
    : _database(std::move(database))
    , _clock(std::move(clock))
    , _ids(std::move(ids))
    , _scope(kAnonymousAccountScope)
{
}

SqliteGrillEventRepository::~SqliteGrillEventRepository() = default;

Subscription SqliteGrillEventRepository::watchEvents(QObject *context,
                                                     std::function<void(std::vector<GrillEvent>)> onEvents,
                                                     std::function<void(std::exception_ptr)> onError)
{
    // Captures the database and not the repository, and gets the scope as an argument because it
    // is called again after a switch. Deleted events are left out of the list.
    auto open = [database = _database](const QString &scope) {
        return database->watch(eventTables, [scope](SqlExecutor &tx) { return readEvents(tx, scope, false); });
    };
    return followAccountScope<std::vector<GrillEvent>>(this, &SqliteGrillEventRepository::accountScopeChanged,
                                                       std::move(open), context, std::move(onEvents),
                                                       std::move(onError));
}

QCoro::Task<std::optional<GrillEvent>> SqliteGrillEventRepository::load(QString eventId)
{
    // Called only for its check; the returned value is not needed.
    checkedKey(eventId, "eventId");
    const QString scope = _scope;
    auto read = _database->read(
        [scope, eventId](SqlExecutor &tx) { return loadEvent(tx, scope, eventId, false); });
    std::optional<GrillEvent> event = co_await std::move(read);
    // The scope may have been switched while the read was waiting. The result then belongs to an
    // account that is no longer active, so the caller gets null, as if the event did not exist.
    co_return _scope == scope ? std::move(event) : std::nullopt;
}

QCoro::Task<GrillEvent> SqliteGrillEventRepository::create(NewEvent event)
{
    // Read once, so a new event has exactly equal creation and update times.
    const QDateTime now = _clock->nowUtc().toUTC();
    // The constructor checks the input against the rules of the model before anything is written.
    // The id comes from the id source and the reminder starts switched off.
    GrillEvent created(GrillEvent::Fields{
        .eventId = _ids.next(),
        .name = std::move(event.name),
        .servingAtUtc = event.servingAtUtc,
        .cookingCapacity = event.cookingCapacity,
        .preparationCapacity = event.preparationCapacity,
        .preparationStationNames = std::move(event.preparationStationNames),
        .recipeIds = std::move(event.recipeIds),
        .grills = std::move(event.grills),
        .recipeGrillAssignments = std::move(event.recipeGrillAssignments),
        .recipeGrillZoneAssignments = std::move(event.recipeGrillZoneAssignments),
        .reminderEnabled = false,
        .createdAtUtc = now,
        .updatedAtUtc = now,
    });
    // Goes through the same path as an edit, including the check for timing plans; if that fails
    // the exception passes on and no event is returned.
    co_await save(created);
    co_return created;
}

QCoro::Task<> SqliteGrillEventRepository::save(GrillEvent event)
{
    // Scope and event are captured before the transaction is requested, so a switch that happens
    // while it waits does not redirect the write to another account.
    auto work = [scope = _scope, ids = _ids, event = std::move(event)](SqlExecutor &tx) {
        const SqlRows planned =
            tx.select("SELECT COUNT(*) AS plans FROM timing_plans WHERE recipe_id IN (SELECT value FROM json_each(?))",
                      {scopedstore::jsonArray(event.recipeIds())});
        // Three recipes of which two have a plan give 2 != 3, and the save fails before a row is
        // changed. The comparison counts rows, so it relies on one plan per recipe and on no
        // recipe being listed twice.
        if (planned.front().integer(u"plans") != event.recipeIds().size()) {
            failUnavailable("Every event recipe needs a timing plan.");
        }
        const std::optional<StoredGrillEvent> stored = storedEvent(tx, scope, event.eventId());
        // Must be loaded before writeEvent, which replaces the rows it is built from.
        const std::optional<GrillEvent> previous =
            stored ? loadEvent(tx, scope, event.eventId(), true) : std::nullopt;
        const std::optional<qint64> serverVersion = stored ? stored->serverVersion : std::nullopt;
        // Written before the comparison below, so a save with an unchanged snapshot still
        // refreshes the stored rows and only spares the server an operation.
        writeEvent(tx, scope, event, serverVersion);
        // Saving a deleted event brings it back, which the server must hear
        // even when its content is the same: its queued delete becomes an upsert.
        const bool revived = stored && stored->deletedAtUtc;
        // With no previous event, either because the id is new or because the stored one could not
        // be loaded, the save is always queued.
        if (previous && !revived && grillEventSnapshotJson(*previous) == grillEventSnapshotJson(event)) {
            return;
        }
        queueDesiredUpsert(tx, scope, ids, event, serverVersion);
    };
    co_await _database->transaction(std::move(work));
}

QCoro::Task<> SqliteGrillEventRepository::deleteEvent(QString eventId)
{
    const QDateTime now = _clock->nowUtc().toUTC();
    auto work = [scope = _scope, ids = _ids, eventId, now](SqlExecutor &tx) {
        const std::optional<StoredGrillEvent> stored = storedEvent(tx, scope, eventId);
        // Deleting an unknown or already deleted event does nothing, so a repeated call keeps the
        // time of the first.
        if (!stored || stored->deletedAtUtc) {
            return;
        }
        const std::optional<PendingGrillEventOperationRow> pending = pendingForEvent(tx, scope, eventId);
        if (!pending && !stored->serverVersion) {
            deleteEventRow(tx, scope, eventId); // the server never saw it
            return;
        }
        // From here on the event is hidden from watchEvents and load, while its row stays until
        // the server confirms or the last branch removes it.
        tx.update(GrillEventsCompanion{.deletedAtUtc = now}, "WHERE account_scope = ? AND event_id = ?",
                  {scope, eventId});
        if (!pending) {
            // The version is present: the case with neither an operation nor a version has
            // returned above.
            insertOperation(tx, scope, ids, eventId, GrillEventOperationKind::DeleteEvent, *stored->serverVersion,
                            now, std::nullopt);
        } else if (pending->attemptCount > 0) {
            // On its way: its acknowledgement finds the tombstone and queues the delete.
        } else if (pending->expectedVersion != 0) {
            // Not sent yet, and based on a version the server has: an edit queued against version
            // 3 becomes a deletion against 3, in the same place in the queue and without a
            // snapshot.
            tx.update(PendingGrillEventOperationsCompanion{
                          .kind = grillEventOperationKindName(GrillEventOperationKind::DeleteEvent),
                          .snapshotJson = std::nullopt,
                          .occurredAtUtc = now},
                      "WHERE local_sequence = ?", {pending->localSequence});
        } else {
            // Expected version 0 and no attempt mean that the server has nothing to delete. An
            // event created and deleted while offline leaves neither an operation nor a row, and
            // the mark set above goes with it.
            deletePending(tx, scope, pending->operationId);
            deleteEventRow(tx, scope, eventId);
        }
    };
    co_await _database->transaction(std::move(work));
}

QCoro::Task<> SqliteGrillEventRepository::activateAccountScope(std::optional<QString> accountScope)
{
    // Checked before queuing, so an invalid scope fails without waiting for earlier switches. Null
    // selects the anonymous scope.
    const QString target = checkedKey(accountScope.value_or(kAnonymousAccountScope), "accountScope");
    // Switches are queued because each one moves rows and then sets _scope; two of them
    // interleaved could adopt into one account and activate the other. The closure holds this, so
    // the repository must outlive a waiting switch.
    std::function<QCoro::Task<>()> step = [this, target] { return switchScope(target); };
    auto queued = _scopeSwitches.enqueue<void>(std::move(step));
    co_await std::move(queued);
}

QCoro::Task<> SqliteGrillEventRepository::switchScope(QString target)
{
    // Compared when the switch gets its turn, not when it was requested. From account A, requests
    // for B and then A run as two switches; compared early, the second would look needless and B
    // would stay active.
    if (target == _scope) {
        co_return;
    }
    if (target == kAnonymousAccountScope) {
        // Sign-out: the account's rows stay under its scope, unseen until it is active again.
        auto write = _database->transaction([](SqlExecutor &tx) { deleteAnonymousScope(tx); });
        co_await std::move(write);
    } else {
        // Also runs when one account directly follows another. Only anonymous rows are taken over;
        // those of the previous account stay under its own scope.
        auto write =
            _database->transaction([target, ids = _ids](SqlExecutor &tx) { adoptAnonymousScope(tx, target, ids); });
        co_await std::move(write);
    }
    // Set only after the transaction has succeeded, so a failed adoption leaves the old scope
    // active. The signal comes after it and makes the watches reopen on rows that are already in
    // place.
    _scope = target;
    Q_EMIT accountScopeChanged(_scope);
}

QCoro::Task<QList<PendingGrillEventOperation>> SqliteGrillEventRepository::getPendingOperations(int limit)
{
    if (limit < 1 || limit > maximumPendingLimit) {
        throw RangeError(QStringLiteral("limit"), QStringLiteral("must be between 1 and 500"));
    }
    auto work = [scope = _scope, limit](SqlExecutor &tx) {
        QList<PendingGrillEventOperation> operations;
        // Operations that were attempted but not acknowledged are included, so they can be sent
        // again; flagged ones wait for a resolution. The queue order is the order in which they
        // were inserted.
        for (const PendingGrillEventOperationRow &row : tx.selectRows<PendingGrillEventOperationsTable>(
                 "WHERE account_scope = ? AND requires_resolution = 0 ORDER BY local_sequence LIMIT ?",
                 {scope, limit})) {
            const auto kind = grillEventOperationKindFromName(row.kind);
            // An unknown kind fails the whole read, because skipping the row would hide a change
            // that is still waiting.
            if (!kind) {
                throw FormatError(QStringLiteral("Unknown grill event operation kind: %1").arg(row.kind));
            }
            // A deletion has no snapshot and so carries no event.
            operations.append(PendingGrillEventOperation{
                .operationId = row.operationId,
                .kind = *kind,
                .eventId = row.eventId,
                .expectedVersion = row.expectedVersion,
                .event = row.snapshotJson ? std::optional(grillEventFromSnapshot(row.eventId, *row.snapshotJson))
                                          : std::nullopt,
            });
        }
        return operations;
    };
    co_return co_await _database->read(std::move(work));
}

// Has to be called before sending. From then on a save no longer rewrites the operation, so the
// stored snapshot stays what the server was given and acknowledge can compare against it. Ids of
// another scope match nothing.
QCoro::Task<> SqliteGrillEventRepository::markOperationsAttempted(QStringList operationIds)
{
    return scopedstore::writeListedOperations(
        _database, _scope, std::move(operationIds),
        "UPDATE pending_grill_event_operations SET attempt_count = attempt_count + 1 "
        "WHERE account_scope = ? AND operation_id IN (SELECT value FROM json_each(?))",
        TableId::PendingGrillEventOperations, WriteKind::Update);
}

// Takes the operations out of the sending order but leaves them in the queue. They still count as
// pending, so the next remote change to such an event is recorded as a conflict, which the resolve
// methods need.
QCoro::Task<> SqliteGrillEventRepository::markOperationsForResolution(QStringList operationIds)
{
    return scopedstore::writeListedOperations(
        _database, _scope, std::move(operationIds),
        "UPDATE pending_grill_event_operations SET requires_resolution = 1 "
        "WHERE account_scope = ? AND operation_id IN (SELECT value FROM json_each(?))",
        TableId::PendingGrillEventOperations, WriteKind::Update);
}

QCoro::Task<> SqliteGrillEventRepository::acknowledgeOperations(QList<GrillEventPushResult> results)
{
    const QDateTime now = _clock->nowUtc().toUTC();
    // All results share one transaction and are taken in list order. One invalid result throws,
    // and those after it are not processed.
    auto work = [scope = _scope, ids = _ids, results = std::move(results), now](SqlExecutor &tx) {
        for (const GrillEventPushResult &result : results) {
            acknowledge(tx, scope, ids, result, now);
        }
    };
    co_await _database->transaction(std::move(work));
}

QCoro::Task<> SqliteGrillEventRepository::applyRemoteChanges(QList<RemoteGrillEventChange> changes, QString cursor)
{
    if (trimEcmaScriptWhitespace(cursor).isEmpty()) {
        throw ArgumentError(QStringLiteral("cursor"), QStringLiteral("must not be empty"));
    }
    auto work = [scope = _scope, changes = std::move(changes), cursor](SqlExecutor &tx) {
        for (const RemoteGrillEventChange &change : changes) {
            const std::optional<StoredGrillEvent> stored = storedEvent(tx, scope, change.eventId);
            // With version 5 stored, a change at 4 is skipped and one at 5 applied again, which
            // makes repeating a batch harmless for events without local changes.
            if (stored && stored->serverVersion && *stored->serverVersion > change.version) {
                continue; // older than what the server already told us; an equal one is applied again
            }
            // Any queued operation counts, sent or not, because applying the remote event would
            // overwrite a local change the server has not confirmed.
            if (pendingForEvent(tx, scope, change.eventId)) {
                recordConflict(tx, scope, change); // the local event stays as it is
            } else {
                applyCleanRemote(tx, scope, change, stored);
            }
        }
        // Written last and in the same transaction as the changes, so a batch that fails leaves
        // the old cursor and can be fetched again.
        tx.upsert(AppMetadataCompanion{.accountScope = scope, .key = grillEventsCursorKey, .value = cursor});
    };
    co_await _database->transaction(std::move(work));
}

QCoro::Task<std::optional<QString>> SqliteGrillEventRepository::getSyncCursor()
{
    auto work = [scope = _scope](SqlExecutor &tx) -> std::optional<QString> {
        const auto row =
            tx.selectFirst<AppMetadataTable>("WHERE account_scope = ? AND key = ?", {scope, grillEventsCursorKey});
        // No row means that this scope has never stored a cursor or that it was cleared, and the
        // caller gets null.
        return row ? std::optional(row->value) : std::nullopt;
    };
    co_return co_await _database->read(std::move(work));
}

QCoro::Task<> SqliteGrillEventRepository::clearSyncCursor()
{
    auto write =
        _database->deleteWhere<AppMetadataTable>("WHERE account_scope = ? AND key = ?", {_scope, grillEventsCursorKey});
    co_await std::move(write);
}

Subscription SqliteGrillEventRepository::watchConflicts(
    QObject *context, std::function<void(std::vector<GrillEventConflict>)> onConflicts,
    std::function<void(std::exception_ptr)> onError)
{
    // Only the conflict table is watched: a change of an event alone does not
    // deliver the list again.
    auto open = [database = _database](const QString &scope) {
        return database->watch(TableId::GrillEventConflicts,
                               [scope](SqlExecutor &tx) { return readConflicts(tx, scope); });
    };
    return followAccountScope<std::vector<GrillEventConflict>>(this, &SqliteGrillEventRepository::accountScopeChanged,
                                                               std::move(open), context, std::move(onConflicts),
                                                               std::move(onError));
}

QCoro::Task<> SqliteGrillEventRepository::resolveConflictWithLocal(QString eventId)
{
    const QDateTime now = _clock->nowUtc().toUTC();
    auto work = [scope = _scope, ids = _ids, eventId, now](SqlExecutor &tx) {
        const std::optional<StoredGrillEventConflict> conflict = conflictOf(tx, scope, eventId);
        const std::optional<StoredGrillEvent> stored = storedEvent(tx, scope, eventId);
        // Needs both sides: the conflict supplies the version to build on, the stored row the
        // content or the deletion to send.
        if (!conflict || !stored) {
            failUnavailable("The grill event conflict is unavailable.");
        }
        // Clears the flagged operation, which still expects the old version, so that the one
        // inserted below is the event's only one.
        tx.deleteWhere<PendingGrillEventOperationsTable>("WHERE account_scope = ? AND event_id = ?", {scope, eventId});
        // Records the remote version as seen. If the queued edit expected 3 and the server has
        // moved on to 6, the new operation expects 6 and remote changes below 6 are skipped as
        // old.
        tx.update(GrillEventsCompanion{.serverVersion = conflict->remoteVersion},
                  "WHERE account_scope = ? AND event_id = ?", {scope, eventId});
        // The local side of the conflict may be a deletion, and keeping it means sending that
        // deletion again.
        if (stored->deletedAtUtc) {
            insertOperation(tx, scope, ids, eventId, GrillEventOperationKind::DeleteEvent, conflict->remoteVersion, now,
                            std::nullopt);
        } else {
            const std::optional<GrillEvent> event = loadEvent(tx, scope, eventId, false);
            if (!event) {
                failUnavailable("The grill event conflict is unavailable.");
            }
            insertOperation(tx, scope, ids, eventId, GrillEventOperationKind::UpsertEvent, conflict->remoteVersion,
                            event->updatedAtUtc(), grillEventSnapshotJson(*event));
        }
        // Deleting the conflict is also what makes watchConflicts deliver its list without it.
        tx.deleteWhere<GrillEventConflictsTable>("WHERE account_scope = ? AND event_id = ?", {scope, eventId});
    };
    co_await _database->transaction(std::move(work));
}

QCoro::Task<> SqliteGrillEventRepository::resolveConflictWithRemote(QString eventId)
{
    auto work = [scope = _scope, eventId](SqlExecutor &tx) {
        const std::optional<StoredGrillEventConflict> conflict = conflictOf(tx, scope, eventId);
        if (!conflict) {
            failUnavailable("The grill event conflict is unavailable.");
        }
        // Drops the local change, which applyCleanRemote requires: it is meant for events with
        // nothing queued.
        tx.deleteWhere<PendingGrillEventOperationsTable>("WHERE account_scope = ? AND event_id = ?", {scope, eventId});
        // Rebuilds the remote change from the conflict row, so the choice takes the same path as a
        // change arriving without a conflict: the device's reminder flag is kept, and a remote
        // deletion removes the row.
        const RemoteGrillEventChange change{
            .eventId = eventId,
            .event = conflict->remoteSnapshotJson
                         ? std::optional(grillEventFromSnapshot(eventId, *conflict->remoteSnapshotJson))
                         : std::nullopt,
            .deleted = conflict->remoteDeleted,
            .version = conflict->remoteVersion,
            .changedAt = conflict->changedAtUtc,
        };
        // A local row marked as deleted is made live again when the remote side is an upsert,
        // because writeEvent clears the mark.
        applyCleanRemote(tx, scope, change, storedEvent(tx, scope, eventId));
        tx.deleteWhere<GrillEventConflictsTable>("WHERE account_scope = ? AND event_id = ?", {scope, eventId});
    };
    co_await _database->transaction(std::move(work));
}
