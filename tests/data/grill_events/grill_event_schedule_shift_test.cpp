#include "grill_event_store_fixture.h"

#include "core/errors.h"
#include "data/services/grill_events/grill_event_schedule_shift_service.h"
#include "data/services/notifications/grill_event_notification_service.h"
#include "domain/services/multi_recipe_timing_engine.h"

#include <stdexcept>

namespace {

// Records the reminder calls; either kind of call can be made to fail.
class RecordingEventReminders final : public GrillEventNotificationService
{
public:
    // One text per schedule or cancel call, in call order. The text is added before a failure is
    // thrown, so a failing call is recorded too.
    QStringList calls;
    bool failSchedule = false;
    bool failCancel = false;

    QCoro::Task<CookTimerNotificationStatus> requestAuthorization() override
    {
        co_return CookTimerNotificationStatus{};
    }
    QCoro::Task<> scheduleGrillEvent(GrillEvent event, AppLocale locale, QDateTime startAt) override
    {
        calls << QStringLiteral("schedule %1 %2 %3").arg(event.eventId(), locale.languageCode()).arg(startAt.toSecsSinceEpoch());
        if (failSchedule) {
            // Thrown inside the coroutine, so the caller meets it when it awaits the task, not at
            // the call itself.
            throw std::runtime_error("scheduling failed");
        }
        co_return;
    }
    QCoro::Task<> cancelGrillEvent(QString eventId) override
    {
        calls << QStringLiteral("cancel ") + eventId;
        if (failCancel) {
            throw std::runtime_error("cancelling failed");
        }
        co_return;
    }
    QCoro::Task<> reconcileGrillEvents(std::vector<GrillEvent>, AppLocale, QDateTime, std::vector<TimingPlan>) override
    {
        co_return;
    }
};

// Seconds since the epoch. It has to equal the serving time that event() in the fixture sets,
// because the tests compare stored times with this value plus the delay.
constexpr qint64 serving = 1'700'100'000;

class GrillEventScheduleShiftTest : public GrillEventStoreTest
{
protected:
    void SetUp() override
    {
        // The base creates the store, so it must run before the service takes its pointer.
        GrillEventStoreTest::SetUp();
        service = std::make_unique<GrillEventScheduleShiftService>(store, reminders);
    }

    static TimingPlan plan(const QString &recipeId)
    {
        return TimingPlan(TimingPlan::Fields{
            .recipeId = recipeId,
            .recipeTitle = LocalizedText({{QStringLiteral("en"), QStringLiteral("Recipe")}}, QStringLiteral("en")),
            .servingAtUtc = at(serving),
            .preparationMinutes = 10,
            .preparationMaximumMinutes = 20,
            .grillHeatingMinutes = 15,
            .grillHeatingMaximumMinutes = 20,
            .cookingMinutes = 30,
            .cookingMaximumMinutes = 40,
            .restingMinutes = 5,
            .restingMaximumMinutes = 10,
            .bufferMinutes = 5,
            .reminderEnabled = false,
            .updatedAtUtc = at(1'700'000'000)});
    }

    // The stored event "e1" with its reminder on or off.
    GrillEvent stored(bool reminder)
    {
        // Returns the unmoved event. Tests hand this same value to several shifts, so each delay
        // counts from the original serving time.
        const GrillEvent e = event(QStringLiteral("e1")).copyWith({.reminderEnabled = reminder});
        runTask(store->save(e));
        return e;
    }

    GrillEvent reloaded() { return *runTask(store->load(QStringLiteral("e1"))); }

    // The default plans match r1 and r2, the recipes event() gives by default. The locale "hu"
    // reappears in the recorded schedule text.
    GrillEventShiftReminderOutcome shift(int minutes, const GrillEvent &e, qint64 now,
                                         std::vector<TimingPlan> plans = {plan(QStringLiteral("r1")),
                                                                          plan(QStringLiteral("r2"))})
    {
        return runTask(service->shift(minutes, e, AppLocale(QStringLiteral("hu")), at(now), std::move(plans))).reminder;
    }

    // The conservative start with buffer of `e` moved by `minutes`.
    static qint64 cautiousStart(const GrillEvent &e, int minutes)
    {
        // Asks the timing engine directly, with the plans shift() uses by default, so the expected
        // start follows from the engine and is not a fixed number.
        const GrillEvent moved = e.copyWith({.servingAtUtc = e.servingAtUtc().addSecs(minutes * 60)});
        return MultiRecipeTimingEngine()
            .buildEvent(moved, {plan(QStringLiteral("r1")), plan(QStringLiteral("r2"))})
            .conservative()
            .startWithBuffer()
            .toSecsSinceEpoch();
    }

    // Member initializers run before SetUp(), so the recorder exists when the service is built.
    // The test keeps its own pointer to read the calls and set the failures.
    std::shared_ptr<RecordingEventReminders> reminders = std::make_shared<RecordingEventReminders>();
    std::unique_ptr<GrillEventScheduleShiftService> service;
};

TEST_F(GrillEventScheduleShiftTest, TheDelayIsOneToOneHundredEightyMinutes)
{
    const GrillEvent e = stored(false);
    // 0 and 181 lie just outside the range, and -5 covers a negative delay.
    for (const int refused : {0, 181, -5}) {
        try {
            shift(refused, e, 1'700'000'100);
            ADD_FAILURE() << refused << " was accepted";
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.name(), QStringLiteral("delayMinutes"));
            EXPECT_EQ(error.message(), QStringLiteral("must be between 1 and 180"));
        }
    }
    EXPECT_EQ(reloaded().servingAtUtc(), at(serving));

    for (const int accepted : {1, 180}) {
        EXPECT_EQ(shift(accepted, e, 1'700'000'100), GrillEventShiftReminderOutcome::Unchanged);
        // Both shifts start from the unmoved `e`: the second stores serving + 10800 seconds, not
        // serving + 10860.
        EXPECT_EQ(reloaded().servingAtUtc(), at(serving + accepted * 60));
        EXPECT_EQ(reloaded().updatedAtUtc(), at(1'700'000'100));
    }
    EXPECT_TRUE(reminders->calls.isEmpty()); // the reminder is off: no notification call
}

TEST_F(GrillEventScheduleShiftTest, TheReminderFollowsTheMovedCautiousStart)
{
    const GrillEvent e = stored(true);
    const qint64 start = cautiousStart(e, 30);

    // One second before the moved start is still early enough to schedule; the next shift shows
    // that the start second itself is already too late.
    EXPECT_EQ(shift(30, e, start - 1), GrillEventShiftReminderOutcome::Rescheduled);
    EXPECT_EQ(reminders->calls, QStringList{QStringLiteral("schedule e1 hu %1").arg(start)});
    EXPECT_TRUE(reloaded().reminderEnabled());

    // Already past the new start: stored with the reminder off and cancelled.
    reminders->calls.clear();
    EXPECT_EQ(shift(30, e, start), GrillEventShiftReminderOutcome::Disabled);
    EXPECT_FALSE(reloaded().reminderEnabled());
    EXPECT_EQ(reloaded().servingAtUtc(), at(serving + 30 * 60));
    EXPECT_EQ(reminders->calls, QStringList{QStringLiteral("cancel e1")});
}

TEST_F(GrillEventScheduleShiftTest, FailedReminderCallsAreOutcomesAfterTheSave)
{
    const GrillEvent e = stored(true);
    const qint64 start = cautiousStart(e, 10);
    reminders->failSchedule = true;
    reminders->failCancel = true;

    // A minute before the moved start takes the scheduling path. The throw becomes an outcome, and
    // the new serving time stays stored.
    EXPECT_EQ(shift(10, e, start - 60), GrillEventShiftReminderOutcome::SchedulingFailed);
    EXPECT_EQ(reloaded().servingAtUtc(), at(serving + 600));
    EXPECT_EQ(shift(10, e, start + 60), GrillEventShiftReminderOutcome::CancellationFailed);
    EXPECT_FALSE(reloaded().reminderEnabled());
}

TEST_F(GrillEventScheduleShiftTest, ARecipeWithoutAPlanMovesNothing)
{
    const GrillEvent e = stored(true);

    // The event uses r1 and r2 but gets a plan for r1 alone. The refusal comes before the save and
    // before any reminder call.
    EXPECT_THROW(shift(15, e, 1'700'000'100, {plan(QStringLiteral("r1"))}), ArgumentError);

    EXPECT_EQ(reloaded().servingAtUtc(), at(serving));
    EXPECT_TRUE(reminders->calls.isEmpty());
}

} // namespace
