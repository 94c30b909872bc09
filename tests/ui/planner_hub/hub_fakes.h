/*
 * Supplies fixed times, sample plans and events, and fakes that answer from plain public members.
 * A test fills those members, hands the fakes to the code it checks, and then reads the shared
 * journal. The coroutines here await nothing, so each one has finished, or stored its exception in
 * the task, by the time the call returns. In the event store a write is journaled first, may then
 * be refused, and only after that changes the list and reaches the watcher.
 */
#pragma once

#include "core/clock.h"
#include "core/errors.h"
#include "data/local/database_errors.h"
#include "data/repositories/cook_log_repository.h"
#include "data/repositories/grill_event_repository.h"
#include "data/repositories/grill_profile_repository.h"
#include "data/repositories/timing_plan_repository.h"
#include "data/services/notifications/grill_event_notification_service.h"
#include "data/services/notifications/timing_plan_notification_service.h"
#include "support/fake_timing_plan_repository.h"

#include <QCoreApplication>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// In-memory stores for the planner hub: each keeps its list, delivers it to
// its watcher at once and after each write, and records what was asked of it
// in one shared journal, so tests can check the order of operations.
using Journal = std::shared_ptr<QStringList>;

// Puts all times on one fixed day in UTC, so results do not depend on the machine's clock or time
// zone: hubAt(18, 30) is 18:30 on that day.
inline QDateTime hubAt(int hour, int minute = 0)
{
    return QDateTime(QDate(2030, 6, 14), QTime(hour, minute), Qt::UTC);
}

// With the recipe id "a" the title is "Dish a", in English only, and the reminder is off. Fields
// is filled by position, so a change in the order of its members shifts the values here without an
// error wherever the types still fit.
inline TimingPlan hubPlan(const QString &recipeId, QDateTime servingAt, bool reminder = false, int cookingMax = 30)
{
    return TimingPlan(TimingPlan::Fields{recipeId, LocalizedText({{QStringLiteral("en"), QStringLiteral("Dish ") + recipeId}},
                                                                 QStringLiteral("en")),
                                         servingAt, 10, 10, 15, 15, 30, cookingMax, 5, 5, 10, reminder, hubAt(9)});
}

// The id "e" gives the name "Party e". Created and updated times are equal, as for an event that
// has not been edited yet.
inline GrillEvent hubEvent(const QString &id, QStringList recipes, QDateTime servingAt, int capacity = 2,
                           bool reminder = false)
{
    return GrillEvent(GrillEvent::Fields{.eventId = id,
                                         .name = QStringLiteral("Party ") + id,
                                         .servingAtUtc = servingAt,
                                         .cookingCapacity = capacity,
                                         .recipeIds = std::move(recipes),
                                         .reminderEnabled = reminder,
                                         .createdAtUtc = hubAt(8),
                                         .updatedAtUtc = hubAt(8)});
}

// The plans store, its writes in the journal as "plan-save <id>" and "plan-remove <id>".
inline std::shared_ptr<FakeTimingPlanRepository> hubPlans(Journal journal)
{
    auto plans = std::make_shared<FakeTimingPlanRepository>();
    // The handler holds its own share of the journal, so the journal lives at least as long as the
    // handler. A write reported as "save a" is recorded as "plan-save a".
    plans->onWrite = [journal](const QString &write) { journal->append(QStringLiteral("plan-") + write); };
    return plans;
}

// Serves one watcher at a time from a public list. Tests may change that list directly, but the
// watcher hears of it only through publish().
class HubEvents final : public GrillEventRepository
{
public:
    explicit HubEvents(Journal journal) : journal(std::move(journal)) {}
    // Calls onEvents before it returns, so the list must be filled beforehand and the caller has
    // its first events before it holds the subscription. A second call replaces the callbacks of
    // the first. The returned subscription is empty and ends nothing: the callbacks stay set, so
    // whoever they refer to must still exist at the next publish.
    Subscription watchEvents(QObject *, std::function<void(std::vector<GrillEvent>)> onEvents,
                             std::function<void(std::exception_ptr)> onError) override
    {
        deliver = std::move(onEvents);
        fail = std::move(onError);
        deliver(events);
        return {};
    }
    // Finds nothing, even for an id that is in the list; the events are available through the
    // watch only.
    QCoro::Task<std::optional<GrillEvent>> load(QString) override { co_return std::nullopt; }
    QCoro::Task<GrillEvent> create(NewEvent values) override
    {
        // Written before the failure check, so a refused creation still shows up in the journal.
        journal->append(QStringLiteral("event-create ") + values.recipeIds.join(QLatin1Char(',')));
        throwIfFailing();
        // Each created event gets the id "new". After two creations in one test, a save or a
        // delete of "new" would hit both. The reminder is not among the values copied here.
        GrillEvent event(GrillEvent::Fields{.eventId = QStringLiteral("new"),
                                            .name = values.name,
                                            .servingAtUtc = values.servingAtUtc,
                                            .cookingCapacity = values.cookingCapacity,
                                            .recipeIds = values.recipeIds,
                                            .grills = values.grills,
                                            .createdAtUtc = hubAt(8),
                                            .updatedAtUtc = hubAt(8)});
        events.push_back(event);
        if (publishCreatedLater) {
            // As a store's watch does: after the creation has answered.
            QMetaObject::invokeMethod(qApp, [this] { publish(); }, Qt::QueuedConnection);
        } else {
            // Here the watcher sees the new event before the caller has its answer, the reverse of
            // the queued branch. That branch needs an application object and a running event loop,
            // and this store must still exist when the call is delivered.
            publish();
        }
        co_return event;
    }
    QCoro::Task<> save(GrillEvent event) override
    {
        // An event "e" with capacity 2, no reminder and recipes a and b is recorded as "event-save
        // e capacity=2 reminder=off recipes=a,b".
        journal->append(QStringLiteral("event-save %1 capacity=%2 reminder=%3 recipes=%4")
                            .arg(event.eventId())
                            .arg(event.cookingCapacity())
                            .arg(event.reminderEnabled() ? QStringLiteral("on") : QStringLiteral("off"))
                            .arg(event.recipeIds().join(QLatin1Char(','))));
        throwIfFailing();
        // An id that is not in the list changes nothing and raises no error; the unchanged list is
        // still published.
        std::replace_if(events.begin(), events.end(), [&](const GrillEvent &e) { return e.eventId() == event.eventId(); },
                        event);
        publish();
        co_return;
    }
    QCoro::Task<> deleteEvent(QString eventId) override
    {
        journal->append(QStringLiteral("event-delete ") + eventId);
        throwIfFailing();
        // Deleting an unknown id is not an error either, and the watcher is still told.
        std::erase_if(events, [&](const GrillEvent &e) { return e.eventId() == eventId; });
        publish();
        co_return;
    }
    void publish()
    {
        // Before the first watch there is no callback, and calling an empty std::function would
        // throw. The watcher gets its own copy of the list, so later writes do not alter what it
        // received.
        if (deliver) {
            deliver(events);
        }
    }
    // Called after the journal entry and before the list is touched, so a refused write leaves the
    // events as they were. Inside the coroutines the exception is kept in the task and reaches the
    // caller when it awaits the result.
    void throwIfFailing() const
    {
        if (failWrites) {
            throw StateError(QStringLiteral("disk full"));
        }
    }

    Journal journal;
    std::vector<GrillEvent> events;
    // Every write fails while set.
    bool failWrites = false;
    // Only create() looks at this; saves and deletes publish at once either way.
    bool publishCreatedLater = false;
    std::function<void(std::vector<GrillEvent>)> deliver;
    // Set by watchEvents, so a test may call it to report a read error only after something has
    // started to watch.
    std::function<void(std::exception_ptr)> fail;
};

// Gives its entries to a watcher once and does not keep the callback, so they must be set before
// the watch starts. Lookups and reflection updates answer with nothing, and a removal leaves the
// entries alone.
class HubCookLog final : public CookLogRepository
{
public:
    Subscription watchRecent(QObject *, std::function<void(std::vector<CookLogEntry>)> onEntries,
                             std::function<void(std::exception_ptr)>) override
    {
        onEntries(entries);
        return {};
    }
    QCoro::Task<std::optional<CookLogEntry>> loadById(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<CookLogEntry>> updateReflection(QString, QString, std::optional<int>) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<> remove(QString) override { co_return; }

    std::vector<CookLogEntry> entries;
};

// Reports notifications as ready and writes plan reminders to the journal by recipe id. The time
// passed along is not recorded, so tests can check which plan was scheduled and in what order, but
// not for when.
class HubPlanReminders final : public TimingPlanNotificationService
{
public:
    explicit HubPlanReminders(Journal journal) : journal(std::move(journal)) {}
    QCoro::Task<CookTimerNotificationStatus> initialize() override { co_return CookTimerNotificationStatus::Ready; }
    QCoro::Task<CookTimerNotificationStatus> requestAuthorization() override
    {
        co_return CookTimerNotificationStatus::Ready;
    }
    QCoro::Task<> scheduleTimingPlan(AppLocale, TimingPlan plan, QDateTime) override
    {
        journal->append(QStringLiteral("plan-schedule ") + plan.recipeId());
        co_return;
    }
    QCoro::Task<> cancelTimingPlan(QString recipeId) override
    {
        journal->append(QStringLiteral("plan-cancel ") + recipeId);
        co_return;
    }
    // Leaves no journal entry, so a reconcile does not disturb a test that compares the whole
    // journal.
    QCoro::Task<> reconcileTimingPlans(AppLocale, QDateTime, std::vector<TimingPlan>) override { co_return; }

    Journal journal;
};

// Records event reminders with their start time and capacity. Unlike the plan reminders, the
// answer to an authorization request can be changed through status.
class HubEventReminders final : public GrillEventNotificationService
{
public:
    explicit HubEventReminders(Journal journal) : journal(std::move(journal)) {}
    QCoro::Task<CookTimerNotificationStatus> requestAuthorization() override { co_return status; }
    QCoro::Task<> scheduleGrillEvent(GrillEvent event, AppLocale, QDateTime startAt) override
    {
        // The two-argument arg fills the id and the time in one pass, and the next call fills the
        // capacity. A reminder for "e" at hubAt(17, 15) with capacity 2 reads "event-schedule e at
        // 17:15 capacity=2".
        journal->append(QStringLiteral("event-schedule %1 at %2 capacity=%3")
                            .arg(event.eventId(), startAt.toString(QStringLiteral("HH:mm")))
                            .arg(event.cookingCapacity()));
        co_return;
    }
    QCoro::Task<> cancelGrillEvent(QString eventId) override
    {
        journal->append(QStringLiteral("event-cancel ") + eventId);
        co_return;
    }
    QCoro::Task<> reconcileGrillEvents(std::vector<GrillEvent>, AppLocale, QDateTime, std::vector<TimingPlan>) override
    {
        co_return;
    }

    Journal journal;
    CookTimerNotificationStatus status = CookTimerNotificationStatus::Ready;
};

// Hands out the profiles a test has put in. Saving, choosing a primary and removing succeed
// without changing them, so a test edits the list itself.
class HubGrills final : public GrillProfileRepository
{
public:
    QCoro::Task<std::vector<GrillProfile>> loadAll() override
    {
        // Checked on each load, so a test can switch between failing and working reads on the same
        // store.
        if (failLoad) {
            throw DatabaseError(10, QStringLiteral("disk I/O error"));
        }
        std::vector<GrillProfile> stored = profiles; // a co_return of the member would move it away
        co_return stored;
    }
    QCoro::Task<> save(GrillProfile) override { co_return; }
    QCoro::Task<> setPrimary(QString, QDateTime) override { co_return; }
    QCoro::Task<> remove(QString) override { co_return; }

    std::vector<GrillProfile> profiles;
    bool failLoad = false;
};
