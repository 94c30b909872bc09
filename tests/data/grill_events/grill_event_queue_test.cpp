/*
 * Checks how the grill event store keeps its rows and its queue of outgoing operations in step.
 * Saves and deletes change the row at once and queue an operation; marking, acknowledging and
 * remote changes then decide whether that operation is rewritten, kept, flagged or removed. Queue
 * entries are compared as text: kind, operation number, the server version the change is based on
 * (exp), attempts (att), the resolution flag (res) and the event's name. Rows are compared as
 * state, version and name. The cases share one counter of operation ids, so loops that reuse the
 * store work out the expected number from the id they were given.
 */
#include "grill_event_store_fixture.h"

#include "core/errors.h"

namespace {

// The states build on each other: a Flagged operation has also been attempted, which is why its
// entry reads att1 res1.
enum class QueueState { Fresh, Attempted, Flagged };
enum class Action { Save, Delete, RemoteChange, Acknowledgement };

// The starting state and the change, then what must be left: the queue, the event's row and the
// number of stored conflicts. The queue is written as if the edit were operation #2; the loop puts
// in the real number.
struct QueueCase
{
    QueueState state;
    Action action;
    QStringList queue;
    QString row;
    qint64 conflicts;
};

} // namespace

// An event the server holds at version 3 with one queued edit ("Queued",
// operation #2), in each state of that operation, meeting each of the four
// things that can happen to it.
TEST_F(GrillEventStoreTest, QueuedOperationStatesMeetEachChange)
{
    const QString fresh = QStringLiteral("upsertEvent #2 exp3 att0 res0 Queued");
    const QString attempted = QStringLiteral("upsertEvent #2 exp3 att1 res0 Queued");
    const QString flagged = QStringLiteral("upsertEvent #2 exp3 att1 res1 Queued");
    // A fresh operation has not been sent, so a save or delete rewrites it in place under the same
    // id. Once attempted, the server may already have it, so it stays as sent and the row alone
    // takes the change. A remote change leaves the local row at v3, flags the operation and stores
    // one conflict. An acknowledgement removes the operation in all three states and lifts the row
    // to v4.
    const std::vector<QueueCase> cases{
        {QueueState::Fresh, Action::Save, {QStringLiteral("upsertEvent #2 exp3 att0 res0 Edited")}, "live v3 Edited", 0},
        {QueueState::Attempted, Action::Save, {attempted}, "live v3 Edited", 0},
        {QueueState::Flagged, Action::Save, {flagged}, "live v3 Edited", 0},
        {QueueState::Fresh, Action::Delete, {QStringLiteral("deleteEvent #2 exp3 att0 res0 -")}, "deleted v3 Queued", 0},
        {QueueState::Attempted, Action::Delete, {attempted}, "deleted v3 Queued", 0},
        {QueueState::Flagged, Action::Delete, {flagged}, "deleted v3 Queued", 0},
        {QueueState::Fresh, Action::RemoteChange, {QStringLiteral("upsertEvent #2 exp3 att0 res1 Queued")},
         "live v3 Queued", 1},
        {QueueState::Attempted, Action::RemoteChange, {flagged}, "live v3 Queued", 1},
        {QueueState::Flagged, Action::RemoteChange, {flagged}, "live v3 Queued", 1},
        {QueueState::Fresh, Action::Acknowledgement, {}, "live v4 Queued", 0},
        {QueueState::Attempted, Action::Acknowledgement, {}, "live v4 Queued", 0},
        {QueueState::Flagged, Action::Acknowledgement, {}, "live v4 Queued", 0},
    };
    int n = 0;
    for (const QueueCase &c : cases) {
        const QString id = QStringLiteral("event-%1").arg(++n);
        SCOPED_TRACE(id.toStdString());
        const GrillEvent original = event(id, QStringLiteral("Original"));
        runTask(store->save(original));
        // The store is empty at the start of a case, so the single pending operation is the one
        // just queued.
        const QString created = runTask(store->getPendingOperations(1)).front().operationId;
        // Acknowledging the creation at version 3 empties the queue and sets the row to v3, which
        // is where exp3 in the next operation comes from.
        runTask(store->acknowledgeOperations({{created, GrillEventOperationKind::UpsertEvent, id, 3, false}}));
        const GrillEvent queued = renamed(original, QStringLiteral("Queued"), 1'700'000'010);
        runTask(store->save(queued));
        const QString operation = runTask(store->getPendingOperations(1)).front().operationId;
        // Runs for Flagged too; the next step then adds the flag on top of the attempt.
        if (c.state != QueueState::Fresh) {
            runTask(store->markOperationsAttempted({operation}));
        }
        if (c.state == QueueState::Flagged) {
            runTask(store->markOperationsForResolution({operation}));
        }

        switch (c.action) {
        case Action::Save:
            runTask(store->save(renamed(queued, QStringLiteral("Edited"), 1'700'000'020)));
            break;
        case Action::Delete:
            runTask(store->deleteEvent(id));
            break;
        case Action::RemoteChange:
            // Version 4 is newer than the row's 3, so without the queued edit this change would
            // replace the row.
            runTask(store->applyRemoteChanges(
                {{id, renamed(original, QStringLiteral("Remote"), 1'700'000'030), false, 4, at(1'700'000'040)}},
                QStringLiteral("cursor-1")));
            break;
        case Action::Acknowledgement:
            // Nothing changed locally after the operation was queued, so the acknowledgement
            // leaves no follow-up operation.
            runTask(store->acknowledgeOperations({{operation, GrillEventOperationKind::UpsertEvent, id, 4, false}}));
            break;
        }

        QStringList expectedQueue;
        for (const QString &entry : c.queue) {
            // Ids keep counting across cases while the table says #2. If the queued edit got an id
            // ending in 4, the expected entry becomes "#4".
            expectedQueue << QString(entry).replace(QStringLiteral("#2"), QStringLiteral("#") + operation.right(1));
        }
        EXPECT_EQ(queue(), expectedQueue);
        EXPECT_EQ(row(id), c.row);
        // Counts the whole table, so a conflict left by an earlier case would show up here. Three
        // remote changes in a row each expect 1, which holds because clearing the events also
        // clears their conflicts.
        EXPECT_EQ(count("SELECT COUNT(*) FROM grill_event_conflicts"), c.conflicts);

        // Each case leaves an empty store for the next.
        runTask(database()->customStatement("DELETE FROM grill_events", {}, TableId::GrillEvents, WriteKind::Delete));
    }
}

TEST_F(GrillEventStoreTest, EditsBeforeTheFirstSyncShareOneOperation)
{
    // Never acknowledged, so the operation stays at exp0 and each save replaces its content: three
    // saves, one entry, named after the last.
    const GrillEvent created = event(QStringLiteral("e1"), QStringLiteral("First"));
    runTask(store->save(created));
    runTask(store->save(renamed(created, QStringLiteral("Second"), 1'700'000'010)));
    runTask(store->save(renamed(created, QStringLiteral("Third"), 1'700'000'020)));

    EXPECT_EQ(queue(), QStringList{QStringLiteral("upsertEvent #1 exp0 att0 res0 Third")});

    runTask(store->save(renamed(created, QStringLiteral("Third"), 1'700'000'020)));
    EXPECT_EQ(queue(), QStringList{QStringLiteral("upsertEvent #1 exp0 att0 res0 Third")}) << "an equal save queues nothing";

    // The server has never heard of this event, so the delete cancels the unsent creation. Both
    // the operation and the row vanish, with no deletion to send.
    runTask(store->deleteEvent(QStringLiteral("e1")));
    EXPECT_EQ(queue(), QStringList{});
    EXPECT_EQ(row(QStringLiteral("e1")), QStringLiteral("gone"));
    runTask(store->deleteEvent(QStringLiteral("e1"))); // gone already: nothing to do
}

TEST_F(GrillEventStoreTest, DeletingASyncedEventQueuesOneDeleteAndSavingItAgainTurnsItBack)
{
    const GrillEvent synced = event(QStringLiteral("e1"));
    runTask(store->save(synced));
    runTask(store->acknowledgeOperations({{operationId(1), GrillEventOperationKind::UpsertEvent, synced.eventId(), 5, false}}));

    runTask(store->deleteEvent(synced.eventId()));
    // The second delete finds the row already marked as deleted and must not queue another
    // operation.
    runTask(store->deleteEvent(synced.eventId()));
    EXPECT_EQ(queue(), QStringList{QStringLiteral("deleteEvent #2 exp5 att0 res0 -")});
    // The row is still there as a deletion marker until the server confirms, but load() must not
    // return it.
    EXPECT_FALSE(runTask(store->load(synced.eventId())));

    // The same content again: the row comes back, and so must the server's copy.
    runTask(store->save(synced));
    EXPECT_EQ(row(synced.eventId()), QStringLiteral("live v5 Party"));
    // The unsent delete is turned back into an upsert, keeping its number 2 and its base version
    // 5.
    EXPECT_EQ(queue(), QStringList{QStringLiteral("upsertEvent #2 exp5 att0 res0 Party")});
}

TEST_F(GrillEventStoreTest, AnAcknowledgementQueuesWhatChangedWhileTheOperationWasOnItsWay)
{
    for (const bool deleteMeanwhile : {false, true}) {
        SCOPED_TRACE(deleteMeanwhile);
        const GrillEvent created = event(QStringLiteral("e1"), QStringLiteral("Sent"));
        runTask(store->save(created));
        const QString sent = runTask(store->getPendingOperations(1)).front().operationId;
        // The same id twice in one call is accepted.
        runTask(store->markOperationsAttempted({sent, sent}));
        if (deleteMeanwhile) {
            runTask(store->deleteEvent(created.eventId()));
        } else {
            runTask(store->save(renamed(created, QStringLiteral("Changed"), 1'700'000'050)));
        }

        // The row no longer matches what was sent, so the acknowledgement has to remove the sent
        // operation and queue the difference against version 7.
        runTask(store->acknowledgeOperations({{sent, GrillEventOperationKind::UpsertEvent, created.eventId(), 7, false}}));

        // Works on the last digit alone, so it holds while ids stay below 10. In the first pass
        // operation 1 was sent and the follow-up is #2; the second pass goes on with 3 and 4.
        const QString next = QStringLiteral("#") + QString::number(sent.right(1).toInt() + 1);
        EXPECT_EQ(queue(), QStringList{deleteMeanwhile ? QStringLiteral("deleteEvent %1 exp7 att0 res0 -").arg(next)
                                                       : QStringLiteral("upsertEvent %1 exp7 att0 res0 Changed").arg(next)});
        EXPECT_EQ(row(created.eventId()), deleteMeanwhile ? QStringLiteral("deleted v7 Sent") : QStringLiteral("live v7 Changed"));

        if (deleteMeanwhile) {
            const QString deletion = runTask(store->getPendingOperations(1)).front().operationId;
            // With the deletion confirmed, the marker row is no longer needed: it disappears
            // together with the event's items.
            runTask(store->acknowledgeOperations({{deletion, GrillEventOperationKind::DeleteEvent, created.eventId(), 8, true}}));
            EXPECT_EQ(row(created.eventId()), QStringLiteral("gone"));
            EXPECT_EQ(count("SELECT COUNT(*) FROM grill_event_items"), 0);
        }
        runTask(database()->customStatement("DELETE FROM grill_events", {}, TableId::GrillEvents, WriteKind::Delete));
    }
}

// A deletion on its way while the event is saved again (with the same content
// or another): its acknowledgement keeps the event and queues it as an upsert
// against the deletion's version, which brings it back on the server.
TEST_F(GrillEventStoreTest, AnAcknowledgedDeletionOfAnEventSavedAgainQueuesTheEventAgain)
{
    for (const QString &name : {QStringLiteral("Party"), QStringLiteral("Party again")}) {
        SCOPED_TRACE(name.toStdString());
        // The default name is "Party", so the first pass saves the event under the name it had and
        // the second under another.
        const GrillEvent synced = event(QStringLiteral("e1"));
        runTask(store->save(synced));
        const QString created = runTask(store->getPendingOperations(1)).front().operationId;
        runTask(store->acknowledgeOperations({{created, GrillEventOperationKind::UpsertEvent, synced.eventId(), 5, false}}));
        runTask(store->deleteEvent(synced.eventId()));
        const QString deletion = runTask(store->getPendingOperations(1)).front().operationId;
        runTask(store->markOperationsAttempted({deletion}));
        // The deletion has been attempted, so this save cannot rewrite it. It brings the row back
        // and leaves the queue to the acknowledgement.
        runTask(store->save(renamed(synced, name, 1'700'000'060)));

        // Reports the event as deleted at version 6. Applying that to the row as it stands would
        // lose the newer save.
        runTask(store->acknowledgeOperations({{deletion, GrillEventOperationKind::DeleteEvent, synced.eventId(), 6, true}}));

        // In the first pass creation, deletion and follow-up are operations 1, 2 and 3.
        const QString next = QStringLiteral("#") + QString::number(deletion.right(1).toInt() + 1);
        EXPECT_EQ(queue(), QStringList{QStringLiteral("upsertEvent %1 exp6 att0 res0 %2").arg(next, name)});
        EXPECT_EQ(row(synced.eventId()), QStringLiteral("live v6 ") + name);
        const QList<PendingGrillEventOperation> pending = runTask(store->getPendingOperations(1));
        ASSERT_EQ(pending.size(), 1);
        // The queued snapshot must be the event as saved last. For the unchanged name, this time
        // is what tells it from the earlier save.
        EXPECT_EQ(pending.front().event->updatedAtUtc(), at(1'700'000'060));
        runTask(database()->customStatement("DELETE FROM grill_events", {}, TableId::GrillEvents, WriteKind::Delete));
    }
}

// A queued event whose instants lie outside the years 1 to 9999 is read back
// from the queue as it was saved; it does not break reading the queue.
TEST_F(GrillEventStoreTest, QueuedEventsWithFarInstantsReadBack)
{
    // The two nearest misses: the first moment after year 9999 and the last second before year 1.
    // Qt has no year 0, so year -1 is the one directly before year 1.
    const QDateTime instants[] = {QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC),
                                  QDateTime(QDate(-1, 12, 31), QTime(23, 59, 59), Qt::UTC)};
    int n = 0;
    for (const QDateTime &instant : instants) {
        SCOPED_TRACE(instant.toString(Qt::ISODate).toStdString());
        GrillEvent::Fields fields = event(QStringLiteral("far-%1").arg(++n)).fields();
        fields.servingAtUtc = instant;
        fields.createdAtUtc = instant;
        fields.updatedAtUtc = instant;
        const GrillEvent far(std::move(fields));
        runTask(store->save(far));

        const QList<PendingGrillEventOperation> pending = runTask(store->getPendingOperations(10));

        // Stops here on an empty queue, because front() below needs an entry.
        ASSERT_EQ(pending.size(), 1);
        ASSERT_TRUE(pending.front().event);
        EXPECT_EQ(pending.front().event->servingAtUtc(), instant);
        EXPECT_EQ(pending.front().event->createdAtUtc(), instant);
        // The stored row has to keep the instants too, not just the snapshot in the queue.
        EXPECT_EQ(runTask(store->load(far.eventId())), far);
        runTask(database()->customStatement("DELETE FROM grill_events", {}, TableId::GrillEvents, WriteKind::Delete));
    }
}

TEST_F(GrillEventStoreTest, AMismatchedAcknowledgementChangesNothing)
{
    runTask(store->save(event(QStringLiteral("e1"))));
    runTask(store->save(event(QStringLiteral("e2"))));
    const GrillEventPushResult good{operationId(1), GrillEventOperationKind::UpsertEvent, QStringLiteral("e1"), 2, false};
    // In order: an unknown operation, the wrong event, the wrong kind, a version of 0, and an
    // upsert reported as deleted. Operation 2 really is an upsert of e2.
    const std::vector<GrillEventPushResult> bad{
        {operationId(9), GrillEventOperationKind::UpsertEvent, QStringLiteral("e2"), 2, false},
        {operationId(2), GrillEventOperationKind::UpsertEvent, QStringLiteral("e1"), 2, false},
        {operationId(2), GrillEventOperationKind::DeleteEvent, QStringLiteral("e2"), 2, true},
        {operationId(2), GrillEventOperationKind::UpsertEvent, QStringLiteral("e2"), 0, false},
        {operationId(2), GrillEventOperationKind::UpsertEvent, QStringLiteral("e2"), 2, true},
    };
    const QStringList before = queue();
    for (const GrillEventPushResult &result : bad) {
        // The valid result comes first, so a store that applied results one by one would already
        // have changed e1 when the bad one fails. The row staying at v0 shows that the batch
        // counts as a whole.
        const auto error = expectThrows<GrillEventUnavailableException>(store->acknowledgeOperations({good, result}));
        EXPECT_EQ(error.message(), QStringLiteral("The grill event push acknowledgement is invalid."));
        EXPECT_EQ(queue(), before);
        EXPECT_EQ(row(QStringLiteral("e1")), QStringLiteral("live v0 Party"));
    }
}

TEST_F(GrillEventStoreTest, RemoteChangesFollowVersionsAndAFailingPageKeepsItsCursor)
{
    const GrillEvent local = event(QStringLiteral("e1")).copyWith({.reminderEnabled = true});
    runTask(store->save(local));
    runTask(store->acknowledgeOperations({{operationId(1), GrillEventOperationKind::UpsertEvent, local.eventId(), 5, false}}));
    // Remote snapshots have the reminder off while the local event has it on, so a copied setting
    // would show.
    auto remote = [&](const char *name, qint64 version) {
        return RemoteGrillEventChange{local.eventId(), renamed(local, QString::fromLatin1(name), 1'700'000'100).copyWith({.reminderEnabled = false}),
                                      false, version, at(1'700'000'100)};
    };

    // The row is at v5: version 4 is skipped as older, while an equal version is still applied.
    // The cursor comes back with its spaces, so it must be kept exactly as given.
    runTask(store->applyRemoteChanges({remote("Older", 4), remote("Same version", 5)}, QStringLiteral(" c1 ")));
    EXPECT_EQ(row(local.eventId()), QStringLiteral("live v5 Same version"));
    EXPECT_TRUE(runTask(store->load(local.eventId()))->reminderEnabled()) << "the reminder stays this device's";
    EXPECT_EQ(runTask(store->getSyncCursor()), std::optional(QStringLiteral(" c1 ")));

    const RemoteGrillEventChange noSnapshot{QStringLiteral("e2"), std::nullopt, false, 1, at(1'700'000'100)};
    // The page begins with a valid change to version 6 and then fails. Neither that change nor the
    // new cursor may stay, otherwise the next pull would start after changes that were never
    // stored.
    const auto error = expectThrows<GrillEventUnavailableException>(
        store->applyRemoteChanges({remote("Newer", 6), noSnapshot}, QStringLiteral("c2")));
    EXPECT_EQ(error.message(), QStringLiteral("A remote upsert has no event snapshot."));
    EXPECT_EQ(row(local.eventId()), QStringLiteral("live v5 Same version"));
    EXPECT_EQ(runTask(store->getSyncCursor()), std::optional(QStringLiteral(" c1 ")));

    // Spaces around a cursor are kept, but a cursor of nothing but spaces counts as empty.
    const auto blank = expectThrows<ArgumentError>(store->applyRemoteChanges({remote("Newer", 6)}, QStringLiteral(" ")));
    EXPECT_EQ(blank.name(), QStringLiteral("cursor"));
    EXPECT_EQ(blank.message(), QStringLiteral("must not be empty"));

    // A deletion needs no snapshot, unlike an upsert. In the second change the id of the change
    // wins over the snapshot's "ignored", so the event is stored as "new".
    runTask(store->applyRemoteChanges({{local.eventId(), std::nullopt, true, 6, at(1'700'000'200)},
                                       {QStringLiteral("new"), event(QStringLiteral("ignored"), QStringLiteral("New")), false, 1, at(1'700'000'200)}},
                                      QStringLiteral("c3")));
    EXPECT_EQ(row(local.eventId()), QStringLiteral("gone"));
    const auto arrived = runTask(store->load(QStringLiteral("new")));
    ASSERT_TRUE(arrived);
    EXPECT_FALSE(arrived->reminderEnabled());
    // Changes that came from the server must not be queued to go back to it.
    EXPECT_EQ(queue(), QStringList{});

    runTask(store->clearSyncCursor());
    EXPECT_EQ(runTask(store->getSyncCursor()), std::nullopt);
}

TEST_F(GrillEventStoreTest, PendingOperationsComeWithinTheLimitOldestFirst)
{
    // The values just outside the accepted range of 1 to 500; both ends of that range are used
    // below.
    for (const int limit : {0, 501}) {
        const auto error = expectThrows<RangeError>(store->getPendingOperations(limit));
        EXPECT_EQ(error.name(), QStringLiteral("limit"));
    }
    runTask(store->save(event(QStringLiteral("e1"))));
    runTask(store->save(event(QStringLiteral("e2"), QStringLiteral("Second"))));
    // An operation waiting for resolution is held back from sending, so of the two queued
    // operations the second alone is returned.
    runTask(store->markOperationsForResolution({operationId(1)}));

    const auto operations = runTask(store->getPendingOperations(500));

    ASSERT_EQ(operations.size(), 1);
    EXPECT_EQ(operations.front().operationId, operationId(2));
    EXPECT_EQ(operations.front().event, std::optional(event(QStringLiteral("e2"), QStringLiteral("Second"))));
    EXPECT_EQ(runTask(store->getPendingOperations(1)).size(), 1);
}
