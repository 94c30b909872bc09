/*
 * Exercises the SQLite store that remembers which steps of a grill event are checked. Writes go to
 * the store's current account scope, and a watch delivers the full list of checked keys again when
 * the checks or the scope change. Deliveries arrive asynchronously, so the tests wait with
 * eventually before they compare. The last test covers how the registry publishes the store.
 */
#include "core/errors.h"
#include "core/registry.h"
#include "data/local/database_errors.h"
#include "data/local/grill_event_tables.h"
#include "data/repositories/sqlite_grill_event_progress_repository.h"
#include "data/stores/timing_store_registration.h"
#include "data/repositories/timing_plan_repository.h"
#include "data/repositories/grill_profile_repository.h"
#include "store_fixture.h"
#include "support/day_times.h"
#include "support/utf8.h"

namespace {

class GrillEventProgressRepositoryTest : public StoreTest
{
protected:
    void SetUp() override
    {
        // Has to run first, because the store and the events below need the database it prepares.
        StoreTest::SetUp();
        store = std::make_unique<SqliteGrillEventProgressRepository>(database);
        // The same event id exists in two scopes, so only the scope can keep their checks apart.
        // The store starts out in "anonymous".
        addEvent(s("anonymous"), s("e1"));
        addEvent(s("account-a"), s("e1"));
    }

    // Inserts straight into the table, because the progress store handles only checks and needs
    // the event to exist already.
    void addEvent(const QString &scope, const QString &eventId)
    {
        runTask(database->insert(GrillEventsCompanion{.accountScope = scope,
                                                      .eventId = eventId,
                                                      .name = s("Party"),
                                                      .servingAtUtc = at(18, 0),
                                                      .cookingCapacity = qint64(2),
                                                      .createdAtUtc = at(9, 0),
                                                      .updatedAtUtc = at(9, 0)}));
    }

    void check(const char *key, bool checked, QDateTime when = at(17, 0))
    {
        runTask(store->setStepChecked(s("e1"), s(key), checked, when));
    }

    std::unique_ptr<SqliteGrillEventProgressRepository> store;
};

TEST_F(GrillEventProgressRepositoryTest, WatchesChecksOldestFirstAndForgetsUnchecked)
{
    WatchRecorder<QStringList> recorder;
    Subscription subscription =
        store->watchCheckedStepKeys(s("e1"), &recorder.context, recorder.onValue(), recorder.onError());
    // Waiting for the empty first list before writing matters: otherwise the first delivery could
    // already contain a check.
    ASSERT_TRUE(eventually([&] { return recorder.values.size() == 1; }));
    EXPECT_TRUE(recorder.values.front().isEmpty());

    check("cook:r2", true, at(17, 30));
    check("heat:event", true, at(17, 0));
    // After the first two writes the order is heat:event (17:00), cook:r2 (17:30). Moving cook:r2
    // to 16:00 puts it in front, without adding a second entry.
    check("cook:r2", true, at(16, 0)); // checking again moves the check
    check("rest:r9", false);           // unchecking what was never checked changes nothing

    // Only the latest list is compared, so it doesn't matter how many deliveries the writes cause
    // in between.
    ASSERT_TRUE(eventually([&] { return recorder.values.back() == QStringList{s("cook:r2"), s("heat:event")}; }));

    check("cook:r2", false);
    ASSERT_TRUE(eventually([&] { return recorder.values.back() == QStringList{s("heat:event")}; }));
    EXPECT_TRUE(recorder.errors.empty());
}

TEST_F(GrillEventProgressRepositoryTest, FollowsTheAccountScope)
{
    check("cook:r1", true);
    WatchRecorder<QStringList> recorder;
    Subscription subscription =
        store->watchCheckedStepKeys(s("e1"), &recorder.context, recorder.onValue(), recorder.onError());
    ASSERT_TRUE(eventually([&] { return recorder.values.size() == 1; }));
    EXPECT_EQ(recorder.values.back(), QStringList{s("cook:r1")});

    // The existing subscription carries over to the new scope and delivers its list, empty here
    // although "anonymous" still has cook:r1.
    store->activateAccountScope(s("account-a"));
    ASSERT_TRUE(eventually([&] { return recorder.values.size() == 2; }));
    EXPECT_TRUE(recorder.values.back().isEmpty());

    check("prepare:r1", true); // written in the new scope
    ASSERT_TRUE(eventually([&] { return recorder.values.back() == QStringList{s("prepare:r1")}; }));
    // Taken before both switches: if activating the same scope delivered anything, the count could
    // go past the single extra delivery awaited below.
    const std::size_t delivered = recorder.values.size();

    store->activateAccountScope(s("account-a")); // the same scope: nothing happens
    store->activateAccountScope(std::nullopt);   // back to "anonymous"
    ASSERT_TRUE(eventually([&] { return recorder.values.size() == delivered + 1; }));
    EXPECT_EQ(recorder.values.back(), QStringList{s("cook:r1")});
    EXPECT_EQ(store->accountScope(), s("anonymous"));
}

TEST_F(GrillEventProgressRepositoryTest, RefusesBadArgumentsBeforeTouchingTheDatabase)
{
    struct Case
    {
        QString eventId;
        QString stepKey;
        const char *name;
    };
    // A key of 161 characters is one too long; the 160 written at the end of this test is
    // accepted.
    for (const Case &c : {Case{QString(), s("cook:r1"), "eventId"}, Case{s("e1"), QString(), "stepKey"},
                          Case{s("e1"), QString(161, u'k'), "stepKey"}}) {
        const ArgumentError error =
            expectThrows<ArgumentError>(store->setStepChecked(c.eventId, c.stepKey, true, at(17, 0)));
        EXPECT_EQ(error.name(), s(c.name));
    }
    QObject context;
    // The watch throws from the call itself, so no subscription is created.
    EXPECT_THROW((void)store->watchCheckedStepKeys(QString(), &context, [](QStringList) {}, {}), ArgumentError);

    // Blank text and a scope of 129 characters are both refused. Only nullopt stands for the
    // anonymous scope.
    for (const QString &scope : {s(" \t"), QString(129, u's')}) {
        try {
            store->activateAccountScope(scope);
            ADD_FAILURE() << "accepted " << scope.toStdString();
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.name(), s("accountScope"));
        }
    }
    // A refused switch must leave the previous scope active.
    EXPECT_EQ(store->accountScope(), s("anonymous"));

    runTask(store->setStepChecked(s("e1"), QString(160, u'k'), true, at(17, 0)));
    // The table is read across all scopes, so a single row also proves that the refused writes
    // stored nothing.
    EXPECT_EQ(runTask(database->select<GrillEventStepChecksTable>()).size(), 1u);
}

TEST_F(GrillEventProgressRepositoryTest, ACheckNeedsItsEventInTheCurrentScope)
{
    store->activateAccountScope(s("account-b"));

    // Event e1 exists in the other two scopes but not in account-b, so the write must fail instead
    // of attaching to another account's event. Activating a scope without events is fine in
    // itself.
    EXPECT_THROW(check("cook:r1", true), DatabaseError);
    EXPECT_TRUE(runTask(database->select<GrillEventStepChecksTable>()).empty());
}

TEST_F(GrillEventProgressRepositoryTest, CancelledWatchesAndGoneListenersHearNothingMore)
{
    WatchRecorder<QStringList> cancelled;
    Subscription subscription =
        store->watchCheckedStepKeys(s("e1"), &cancelled.context, cancelled.onValue(), cancelled.onError());
    // Kept on the heap so that it can be destroyed while its subscription is still held. The end
    // of its context object must stop the deliveries, since the callbacks would otherwise write
    // into a destroyed recorder.
    auto gone = std::make_unique<WatchRecorder<QStringList>>();
    Subscription orphaned = store->watchCheckedStepKeys(s("e1"), &gone->context, gone->onValue(), gone->onError());
    WatchRecorder<QStringList> live;
    Subscription kept = store->watchCheckedStepKeys(s("e1"), &live.context, live.onValue(), live.onError());
    ASSERT_TRUE(eventually([&] { return cancelled.values.size() == 1 && live.values.size() == 1; }));

    subscription.cancel();
    gone.reset();
    check("cook:r1", true);
    // The live watch serves as the signal that a change has been delivered. Both triggers, a write
    // and a scope switch, are tried before the cancelled watch is checked.
    ASSERT_TRUE(eventually([&] { return live.values.back() == QStringList{s("cook:r1")}; }));
    store->activateAccountScope(s("account-a"));
    ASSERT_TRUE(eventually([&] { return live.values.back().isEmpty(); }));

    // Just the initial list, received before the cancel.
    EXPECT_EQ(cancelled.values.size(), 1u);
}

TEST(TimingStoreRegistrationTest, PublishesOneProgressStoreUnderBothRoles)
{
    // Declared before the registry, so the directory is removed only after the registry is gone.
    QTemporaryDir dir;
    Registry registry;
    registry.value(std::make_shared<PyrelloDatabase>(dir.filePath(s("pyrello.sqlite"))));
    registerTimingStores(registry);

    auto progress = registry.get<GrillEventProgressRepository>();
    auto scoped = registry.get<AccountScopedGrillEventProgressRepository>();

    // Both pointers are cast to the concrete class because two interfaces of one object may have
    // different addresses. With two separate stores, a scope switch through one role would not
    // reach the progress read through the other.
    EXPECT_EQ(dynamic_cast<SqliteGrillEventProgressRepository *>(progress.get()),
              dynamic_cast<SqliteGrillEventProgressRepository *>(scoped.get()));
    EXPECT_NE(registry.find<TimingPlanRepository>(), nullptr);
    EXPECT_NE(registry.find<GrillProfileRepository>(), nullptr);
    // Closes the database before the temporary directory that holds its file is deleted.
    runTask(registry.get<PyrelloDatabase>()->close());
}

} // namespace
