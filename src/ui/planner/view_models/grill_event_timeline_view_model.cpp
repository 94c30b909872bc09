/*
 * Combines the watched events and plans into one event's timeline, and runs the user's actions on
 * it. load() starts three watches; rebuild() joins the latest events and plans into _event, _plans
 * and _schedule, while the checked steps arrive on their own. Actions work on copies, wait through
 * settle() and touch members again only when the view model still exists. Load errors go to
 * _failure and action errors to _actionFailure, so a failed action leaves the loaded timeline in
 * place.
 */
#include "ui/planner/view_models/grill_event_timeline_view_model.h"

#include "core/errors.h"
#include "core/settle.h"
#include "data/repositories/grill_event_progress_repository.h"
#include "data/repositories/grill_event_repository.h"
#include "data/repositories/timing_plan_repository.h"
#include "domain/services/grill_event_step_key.h"
#include "ui/planner/texts/timeline_texts.h"

#include <QHash>
#include <QPointer>

#include <algorithm>

namespace t = texts::timeline;

namespace {

// Clears a busy flag and tells the listeners, however the guarded call ends.
class BusyFlag
{
public:
    // Raises the flag and notifies at once, so the constructor must run before the wait it covers.
    BusyFlag(GrillEventTimelineViewModel *model, bool &flag, const std::function<void()> &notify)
        : _model(model)
        , _flag(&flag)
        , _notify(notify)
    {
        flag = true;
        notify();
    }
    ~BusyFlag()
    {
        // The flag is a member of the model, so both the write and the callback are skipped once
        // the model is gone.
        if (_model) {
            *_flag = false;
            _notify();
        }
    }
    // A copy would clear the flag a second time, possibly while a later call holds it.
    BusyFlag(const BusyFlag &) = delete;
    BusyFlag &operator=(const BusyFlag &) = delete;

private:
    QPointer<GrillEventTimelineViewModel> _model;
    bool *_flag;
    // Kept by value, since the callers pass a lambda that lives only until the constructor
    // returns.
    std::function<void()> _notify;
};

} // namespace

GrillEventTimelineViewModel::GrillEventTimelineViewModel(Dependencies dependencies, QString eventId, QObject *parent)
    : QObject(parent)
    , _deps(std::move(dependencies))
    , _eventId(std::move(eventId))
{
    if (_eventId.isEmpty()) {
        throw ArgumentError(QStringLiteral("eventId"), QStringLiteral("must not be empty"));
    }
}

GrillEventTimelineViewModel::~GrillEventTimelineViewModel() = default;

// Everything is reset before the watches start, so even a list delivered at once during
// subscribing is kept. Clearing both latest lists makes rebuild() wait for fresh ones instead of
// mixing old and new.
void GrillEventTimelineViewModel::load()
{
    _loadState = LoadState::Loading;
    _failure.reset();
    _event.reset();
    _plans.clear();
    _schedule.reset();
    _latestEvents.reset();
    _latestPlans.reset();
    _checkedStepKeys.clear();
    _updatingStepKeys.clear();
    Q_EMIT changed();

    _eventsWatch.cancel();
    _plansWatch.cancel();
    _checksWatch.cancel();

    _eventsWatch = _deps.events->watchEvents(
        this,
        [this](std::vector<GrillEvent> events) {
            _latestEvents = std::move(events);
            rebuild();
        },
        [this](std::exception_ptr error) { fail(error); });
    _plansWatch = _deps.plans->watchPlans(
        this,
        [this](std::vector<TimingPlan> plans) {
            _latestPlans = std::move(plans);
            rebuild();
        },
        [this](std::exception_ptr error) { fail(error); });
    // Needs no rebuild(), as the checked steps do not affect the schedule. An error here keeps the
    // last known steps and leaves the load state alone.
    _checksWatch = _deps.progress->watchCheckedStepKeys(
        _eventId, this,
        [this](QStringList keys) {
            _checkedStepKeys = QSet<QString>(keys.cbegin(), keys.cend());
            Q_EMIT changed();
        },
        [this](std::exception_ptr) { Q_EMIT changed(); });
}

void GrillEventTimelineViewModel::rebuild()
{
    // The two lists arrive in either order; the first one alone only gets stored.
    if (!_latestEvents || !_latestPlans) {
        return;
    }
    const auto found = std::find_if(_latestEvents->cbegin(), _latestEvents->cend(),
                                    [this](const GrillEvent &event) { return event.eventId() == _eventId; });
    if (found == _latestEvents->cend()) {
        // The event can also vanish after it was shown, so what was built from it is cleared as
        // well. The watches go on, and a later list that contains it leads back to Ready.
        _event.reset();
        _plans.clear();
        _schedule.reset();
        _loadState = LoadState::NotFound;
        _failure.reset();
        Q_EMIT changed();
        return;
    }
    // The pointers refer into _latestPlans, which stays unchanged for the rest of this method.
    QHash<QString, const TimingPlan *> byRecipe;
    for (const TimingPlan &plan : *_latestPlans) {
        byRecipe.insert(plan.recipeId(), &plan); // a later plan of the same recipe wins
    }
    std::vector<TimingPlan> taken;
    bool complete = true;
    // Follows the event's recipe order, so _plans has that order too. With three recipes and two
    // plans, the two are kept, the state is Ready and no schedule is built.
    for (const QString &recipeId : found->recipeIds()) {
        if (const TimingPlan *plan = byRecipe.value(recipeId)) {
            taken.push_back(*plan);
        } else {
            complete = false;
        }
    }
    _event = *found;
    _plans = std::move(taken);
    _schedule.reset();
    _loadState = LoadState::Ready;
    _failure.reset();
    if (complete) {
        try {
            _schedule = _engine.buildEvent(*_event, _plans);
        } catch (const ArgumentError &) {
            // The engine refuses the event's data: the planner repairs it.
        }
    }
    Q_EMIT changed();
}

// Leaves the event, plans and schedule as they were; the next successful rebuild() clears the
// failure.
void GrillEventTimelineViewModel::fail(std::exception_ptr error)
{
    _loadState = LoadState::Failed;
    _failure = failureOf(error);
    Q_EMIT changed();
}

bool GrillEventTimelineViewModel::isStepUpdating(const GrillRunSegment &segment) const
{
    return _updatingStepKeys.contains(grillEventStepKey(segment));
}

TimelineActionResult GrillEventTimelineViewModel::failAction(Failure failure)
{
    _actionFailure = std::move(failure);
    Q_EMIT changed();
    return TimelineActionResult::Failed;
}

QCoro::Task<TimelineActionResult> GrillEventTimelineViewModel::setStepChecked(GrillRunSegment segment, bool checked,
                                                                              QDateTime at)
{
    const QString key = grillEventStepKey(segment);
    // Only the same step is blocked while its write runs; other steps can be changed meanwhile.
    if (!_event || _updatingStepKeys.contains(key)) {
        co_return TimelineActionResult::Unavailable;
    }
    const QSet<QString> previous = _checkedStepKeys;
    _updatingStepKeys.insert(key);
    if (checked) {
        _checkedStepKeys.insert(key);
    } else {
        _checkedStepKeys.remove(key);
    }
    // Shows the new check mark before the write has finished.
    Q_EMIT changed();

    const auto progress = _deps.progress;
    // A local copy, because a new list can replace or clear _event during the wait.
    const QString eventId = _event->eventId();
    auto written = co_await settle(this, progress->setStepChecked(eventId, key, checked, at));
    if (written.gone()) {
        co_return TimelineActionResult::Failed;
    }
    // Released before either signal below, so listeners already see the step as free.
    _updatingStepKeys.remove(key);
    if (written.failed()) {
        _checkedStepKeys = previous;
        co_return failAction(written.failure());
    }
    Q_EMIT changed();
    co_return TimelineActionResult::Done;
}

QCoro::Task<TimelineActionResult> GrillEventTimelineViewModel::shiftSchedule(int delayMinutes, AppLocale locale,
                                                                             QDateTime now)
{
    // Tested before BusyFlag is created; a refused call must not clear the flag of the one still
    // running.
    if (!_event || _isShiftingSchedule) {
        co_return TimelineActionResult::Unavailable;
    }
    const BusyFlag busy(this, _isShiftingSchedule, [this] { Q_EMIT changed(); });
    const auto service = _deps.shift;
    // The service gets its own copies, so lists arriving during the wait cannot change what it
    // works on.
    GrillEvent event = *_event;
    std::vector<TimingPlan> plans = _plans;
    auto shifting = service->shift(delayMinutes, std::move(event), std::move(locale), std::move(now), std::move(plans));
    auto shifted = co_await settle(this, std::move(shifting));
    if (shifted.gone()) {
        co_return TimelineActionResult::Failed;
    }
    if (shifted.failed()) {
        // Signals twice: failAction() while the flag is still set, then `busy` once it is cleared.
        co_return failAction(shifted.failure());
    }
    // Needs no signal of its own, since `busy` is destroyed after this and emits changed(). The
    // shown event and schedule are not altered here; they follow from the next lists.
    _lastShift = shifted.take();
    co_return TimelineActionResult::Done;
}

QCoro::Task<TimelineActionResult> GrillEventTimelineViewModel::addEventToShoppingList()
{
    if (!_event || _isAddingToShoppingList) {
        co_return TimelineActionResult::Unavailable;
    }
    const BusyFlag busy(this, _isAddingToShoppingList, [this] { Q_EMIT changed(); });
    const auto service = _deps.shopping;
    GrillEvent event = *_event;
    auto adding = service->addEvent(std::move(event));
    auto added = co_await settle(this, std::move(adding));
    if (added.gone()) {
        co_return TimelineActionResult::Failed;
    }
    if (added.failed()) {
        bool incomplete = false;
        try {
            // Rethrowing gives access to the exception's type, which tells an incomplete recipe
            // from other failures. Both cases still record the failure through failAction().
            added.rethrowFailure();
        } catch (const GrillEventShoppingIncompleteException &) {
            incomplete = true;
        } catch (...) {
        }
        const TimelineActionResult result = failAction(added.failure());
        co_return incomplete ? TimelineActionResult::RecipeUnavailable : result;
    }
    _lastAddedLines = added.take().addedLines;
    co_return TimelineActionResult::Done;
}

// Ends the watches but keeps the last data; load() can start them again.
void GrillEventTimelineViewModel::dispose()
{
    _eventsWatch.cancel();
    _plansWatch.cancel();
    _checksWatch.cancel();
}

QString formatTimelineDuration(std::chrono::milliseconds duration)
{
    // Fractions of a second are cut off before rounding: 61 s becomes 2 minutes, but 60.5 s counts
    // as 60 s and stays 1.
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    // Minutes rounded up (towards +infinity), then clamped.
    qint64 minutes = seconds / 60;
    if (seconds % 60 > 0) {
        ++minutes;
    }
    // Negative durations show as 0 minutes. The upper bound comes out as 16666 hours and 40
    // minutes.
    minutes = std::clamp<qint64>(minutes, 0, 1'000'000);
    if (minutes < 60) {
        return QString::number(minutes) + localized(t::minutesUnit);
    }
    // From 60 minutes on both parts are written, even a zero: 60 gives 1 hour and 0 minutes, 125
    // gives 2 and 5.
    return QString::number(minutes / 60) + localized(t::hoursUnit) + QString::number(minutes % 60) +
           localized(t::minutesUnit);
}

QString timelineStatusLine(const QDateTime &now, const QDateTime &servingAt, const QDateTime &cautiousStart)
{
    const auto remaining = [&now](const QDateTime &target) {
        return formatTimelineDuration(std::chrono::milliseconds(now.msecsTo(target))) + localized(t::remainingAfter);
    };
    // Asked first, so a reached serving time wins even if cautiousStart lies later. Both
    // comparisons count the exact moment as reached, and remaining() therefore only gets targets
    // still ahead.
    if (now >= servingAt) {
        return localized(t::servingArrived);
    }
    if (now < cautiousStart) {
        return localized(t::startInBefore) + remaining(cautiousStart);
    }
    return localized(t::inProgressBefore) + remaining(servingAt);
}
