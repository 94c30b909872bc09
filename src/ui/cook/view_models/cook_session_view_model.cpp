#include "ui/cook/view_models/cook_session_view_model.h"

#include "core/clock.h"
#include "core/errors.h"
#include "data/repositories/cook_session_repository.h"
#include "data/repositories/cook_timer_repository.h"
#include "data/repositories/recipe_repository.h"
#include "data/repositories/temperature_probe_history_repository.h"
#include "data/services/notifications/cook_timer_notification_service.h"
#include "data/services/notifications/temperature_probe_alert_notification_service.h"
#include "data/services/temperature_probes/temperature_probe_provider.h"
#include "domain/services/temperature_probe_acceptance_report.h"
#include "domain/services/temperature_probe_attention_forecast_policy.h"

#include <QCoro/QCoroTimer>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int tickerIntervalMs = 1000;

bool mayScheduleTimers(CookTimerNotificationStatus status)
{
    return status == CookTimerNotificationStatus::ready || status == CookTimerNotificationStatus::approximate;
}

QCoro::Task<> nothing()
{
    co_return;
}

// Lets the operations queued so far in this turn go first: an alert decides
// whether it still applies only once its turn has come.
QCoro::Task<> nextTurn()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

QCoro::Task<> runAfter(SharedTask<> previous, std::function<QCoro::Task<>()> operation)
{
    if (previous.isValid()) {
        try {
            co_await previous.get();
        } catch (...) {
        }
    }
    auto running = operation();
    co_await std::move(running);
}

} // namespace

CookSessionViewModel::CookSessionViewModel(CookSessionDependencies dependencies, AppLocale locale, QObject *parent)
    : QObject(parent)
    , _deps(std::move(dependencies))
    , _locale(std::move(locale))
    , _now(_deps.clock->nowUtc())
    , _ticker(new QTimer(this))
{
    _ticker->setInterval(tickerIntervalMs);
    connect(_ticker, &QTimer::timeout, this, &CookSessionViewModel::tick);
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
    _snapshotSubscription.cancel();
    _discoverySubscription.cancel();
    disconnect(this, &CookSessionViewModel::changed, nullptr, nullptr);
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
    const CookSessionDependencies deps = _deps;

    _state = CookSessionLoadState::loading;
    notify();

    auto starting = startProbesOnce();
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
        if (previousId && (!_session || _session->sessionId() != *previousId)) {
            // The cook shown before ended or was replaced elsewhere: its
            // targets, alerts and heat curve go with it.
            auto clearing = clearProbeStateBestEffort(*previousId);
            co_await std::move(clearing);
            if (!current()) {
                co_return;
            }
        }

        auto preparing = initializeProbeHistory();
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

        _state = _session ? CookSessionLoadState::active : CookSessionLoadState::empty;
        evaluateProbeTargets(false);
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
    const TemperatureProbeFreshnessPolicy freshness;
    for (const TemperatureProbeChannelSnapshot &channel : probeChannels()) {
        const TemperatureProbeFreshness state = freshness.classify(channel, _now);
        if (state == TemperatureProbeFreshness::Fresh || state == TemperatureProbeFreshness::Aging) {
            return true;
        }
    }
    return false;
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
    evaluateProbeTargets(!_updatingProbeTarget);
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
    const CookSessionDependencies deps = _deps;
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
    const CookSessionDependencies deps = _deps;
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
    const CookSessionDependencies deps = _deps;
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
    const CookSessionDependencies deps = _deps;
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
    auto clearing = clearProbeStateBestEffort(sessionId);
    co_await std::move(clearing);
    if (!self) {
        co_return;
    }
    _session.reset();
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
    refreshTicker();
}

// --- probes: start-up and snapshots ----------------------------------------

QCoro::Task<> CookSessionViewModel::startProbesOnce()
{
    if (_snapshotSubscription.isActive() || _probeStartRunning) {
        co_return;
    }
    _probeStartRunning = true;
    QPointer<CookSessionViewModel> self(this);
    const auto provider = _deps.probes;
    try {
        auto initializing = provider->initialize();
        co_await std::move(initializing);
        if (!self) {
            co_return;
        }
        _probeSnapshot = provider->currentSnapshot();
        _snapshotSubscription = provider->watchSnapshots().listen(
            this, [this](const TemperatureProbeSnapshot &snapshot) { onProbeSnapshot(snapshot); },
            [this](std::exception_ptr error) {
                _probeError = std::move(error);
                notify();
            });
        if (auto *discovery = dynamic_cast<TemperatureProbeDiscoveryController *>(provider.get())) {
            _discoverySnapshot = discovery->currentDiscoverySnapshot();
            _discoverySubscription = discovery->watchDiscoverySnapshots().listen(
                this,
                [this](const TemperatureProbeDiscoverySnapshot &snapshot) {
                    _discoverySnapshot = snapshot;
                    _probeDiscoveryError = nullptr;
                    notify();
                },
                [this](std::exception_ptr error) {
                    _probeDiscoveryError = std::move(error);
                    notify();
                });
        }
    } catch (...) {
        if (!self) {
            co_return;
        }
        _probeError = std::current_exception();
    }
    _probeStartRunning = false;
}

void CookSessionViewModel::onProbeSnapshot(const TemperatureProbeSnapshot &snapshot)
{
    if (_disposed) {
        return;
    }
    _probeSnapshot = snapshot;
    _now = _deps.clock->nowUtc();
    _probeError = nullptr;
    recordProbeHistory();
    evaluateProbeTargets(!_updatingProbeTarget);
    refreshTicker();
    notify();
}

std::vector<TemperatureProbeChannelSnapshot> CookSessionViewModel::probeChannels() const
{
    if (!_session) {
        return {};
    }
    return _probeSnapshot.forSession(_session->sessionId());
}

TemperatureProbeFreshness CookSessionViewModel::probeFreshness(const TemperatureProbeChannelSnapshot &channel) const
{
    return TemperatureProbeFreshnessPolicy().classify(channel, _now);
}

bool CookSessionViewModel::mayPresentProbeAsLive(const TemperatureProbeChannelSnapshot &channel) const
{
    return TemperatureProbeFreshnessPolicy().mayBePresentedAsLive(channel, _now);
}

std::optional<TemperatureProbeTargetAssessment> CookSessionViewModel::probeTargetAssessment(
    const TemperatureProbeChannelSnapshot &channel) const
{
    const auto found = _targetAssessments.constFind(channel.key());
    if (found == _targetAssessments.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

std::vector<TemperatureProbeHistoryPoint> CookSessionViewModel::probeHistory(
    const TemperatureProbeChannelSnapshot &channel) const
{
    return _historyBuffer ? _historyBuffer->seriesFor(channel.key()) : std::vector<TemperatureProbeHistoryPoint>();
}

std::optional<TemperatureProbeAttentionForecast> CookSessionViewModel::probeAttentionForecast(
    const TemperatureProbeChannelSnapshot &channel) const
{
    const TargetHandle target = targetFor(channel.key());
    if (!target) {
        return std::nullopt;
    }
    try {
        return TemperatureProbeAttentionForecastPolicy().forecast(channel, probeHistory(channel), _now, *target);
    } catch (const ArgumentError &) {
        return std::nullopt; // not a food core
    }
}

bool CookSessionViewModel::canDiscoverProbes() const
{
    return dynamic_cast<TemperatureProbeDiscoveryController *>(_deps.probes.get()) != nullptr
        && _discoverySnapshot.permissionState != TemperatureProbeDiscoveryPermissionState::Unsupported;
}

TemperatureProbeAlertNotificationStatus CookSessionViewModel::probeAlertNotificationStatus() const
{
    return _deps.probeAlerts->probeAlertNotificationStatus();
}

std::optional<QString> CookSessionViewModel::buildProbeAcceptanceReport() const
{
    if (!_discoverySnapshot.diagnostics) {
        return std::nullopt;
    }
    return buildTemperatureProbeAcceptanceReport(_deps.clock->nowUtc(), _discoverySnapshot);
}

// --- probes: targets and alerts --------------------------------------------

CookSessionViewModel::TargetHandle CookSessionViewModel::targetFor(const QString &key) const
{
    for (const TargetHandle &target : _targets) {
        if (target->channelKey() == key) {
            return target;
        }
    }
    return nullptr;
}

void CookSessionViewModel::forgetTargetBookkeeping(const QString &key)
{
    _targetAssessments.remove(key);
    _availableTargetKeys.remove(key);
    _interruptionAlertTokens.remove(key);
    _batteryAlertTokens.remove(key);
    _approachAlertedKeys.remove(key);
    _reachedAlertedKeys.remove(key);
}

void CookSessionViewModel::evaluateProbeTargets(bool alertsAllowed)
{
    if (!_session || _targets.empty()) {
        return;
    }
    QHash<QString, TemperatureProbeChannelSnapshot> present;
    for (const TemperatureProbeChannelSnapshot &channel : probeChannels()) {
        present.insert(channel.key(), channel);
    }
    const TemperatureProbeTargetPolicy policy;
    const std::vector<TargetHandle> targets = _targets;
    for (const TargetHandle &target : targets) {
        const QString &key = target->channelKey();
        const auto presentChannel = present.constFind(key);
        const bool isPresent = presentChannel != present.constEnd();
        if (isPresent) {
            _targetChannels.insert(key, *presentChannel);
        }
        const auto remembered = _targetChannels.constFind(key);
        if (remembered == _targetChannels.constEnd()) {
            continue;
        }
        const TemperatureProbeChannelSnapshot channel = *remembered;

        std::optional<TemperatureProbeTargetAssessment> assessed;
        if (isPresent) {
            try {
                assessed = policy.assess(channel, _now, *target);
            } catch (const ArgumentError &) {
                continue; // only food-core channels take targets
            }
        } else {
            assessed = TemperatureProbeTargetAssessment{*target, TemperatureProbeTargetState::Unavailable,
                                                        channel.latestReading().celsius()};
        }
        const TemperatureProbeTargetAssessment assessment = *assessed;
        _targetAssessments.insert(key, assessment);

        if (assessment.state != TemperatureProbeTargetState::Unavailable) {
            _availableTargetKeys.insert(key);
            _interruptionAlertTokens.remove(key);
        } else if (alertsAllowed && channel.transport() != TemperatureProbeTransport::Manual
                   && _availableTargetKeys.contains(key) && !_reachedAlertedKeys.contains(key)
                   && !_interruptionAlertTokens.contains(key)) {
            const quint64 token = ++_nextToken;
            _interruptionAlertTokens.insert(key, token);
            queueProbeAlert(ProbeAlertKind::monitoringInterrupted, channel, target, assessment.currentCelsius, token);
        }

        if (isPresent) {
            evaluateProbeTargetBattery(channel, assessment, target, alertsAllowed);
        }

        if (!alertsAllowed) {
            continue;
        }
        if (assessment.state == TemperatureProbeTargetState::Reached) {
            _approachAlertedKeys.insert(key);
            if (!_reachedAlertedKeys.contains(key)) {
                _reachedAlertedKeys.insert(key);
                queueProbeAlert(ProbeAlertKind::reached, channel, target, assessment.currentCelsius, 0);
            }
        } else if (assessment.state == TemperatureProbeTargetState::ApproachingTarget) {
            if (!_approachAlertedKeys.contains(key)) {
                _approachAlertedKeys.insert(key);
                if (!_reachedAlertedKeys.contains(key)) {
                    queueProbeAlert(ProbeAlertKind::approaching, channel, target, assessment.currentCelsius, 0);
                }
            }
        }
    }
}

void CookSessionViewModel::evaluateProbeTargetBattery(const TemperatureProbeChannelSnapshot &channel,
                                                      const TemperatureProbeTargetAssessment &assessment,
                                                      const TargetHandle &target, bool alertsAllowed)
{
    const QString &key = channel.key();
    if (channel.transport() == TemperatureProbeTransport::Manual
        || assessment.state == TemperatureProbeTargetState::Reached) {
        _batteryAlertTokens.remove(key);
        return;
    }
    if (assessment.state == TemperatureProbeTargetState::Unavailable) {
        return;
    }
    switch (channel.batteryState()) {
    case TemperatureProbeBatteryState::Unknown:
        return;
    case TemperatureProbeBatteryState::Okay:
    case TemperatureProbeBatteryState::Charging:
        _batteryAlertTokens.remove(key);
        return;
    case TemperatureProbeBatteryState::Low:
        if (alertsAllowed && !_reachedAlertedKeys.contains(key) && !_batteryAlertTokens.contains(key)) {
            const quint64 token = ++_nextToken;
            _batteryAlertTokens.insert(key, token);
            queueProbeAlert(ProbeAlertKind::batteryLow, channel, target, assessment.currentCelsius, token);
        }
        return;
    }
}

QString CookSessionViewModel::probeChannelName(const TemperatureProbeChannelSnapshot &channel) const
{
    const bool hungarian = _locale.languageCode() == QLatin1String("hu");
    switch (channel.kind()) {
    case TemperatureProbeReadingKind::FoodCore:
        return hungarian ? QStringLiteral("Ételmag") : QStringLiteral("Food core");
    case TemperatureProbeReadingKind::Ambient:
        return hungarian ? QStringLiteral("Sütőtér") : QStringLiteral("Cooking environment");
    case TemperatureProbeReadingKind::Unknown:
        break;
    }
    return channel.channelName();
}

void CookSessionViewModel::queueProbeAlert(ProbeAlertKind kind, const TemperatureProbeChannelSnapshot &channel,
                                           TargetHandle target, double currentCelsius, quint64 token)
{
    QPointer<CookSessionViewModel> self(this);
    const QString key = channel.key();
    auto operation = [self, kind, key, name = probeChannelName(channel), target = std::move(target),
                      currentCelsius, token, sessionId = _session->sessionId(),
                      title = sessionTitle()]() -> QCoro::Task<> {
        if (!self) {
            return nothing();
        }
        return self->runProbeAlert(kind, key, name, target, currentCelsius, token, sessionId, title);
    };
    detach(enqueueProbeAlertOperation(key, std::move(operation)), [](std::exception_ptr) {});
}

QCoro::Task<> CookSessionViewModel::runProbeAlert(ProbeAlertKind kind, QString key, QString channelName,
                                                  TargetHandle target, double currentCelsius, quint64 token,
                                                  QString sessionId, QString title)
{
    QPointer<CookSessionViewModel> self(this);
    co_await nextTurn();
    // Still the very target that was assessed, and still the same episode?
    if (!self || targetFor(key) != target) {
        co_return;
    }
    if (kind == ProbeAlertKind::batteryLow
        && (_batteryAlertTokens.value(key, 0) != token || _reachedAlertedKeys.contains(key))) {
        co_return;
    }
    if (kind == ProbeAlertKind::monitoringInterrupted && _interruptionAlertTokens.value(key, 0) != token) {
        co_return;
    }
    const auto alerts = _deps.probeAlerts;
    const AppLocale locale = _locale;
    const double targetCelsius = target->targetCelsius();
    try {
        QCoro::Task<> showing = [&]() {
            switch (kind) {
            case ProbeAlertKind::reached:
                return alerts->showProbeTargetReached(key, channelName, locale, title, sessionId, currentCelsius,
                                                      targetCelsius);
            case ProbeAlertKind::approaching:
                return alerts->showProbeTargetApproaching(key, channelName, locale, title, sessionId,
                                                          currentCelsius, targetCelsius);
            case ProbeAlertKind::batteryLow:
                return alerts->showProbeTargetBatteryLow(key, channelName, locale, title, sessionId, targetCelsius);
            case ProbeAlertKind::monitoringInterrupted:
                break;
            }
            return alerts->showProbeTargetMonitoringInterrupted(key, channelName, locale, title, sessionId,
                                                                targetCelsius);
        }();
        co_await std::move(showing);
    } catch (...) {
        if (!self) {
            co_return;
        }
        _probeAlertError = std::current_exception();
        notify();
    }
}

QCoro::Task<> CookSessionViewModel::enqueueProbeAlertOperation(const QString &key,
                                                                std::function<QCoro::Task<>()> operation)
{
    const SharedTask<> previous = _probeAlertOperations.value(key).task;
    SharedTask<> shared(runAfter(previous, std::move(operation)));
    const quint64 id = ++_nextToken;
    _probeAlertOperations.insert(key, {id, shared});
    // The entry goes once its operation is done, unless a later one replaced it.
    auto forget = [](QPointer<CookSessionViewModel> self, QString key, quint64 id, SharedTask<> done) -> QCoro::Task<> {
        try {
            co_await done.get();
        } catch (...) {
        }
        if (self && self->_probeAlertOperations.value(key).id == id) {
            self->_probeAlertOperations.remove(key);
        }
    };
    detach(forget(QPointer<CookSessionViewModel>(this), key, id, shared), [](std::exception_ptr) {});
    return shared.get();
}

QCoro::Task<> CookSessionViewModel::cancelProbeAlert(QString key, QString sessionId)
{
    const auto alerts = _deps.probeAlerts;
    auto cancelling = enqueueProbeAlertOperation(
        key, [alerts, key, sessionId]() { return alerts->cancelProbeTargetAlert(key, sessionId); });
    co_await std::move(cancelling);
}

QCoro::Task<> CookSessionViewModel::setProbeTarget(TemperatureProbeChannelSnapshot channel, double celsius)
{
    if (_disposed || !_session || _updatingProbeTarget) {
        co_return;
    }
    if (channel.kind() != TemperatureProbeReadingKind::FoodCore
        || channel.latestReading().sessionId() != _session->sessionId()) {
        co_return;
    }
    QPointer<CookSessionViewModel> self(this);
    const QString key = channel.key();
    const QString sessionId = _session->sessionId();
    _updatingProbeTarget = true;
    _probeAlertError = nullptr;

    const bool hadTarget = targetFor(key) != nullptr;
    TargetHandle target;
    try {
        target = std::make_shared<const TemperatureProbeTarget>(key, celsius);
    } catch (...) {
        _probeAlertError = std::current_exception();
        _updatingProbeTarget = false;
        notify();
        co_return;
    }
    const auto existing = std::find_if(_targets.begin(), _targets.end(),
                                       [&key](const TargetHandle &held) { return held->channelKey() == key; });
    if (existing != _targets.end()) {
        *existing = target;
    } else {
        _targets.push_back(target);
    }
    _targetChannels.insert(key, channel);
    forgetTargetBookkeeping(key);
    evaluateProbeTargets(false);
    notify();

    try {
        if (hadTarget) {
            auto cancelling = cancelProbeAlert(key, sessionId);
            co_await std::move(cancelling);
            if (!self) {
                co_return;
            }
        }
        auto asking = _deps.probeAlerts->requestProbeAlertAuthorization();
        co_await std::move(asking);
        if (!self) {
            co_return;
        }
        evaluateProbeTargets(true);
    } catch (...) {
        if (!self) {
            co_return;
        }
        _probeAlertError = std::current_exception();
    }
    _updatingProbeTarget = false;
    notify();
}

QCoro::Task<> CookSessionViewModel::clearProbeTarget(TemperatureProbeChannelSnapshot channel)
{
    if (_disposed || !_session || _updatingProbeTarget) {
        co_return;
    }
    QPointer<CookSessionViewModel> self(this);
    const QString key = channel.key();
    const QString sessionId = _session->sessionId();
    std::erase_if(_targets, [&key](const TargetHandle &held) { return held->channelKey() == key; });
    _targetChannels.remove(key);
    forgetTargetBookkeeping(key);
    _probeAlertError = nullptr;
    notify();
    try {
        auto cancelling = cancelProbeAlert(key, sessionId);
        co_await std::move(cancelling);
    } catch (...) {
        if (!self) {
            co_return;
        }
        _probeAlertError = std::current_exception();
        notify();
    }
}

// --- probes: manual readings, heat curve, devices --------------------------

QCoro::Task<> CookSessionViewModel::recordManualCoreTemperature(double celsius)
{
    if (_disposed || !_session || _recordingManualReading) {
        co_return;
    }
    const auto provider = _deps.probes;
    auto *manual = dynamic_cast<ManualTemperatureProbeController *>(provider.get());
    if (!manual) {
        co_return;
    }
    QPointer<CookSessionViewModel> self(this);
    _recordingManualReading = true;
    _probeError = nullptr;
    notify();
    try {
        auto recording = manual->recordFoodCoreTemperature(_session->sessionId(), _session->recipeId(), celsius,
                                                           _deps.clock->nowUtc());
        co_await std::move(recording);
    } catch (...) {
        if (!self) {
            co_return;
        }
        _probeError = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    _recordingManualReading = false;
    notify();
}

QCoro::Task<> CookSessionViewModel::initializeProbeHistory()
{
    if (!_session) {
        _historyBuffer.reset();
        _storedProbeHistory.clear();
        _seededHistoryKeys.clear();
        co_return;
    }
    const QString sessionId = _session->sessionId();
    if (!_historyBuffer || _historyBuffer->sessionId() != sessionId) {
        _historyBuffer.emplace(sessionId);
        // A curve already held for this cook is not seeded a second time.
        _seededHistoryKeys.clear();
    }
    _storedProbeHistory.clear();
    _probeHistoryError = nullptr;
    if (_session->persistProbeHistory()) {
        QPointer<CookSessionViewModel> self(this);
        const auto history = _deps.probeHistory;
        try {
            auto loading = history->loadActive(sessionId);
            const std::vector<TemperatureProbeHistorySeries> stored = co_await std::move(loading);
            if (!self) {
                co_return;
            }
            for (const TemperatureProbeHistorySeries &series : stored) {
                _storedProbeHistory.insert(series.channelKeyHash(), series);
            }
        } catch (...) {
            if (!self) {
                co_return;
            }
            _probeHistoryError = std::current_exception();
        }
    }
    recordProbeHistory();
}

void CookSessionViewModel::recordProbeHistory()
{
    if (!_session || !_historyBuffer) {
        return;
    }
    const QString sessionId = _session->sessionId();
    for (const TemperatureProbeChannelSnapshot &channel : probeChannels()) {
        const QString hash = temperatureProbeChannelKeyHash(channel.key());
        if (!_seededHistoryKeys.contains(hash)) {
            const auto stored = _storedProbeHistory.constFind(hash);
            if (stored != _storedProbeHistory.constEnd()) {
                _historyBuffer->seed(channel.key(), stored->points());
            }
            _seededHistoryKeys.insert(hash);
        }
        if (_historyBuffer->record(channel, _now) && _session->persistProbeHistory()) {
            QPointer<CookSessionViewModel> self(this);
            detach(_deps.probeHistory->record(channel, _now, sessionId), [self](std::exception_ptr error) {
                if (self) {
                    self->_probeHistoryError = std::move(error);
                    self->notify();
                }
            });
        }
    }
}

QCoro::Task<> CookSessionViewModel::setProbeHistoryPersistence(bool enabled)
{
    if (_disposed || !_session || _updatingHistoryPersistence || _session->persistProbeHistory() == enabled) {
        co_return;
    }
    QPointer<CookSessionViewModel> self(this);
    const CookSessionDependencies deps = _deps;
    const QString sessionId = _session->sessionId();
    _updatingHistoryPersistence = true;
    _probeHistoryError = nullptr;
    notify();
    try {
        auto switching = deps.probeHistory->setActivePersistence(enabled, sessionId);
        co_await std::move(switching);
        if (!self) {
            co_return;
        }
        auto reading = deps.sessions->loadActiveSession();
        std::optional<ActiveCookSession> reread = co_await std::move(reading);
        if (!self) {
            co_return;
        }
        if (reread && reread->sessionId() == sessionId) {
            _session = std::move(reread);
        }
        _storedProbeHistory.clear();
        _seededHistoryKeys.clear();
    } catch (...) {
        if (!self) {
            co_return;
        }
        _probeHistoryError = std::current_exception();
    }
    _updatingHistoryPersistence = false;
    notify();
}

QCoro::Task<> CookSessionViewModel::clearProbeStateBestEffort(QString sessionId)
{
    QPointer<CookSessionViewModel> self(this);
    const auto provider = _deps.probes;
    QStringList keys;
    for (const TargetHandle &target : _targets) {
        keys.append(target->channelKey());
    }
    _targets.clear();
    for (const QString &key : keys) {
        try {
            auto cancelling = cancelProbeAlert(key, sessionId);
            co_await std::move(cancelling);
        } catch (...) {
        }
        if (!self) {
            co_return;
        }
    }
    _targetChannels.clear();
    _targetAssessments.clear();
    _availableTargetKeys.clear();
    _interruptionAlertTokens.clear();
    _batteryAlertTokens.clear();
    _approachAlertedKeys.clear();
    _reachedAlertedKeys.clear();
    if (_historyBuffer) {
        _historyBuffer->clear();
    }
    _historyBuffer.reset();
    _storedProbeHistory.clear();
    _seededHistoryKeys.clear();
    _probeHistoryError = nullptr;

    if (auto *manual = dynamic_cast<ManualTemperatureProbeController *>(provider.get())) {
        try {
            auto clearing = manual->clearSession(sessionId);
            co_await std::move(clearing);
        } catch (...) {
        }
    }
    if (auto *discovery = dynamic_cast<TemperatureProbeDiscoveryController *>(provider.get())) {
        try {
            auto clearing = discovery->clearCookAssignments(sessionId);
            co_await std::move(clearing);
        } catch (...) {
        }
    }
}

QCoro::Task<bool> CookSessionViewModel::manageProbe(std::function<QCoro::Task<>()> action)
{
    if (_disposed || !_session || _managingProbe
        || !dynamic_cast<TemperatureProbeDiscoveryController *>(_deps.probes.get())) {
        co_return false;
    }
    QPointer<CookSessionViewModel> self(this);
    _managingProbe = true;
    _probeDiscoveryError = nullptr;
    notify();
    try {
        auto running = action();
        co_await std::move(running);
    } catch (...) {
        if (!self) {
            co_return false;
        }
        _probeDiscoveryError = std::current_exception();
        _managingProbe = false;
        notify();
        co_return false;
    }
    if (!self) {
        co_return false;
    }
    _managingProbe = false;
    notify();
    co_return true;
}

namespace {

// The discovery side of `provider` kept alive with it; null without one.
std::shared_ptr<TemperatureProbeDiscoveryController> discoveryOf(const std::shared_ptr<TemperatureProbeProvider> &provider)
{
    auto *discovery = dynamic_cast<TemperatureProbeDiscoveryController *>(provider.get());
    return discovery ? std::shared_ptr<TemperatureProbeDiscoveryController>(provider, discovery) : nullptr;
}

} // namespace

QCoro::Task<bool> CookSessionViewModel::startProbeDiscovery()
{
    const auto discovery = discoveryOf(_deps.probes);
    auto managing = manageProbe([discovery] { return discovery->requestPermissionAndStartDiscovery(); });
    co_return co_await std::move(managing);
}

QCoro::Task<bool> CookSessionViewModel::stopProbeDiscovery()
{
    const auto discovery = discoveryOf(_deps.probes);
    auto managing = manageProbe([discovery] { return discovery->stopDiscovery(); });
    co_return co_await std::move(managing);
}

QCoro::Task<bool> CookSessionViewModel::openProbeSystemSettings()
{
    const auto discovery = discoveryOf(_deps.probes);
    auto managing = manageProbe([discovery] { return discovery->openSystemSettings(); });
    co_return co_await std::move(managing);
}

QCoro::Task<bool> CookSessionViewModel::assignProbe(QString serialNumber)
{
    if (!_session) {
        co_return false;
    }
    const auto discovery = discoveryOf(_deps.probes);
    auto managing = manageProbe([discovery, serialNumber, recipeId = _session->recipeId(),
                                 sessionId = _session->sessionId()] {
        return discovery->assignDeviceToCook(serialNumber, recipeId, sessionId);
    });
    co_return co_await std::move(managing);
}

QCoro::Task<bool> CookSessionViewModel::unassignProbe(QString serialNumber)
{
    if (!_session) {
        co_return false;
    }
    QPointer<CookSessionViewModel> self(this);
    std::vector<TemperatureProbeChannelSnapshot> noted;
    for (const TemperatureProbeChannelSnapshot &channel : probeChannels()) {
        if (channel.deviceId() == serialNumber) {
            noted.push_back(channel);
        }
    }
    const auto discovery = discoveryOf(_deps.probes);
    auto managing = manageProbe([discovery, serialNumber] { return discovery->unassignDevice(serialNumber); });
    const bool done = co_await std::move(managing);
    if (!done || !self) {
        co_return false;
    }
    for (const TemperatureProbeChannelSnapshot &channel : noted) {
        auto clearing = clearProbeTarget(channel);
        co_await std::move(clearing);
        if (!self) {
            co_return true;
        }
    }
    co_return true;
}
