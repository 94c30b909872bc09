/*
 * Turns probe snapshots, clock ticks and target changes into the state shown for a cook and the
 * alerts sent for it. Snapshots enter through onSnapshot() and ticks through advanceTo(); both
 * move _now, have the target watch assess the cook's channels and queue the alerts it returns,
 * which run in order per channel and are checked again before they are shown. start() subscribes
 * to the provider, followCook() sets the cook the other methods depend on, and leaveCook() takes
 * down its targets, curves and assignments. Flags such as _updatingTarget keep a second run of an
 * action out while the first is awaited.
 */
#include "ui/cook/view_models/probe_monitor.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/settle.h"
#include "data/repositories/cook_session_repository.h"
#include "data/repositories/temperature_probe_history_repository.h"
#include "data/services/notifications/temperature_probe_alert_notification_service.h"
#include "data/services/temperature_probes/temperature_probe_provider.h"
#include "domain/services/temperature_probe_acceptance_report.h"
#include "domain/services/temperature_probe_attention_forecast_policy.h"
#include "ui/cook/view_models/probe_alert_queue.h"
#include "ui/cook/view_models/probe_heat_curve_keeper.h"

#include <QCoro/QCoroTimer>
#include <QPointer>

namespace {

QCoro::Task<> noAlert()
{
    co_return;
}

// Lets the operations queued so far in this turn go first: an alert decides
// whether it still applies only once its turn has come.
QCoro::Task<> nextTurn()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

// The discovery side of `provider` kept alive with it; null without one.
std::shared_ptr<TemperatureProbeDiscoveryController>
discoveryOf(const std::shared_ptr<TemperatureProbeProvider> &provider)
{
    auto *discovery = dynamic_cast<TemperatureProbeDiscoveryController *>(provider.get());
    // This shared_ptr points at the discovery interface but shares the provider's reference count,
    // so a lambda holding it keeps the whole provider alive.
    return discovery ? std::shared_ptr<TemperatureProbeDiscoveryController>(provider, discovery) : nullptr;
}

} // namespace

// Members are initialised in declaration order, and the initialisers of _now and _heatCurves read
// _deps, so _deps has to stay declared ahead of both.
ProbeMonitor::ProbeMonitor(Dependencies dependencies, AppLocale locale, QObject *parent)
    : QObject(parent)
    , _deps(std::move(dependencies))
    , _locale(std::move(locale))
    , _now(_deps.clock->nowUtc())
    , _alertQueue(new ProbeAlertQueue(this))
    , _heatCurves(new ProbeHeatCurveKeeper(_deps.history, _deps.sessions, this))
{
    connect(_heatCurves, &ProbeHeatCurveKeeper::changed, this, &ProbeMonitor::notify);
    connect(_heatCurves, &ProbeHeatCurveKeeper::cookReread, this, [this](const ActiveCookSession &cook) {
        // Replaced before the signal goes out, so a listener that asks for snapshot() already sees
        // the new choice in historyKept.
        _cook = cook;
        Q_EMIT cookReread(cook);
    });
}

ProbeMonitor::~ProbeMonitor()
{
    dispose();
}

void ProbeMonitor::dispose()
{
    if (_disposed) {
        return;
    }
    _disposed = true;
    _snapshotSubscription.cancel();
    _discoverySubscription.cancel();
    // Drops the connections from this object's own signals only; those from _heatCurves stay,
    // which is one reason notify() checks _disposed.
    disconnect(this, nullptr, nullptr, nullptr);
}

void ProbeMonitor::notify()
{
    if (!_disposed) {
        Q_EMIT changed();
    }
}

// --- what it shows -----------------------------------------------------------

ProbeMonitorSnapshot ProbeMonitor::snapshot() const
{
    ProbeMonitorSnapshot shown;
    const TemperatureProbeFreshnessPolicy freshness;
    for (const TemperatureProbeChannelSnapshot &channel : cookChannels()) {
        ProbeChannelState state{channel,
                                freshness.classify(channel, _now),
                                freshness.mayBePresentedAsLive(channel, _now),
                                std::nullopt,
                                {},
                                std::nullopt};
        state.assessment = _targetWatch.assessment(channel.key());
        state.history = _heatCurves->seriesFor(channel.key());
        if (const ProbeTargetWatch::TargetHandle target = _targetWatch.targetFor(channel.key())) {
            try {
                state.forecast =
                    TemperatureProbeAttentionForecastPolicy().forecast(channel, state.history, _now, *target);
            } catch (const ArgumentError &) {
                // not a food core: no forecast
            }
        }
        shown.channels.push_back(std::move(state));
    }
    shown.now = _now;
    shown.acceptsManualReadings = dynamic_cast<ManualTemperatureProbeController *>(_deps.probes.get()) != nullptr;
    shown.isRecordingManualReading = _recordingManualReading;
    shown.isUpdatingProbeTarget = _updatingTarget;
    // There is room for one probe failure: a failure of the readings hides one of discovery.
    shown.probeFailure = _probeFailure ? _probeFailure : _discoveryFailure;
    shown.alertStatus = _deps.alerts->probeAlertNotificationStatus();
    shown.probeAlertFailure = _alertFailure;
    shown.historyKept = _cook && _cook->persistProbeHistory();
    shown.isUpdatingHistoryPersistence = _heatCurves->isSwitching();
    shown.historyFailure = _heatCurves->failure();
    // Having the discovery interface is not enough: a provider that reports its permission state
    // as Unsupported is not offered for discovery.
    shown.canDiscoverProbes = dynamic_cast<TemperatureProbeDiscoveryController *>(_deps.probes.get()) != nullptr
        && _discoverySnapshot.permissionState != TemperatureProbeDiscoveryPermissionState::Unsupported;
    shown.discovery = {_discoverySnapshot, _cook ? _cook->sessionId() : QString(), _managingProbe};
    return shown;
}

std::optional<TemperatureProbeChannelSnapshot> ProbeMonitor::channel(const QString &key) const
{
    for (const TemperatureProbeChannelSnapshot &channel : cookChannels()) {
        if (channel.key() == key) {
            return channel;
        }
    }
    return std::nullopt;
}

// A Fresh or Aging channel grows older by time alone, so one of them is enough to need ticks even
// when no new reading comes.
bool ProbeMonitor::needsTicking() const
{
    const TemperatureProbeFreshnessPolicy freshness;
    for (const TemperatureProbeChannelSnapshot &channel : cookChannels()) {
        const TemperatureProbeFreshness state = freshness.classify(channel, _now);
        if (state == TemperatureProbeFreshness::Fresh || state == TemperatureProbeFreshness::Aging) {
            return true;
        }
    }
    return false;
}

// Channels of other sessions are dropped here, which keeps the assessments, curves and alerts
// built on this list to the followed cook.
std::vector<TemperatureProbeChannelSnapshot> ProbeMonitor::cookChannels() const
{
    if (!_cook) {
        return {};
    }
    return _probeSnapshot.forSession(_cook->sessionId());
}

std::optional<QString> ProbeMonitor::buildProbeAcceptanceReport() const
{
    if (!_discoverySnapshot.diagnostics) {
        return std::nullopt;
    }
    // Asks the clock directly, because _now stands at the last snapshot, tick or followCook() and
    // may lag behind.
    return buildTemperatureProbeAcceptanceReport(_deps.clock->nowUtc(), _discoverySnapshot);
}

// --- the cook followed -------------------------------------------------------

QCoro::Task<> ProbeMonitor::start()
{
    // _startRunning covers the wait for initialize(), when no subscription is active yet. After a
    // failed initialize() both are clear, so start() can be called again.
    if (_snapshotSubscription.isActive() || _startRunning) {
        co_return;
    }
    _startRunning = true;
    const auto provider = _deps.probes;
    auto initialized = co_await settle(this, provider->initialize());
    if (initialized.gone()) {
        co_return;
    }
    try {
        // Brings a failure of initialize() into the same catch as one thrown while subscribing.
        initialized.rethrowFailure();
        // The provider's present state is only copied: start() itself records no point, assesses
        // no target and, on success, emits no changed().
        _probeSnapshot = provider->currentSnapshot();
        _snapshotSubscription = provider->watchSnapshots().listen(
            this, [this](const TemperatureProbeSnapshot &snapshot) { onSnapshot(snapshot); },
            [this](std::exception_ptr error) {
                _probeFailure = failureOf(error);
                notify();
            });
        if (auto *discovery = dynamic_cast<TemperatureProbeDiscoveryController *>(provider.get())) {
            _discoverySnapshot = discovery->currentDiscoverySnapshot();
            _discoverySubscription = discovery->watchDiscoverySnapshots().listen(
                this,
                [this](const TemperatureProbeDiscoverySnapshot &snapshot) {
                    _discoverySnapshot = snapshot;
                    _discoveryFailure.reset();
                    notify();
                },
                [this](std::exception_ptr error) {
                    _discoveryFailure = failureOf(error);
                    notify();
                });
        }
    } catch (...) {
        _probeFailure = currentFailure();
        notify();
    }
    _startRunning = false;
}

void ProbeMonitor::onSnapshot(const TemperatureProbeSnapshot &snapshot)
{
    if (_disposed) {
        return;
    }
    _probeSnapshot = snapshot;
    // The time moves before the steps below, as freshness, curve points and targets are all judged
    // against it. The history is recorded ahead of notify(), so a forecast made by snapshot() in
    // response already counts this reading.
    _now = _deps.clock->nowUtc();
    _probeFailure.reset();
    recordHistory();
    // While setProbeTarget() is still awaiting its steps, targets are assessed but raise no alert;
    // once authorization was asked for, it runs the alerting pass itself.
    evaluateTargets(!_updatingTarget);
    notify();
    Q_EMIT readingsArrived(_now);
}

void ProbeMonitor::followCook(std::optional<ActiveCookSession> cook, QDateTime now)
{
    // Only the cook and the time change here. Curves follow in loadHistory(), and the targets and
    // curves of a cook that ended go in leaveCook().
    _cook = std::move(cook);
    _now = std::move(now);
    notify();
}

void ProbeMonitor::reassessTargets()
{
    // False refreshes the assessments for display without queueing an alert.
    evaluateTargets(false);
    notify();
}

void ProbeMonitor::advanceTo(QDateTime now)
{
    if (_disposed) {
        return;
    }
    _now = std::move(now);
    evaluateTargets(!_updatingTarget);
    notify();
}

// --- targets and alerts -----------------------------------------------------

void ProbeMonitor::evaluateTargets(bool alertsAllowed)
{
    // Also guards queueAlert(), which dereferences _cook.
    if (!_cook) {
        return;
    }
    for (ProbeTargetWatch::Alert &alert : _targetWatch.evaluate(cookChannels(), _now, alertsAllowed)) {
        queueAlert(std::move(alert));
    }
}

QString ProbeMonitor::channelName(const TemperatureProbeChannelSnapshot &channel) const
{
    // The two known kinds have fixed names, Hungarian for "hu" and English for every other locale;
    // an Unknown kind falls through to the channel's own name.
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

void ProbeMonitor::queueAlert(ProbeTargetWatch::Alert alert)
{
    // Name, session and title are captured now, since the cook may have changed by the time the
    // channel's queue reaches this operation. The QPointer covers the monitor itself being
    // destroyed before then.
    QPointer<ProbeMonitor> self(this);
    const QString key = alert.channel.key();
    auto operation = [self, alert, name = channelName(alert.channel), sessionId = _cook->sessionId(),
                      title = _cook->title().resolve(_locale)]() -> QCoro::Task<> {
        // This is a plain lambda and not a coroutine: the captures are copied into the by-value
        // parameters of runAlert(), so the running task does not depend on the lambda staying
        // alive. noAlert() supplies a task to return when there is no monitor left.
        if (!self) {
            return noAlert();
        }
        return self->runAlert(alert, name, sessionId, title);
    };
    detach(_alertQueue->enqueue(key, std::move(operation)), [](std::exception_ptr) {});
}

QCoro::Task<> ProbeMonitor::runAlert(ProbeTargetWatch::Alert alert, QString channelName, QString sessionId,
                                     QString title)
{
    auto turn = co_await settle(this, nextTurn());
    // Asked after the wait and not when queueing, because the target may have been replaced or
    // cleared in between.
    if (turn.gone() || !_targetWatch.stillApplies(alert)) {
        co_return;
    }
    const QString key = alert.channel.key();
    const double currentCelsius = alert.currentCelsius;
    const auto alerts = _deps.alerts;
    const AppLocale locale = _locale;
    const double targetCelsius = alert.target->targetCelsius();
    // Called on the spot, so its references to the locals hold; the locals stay in this
    // coroutine's frame until the awaited call is done.
    QCoro::Task<> showing = [&]() {
        switch (alert.kind) {
        case ProbeTargetWatch::AlertKind::Reached:
            return alerts->showProbeTargetReached(key, channelName, locale, title, sessionId, currentCelsius,
                                                  targetCelsius);
        case ProbeTargetWatch::AlertKind::Approaching:
            return alerts->showProbeTargetApproaching(key, channelName, locale, title, sessionId, currentCelsius,
                                                      targetCelsius);
        case ProbeTargetWatch::AlertKind::BatteryLow:
            return alerts->showProbeTargetBatteryLow(key, channelName, locale, title, sessionId, targetCelsius);
        // Leaves the switch for the return behind it, which gives the lambda a result on every
        // path.
        case ProbeTargetWatch::AlertKind::MonitoringInterrupted:
            break;
        }
        return alerts->showProbeTargetMonitoringInterrupted(key, channelName, locale, title, sessionId, targetCelsius);
    }();
    auto shown = co_await settle(this, std::move(showing));
    // A shown alert does not clear an earlier _alertFailure; that stays until a target is set or
    // cleared.
    if (shown.gone() || !shown.failed()) {
        co_return;
    }
    _alertFailure = shown.failure();
    notify();
}

QCoro::Task<> ProbeMonitor::cancelAlert(QString key, QString sessionId)
{
    const auto alerts = _deps.alerts;
    // Uses the same channel queue as the alerts. If an alert is just being shown, the cancellation
    // waits for it to end and then withdraws it, so the alert cannot appear after its own
    // cancellation.
    auto cancelling = _alertQueue->enqueue(
        key, [alerts, key, sessionId]() { return alerts->cancelProbeTargetAlert(key, sessionId); });
    co_await std::move(cancelling);
}

// Puts the target in place first, so it is shown at once, then cancels the alert of the old one,
// asks for authorization and only then lets alerts out. A failure of these later steps lands in
// _alertFailure and leaves the new target set.
QCoro::Task<> ProbeMonitor::setProbeTarget(TemperatureProbeChannelSnapshot channel, double celsius)
{
    if (_disposed || !_cook || _updatingTarget) {
        co_return;
    }
    // A channel of another kind, or one whose latest reading belongs to another session, is
    // ignored without a failure.
    if (channel.kind() != TemperatureProbeReadingKind::FoodCore
        || channel.latestReading().sessionId() != _cook->sessionId()) {
        co_return;
    }
    const QString key = channel.key();
    const QString sessionId = _cook->sessionId();
    _updatingTarget = true;
    _alertFailure.reset();

    // Read before set(), after which a target would be found even for a channel that had none.
    const bool hadTarget = _targetWatch.targetFor(key) != nullptr;
    ProbeTargetWatch::TargetHandle target;
    // If the value is rejected, the old target is still in place, because the watch is changed
    // only after the new target was built.
    try {
        target = std::make_shared<const TemperatureProbeTarget>(key, celsius);
    } catch (...) {
        _alertFailure = currentFailure();
        _updatingTarget = false;
        notify();
        co_return;
    }
    _targetWatch.set(channel, std::move(target));
    // Assessed without alerts, as the old target's alert is not cancelled yet and authorization
    // has not been asked for.
    evaluateTargets(false);
    notify();

    std::optional<Failure> failure;
    if (hadTarget) {
        auto cancelled = co_await settle(this, cancelAlert(key, sessionId));
        if (cancelled.gone()) {
            co_return;
        }
        if (cancelled.failed()) {
            failure = cancelled.failure();
        }
    }
    // A failed cancellation skips both the authorization request and the alerting pass.
    if (!failure) {
        auto asked = co_await settle(this, _deps.alerts->requestProbeAlertAuthorization());
        if (asked.gone()) {
            co_return;
        }
        if (asked.failed()) {
            failure = asked.failure();
        } else {
            // Checks the new target against the readings at hand instead of waiting for the next
            // snapshot or tick. It passes true itself because _updatingTarget is still set here.
            evaluateTargets(true);
        }
    }
    if (failure) {
        _alertFailure = std::move(failure);
    }
    _updatingTarget = false;
    notify();
}

QCoro::Task<> ProbeMonitor::clearProbeTarget(TemperatureProbeChannelSnapshot channel)
{
    if (_disposed || !_cook || _updatingTarget) {
        co_return;
    }
    const QString key = channel.key();
    const QString sessionId = _cook->sessionId();
    // Cleared before the cancellation is queued, so an alert still waiting in the channel's queue
    // meets stillApplies() with the target already gone.
    _targetWatch.clear(key);
    _alertFailure.reset();
    notify();
    auto cancelled = co_await settle(this, cancelAlert(key, sessionId));
    if (cancelled.gone() || !cancelled.failed()) {
        co_return;
    }
    _alertFailure = cancelled.failure();
    notify();
}

// --- manual readings, heat curve, devices -----------------------------------

QCoro::Task<> ProbeMonitor::recordManualCoreTemperature(double celsius)
{
    if (_disposed || !_cook || _recordingManualReading) {
        co_return;
    }
    // The local pointer keeps the provider, and with it `manual`, alive across the await.
    const auto provider = _deps.probes;
    auto *manual = dynamic_cast<ManualTemperatureProbeController *>(provider.get());
    if (!manual) {
        co_return;
    }
    _recordingManualReading = true;
    _probeFailure.reset();
    notify();
    auto recorded = co_await settle(
        this, manual->recordFoodCoreTemperature(_cook->sessionId(), _cook->recipeId(), celsius, _deps.clock->nowUtc()));
    if (recorded.gone()) {
        co_return;
    }
    if (recorded.failed()) {
        _probeFailure = recorded.failure();
    }
    // Reset after a failure as well, so another reading can be entered.
    _recordingManualReading = false;
    notify();
}

QCoro::Task<> ProbeMonitor::loadHistory()
{
    auto loaded = co_await settle(this, _heatCurves->load(_cook));
    if (loaded.gone()) {
        co_return;
    }
    loaded.rethrowFailure();
    // Comes after the load because a channel takes in its stored curve only at its first
    // recording.
    recordHistory();
}

void ProbeMonitor::recordHistory()
{
    if (_cook) {
        _heatCurves->record(*_cook, cookChannels(), _now);
    }
}

QCoro::Task<> ProbeMonitor::setProbeHistoryPersistence(bool enabled)
{
    // Asking for the choice already in force does nothing, so it causes no write and no reread.
    if (_disposed || !_cook || _heatCurves->isSwitching() || _cook->persistProbeHistory() == enabled) {
        co_return;
    }
    // Nothing of this object is touched after the await, so no gone() check is needed.
    co_await _heatCurves->setKept(_cook->sessionId(), enabled);
}

QCoro::Task<> ProbeMonitor::leaveCook(QString sessionId)
{
    const auto provider = _deps.probes;
    const QStringList keys = _targetWatch.takeTargets();
    // Walks a list of its own, as the watch may change while a cancellation is awaited.
    for (const QString &key : keys) {
        // A failed cancellation is neither reported nor allowed to stop the loop: the other
        // alerts, the curves and the assignments still have to go.
        auto cancelled = co_await settle(this, cancelAlert(key, sessionId));
        if (cancelled.gone()) {
            co_return;
        }
    }
    _targetWatch.reset();
    _heatCurves->clear();

    // From here on only the local provider is used, so the remaining awaits need no gone() check.
    // They are awaited quietly so that a failure to clear the manual readings does not keep the
    // device assignments from being cleared.
    if (auto *manual = dynamic_cast<ManualTemperatureProbeController *>(provider.get())) {
        co_await awaitQuietly(manual->clearSession(sessionId));
    }
    if (auto *discovery = dynamic_cast<TemperatureProbeDiscoveryController *>(provider.get())) {
        co_await awaitQuietly(discovery->clearCookAssignments(sessionId));
    }
}

// The common frame of the device actions: one runs at a time, and its failure is kept in
// _discoveryFailure. The result is false for an action that was refused as well as for one that
// failed; only the latter leaves a failure.
QCoro::Task<bool> ProbeMonitor::manageProbe(std::function<QCoro::Task<>()> action)
{
    if (_disposed || !_cook || _managingProbe
        || !dynamic_cast<TemperatureProbeDiscoveryController *>(_deps.probes.get())) {
        co_return false;
    }
    _managingProbe = true;
    _discoveryFailure.reset();
    notify();
    // `action` is a by-value parameter, so it and the discovery pointer it captured live in this
    // frame until the awaited task ends.
    auto managed = co_await settle(this, action());
    if (managed.gone()) {
        co_return false;
    }
    if (managed.failed()) {
        _discoveryFailure = managed.failure();
    }
    _managingProbe = false;
    notify();
    co_return !managed.failed();
}

QCoro::Task<bool> ProbeMonitor::startProbeDiscovery()
{
    // May be null, but manageProbe() refuses a provider without a discovery side before it calls
    // the action, so the lambda does not run with a null pointer. The other device actions rely on
    // the same check.
    const auto discovery = discoveryOf(_deps.probes);
    auto managing = manageProbe([discovery] { return discovery->requestPermissionAndStartDiscovery(); });
    co_return co_await std::move(managing);
}

QCoro::Task<bool> ProbeMonitor::stopProbeDiscovery()
{
    const auto discovery = discoveryOf(_deps.probes);
    auto managing = manageProbe([discovery] { return discovery->stopDiscovery(); });
    co_return co_await std::move(managing);
}

QCoro::Task<bool> ProbeMonitor::openProbeSystemSettings()
{
    const auto discovery = discoveryOf(_deps.probes);
    auto managing = manageProbe([discovery] { return discovery->openSystemSettings(); });
    co_return co_await std::move(managing);
}

QCoro::Task<bool> ProbeMonitor::assignProbe(QString serialNumber)
{
    // Checked here as well as in manageProbe(), because the recipe and session ids are read from
    // _cook before that call.
    if (!_cook) {
        co_return false;
    }
    const auto discovery = discoveryOf(_deps.probes);
    auto managing = manageProbe([discovery, serialNumber, recipeId = _cook->recipeId(),
                                 sessionId = _cook->sessionId()] {
        return discovery->assignDeviceToCook(serialNumber, recipeId, sessionId);
    });
    co_return co_await std::move(managing);
}

QCoro::Task<bool> ProbeMonitor::unassignProbe(QString serialNumber)
{
    if (!_cook) {
        co_return false;
    }
    // Noted before the device is unassigned, as its channels may no longer be listed for the cook
    // afterwards and their targets could not be found.
    std::vector<TemperatureProbeChannelSnapshot> noted;
    for (const TemperatureProbeChannelSnapshot &channel : cookChannels()) {
        if (channel.deviceId() == serialNumber) {
            noted.push_back(channel);
        }
    }
    const auto discovery = discoveryOf(_deps.probes);
    auto managed = co_await settle(
        this, manageProbe([discovery, serialNumber] { return discovery->unassignDevice(serialNumber); }));
    // When the action was refused or failed, the device's targets stay as they were.
    if (managed.gone() || !managed.take()) {
        co_return false;
    }
    for (const TemperatureProbeChannelSnapshot &channel : noted) {
        auto cleared = co_await settle(this, clearProbeTarget(channel));
        if (cleared.gone()) {
            // The device is unassigned by now, so the answer is true even when clearing the
            // targets is cut short; a failed clearing does not change it either.
            co_return true;
        }
    }
    co_return true;
}
