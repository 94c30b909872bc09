/*
 * Supplies fixed sample data and in-memory repositories for timeline tests. A watch stores the
 * caller's callback in a public member, so a test can push a list or, for events, an error at any
 * moment by calling it. Writes change the list and push it again through the same callback. Public
 * flags and counters let a test steer deliveries and failures and see how often the store was
 * used.
 */
#pragma once

#include "core/clock.h"
#include "core/errors.h"
#include "data/repositories/grill_event_progress_repository.h"
#include "data/repositories/grill_event_repository.h"
#include "data/repositories/timing_plan_repository.h"
#include "data/services/notifications/grill_event_notification_service.h"
#include "support/fake_timing_plan_repository.h"
#include "support/gate.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

// Small stores for the timeline: each keeps its list, delivers it to the one
// watch at once and after every write, and can be made to fail.
namespace timeline_test {

// Reads the literal as UTF-8, so accented letters and no-break spaces in expected texts survive.
inline QString s(const char *text) { return QString::fromUtf8(text); }

// 14 June 2030, local time is UTC in the tests.
inline QDateTime at(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2030, 6, 14), QTime(hour, minute, second), Qt::UTC);
}

// Preparation 10–10, heating 15, cooking 30, resting 5, buffer 5 minutes;
// `range` makes cooking 30–40.
inline TimingPlan plan(const char *recipeId, const char *title, bool range = false)
{
    // The minutes are positional, a minimum and a maximum for each phase, with the single buffer
    // value last; only the cooking maximum depends on `range`.
    return TimingPlan(TimingPlan::Fields{s(recipeId), LocalizedText({{s("en"), s(title)}}, s("en")), at(18, 0), 10,
                                         10, 15, 15, 30, range ? 40 : 30, 5, 5, 5, false, at(9, 0)});
}

// Names recipes r1 and r2, so a test needs a plan for both ids to get a complete schedule.
inline GrillEvent event(std::vector<GrillEventGrill> grills = {}, int capacity = 1)
{
    return GrillEvent(GrillEvent::Fields{.eventId = s("e1"),
                                         .name = s("Summer party"),
                                         .servingAtUtc = at(18, 0),
                                         .cookingCapacity = capacity,
                                         .recipeIds = {s("r1"), s("r2")},
                                         .grills = std::move(grills),
                                         .createdAtUtc = at(9, 0),
                                         .updatedAtUtc = at(9, 0)});
}

class FakeEvents final : public GrillEventRepository
{
public:
    // With deliverAtOnce set, the callback runs before the Subscription is returned, so the caller
    // must cope with data arriving inside this call.
    Subscription watchEvents(QObject *context, std::function<void(std::vector<GrillEvent>)> onEvents,
                             std::function<void(std::exception_ptr)> onError) override
    {
        ++watches;
        _context = context;
        deliver = std::move(onEvents);
        fail = std::move(onError);
        if (deliverAtOnce) {
            deliver(events);
        }
        // Captures the store by raw pointer, so the store has to outlive the subscription. Ending
        // it empties `deliver`, which is why save() tests it before calling.
        return Subscription([this] { deliver = {}; });
    }
    QCoro::Task<std::optional<GrillEvent>> load(QString) override { co_return std::nullopt; }
    // No coroutine, so the error leaves the call itself and not the returned task.
    QCoro::Task<GrillEvent> create(NewEvent) override { throw StateError(s("not here")); }
    // Replaces the stored event with the same id; an unknown id adds nothing, though the list is
    // still delivered.
    QCoro::Task<> save(GrillEvent event) override
    {
        for (GrillEvent &stored : events) {
            if (stored.eventId() == event.eventId()) {
                stored = event;
            }
        }
        if (deliver) {
            deliver(events);
        }
        co_return;
    }
    QCoro::Task<> deleteEvent(QString) override { co_return; }

    // Changing this list directly tells no one; it goes out with the next watch or save().
    std::vector<GrillEvent> events;
    bool deliverAtOnce = true;
    int watches = 0;
    std::function<void(std::vector<GrillEvent>)> deliver;
    std::function<void(std::exception_ptr)> fail;

private:
    QPointer<QObject> _context;
};

// Writes wait at `gate`; a failing write throws after it.
class FakeProgress final : public GrillEventProgressRepository
{
public:
    // Ignores the event id, so one list of keys serves whichever event is asked for, and drops the
    // error callback: only writes can fail here.
    Subscription watchCheckedStepKeys(QString, QObject *, std::function<void(QStringList)> onKeys,
                                      std::function<void(std::exception_ptr)>) override
    {
        deliver = std::move(onKeys);
        deliver(keys);
        return Subscription([this] { deliver = {}; });
    }
    QCoro::Task<> setStepChecked(QString, QString stepKey, bool checked, QDateTime) override
    {
        // Counted before the gate, so waiting and failing writes are included.
        ++writes;
        co_await gate.passed();
        // Read only after the gate, so a test may still change the outcome while the write waits.
        // Throwing here leaves the keys as they were.
        if (failWrites) {
            throw StateError(s("disk full"));
        }
        // Removing first keeps a key in the list at most once, even when the same step is checked
        // twice.
        keys.removeAll(stepKey);
        if (checked) {
            keys << stepKey;
        }
        if (deliver) {
            deliver(keys);
        }
    }

    QStringList keys;
    Gate gate;
    bool failWrites = false;
    int writes = 0;
    std::function<void(QStringList)> deliver;
};

// Completes each request at once without scheduling or cancelling anything, and answers the
// authorization request with a default status.
class NoReminders final : public GrillEventNotificationService
{
public:
    QCoro::Task<CookTimerNotificationStatus> requestAuthorization() override { co_return CookTimerNotificationStatus{}; }
    QCoro::Task<> scheduleGrillEvent(GrillEvent, AppLocale, QDateTime) override { co_return; }
    QCoro::Task<> cancelGrillEvent(QString) override { co_return; }
    QCoro::Task<> reconcileGrillEvents(std::vector<GrillEvent>, AppLocale, QDateTime, std::vector<TimingPlan>) override
    {
        co_return;
    }
};

} // namespace timeline_test
