#pragma once

#include "core/failure.h"
#include "core/load_state.h"
#include "core/subscription.h"
#include "data/services/grill_events/grill_event_schedule_shift_service.h"
#include "data/services/grill_events/grill_event_shopping_service.h"
#include "domain/models/app_locale.h"
#include "domain/models/grill_event.h"
#include "domain/models/grill_run_schedule.h"
#include "domain/models/timing_plan.h"
#include "domain/services/multi_recipe_timing_engine.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class GrillEventProgressRepository;
class GrillEventRepository;
class TimingPlanRepository;

// What an action of the timeline came to. An action without an event, or
// while the same action runs, is unavailable and changes nothing; a failed
// one keeps its failure as actionFailure(); putting the event on the shopping
// list with a recipe no longer in the catalog adds nothing.
enum class TimelineActionResult { Done, Unavailable, RecipeUnavailable, Failed };

// The event-day timeline of one grill event: watches the events, the timing
// plans and the event's checked steps, keeps the event's cautious schedule
// current, and runs the step checks, the schedule shift and the shopping
// addition.
class GrillEventTimelineViewModel : public QObject
{
    Q_OBJECT
public:
    struct Dependencies
    {
        std::shared_ptr<GrillEventRepository> events;
        std::shared_ptr<TimingPlanRepository> plans;
        std::shared_ptr<GrillEventProgressRepository> progress;
        std::shared_ptr<GrillEventScheduleShiftService> shift;
        std::shared_ptr<GrillEventShoppingService> shopping;
    };

    // Throws ArgumentError "eventId" for an empty identifier.
    GrillEventTimelineViewModel(Dependencies dependencies, QString eventId, QObject *parent = nullptr);
    ~GrillEventTimelineViewModel() override;

    const QString &eventId() const { return _eventId; }
    // Ready once the event and the plans are read (the schedule may still be
    // missing: see schedule()); NotFound when the event is not among them.
    LoadState loadState() const { return _loadState; }
    // Why the event or the plans could not be read; none unless loadState() is Failed.
    std::optional<Failure> failure() const { return _failure; }
    const std::optional<GrillEvent> &event() const { return _event; }
    using QObject::event; // the accessor above must not hide the event handler
    // The event's plans in the order of its recipes.
    const std::vector<TimingPlan> &plans() const { return _plans; }
    // Present when ready and every recipe of the event has its plan and the
    // engine schedules them; a ready timeline without it is incomplete.
    const std::optional<MultiRecipeTimingSchedule> &schedule() const { return _schedule; }
    const QSet<QString> &checkedStepKeys() const { return _checkedStepKeys; }
    const QSet<QString> &updatingStepKeys() const { return _updatingStepKeys; }
    bool isShiftingSchedule() const { return _isShiftingSchedule; }
    bool isAddingToShoppingList() const { return _isAddingToShoppingList; }
    // Why the last action that failed did (none before any).
    std::optional<Failure> actionFailure() const { return _actionFailure; }
    // What the last schedule shift that was done did with the reminder.
    const std::optional<GrillEventScheduleShiftResult> &lastShift() const { return _lastShift; }
    // How many lines the last addition to the shopping list that was done added.
    int lastAddedLines() const { return _lastAddedLines; }

    // (Re)starts watching: `loading` until both the events and the plans
    // have arrived. Also the retry of the error state.
    void load();
    bool isStepUpdating(const GrillRunSegment &segment) const;
    // Checks or unchecks the segment's step at once and writes it; a failed
    // write restores the previous checks. Unavailable without an event and
    // for a step whose write runs.
    QCoro::Task<TimelineActionResult> setStepChecked(GrillRunSegment segment, bool checked, QDateTime at);
    // Moves the event `delayMinutes` later (see lastShift()). Unavailable
    // without an event or while a shift runs.
    QCoro::Task<TimelineActionResult> shiftSchedule(int delayMinutes, AppLocale locale, QDateTime now);
    // Puts the event's recipes on the shopping list (see lastAddedLines()).
    // Unavailable without an event or while an addition runs.
    QCoro::Task<TimelineActionResult> addEventToShoppingList();
    // Ends the three watches; a write already started still completes.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    void rebuild();
    void fail(std::exception_ptr error);
    // Keeps an action's failure and tells the listeners.
    TimelineActionResult failAction(Failure failure);

    Dependencies _deps;
    QString _eventId;
    MultiRecipeTimingEngine _engine;
    Subscription _eventsWatch;
    Subscription _plansWatch;
    Subscription _checksWatch;
    std::optional<std::vector<GrillEvent>> _latestEvents;
    std::optional<std::vector<TimingPlan>> _latestPlans;
    LoadState _loadState = LoadState::Loading;
    std::optional<Failure> _failure;
    std::optional<GrillEvent> _event;
    std::vector<TimingPlan> _plans;
    std::optional<MultiRecipeTimingSchedule> _schedule;
    QSet<QString> _checkedStepKeys;
    QSet<QString> _updatingStepKeys;
    bool _isShiftingSchedule = false;
    bool _isAddingToShoppingList = false;
    std::optional<Failure> _actionFailure;
    std::optional<GrillEventScheduleShiftResult> _lastShift;
    int _lastAddedLines = 0;
};

// A remaining or elapsed time as the timeline shows it: whole seconds
// (truncated) to minutes rounded up, clamped to 0 … 1,000,000; "42 min" under
// an hour, else "1 h 31 min" ("42 p", "1 ó 31 p").
QString formatTimelineDuration(std::chrono::milliseconds duration);

// The status line of the timeline's summary at `now`.
QString timelineStatusLine(const QDateTime &now, const QDateTime &servingAt, const QDateTime &cautiousStart);
