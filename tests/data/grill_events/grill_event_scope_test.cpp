/*
 * Covers what happens to events, their queued operations and their conflicts when the active
 * account scope changes or remote changes arrive. Activating an account from the anonymous scope
 * moves the anonymous data into it, while returning to the anonymous scope leaves the account's
 * rows where they are. A remote change that meets a queued local operation becomes a conflict,
 * which stays until one side is chosen. The tests act through the store and then read the tables
 * through queue(), row() and count(), so they also see scopes that are not active.
 */
#include "grill_event_store_fixture.h"

#include "core/errors.h"

#include <QSignalSpy>

// Account scopes ------------------------------------------------------------------

TEST_F(GrillEventStoreTest, SigningInMovesTheAnonymousEventsAndTheirQueueIntoTheAccount)
{
    // The account already holds e3 with other recipes, and a cursor of its own.
    runTask(store->activateAccountScope(accountA));
    // Takes the first operation id. The three anonymous saves below take the next three, which is
    // why the operation created during adoption ends in 5.
    runTask(store->save(event(QStringLiteral("e3"), QStringLiteral("Account's"), {QStringLiteral("r7"), QStringLiteral("r8")})));
    runTask(store->activateAccountScope(std::nullopt));
    // Read after signing out: the account's queue stays in the table under its own scope.
    const QStringList accountQueue = queue(accountA);
    ASSERT_EQ(accountQueue.size(), 1);

    runTask(store->save(event(QStringLiteral("e1"), QStringLiteral("Queued"))));
    runTask(store->save(event(QStringLiteral("e2"), QStringLiteral("Unqueued"))));
    runTask(store->save(event(QStringLiteral("e3"), QStringLiteral("Anonymous"), {QStringLiteral("r1"), QStringLiteral("r2")})));
    // Written straight to the table, to show that a step check follows its event into the account.
    runTask(database()->insert(GrillEventStepChecksCompanion{.accountScope = QStringLiteral("anonymous"),
                                                             .eventId = QStringLiteral("e1"),
                                                             .stepKey = QStringLiteral("cook:r1"),
                                                             .checkedAtUtc = at(1'700'000'100)}));
    // No changes, only a cursor: this gives the anonymous scope a sync cursor that must not reach
    // the account.
    runTask(store->applyRemoteChanges({}, QStringLiteral("anonymous-cursor")));
    // e2's operation is gone, as if the server had taken it and nothing queued since.
    runTask(database()->customStatement("DELETE FROM pending_grill_event_operations WHERE event_id IN ('e2', 'e3') "
                                        "AND account_scope = 'anonymous'",
                                        {}, TableId::PendingGrillEventOperations, WriteKind::Delete));
    // Holds just e1's operation now. Removing e3's was needed too, since the account has queued e3
    // itself and two operations for one event make the adoption fail.
    const QStringList anonymousQueue = queue();
    QSignalSpy announced(store.get(), &SqliteGrillEventRepository::accountScopeChanged);

    runTask(store->activateAccountScope(accountA));

    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(store->accountScope(), accountA);
    QStringList names;
    // For e3, which exists on both sides, the account's name and recipes win over the anonymous
    // ones.
    for (const GrillEvent &e : events()) {
        names << e.eventId() + QLatin1Char('=') + e.name() + QLatin1Char(':') + e.recipeIds().join(QLatin1Char(','));
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("e1=Queued:r1,r2"), QStringLiteral("e2=Unqueued:r1,r2"),
                                  QStringLiteral("e3=Account's:r7,r8")}));
    // The anonymous queue first, in its order, then the unsynced event nothing queued.
    EXPECT_EQ(queue(accountA), accountQueue + anonymousQueue
                                   + QStringList{QStringLiteral("upsertEvent #5 exp0 att0 res0 Unqueued")});
    EXPECT_EQ(count("SELECT COUNT(*) FROM grill_event_step_checks WHERE account_scope = ?", {accountA}), 1);
    // The four counts are added up, so the sum is 0 only when each table has no anonymous row
    // left.
    EXPECT_EQ(count("SELECT (SELECT COUNT(*) FROM grill_events WHERE account_scope = 'anonymous') "
                    "+ (SELECT COUNT(*) FROM grill_event_items WHERE account_scope = 'anonymous') "
                    "+ (SELECT COUNT(*) FROM pending_grill_event_operations WHERE account_scope = 'anonymous') "
                    "+ (SELECT COUNT(*) FROM app_metadata WHERE account_scope = 'anonymous')"),
              0);
    // The account has no cursor after the move: the anonymous one was dropped, not carried over.
    EXPECT_EQ(runTask(store->getSyncCursor()), std::nullopt);

    runTask(store->activateAccountScope(accountA));
    EXPECT_EQ(announced.count(), 1) << "the current scope again announces nothing";
}

TEST_F(GrillEventStoreTest, SigningOutEmptiesTheAnonymousScopeAndWatchesFollow)
{
    // The context and the list are declared before the subscription, so they are destroyed after
    // it and the callback's reference stays valid.
    QObject context;
    std::vector<std::vector<GrillEvent>> delivered;
    auto subscription = store->watchEvents(
        &context, [&](std::vector<GrillEvent> list) { delivered.push_back(std::move(list)); }, {});
    // Waits for the first delivery before saving. Otherwise the save could fall into that first
    // list, and the exact delivery counts below would not hold.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 1; }, 5000));
    runTask(store->save(event(QStringLiteral("e1"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 2 && delivered.back().size() == 1; }, 5000));

    runTask(store->activateAccountScope(accountA));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 3; }, 5000));
    EXPECT_EQ(delivered.back().size(), 1u) << "the adopted event in the account";
    runTask(store->activateAccountScope(std::nullopt));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 4; }, 5000));

    EXPECT_TRUE(delivered.back().empty());
    // Signing out empties the watched list, yet the adopted event remains stored under the
    // account. Version 0 means that no server version is recorded.
    EXPECT_EQ(row(QStringLiteral("e1"), accountA), QStringLiteral("live v0 Party"));
    // Gives a late delivery the chance to arrive before the count is checked again.
    spinEventLoop(20);
    EXPECT_EQ(delivered.size(), 4u) << "nothing of the account arrives after the switch";
}

TEST_F(GrillEventStoreTest, ScopeSwitchesRunInCallOrderAndALoadAcrossOneGivesNothing)
{
    runTask(store->save(event(QStringLiteral("e1"))));

    // The four tasks are started without waiting in between. The first moves e1 into account A,
    // the second finds nothing anonymous to move into B, and the third returns to the anonymous
    // scope.
    auto first = store->activateAccountScope(accountA);
    auto load = store->load(QStringLiteral("e1")); // reads the anonymous scope, answered after the switch
    auto second = store->activateAccountScope(accountB);
    auto third = store->activateAccountScope(std::nullopt);
    // Waiting for the last switch first must not change the order in which the switches take
    // effect.
    runTask(std::move(third));
    runTask(std::move(first));
    runTask(std::move(second));

    // The event existed when the load was called, but its scope is no longer the active one when
    // the answer comes, so the result is empty.
    EXPECT_EQ(runTask(std::move(load)), std::nullopt);
    EXPECT_EQ(store->accountScope(), QStringLiteral("anonymous"));
    EXPECT_EQ(row(QStringLiteral("e1"), accountA), QStringLiteral("live v0 Party"));
    EXPECT_EQ(row(QStringLiteral("e1"), accountB), QStringLiteral("gone")) << "the anonymous scope was empty by then";

    // A single space has a length of 1 and is still refused with the length message, so blank text
    // counts as empty.
    const auto error = expectThrows<ArgumentError>(store->activateAccountScope(QStringLiteral(" ")));
    EXPECT_EQ(error.name(), QStringLiteral("accountScope"));
    EXPECT_EQ(error.message(), QStringLiteral("must contain 1-128 chars"));
}

TEST_F(GrillEventStoreTest, AFailedAdoptionKeepsBothScopesAndTheCurrentOne)
{
    // Both scopes queue the same event: one operation per event cannot hold.
    runTask(store->activateAccountScope(accountA));
    runTask(store->save(event(QStringLiteral("e1"))));
    runTask(store->activateAccountScope(std::nullopt));
    runTask(store->save(event(QStringLiteral("e1"))));

    // The test accepts any standard exception; what matters is the state afterwards. The active
    // scope has not changed and each side still has its one operation, so no half-finished move is
    // left behind.
    EXPECT_THROW(runTask(store->activateAccountScope(accountA)), std::exception);

    EXPECT_EQ(store->accountScope(), QStringLiteral("anonymous"));
    EXPECT_EQ(queue().size(), 1);
    EXPECT_EQ(queue(accountA).size(), 1);
}

// Conflicts -----------------------------------------------------------------------

TEST_F(GrillEventStoreTest, RemoteChangesMeetingAQueuedOperationAreListedNewestFirst)
{
    QObject context;
    std::optional<std::vector<GrillEventConflict>> listed;
    auto subscription = store->watchConflicts(
        &context, [&](std::vector<GrillEventConflict> list) { listed = std::move(list); }, {});
    // Each save queues an operation, and that is what turns the remote changes below into
    // conflicts.
    for (const char *id : {"e1", "e2"}) {
        runTask(store->save(event(QString::fromLatin1(id), QStringLiteral("Local"))));
    }
    const GrillEvent remote = event(QStringLiteral("e1"), QStringLiteral("Remote"), {QStringLiteral("r3"), QStringLiteral("r4")});

    // The e1 change carries version 2 and the e2 deletion version 3. The deletion happened 100
    // seconds later, so e2 is listed first.
    runTask(store->applyRemoteChanges({{QStringLiteral("e1"), remote, false, 2, at(1'700'000'100)},
                                       {QStringLiteral("e2"), std::nullopt, true, 3, at(1'700'000'200)}},
                                      QStringLiteral("c1")));

    // Waits for the list with both entries, since the watch may deliver earlier lists before it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed && listed->size() == 2; }, 5000));
    const GrillEventConflict &newest = listed->at(0);
    EXPECT_EQ(newest.eventId, QStringLiteral("e2"));
    EXPECT_TRUE(newest.remoteDeleted);
    EXPECT_EQ(newest.remote, std::nullopt);
    EXPECT_EQ(newest.remoteVersion, 3);
    EXPECT_EQ(listed->at(1).remote, std::optional(remote));
    EXPECT_EQ(listed->at(1).local->name(), QStringLiteral("Local"));
    EXPECT_EQ(listed->at(1).changedAt, at(1'700'000'100));
    EXPECT_EQ(runTask(store->getPendingOperations(10)).size(), 0) << "flagged operations are not pushed";
}

TEST_F(GrillEventStoreTest, EachResolutionLeavesTheChosenSideQueuedOrApplied)
{
    // Builds one conflict. The first save is acknowledged as server version 1, a second local edit
    // or deletion is then queued, and a remote change with version 4 arrives on top of it. The
    // local edit is stamped 50, the remote event 60 and the change 70 seconds after the base time.
    auto conflictOn = [&](const QString &id, bool remoteDeleted, bool deleteLocally) {
        const GrillEvent local = event(id, QStringLiteral("Local"));
        runTask(store->save(local));
        runTask(store->acknowledgeOperations({{pendingOperationOf(id), GrillEventOperationKind::UpsertEvent, id, 1, false}}));
        if (deleteLocally) {
            runTask(store->deleteEvent(id));
        } else {
            runTask(store->save(renamed(local, QStringLiteral("Edited"), 1'700'000'050)));
        }
        runTask(store->applyRemoteChanges(
            {{id, remoteDeleted ? std::nullopt : std::optional(renamed(local, QStringLiteral("Remote"), 1'700'000'060)),
              remoteDeleted, 4, at(1'700'000'070)}},
            QStringLiteral("c")));
    };
    // Leaves out the second word, the operation number, so the expectations don't depend on how
    // many ids were used before. "upsertEvent #3 exp4 att0 res0 Edited" becomes "upsertEvent exp4
    // att0 res0 Edited".
    auto lastOperation = [&](const QString &scope = QStringLiteral("anonymous")) {
        const QStringList entries = queue(scope);
        return entries.isEmpty() ? QString() : entries.back().section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ')
                                                   + entries.back().section(QLatin1Char(' '), 2);
    };

    conflictOn(QStringLiteral("keep-edit"), false, false);
    runTask(store->resolveConflictWithLocal(QStringLiteral("keep-edit")));
    // Keeping the local side queues it against remote version 4, with no attempts and without the
    // flag that held it back.
    EXPECT_EQ(lastOperation(), QStringLiteral("upsertEvent exp4 att0 res0 Edited"));
    EXPECT_EQ(row(QStringLiteral("keep-edit")), QStringLiteral("live v4 Edited"));

    conflictOn(QStringLiteral("keep-delete"), false, true);
    runTask(store->resolveConflictWithLocal(QStringLiteral("keep-delete")));
    // A kept deletion is queued without a snapshot, hence "-". The row itself stays, marked as
    // deleted.
    EXPECT_EQ(lastOperation(), QStringLiteral("deleteEvent exp4 att0 res0 -"));
    EXPECT_EQ(row(QStringLiteral("keep-delete")), QStringLiteral("deleted v4 Local"));

    conflictOn(QStringLiteral("take-remote"), false, true);
    runTask(store->resolveConflictWithRemote(QStringLiteral("take-remote")));
    // Taking the remote side undoes the local deletion: the row is live again under the remote
    // name.
    EXPECT_EQ(row(QStringLiteral("take-remote")), QStringLiteral("live v4 Remote"));

    conflictOn(QStringLiteral("take-deletion"), true, false);
    runTask(store->resolveConflictWithRemote(QStringLiteral("take-deletion")));
    // An accepted remote deletion removes the row, unlike a local one, which keeps it marked as
    // deleted.
    EXPECT_EQ(row(QStringLiteral("take-deletion")), QStringLiteral("gone"));

    EXPECT_EQ(queue().size(), 2) << "the two kept local sides";
    EXPECT_EQ(count("SELECT COUNT(*) FROM grill_event_conflicts"), 0);
    EXPECT_EQ(runTask(store->getSyncCursor()), std::optional(QStringLiteral("c")));
    // The conflict on keep-edit was settled above, so both ways of resolving must now report that
    // there is none.
    for (auto resolve : {&SqliteGrillEventRepository::resolveConflictWithLocal,
                         &SqliteGrillEventRepository::resolveConflictWithRemote}) {
        const auto error = expectThrows<GrillEventUnavailableException>(((*store).*resolve)(QStringLiteral("keep-edit")));
        EXPECT_EQ(error.message(), QStringLiteral("The grill event conflict is unavailable."));
    }
}
