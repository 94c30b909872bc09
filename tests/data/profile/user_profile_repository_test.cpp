/*
 * Checks the local store that keeps, for each account scope, the last known server profile and at
 * most one queued edit. An edit needs a cached profile first; markAttempted, recordConflict,
 * acceptRemoteResult, requeueConflict and discardPending then move it through its life. The
 * operation id ties these calls to the edit, so an attempt or a result that names another
 * operation does not count for it or remove it. The tests look at the outcome through load() and
 * at the queued row itself through pendingRow(). Values out of range are refused and leave the
 * earlier rows as they were.
 */
#include "profile_fixture.h"

#include "core/errors.h"
#include "data/local/database_errors.h"

namespace {

using UserProfileRepositoryTest = ProfileStoreTest;

// The second save for scope has no name and leaves the language and the units at the helper's
// defaults. Equality with it shows that nothing of the first save stayed behind, not even where
// the new value is null, and the other scope keeps its own profile.
TEST_F(UserProfileRepositoryTest, CachesTheServersProfilePerScopeAndReplacesEveryColumn)
{
    EXPECT_FALSE(runTask(store->load(scope)));

    runTask(store->saveRemote(scope, profile(QStringLiteral("Ada"), 3, QStringLiteral("en-GB"),
                                             MeasurementSystem::Imperial)));
    runTask(store->saveRemote(otherScope, profile(QStringLiteral("Bea"), 1)));
    const UserProfile withoutName = profile(std::nullopt, 4);
    runTask(store->saveRemote(scope, withoutName));

    const std::optional<UserProfileLocalState> state = runTask(store->load(scope));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->cached, withoutName);
    // QDateTime compares moments, so two equal values can differ in their time spec. The spec
    // therefore needs a check of its own.
    EXPECT_EQ(state->cached.updatedAt.timeSpec(), Qt::UTC);
    EXPECT_FALSE(state->pending);
    EXPECT_EQ(runTask(store->load(otherScope))->cached.displayName, QStringLiteral("Bea"));
}

// Follows a scope from nothing cached to an edit that replaces a conflicting one. The new edit
// brings its own operation id, values and expected version but inherits the attempt count and the
// resolution flag, so editing again does not hide an unresolved conflict.
TEST_F(UserProfileRepositoryTest, QueuingNeedsACachedProfileAndKeepsTheAttemptsAndTheResolutionFlag)
{
    const StateError error = expectThrows<StateError>(store->queueUpdate(
        scope, QStringLiteral("Ada"), 1, QStringLiteral("hu"), MeasurementSystem::Metric, QStringLiteral("op-1"),
        at(1'800'000'000)));
    EXPECT_EQ(error.message(), QStringLiteral("A verified profile is required before queuing edits."));
    EXPECT_FALSE(pendingRow());

    runTask(store->saveRemote(scope, profile(QStringLiteral("Ada"), 2)));
    const UserProfileLocalState first = queue(QStringLiteral("op-1"), QStringLiteral("Ada Lovelace"), 2);
    ASSERT_TRUE(first.pending);
    EXPECT_EQ(first.pending->operationId, QStringLiteral("op-1"));
    // effective() lays the queued values over the cached ones: it gives "Ada Lovelace" while the
    // cached name is still "Ada".
    EXPECT_EQ(first.effective().displayName, QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(pendingRow()->attemptCount, 0);
    runTask(store->markAttempted(scope, QStringLiteral("op-1")));
    runTask(store->markAttempted(scope, QStringLiteral("op-other"))); // another edit: nothing changes
    // The row now has one attempt and the resolution flag, the two things that must survive the
    // next edit.
    runTask(store->recordConflict(scope, QStringLiteral("op-1"), profile(QStringLiteral("Server"), 3)));

    const UserProfileLocalState second = queue(QStringLiteral("op-2"), std::nullopt, 3);

    ASSERT_TRUE(second.pending);
    EXPECT_EQ(second.pending->operationId, QStringLiteral("op-2"));
    // A missing name is a value of its own; it does not fall back to the name of the edit it
    // replaces.
    EXPECT_EQ(second.pending->displayName, std::nullopt);
    EXPECT_EQ(second.pending->expectedVersion, 3);
    EXPECT_TRUE(second.pending->requiresResolution);
    EXPECT_EQ(pendingRow()->attemptCount, 1);
    EXPECT_EQ(pendingRow()->queuedAtUtc, at(1'800'001'000));
}

// What a confirmed push does to the scope's queue.
TEST_F(UserProfileRepositoryTest, AcceptingAResultDropsThatEditRebasesANewerOneAndLeavesAConflictAlone)
{
    // Each row starts on version 2, and the result for op-1 brings version 5. A queued op-1 is
    // dropped and a queued op-2 moves on to 5, while a conflicting op-2 stays on 2 because its
    // conflict is still to be settled. expectedVersionAfter is not looked at when nothing remains,
    // hence the zeros.
    struct Case
    {
        const char *name;
        const char *queuedOperation; // none: nothing queued
        bool conflicted;
        bool pendingRemains;
        qint64 expectedVersionAfter;
    };
    const Case cases[] = {
        {"the confirmed edit", "op-1", false, false, 0},
        {"a newer edit", "op-2", false, true, 5},
        {"a conflicting edit", "op-2", true, true, 2},
        {"nothing queued", nullptr, false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        runTask(store->saveRemote(scope, profile(QStringLiteral("Ada"), 2)));
        // The rows share one store. An edit left over from the row before would fail the row with
        // nothing queued, and queue() would hand its resolution flag on to the next edit.
        runTask(store->discardPending(scope));
        if (c.queuedOperation) {
            queue(QString::fromLatin1(c.queuedOperation), QStringLiteral("Queued"), 2);
            if (c.conflicted) {
                // The conflicting profile repeats what is already cached, so this row differs from
                // the newer edit only in its flag.
                runTask(store->recordConflict(scope, QString::fromLatin1(c.queuedOperation),
                                              profile(QStringLiteral("Ada"), 2)));
            }
        }
        const UserProfile accepted = profile(QStringLiteral("Confirmed"), 5);

        runTask(store->acceptRemoteResult(scope, QStringLiteral("op-1"), accepted));

        const std::optional<UserProfileLocalState> state = runTask(store->load(scope));
        ASSERT_TRUE(state);
        EXPECT_EQ(state->cached, accepted);
        ASSERT_EQ(bool(state->pending), c.pendingRemains);
        if (c.pendingRemains) {
            EXPECT_EQ(state->pending->expectedVersion, c.expectedVersionAfter);
            EXPECT_EQ(state->pending->requiresResolution, c.conflicted);
            EXPECT_EQ(state->pending->displayName, QStringLiteral("Queued"));
        }
    }
}

// requeueConflict is refused twice: for an edit without a conflict and once nothing is queued. In
// between it turns op-1, queued on 2, into op-2 on 7, the version of the cached server profile,
// and keeps the user's values.
TEST_F(UserProfileRepositoryTest, AConflictIsRequeuedOnTheServersVersionUnderANewOperation)
{
    runTask(store->saveRemote(scope, profile(QStringLiteral("Ada"), 2)));
    queue(QStringLiteral("op-1"), QStringLiteral("Mine"), 2);
    EXPECT_EQ(expectThrows<StateError>(store->requeueConflict(scope, QStringLiteral("op-2"), at(1'800'002'000)))
                  .message(),
              QStringLiteral("There is no profile conflict to resolve."));
    // Gives the row an attempt, so that the 0 checked after the requeuing proves a reset and not
    // an untouched default.
    runTask(store->markAttempted(scope, QStringLiteral("op-1")));
    runTask(store->recordConflict(scope, QStringLiteral("op-1"), profile(QStringLiteral("Theirs"), 7)));
    const std::optional<UserProfileLocalState> conflicted = runTask(store->load(scope));
    ASSERT_TRUE(conflicted && conflicted->pending);
    EXPECT_TRUE(conflicted->pending->requiresResolution);
    EXPECT_EQ(conflicted->cached.displayName, QStringLiteral("Theirs"));

    runTask(store->requeueConflict(scope, QStringLiteral("op-2"), at(1'800'002'000)));

    const std::optional<PendingAccountProfileUpdate> row = pendingRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->operationId, QStringLiteral("op-2"));
    EXPECT_EQ(row->expectedVersion, 7);
    EXPECT_EQ(row->attemptCount, 0);
    EXPECT_FALSE(row->requiresResolution);
    EXPECT_EQ(row->displayName, QStringLiteral("Mine"));
    EXPECT_EQ(row->queuedAtUtc, at(1'800'002'000));
    runTask(store->discardPending(scope));
    EXPECT_FALSE(runTask(store->load(scope))->pending);
    EXPECT_THROW(runTask(store->requeueConflict(scope, QStringLiteral("op-3"), at(1'800'003'000))), StateError);
}

// The limit of a display name is in code points, as the card and the server count it.
TEST_F(UserProfileRepositoryTest, ADisplayNameOfAHundredCodePointsOutsideTheBasicPlaneIsStoredAndOneMoreIsRefused)
{
    // This code point takes two UTF-16 units, so a limit counted with QString::size() would see
    // 200 in the text below and refuse it.
    const QString flame = QString::fromUcs4(U"\U0001F525");
    const QString hundred = flame.repeated(100); // 200 UTF-16 units
    runTask(store->saveRemote(scope, profile(hundred, 1)));
    EXPECT_EQ(runTask(store->load(scope))->cached.displayName, hundred);
    queue(QStringLiteral("op-1"), hundred, 1);
    EXPECT_EQ(pendingRow()->displayName, hundred);

    // Both texts have 101 code points, although the flame adds two UTF-16 units and the letter
    // only one. The limit holds for the cached profile and for the queued edit.
    EXPECT_THROW(runTask(store->saveRemote(scope, profile(hundred + flame, 2))), InvalidRowError);
    EXPECT_THROW(queue(QStringLiteral("op-2"), hundred + QStringLiteral("a"), 1), InvalidRowError);
    // A name that is present but empty is refused as well; having no name is expressed by
    // std::nullopt.
    EXPECT_THROW(queue(QStringLiteral("op-2"), QString(), 1), InvalidRowError);
    // The refused writes changed neither row: the cache is still at version 1 and the queue still
    // holds op-1.
    EXPECT_EQ(runTask(store->load(scope))->cached.version, 1);
    EXPECT_EQ(pendingRow()->operationId, QStringLiteral("op-1"));
}

} // namespace
