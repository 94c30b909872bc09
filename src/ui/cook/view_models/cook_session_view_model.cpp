#include "ui/cook/view_models/cook_session_view_model.h"

#include "core/clock.h"
#include "core/errors.h"
#include "data/repositories/cook_session_repository.h"
#include "data/repositories/cook_timer_repository.h"
#include "data/repositories/recipe_repository.h"
#include "data/services/notifications/cook_timer_notification_service.h"
#include "ui/cook/view_models/probe_monitor.h"

#include <QPointer>
#include <QTimer>

namespace {

constexpr int tickerIntervalMs = 1000;

bool mayScheduleTimers(CookTimerNotificationStatus status)
{
    return status == CookTimerNotificationStatus::ready || status == CookTimerNotificationStatus::approximate;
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
    if (_disposed) {
        return;
    }
    _disposed = true;
    _ticker->stop();
    disconnect(this, &CookSessionViewModel::changed, nullptr, nullptr);
    disconnect(&_probes, nullptr, this, nullptr);
}

void CookSessionViewModel::notify()
{
    if (!_disposed) {
        Q_EMIT changed();
    }
}

// --- derived state ---------------------------------------------------------

QList<RecipeCoachTip> CookSessionViewModel::currentCoachTips() const
{
    QList<RecipeCoachTip> tips;
    if (!_session || !_recipe) {
        return tips;
    }
    const int step = _session->currentStepIndex();
    const QSet<QString> &hidden = _session->dismissedCoachTipIds();
    for (const RecipeCoachTip &tip : _recipe->coachTips) {
        if (tip.stepIndex == step && (tip.kind == RecipeCoachTipKind::Safety || !hidden.contains(tip.id))) {
            tips.append(tip);
        }
    }
    return tips;
}

int CookSessionViewModel::dismissedCurrentCoachTipCount() const
{
    if (!_session || !_recipe) {
        return 0;
    }
    const int step = _session->currentStepIndex();
    const QSet<QString> &hidden = _session->dismissedCoachTipIds();
    int count = 0;
    for (const RecipeCoachTip &tip : _recipe->coachTips) {
        if (tip.stepIndex == step && tip.kind != RecipeCoachTipKind::Safety && hidden.contains(tip.id)) {
            ++count;
        }
    }
    return count;
}

std::optional<CookIntervention> CookSessionViewModel::nextIntervention() const
{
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
    QPointer<CookSessionViewModel> self(this);
    const quint64 generation = ++_loadGeneration;
    const auto current = [&self, generation] { return self && self->_loadGeneration == generation; };
    const Dependencies deps = _deps;

    _state = CookSessionLoadState::loading;
    notify();

    auto starting = _probes.start();
    co_await std::move(starting);
    if (!current()) {
        co_return;
    }

    try {
        _recipe.reset();
        auto reading = deps.sessions->loadActiveSession();
        std::optional<ActiveCookSession> loaded = co_await std::move(reading);
        if (!current()) {
            co_return;
        }
        const std::optional<QString> previousId =
            _session ? std::optional<QString>(_session->sessionId()) : std::nullopt;
        _session = std::move(loaded);
        _now = deps.clock->nowUtc();
        _probes.followCook(_session, _now);
        if (previousId && (!_session || _session->sessionId() != *previousId)) {
            // The cook shown before ended or was replaced elsewhere: its
            // targets, alerts and heat curve go with it.
            auto clearing = _probes.leaveCook(*previousId);
            co_await std::move(clearing);
            if (!current()) {
                co_return;
            }
        }

        auto preparing = _probes.loadHistory();
        co_await std::move(preparing);
        if (!current()) {
            co_return;
        }

        QList<CookTimer> timers;
        if (_session) {
            auto loadingTimers = deps.timers->loadForSession(_session->sessionId());
            timers = co_await std::move(loadingTimers);
            if (!current()) {
                co_return;
            }
        }
        _timers = timers;

        if (_session) {
            const QString recipeId = _session->recipeId();
            try {
                auto fetching = deps.recipes->fetchRecipeById(recipeId);
                std::optional<RecipeDetail> recipe = co_await std::move(fetching);
                if (!current()) {
                    co_return;
                }
                if (recipe && recipe->id == recipeId) {
                    _recipe = std::move(recipe);
                }
            } catch (...) {
                // Without the recipe the cook goes on without coach tips.
            }
            if (!current()) {
                co_return;
            }
            try {
                std::vector<CookTimer> scheduled(timers.begin(), timers.end());
                auto reconciling =
                    deps.timerNotifications->reconcile(_locale, _now, sessionTitle(), std::move(scheduled));
                co_await std::move(reconciling);
            } catch (...) {
            }
            if (!current()) {
                co_return;
            }
        }

        _probes.reassessTargets();
        _state = _session ? CookSessionLoadState::active : CookSessionLoadState::empty;
    } catch (...) {
        if (!current()) {
            co_return;
        }
        _state = CookSessionLoadState::error;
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
        if (!timer.isExpiredAt(_now)) {
            return true;
        }
    }
    return _probes.needsTicking();
}

void CookSessionViewModel::refreshTicker()
{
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
    if (_disposed || !_session || _busy) {
        return false;
    }
    _busy = true;
    _actionError = nullptr;
    notify();
    return true;
}

void CookSessionViewModel::endAction()
{
    _busy = false;
    notify();
}

void CookSessionViewModel::failAction(std::exception_ptr error)
{
    _actionError = std::move(error);
}

QCoro::Task<> CookSessionViewModel::next()
{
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
    if (!beginAction()) {
        co_return;
    }
    QPointer<CookSessionViewModel> self(this);
    try {
        auto running = steps();
        co_await std::move(running);
    } catch (...) {
        if (self) {
            failAction(std::current_exception());
        }
    }
    if (self) {
        endAction();
    }
}

QCoro::Task<> CookSessionViewModel::replaceSession(QCoro::Task<ActiveCookSession> change)
{
    QPointer<CookSessionViewModel> self(this);
    ActiveCookSession changed = co_await std::move(change);
    if (self) {
        _session = std::move(changed);
        _probes.followCook(_session, _now);
    }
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
    if (!_session || _busy || !_recipe) {
        co_return;
    }
    const int step = _session->currentStepIndex();
    const bool counts = std::any_of(_recipe->coachTips.begin(), _recipe->coachTips.end(), [&](const RecipeCoachTip &tip) {
        return tip.id == tipId && tip.stepIndex == step && tip.kind != RecipeCoachTipKind::Safety;
    });
    if (!counts || _session->dismissedCoachTipIds().contains(tipId)) {
        co_return;
    }
    QSet<QString> hidden = _session->dismissedCoachTipIds();
    hidden.insert(tipId);
    auto storing = storeDismissedCoachTips(std::move(hidden));
    co_await std::move(storing);
}

QCoro::Task<> CookSessionViewModel::restoreCurrentCoachTips()
{
    if (!_session || _busy || !_recipe) {
        co_return;
    }
    const int step = _session->currentStepIndex();
    QSet<QString> hidden = _session->dismissedCoachTipIds();
    const qsizetype before = hidden.size();
    for (const RecipeCoachTip &tip : _recipe->coachTips) {
        if (tip.stepIndex == step && tip.kind != RecipeCoachTipKind::Safety) {
            hidden.remove(tip.id);
        }
    }
    if (hidden.size() == before) {
        co_return;
    }
    auto storing = storeDismissedCoachTips(std::move(hidden));
    co_await std::move(storing);
}

QCoro::Task<> CookSessionViewModel::storeDismissedCoachTips(QSet<QString> tipIds)
{
    auto running = runAction([this, tipIds] {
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
    QPointer<CookSessionViewModel> self(this);
    const Dependencies deps = _deps;
    const QString sessionId = _session->sessionId();
    const QString title = sessionTitle();
    const AppLocale locale = _locale;

    auto creating = deps.timers->create(duration, std::move(label), sessionId, _session->currentStepIndex());
    const CookTimer created = co_await std::move(creating);
    if (!self) {
        co_return;
    }
    auto reloading = reloadTimers(sessionId);
    co_await std::move(reloading);
    if (!self) {
        co_return;
    }
    notify();

    auto asking = deps.timerNotifications->requestAuthorization();
    const CookTimerNotificationStatus status = co_await std::move(asking);
    if (!self || !mayScheduleTimers(status)) {
        co_return;
    }
    try {
        auto scheduling = deps.timerNotifications->schedule(locale, title, created);
        co_await std::move(scheduling);
    } catch (...) {
    }
}

QCoro::Task<> CookSessionViewModel::removeTimer(QString timerId)
{
    auto running = runAction([this, timerId] { return removeTimerSteps(timerId); });
    co_await std::move(running);
}

QCoro::Task<> CookSessionViewModel::removeTimerSteps(QString timerId)
{
    QPointer<CookSessionViewModel> self(this);
    const Dependencies deps = _deps;
    const QString sessionId = _session->sessionId();
    auto removing = deps.timers->remove(sessionId, timerId);
    co_await std::move(removing);
    if (!self) {
        co_return;
    }
    auto cancelling = cancelTimerNotification(timerId);
    co_await std::move(cancelling);
    if (!self) {
        co_return;
    }
    auto reloading = reloadTimers(sessionId);
    co_await std::move(reloading);
}

QCoro::Task<> CookSessionViewModel::snoozeDueTimer(QString timerId, std::chrono::milliseconds delay)
{
    if (!_session || _busy) {
        co_return;
    }
    const std::optional<CookIntervention> intervention = nextIntervention();
    if (!intervention || intervention->state() != CookInterventionState::due
        || intervention->timer().timerId() != timerId) {
        co_return;
    }
    auto running = runAction([this, timerId, delay] { return snoozeSteps(timerId, delay); });
    co_await std::move(running);
}

QCoro::Task<> CookSessionViewModel::snoozeSteps(QString timerId, std::chrono::milliseconds delay)
{
    QPointer<CookSessionViewModel> self(this);
    const Dependencies deps = _deps;
    const QString sessionId = _session->sessionId();
    const QString title = sessionTitle();
    const AppLocale locale = _locale;

    auto snoozing = deps.timers->snoozeExpired(delay, sessionId, timerId);
    const CookTimer rearmed = co_await std::move(snoozing);
    if (!self) {
        co_return;
    }
    auto cancelling = cancelTimerNotification(timerId);
    const bool cancelled = co_await std::move(cancelling);
    if (!self) {
        co_return;
    }
    // The current status only: a snooze never asks for permission.
    if (cancelled && mayScheduleTimers(deps.timerNotifications->notificationStatus())) {
        try {
            auto scheduling = deps.timerNotifications->schedule(locale, title, rearmed);
            co_await std::move(scheduling);
        } catch (...) {
        }
        if (!self) {
            co_return;
        }
    }
    auto reloading = reloadTimers(sessionId);
    co_await std::move(reloading);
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
    QPointer<CookSessionViewModel> self(this);
    const Dependencies deps = _deps;
    const QString sessionId = _session->sessionId();
    const QList<CookTimer> timers = _timers;

    // Only the cook this screen shows may end: the store's discard acts on
    // whatever cook is active, and its finish does nothing for one that is no
    // longer active (which must not read as completed). A screen left behind
    // reads the cook that is active now.
    auto reading = deps.sessions->loadActiveSession();
    const std::optional<ActiveCookSession> active = co_await std::move(reading);
    if (!self) {
        co_return;
    }
    if (!active || active->sessionId() != sessionId) {
        detach(load());
        throw CookSessionUnavailableException(QStringLiteral("There is no active cook session."));
    }
    if (completed) {
        auto finishing = deps.sessions->finish(sessionId);
        co_await std::move(finishing);
    } else {
        auto discarding = deps.sessions->discard();
        co_await std::move(discarding);
    }
    if (!self) {
        co_return;
    }

    auto cancelling = cancelTimersBestEffort(timers);
    co_await std::move(cancelling);
    if (!self) {
        co_return;
    }
    auto clearing = _probes.leaveCook(sessionId);
    co_await std::move(clearing);
    if (!self) {
        co_return;
    }
    _session.reset();
    _probes.followCook(std::nullopt, _now);
    _recipe.reset();
    _timers.clear();
    _state = CookSessionLoadState::empty;
    _lastCookCompleted = completed;
    refreshTicker();
}

QCoro::Task<> CookSessionViewModel::cancelTimersBestEffort(QList<CookTimer> timers)
{
    for (const CookTimer &timer : timers) {
        auto cancelling = cancelTimerNotification(timer.timerId());
        co_await std::move(cancelling);
    }
}

QCoro::Task<bool> CookSessionViewModel::cancelTimerNotification(QString timerId)
{
    const auto notifications = _deps.timerNotifications;
    try {
        auto cancelling = notifications->cancel(timerId);
        co_await std::move(cancelling);
    } catch (...) {
        co_return false; // a failed cancellation never stops a cook action
    }
    co_return true;
}

QCoro::Task<> CookSessionViewModel::reloadTimers(QString sessionId)
{
    QPointer<CookSessionViewModel> self(this);
    const auto store = _deps.timers;
    auto reloading = store->loadForSession(sessionId);
    QList<CookTimer> timers = co_await std::move(reloading);
    if (!self) {
        co_return;
    }
    _timers = std::move(timers);
    _now = _deps.clock->nowUtc();
    _probes.followCook(_session, _now);
    refreshTicker();
}

// --- the probes' side ------------------------------------------------------

void CookSessionViewModel::onReadings(const QDateTime &at)
{
    // One clock for the cook: the timers move on with the readings.
    _now = at;
    refreshTicker();
    notify();
}

void CookSessionViewModel::onCookReread(const ActiveCookSession &cook)
{
    if (_session && _session->sessionId() == cook.sessionId()) {
        _session = cook;
        notify();
    }
}
