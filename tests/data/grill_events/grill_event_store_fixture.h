/*
 * Gives the event store tests a ready repository, nine timing plans and short ways to build events
 * and look at the result. queue() and row() read the tables directly and return compact strings,
 * so a test can inspect any scope, active or not. events() goes through the store's own watch and
 * therefore shows the active scope. Database work is asynchronous, and the helpers wait for it
 * before they return.
 */
#pragma once

#include "data/favorites/scoped_store_test_support.h"
#include "data/local/grill_event_tables.h"
#include "data/local/timing_plan_table.h"
#include "data/repositories/sqlite_grill_event_repository.h"
#include "domain/models/grill_event_snapshot.h"

#include <QObject>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

// A grill event store over a real file, with timing plans for the recipes
// "r1" … "r9" and events built from a few fields.
class GrillEventStoreTest : public ScopedStoreTest
{
protected:
    void SetUp() override
    {
        // The nine plans share the same figures and go in as one transaction, so a test never
        // starts with part of them.
        auto work = [](SqlExecutor &tx) {
            for (int i = 1; i <= 9; ++i) {
                tx.insert(TimingPlansCompanion{.recipeId = QStringLiteral("r%1").arg(i),
                                               .recipeTitleJson = QStringLiteral(R"({"en":"Recipe"})"),
                                               .recipeTitleFallbackLanguageCode = QStringLiteral("en"),
                                               .servingAtUtc = at(1'700'100'000),
                                               .preparationMinutes = qint64(10),
                                               .grillHeatingMinutes = qint64(15),
                                               .cookingMinutes = qint64(30),
                                               .restingMinutes = qint64(5),
                                               .bufferMinutes = qint64(5),
                                               .updatedAtUtc = at(1'700'000'000)});
            }
        };
        runTask(database()->transaction(std::move(work)));
        // Built on the base fixture's database, clock and id source, which the test controls.
        store = std::make_shared<SqliteGrillEventRepository>(database(), _clock, _ids);
    }

    // Waits until the database has closed, before the fixture's members are destroyed.
    void TearDown() override { runTask(database()->close()); }

    // An event of recipes r1, r2 (or `recipes`) named `name`, updated at `updated` seconds.
    static GrillEvent event(const QString &id, const QString &name = QStringLiteral("Party"),
                            QStringList recipes = {QStringLiteral("r1"), QStringLiteral("r2")},
                            qint64 updated = 1'700'000'000)
    {
        // Serving and creation times are fixed, so two events built here differ just in what the
        // caller passes.
        return GrillEvent(GrillEvent::Fields{.eventId = id,
                                             .name = name,
                                             .servingAtUtc = at(1'700'100'000),
                                             .cookingCapacity = 2,
                                             .recipeIds = std::move(recipes),
                                             .createdAtUtc = at(1'700'000'000),
                                             .updatedAtUtc = at(updated)});
    }

    static GrillEvent renamed(const GrillEvent &event, const QString &name, qint64 updated)
    {
        // Id, recipes and the other fields stay the same, which makes the result a later edit of
        // the same event.
        return event.copyWith({.name = name, .updatedAtUtc = at(updated)});
    }

    // The queue of a scope, one entry per operation in queue order:
    // "<kind> <operation id's last digits> exp<expected> att<attempts> res<0/1> <snapshot's name or ->".
    QStringList queue(const QString &scope = QStringLiteral("anonymous"))
    {
        // A typical entry is "upsertEvent #5 exp0 att0 res0 Unqueued".
        QStringList entries;
        for (const SqlRow &row : rows("SELECT * FROM pending_grill_event_operations WHERE account_scope = ? "
                                      "ORDER BY local_sequence",
                                      {scope})) {
            // Empty for an operation stored without a snapshot, such as a deletion; the entry then
            // ends in "-".
            const auto snapshot = row.optionalText(u"snapshot_json");
            // Only the last digit of the operation id is shown, so the tenth id would appear as
            // #0. The name is filled in last, so a percent sign in it cannot be taken for a
            // placeholder. The id "x" is arbitrary, because a snapshot does not contain one.
            entries << QStringLiteral("%1 #%2 exp%3 att%4 res%5 %6")
                           .arg(row.text(u"kind"), row.text(u"operation_id").right(1))
                           .arg(row.integer(u"expected_version"))
                           .arg(row.integer(u"attempt_count"))
                           .arg(row.integer(u"requires_resolution"))
                           .arg(snapshot ? grillEventFromSnapshot(QStringLiteral("x"), *snapshot).name()
                                         : QStringLiteral("-"));
        }
        return entries;
    }

    // "live v<server version> <name>", "deleted v…" or "gone".
    QString row(const QString &eventId, const QString &scope = QStringLiteral("anonymous"))
    {
        const SqlRows found = rows("SELECT name, server_version, deleted_at_utc FROM grill_events "
                                   "WHERE account_scope = ? AND event_id = ?",
                                   {scope, eventId});
        // No row at all. A deleted event that still has its row is reported as "deleted" with its
        // version and name.
        if (found.empty()) {
            return QStringLiteral("gone");
        }
        const SqlRow &r = found.front();
        // A missing server version is shown as 0, so a new event that was never synced reads "live
        // v0 Party".
        return QStringLiteral("%1 v%2 %3")
            .arg(r.optionalInteger(u"deleted_at_utc") ? QStringLiteral("deleted") : QStringLiteral("live"))
            .arg(r.optionalInteger(u"server_version").value_or(0))
            .arg(r.text(u"name"));
    }

    QString pendingOperationOf(const QString &eventId)
    {
        // Looks across scopes and takes the first row, so the event must have a queued operation,
        // and in one scope only.
        return rows("SELECT operation_id FROM pending_grill_event_operations WHERE event_id = ?", {eventId})
            .front()
            .text(u"operation_id");
    }

    // Pads the number to twelve digits: 5 gives 00000000-0000-4000-8000-000000000005.
    QString operationId(int n) const { return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

    std::vector<GrillEvent> events()
    {
        // Starts empty, so an empty list that was delivered can be told from no delivery yet. The
        // subscription is declared last and so goes first, while the list and context still exist.
        std::optional<std::vector<GrillEvent>> delivered;
        QObject context;
        auto subscription = store->watchEvents(
            &context, [&](std::vector<GrillEvent> list) { delivered = std::move(list); }, {});
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. After a
        // timeout the failure is recorded and an empty list is returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return delivered.has_value(); }, 5000));
        return delivered.value_or(std::vector<GrillEvent>{});
    }

    // Shared, so that a service under test can hold the same store as the fixture.
    std::shared_ptr<SqliteGrillEventRepository> store;
};
