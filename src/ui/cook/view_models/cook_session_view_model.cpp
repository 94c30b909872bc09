/*
 * Keeps the state of the cook on screen and runs the cooking actions on it. load() reads the
 * active cook, its timers and its recipe, and a ticker moves _now on while something still counts
 * down. Actions pass through runAction, which lets one run at a time, keeps its failure and
 * signals the change. The probe side lives in ProbeMonitor, which is told through followCook which
 * cook is shown. Awaited work may outlast this object, so after settle a coroutine checks gone()
 * before it touches a member.
 */
#include "ui/cook/view_models/cook_session_view_model.h"

#include "core/clock.h"
#include "core/errors.h"
#include "data/repositories/cook_session_repository.h"
#include "data/repositories/cook_timer_repository.h"
#include "data/repositories/recipe_repository.h"
#include "core/settle.h"
#include "data/services/notifications/cook_timer_notification_service.h"
#include "ui/cook/view_models/cook_coach_tips.h"
#include "ui/cook/view_models/probe_monitor.h"

#include <QTimer>

namespace {

// One tick a second fits formatCookDuration, which shows whole seconds.
constexpr int tickerIntervalMs = 1000;

bool mayScheduleTimers(CookTimerNotificationStatus status)
{
    // In any other state no notification is scheduled, but the timer itself still exists and
    // counts down.
    return status == CookTimerNotificationStatus::Ready || status == CookTimerNotificationStatus::Approximate;
}

// The recipe `recipeId` when it can be read; without it the cook goes on
// without coach tips.
QCoro::Task<std::optional<RecipeDetail>> recipeOf(std::shared_ptr<RecipeRepository> recipes, QString recipeId)
{
    try {
        std::optional<RecipeDetail> recipe = co_await recipes->fetchRecipeById(recipeId);
        // A recipe with another id counts as none, because its tips would be matched against this
        // cook's step numbers.
        if (recipe && recipe->id == recipeId) {
            co_return recipe;
        }
    } catch (...) {
    }
    co_return std::nullopt;
}

// A cooking action's steps, made and awaited: a failure to make them fails
// the action as their own failure does.
QCoro::Task<> runSteps(std::function<QCoro::Task<>()> steps)
{
    // The function is a by-value parameter, so the lambda and its captures live in this
    // coroutine's frame until the awaited task ends.
    co_await steps();
}

// Finishes the cook `sessionId` when completed, else discards the active cook.
QCoro::Task<> endCook(CookSessionRepository &sessions, bool completed, const QString &sessionId)
{
    if (completed) {
        return sessions.finish(sessionId);
    }
    return sessions.discard();
}

// Cancels the notifications of `timers`; a failed cancellation never stops
// a cook action.
QCoro::Task<> cancelNotifications(std::shared_ptr<CookTimerNotificationService> notifications, QList<CookTimer> timers)
{
    // The service and the list are held by value, so the loop doesn't lean on the view model or
    // its _timers while suspended.
    for (const CookTimer &timer : timers) {
        co_await awaitQuietly(notifications->cancel(timer.timerId()));
    }
}

} // namespace

CookSessionViewModel::CookSessionViewModel(Dependencies dependencies, ProbeMonitor &probes, AppLocale locale,
                                           QObject *parent)
    : QObject(parent)
    , _deps(std::move(dependencies))
    , _probes(probes)
    , _locale(std::move(locale))
    , _now(_deps.clock->nowUtc())
    , _ticker(new QTimer(this))
{
    // The ticker is only set up here; refreshTicker starts it once there is a cook with something
    // to count down.
    _ticker->setInterval(tickerIntervalMs);
    connect(_ticker, &QTimer::timeout, this, &CookSessionViewModel::tick);
    connect(&_probes, &ProbeMonitor::readingsArrived, this, &CookSessionViewModel::onReadings);
    connect(&_probes, &ProbeMonitor::cookReread, this, &CookSessionViewModel::onCookReread);
}

CookSessionViewModel::~CookSessionViewModel()
{
    dispose();
}

void CookSessionViewModel::dispose()
{
    // An owner may dispose early and the destructor calls this again, so a second call must do
    // nothing.
    if (_disposed) {
        return;
    }
    _disposed = true;
    _ticker->stop();
    // Drops the listeners first and then the probes' signals, so a disposed object neither reports
    // nor receives changes while it waits for destruction.
    disconnect(this, &CookSessionViewModel::changed, nullptr, nullptr);
    disconnect(&_probes, nullptr, this, nullptr);
}

void CookSessionViewModel::notify()
{
    // A coroutine may still finish between dispose() and destruction, and its result must not be
    // signalled.
    if (!_disposed) {
        Q_EMIT changed();
    }
}

// --- derived state ---------------------------------------------------------

QList<RecipeCoachTip> CookSessionViewModel::currentCoachTips() const
{
    // Tips need both the cook and its recipe; when the recipe couldn't be read the list is simply
    // empty.
    return _session && _recipe ? shownCoachTips(*_recipe, *_session) : QList<RecipeCoachTip>();
}

int CookSessionViewModel::dismissedCurrentCoachTipCount() const
{
    return _session && _recipe ? hiddenCoachTipCount(*_recipe, *_session) : 0;
}

std::optional<CookIntervention> CookSessionViewModel::nextIntervention() const
{
    // Judged at _now rather than at the real time, so the answer agrees with the last tick or
    // reading.
    return CookIntervention::fromTimers(_now, _timers);
}

CookTimerNotificationStatus CookSessionViewModel::notificationStatus() const
{
    return _deps.timerNotifications->notificationStatus();
}

bool CookSessionViewModel::isTickerRunning() const
{
    return _ticker->isActive();
}

QString CookSessionViewModel::sessionTitle() const
{
    return _session ? _session->title().resolve(_locale) : QString();
}

// --- load and ticker -------------------------------------------------------

QCoro::Task<> CookSessionViewModel::load()
{
    if (_disposed) {
        co_return;
    }
    // Each load takes a new number. If load 1 is waiting when load 2 starts, load 1 wakes to find
    // 1 != 2 and ends without writing its older results.
    const quint64 generation = ++_loadGeneration;
    // The view model is gone, or a later load took over: this one ends.
    const auto superseded = [this, generation](const auto &settled) {
        return settled.gone() || _loadGeneration != generation;
    };
    // A copy, so the services can be reached after a suspension without going through this object.
    const Dependencies deps = _deps;

    _loadState = LoadState::Loading;
    notify();

    auto started = co_await settle(this, _probes.start());
    if (superseded(started)) {
        co_return;
    }
    started.rethrowFailure();

    try {
        // Dropped before the session is read, so tips of an earlier recipe can't be combined with
        // the new cook.
        _recipe.reset();
        auto read = co_await settle(this, deps.sessions->loadActiveSession());
        if (superseded(read)) {
            co_return;
        }
        // Must be taken before _session is overwritten, or the change of cook below would go
        // unnoticed.
        const std::optional<QString> previousId =
            _session ? std::optional<QString>(_session->sessionId()) : std::nullopt;
        _session = read.take();
        _now = deps.clock->nowUtc();
        // The probes learn of the cook before their own state is cleared, loaded and reassessed
        // further down.
        _probes.followCook(_session, _now);
        if (previousId && (!_session || _session->sessionId() != *previousId)) {
            // The cook shown before ended or was replaced elsewhere: its
            // targets, alerts and heat curve go with it.
            auto cleared = co_await settle(this, _probes.leaveCook(*previousId));
            if (superseded(cleared)) {
                co_return;
            }
            cleared.rethrowFailure();
        }

        auto prepared = co_await settle(this, _probes.loadHistory());
        if (superseded(prepared)) {
            co_return;
        }
        prepared.rethrowFailure();

        // Stays empty without a cook, which also clears the timers of one shown earlier.
        QList<CookTimer> timers;
        if (_session) {
            auto readTimers = co_await settle(this, deps.timers->loadForSession(_session->sessionId()));
            if (superseded(readTimers)) {
                co_return;
            }
            timers = readTimers.take();
        }
        _timers = timers;

        if (_session) {
            // recipeOf turns a read failure into none, so a missing recipe doesn't make the load
            // fail.
            auto fetched = co_await settle(this, recipeOf(deps.recipes, _session->recipeId()));
            if (superseded(fetched)) {
                co_return;
            }
            _recipe = fetched.take();
            std::vector<CookTimer> scheduled(timers.begin(), timers.end());
            // Awaited quietly: trouble with notifications must not keep a readable cook off the
            // screen.
            auto reconciled = co_await settle(this, awaitQuietly(deps.timerNotifications->reconcile(
                                                        _locale, _now, sessionTitle(), std::move(scheduled))));
            if (superseded(reconciled)) {
                co_return;
            }
        }

        _probes.reassessTargets();
        _loadState = LoadState::Ready;
        _failure.reset();
    } catch (...) {
        // A superseded load returns before it rethrows, so just the latest load can report a
        // failure here.
        _loadState = LoadState::Failed;
        _failure = currentFailure();
    }
    refreshTicker();
    notify();
}

bool CookSessionViewModel::isTickerNeeded() const
{
    if (!_session) {
        return false;
    }
    for (const CookTimer &timer : _timers) {
        // An expired timer has nothing left to count down, so it doesn't keep the ticker alive.
        if (!timer.isExpiredAt(_now)) {
            return true;
        }
    }
    return _probes.needsTicking();
}

void CookSessionViewModel::refreshTicker()
{
    // Stopping first restarts the interval, so the next tick comes a full second after this change
    // of _now.
    _ticker->stop();
    if (!_disposed && isTickerNeeded()) {
        _ticker->start();
    }
}

void CookSessionViewModel::tick()
{
    if (_disposed) {
        return;
    }
    // The time moves before the listeners and the check below look at it. The tick on which the
    // last timer runs out is therefore still signalled, and then the ticker stops.
    _now = _deps.clock->nowUtc();
    _probes.advanceTo(_now);
    notify();
    if (!isTickerNeeded()) {
        _ticker->stop();
    }
}

// --- cooking actions -------------------------------------------------------

bool CookSessionViewModel::beginAction()
{
    // A call made while another action runs is dropped, not queued. _busy is set before the first
    // suspension, so two quick taps can't both pass.
    if (_disposed || !_session || _busy) {
        return false;
    }
    _busy = true;
    _actionFailure.reset();
    notify();
    return true;
}

void CookSessionViewModel::endAction()
{
    _busy = false;
    notify();
}

QCoro::Task<> CookSessionViewModel::next()
{
    // Indexes start at 0: with 5 steps the last is 4, and 4 + 1 < 5 is false, so next() does
    // nothing there.
    if (_session && _session->currentStepIndex() + 1 < _session->steps().size()) {
        auto moving = moveTo(_session->currentStepIndex() + 1);
        co_await std::move(moving);
    }
}

QCoro::Task<> CookSessionViewModel::previous()
{
    if (_session && _session->currentStepIndex() > 0) {
        auto moving = moveTo(_session->currentStepIndex() - 1);
        co_await std::move(moving);
    }
}

QCoro::Task<> CookSessionViewModel::runAction(std::function<QCoro::Task<>()> steps)
{
    // Past this check a session exists, and the step functions rely on that when they read
    // _session before their first suspension.
    if (!beginAction()) {
        co_return;
    }
    auto ran = co_await settle(this, runSteps(std::move(steps)));
    if (ran.gone()) {
        co_return;
    }
    // The failure is stored, not thrown on, so callers of next(), finish() and the like learn of
    // it through the state. _busy is released either way.
    if (ran.failed()) {
        _actionFailure = ran.failure();
    }
    endAction();
}

QCoro::Task<> CookSessionViewModel::replaceSession(QCoro::Task<ActiveCookSession> change)
{
    auto changed = co_await settle(this, std::move(change));
    if (changed.gone()) {
        co_return;
    }
    // The shown session changes after the store has answered, so the screen doesn't run ahead of
    // what is saved.
    _session = changed.take();
    _probes.followCook(_session, _now);
}

QCoro::Task<> CookSessionViewModel::moveTo(int stepIndex)
{
    auto running = runAction([this, stepIndex] {
        return replaceSession(_deps.sessions->moveToStep(_session->sessionId(), stepIndex));
    });
    co_await std::move(running);
}

QCoro::Task<> CookSessionViewModel::dismissCoachTip(QString tipId)
{
    // Both optionals are dereferenced below. The busy check also avoids building a set from a
    // session that a running action is about to replace.
    if (!_session || _busy || !_recipe) {
        co_return;
    }
    if (std::optional<QSet<QString>> hidden = hidingCoachTip(*_recipe, *_session, tipId)) {
        auto storing = storeDismissedCoachTips(std::move(*hidden));
        co_await std::move(storing);
    }
}

QCoro::Task<> CookSessionViewModel::restoreCurrentCoachTips()
{
    if (!_session || _busy || !_recipe) {
        co_return;
    }
    if (std::optional<QSet<QString>> hidden = showingCurrentCoachTips(*_recipe, *_session)) {
        auto storing = storeDismissedCoachTips(std::move(*hidden));
        co_await std::move(storing);
    }
}

QCoro::Task<> CookSessionViewModel::storeDismissedCoachTips(QSet<QString> tipIds)
{
    auto running = runAction([this, tipIds] {
        // Passes the full set of hidden ids, not just the difference.
        return replaceSession(_deps.sessions->setDismissedCoachTipIds(_session->sessionId(), tipIds));
    });
    co_await std::move(running);
}

QCoro::Task<> CookSessionViewModel::addTimer(std::chrono::milliseconds duration, QString label)
{
    auto running = runAction([this, duration, label] { return addTimerSteps(duration, label); });
    co_await std::move(running);
}

QCoro::Task<> CookSessionViewModel::addTimerSteps(std::chrono::milliseconds duration, QString label)
{
    const Dependencies deps = _deps;
    // Session values are copied before the first suspension, since _session may have changed by
    // the time the later steps use them.
    const QString sessionId = _session->sessionId();
    const QString title = sessionTitle();
    const AppLocale locale = _locale;

    auto creating =
        co_await settle(this, deps.timers->create(duration, std::move(label), sessionId, _session->currentStepIndex()));
    if (creating.gone()) {
        co_return;
    }
    const CookTimer created = creating.take();
    // Reads the timers again instead of appending the new one, so _timers mirrors the store.
    auto reloaded = co_await settle(this, reloadTimers(sessionId));
    if (reloaded.gone()) {
        co_return;
    }
    reloaded.rethrowFailure();
    // Shows the new timer now, because the permission request that follows may wait for the
    // person.
    notify();

    auto asked = co_await settle(this, deps.timerNotifications->requestAuthorization());
    if (asked.gone() || !mayScheduleTimers(asked.take())) {
        co_return;
    }
    // The timer is already stored, so a scheduling failure must not fail the action: repeating it
    // would add a second timer.
    co_await awaitQuietly(deps.timerNotifications->schedule(locale, title, created));
}

QCoro::Task<> CookSessionViewModel::removeTimer(QString timerId)
{
    auto running = runAction([this, timerId] { return removeTimerSteps(timerId); });
    co_await std::move(running);
}

QCoro::Task<> CookSessionViewModel::removeTimerSteps(QString timerId)
{
    const Dependencies deps = _deps;
    const QString sessionId = _session->sessionId();
    // The store goes first: if the removal fails, the timer keeps its notification.
    auto removed = co_await settle(this, deps.timers->remove(sessionId, timerId));
    if (removed.gone()) {
        co_return;
    }
    removed.rethrowFailure();
    // A failed cancellation never stops a cook action.
    auto cancelled = co_await settle(this, deps.timerNotifications->cancel(timerId));
    if (cancelled.gone()) {
        co_return;
    }
    co_await reloadTimers(sessionId);
}

QCoro::Task<> CookSessionViewModel::snoozeDueTimer(QString timerId, std::chrono::milliseconds delay)
{
    if (!_session || _busy) {
        co_return;
    }
    const std::optional<CookIntervention> intervention = nextIntervention();
    // Just the timer that is the next intervention and already due can be snoozed; a request for
    // another id is ignored.
    if (!intervention || intervention->state() != CookInterventionState::Due
        || intervention->timer().timerId() != timerId) {
        co_return;
    }
    auto running = runAction([this, timerId, delay] { return snoozeSteps(timerId, delay); });
    co_await std::move(running);
}

QCoro::Task<> CookSessionViewModel::snoozeSteps(QString timerId, std::chrono::milliseconds delay)
{
    const Dependencies deps = _deps;
    const QString sessionId = _session->sessionId();
    const QString title = sessionTitle();
    const AppLocale locale = _locale;

    auto snoozed = co_await settle(this, deps.timers->snoozeExpired(delay, sessionId, timerId));
    if (snoozed.gone()) {
        co_return;
    }
    const CookTimer rearmed = snoozed.take();
    // The old notification goes before a new one is scheduled, so the rearmed timer doesn't end up
    // with two.
    auto cancelled = co_await settle(this, deps.timerNotifications->cancel(timerId));
    if (cancelled.gone()) {
        co_return;
    }
    // The current status only: a snooze never asks for permission. A failed
    // cancellation leaves the old notification, and none is added.
    if (!cancelled.failed() && mayScheduleTimers(deps.timerNotifications->notificationStatus())) {
        auto scheduled = co_await settle(this, awaitQuietly(deps.timerNotifications->schedule(locale, title, rearmed)));
        if (scheduled.gone()) {
            co_return;
        }
    }
    // Runs even when no notification was scheduled, because the store already holds the rearmed
    // timer.
    co_await reloadTimers(sessionId);
}

QCoro::Task<> CookSessionViewModel::finish()
{
    auto running = runAction([this] { return endCookSteps(true); });
    co_await std::move(running);
}

QCoro::Task<> CookSessionViewModel::discard()
{
    auto running = runAction([this] { return endCookSteps(false); });
    co_await std::move(running);
}

QCoro::Task<> CookSessionViewModel::endCookSteps(bool completed)
{
    const Dependencies deps = _deps;
    const QString sessionId = _session->sessionId();
    // Copied now, because the list is needed for cancelling after several suspensions.
    const QList<CookTimer> timers = _timers;

    // Only the cook this screen shows may end: the store's discard acts on
    // whatever cook is active, and its finish does nothing for one that is no
    // longer active (which must not read as completed). A screen left behind
    // reads the cook that is active now.
    auto read = co_await settle(this, deps.sessions->loadActiveSession());
    if (read.gone()) {
        co_return;
    }
    const std::optional<ActiveCookSession> active = read.take();
    if (!active || active->sessionId() != sessionId) {
        // The reload runs on its own while the exception ends this action, so runAction records
        // the failure and frees _busy without waiting for it.
        detach(load());
        throw CookSessionUnavailableException(QStringLiteral("There is no active cook session."));
    }
    auto ended = co_await settle(this, endCook(*deps.sessions, completed, sessionId));
    if (ended.gone()) {
        co_return;
    }
    ended.rethrowFailure();

    // Comes after the store has ended the cook, so a failed finish or discard leaves the timers'
    // notifications in place.
    auto cancelled = co_await settle(this, cancelNotifications(deps.timerNotifications, timers));
    if (cancelled.gone()) {
        co_return;
    }
    auto cleared = co_await settle(this, _probes.leaveCook(sessionId));
    if (cleared.gone()) {
        co_return;
    }
    cleared.rethrowFailure();
    // Nothing suspends from here to the end, so the cleared fields and the ready state change
    // together before endAction signals them.
    _session.reset();
    _probes.followCook(std::nullopt, _now);
    _recipe.reset();
    _timers.clear();
    _loadState = LoadState::Ready;
    _failure.reset();
    // Lets the screen tell a finished cook from a discarded one, as both leave no session behind.
    _lastCookCompleted = completed;
    refreshTicker();
}

QCoro::Task<> CookSessionViewModel::reloadTimers(QString sessionId)
{
    const auto store = _deps.timers;
    auto reloaded = co_await settle(this, store->loadForSession(sessionId));
    if (reloaded.gone()) {
        co_return;
    }
    _timers = reloaded.take();
    // The time is renewed with the list, so refreshTicker judges the new timers' expiry against
    // the present and not against the last tick.
    _now = _deps.clock->nowUtc();
    _probes.followCook(_session, _now);
    refreshTicker();
}

// --- the probes' side ------------------------------------------------------

void CookSessionViewModel::onReadings(const QDateTime &at)
{
    // One clock for the cook: the timers move on with the readings.
    _now = at;
    // The new time may have expired the last timer, or the readings may give the probes a reason
    // to tick, so the need is judged again.
    refreshTicker();
    notify();
}

void CookSessionViewModel::onCookReread(const ActiveCookSession &cook)
{
    // A reread that arrives for another cook, such as one that has since ended, is ignored.
    // followCook isn't called, as the news came from the probes themselves.
    if (_session && _session->sessionId() == cook.sessionId()) {
        _session = cook;
        notify();
    }
}
