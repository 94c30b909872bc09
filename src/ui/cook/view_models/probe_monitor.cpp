#include "ui/cook/view_models/probe_monitor.h"

#include "core/clock.h"
#include "core/errors.h"
#include "data/repositories/cook_session_repository.h"
#include "data/repositories/temperature_probe_history_repository.h"
#include "data/services/notifications/temperature_probe_alert_notification_service.h"
#include "data/services/temperature_probes/temperature_probe_provider.h"
#include "domain/services/temperature_probe_acceptance_report.h"
#include "domain/services/temperature_probe_attention_forecast_policy.h"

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

// The discovery side of `provider` kept alive with it; null without one.
std::shared_ptr<TemperatureProbeDiscoveryController>
discoveryOf(const std::shared_ptr<TemperatureProbeProvider> &provider)
{
    auto *discovery = dynamic_cast<TemperatureProbeDiscoveryController *>(provider.get());
    return discovery ? std::shared_ptr<TemperatureProbeDiscoveryController>(provider, discovery) : nullptr;
}

} // namespace

ProbeMonitor::ProbeMonitor(Dependencies dependencies, AppLocale locale, QObject *parent)
    : QObject(parent)
    , _deps(std::move(dependencies))
    , _locale(std::move(locale))
    , _now(_deps.clock->nowUtc())
{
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
        if (_historyBuffer) {
            state.history = _historyBuffer->seriesFor(channel.key());
        }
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
    shown.probeError = _probeError || _discoveryError;
    shown.alertStatus = _deps.alerts->probeAlertNotificationStatus();
    shown.probeAlertError = bool(_alertError);
    shown.historyKept = _cook && _cook->persistProbeHistory();
    shown.isUpdatingHistoryPersistence = _updatingHistoryPersistence;
    shown.historyError = bool(_historyError);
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
    return buildTemperatureProbeAcceptanceReport(_deps.clock->nowUtc(), _discoverySnapshot);
}

// --- the cook followed -------------------------------------------------------

QCoro::Task<> ProbeMonitor::start()
{
    if (_snapshotSubscription.isActive() || _startRunning) {
        co_return;
    }
    _startRunning = true;
    QPointer<ProbeMonitor> self(this);
    const auto provider = _deps.probes;
    try {
        auto initializing = provider->initialize();
        co_await std::move(initializing);
        if (!self) {
            co_return;
        }
        _probeSnapshot = provider->currentSnapshot();
        _snapshotSubscription = provider->watchSnapshots().listen(
            this, [this](const TemperatureProbeSnapshot &snapshot) { onSnapshot(snapshot); },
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
                    _discoveryError = nullptr;
                    notify();
                },
                [this](std::exception_ptr error) {
                    _discoveryError = std::move(error);
                    notify();
                });
        }
    } catch (...) {
        if (!self) {
            co_return;
        }
        _probeError = std::current_exception();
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
    _now = _deps.clock->nowUtc();
    _probeError = nullptr;
    recordHistory();
    evaluateTargets(!_updatingTarget);
    notify();
    Q_EMIT readingsArrived(_now);
}

void ProbeMonitor::followCook(std::optional<ActiveCookSession> cook, QDateTime now)
{
    _cook = std::move(cook);
    _now = std::move(now);
    notify();
}

void ProbeMonitor::reassessTargets()
{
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
    if (!_cook) {
        return;
    }
    for (ProbeTargetWatch::Alert &alert : _targetWatch.evaluate(cookChannels(), _now, alertsAllowed)) {
        queueAlert(std::move(alert));
    }
}

QString ProbeMonitor::channelName(const TemperatureProbeChannelSnapshot &channel) const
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

void ProbeMonitor::queueAlert(ProbeTargetWatch::Alert alert)
{
    QPointer<ProbeMonitor> self(this);
    const QString key = alert.channel.key();
    auto operation = [self, alert, name = channelName(alert.channel), sessionId = _cook->sessionId(),
                      title = _cook->title().resolve(_locale)]() -> QCoro::Task<> {
        if (!self) {
            return noAlert();
        }
        return self->runAlert(alert, name, sessionId, title);
    };
    detach(enqueueAlertOperation(key, std::move(operation)), [](std::exception_ptr) {});
}

QCoro::Task<> ProbeMonitor::runAlert(ProbeTargetWatch::Alert alert, QString channelName, QString sessionId,
                                     QString title)
{
    QPointer<ProbeMonitor> self(this);
    co_await nextTurn();
    if (!self || !_targetWatch.stillApplies(alert)) {
        co_return;
    }
    const QString key = alert.channel.key();
    const double currentCelsius = alert.currentCelsius;
    const auto alerts = _deps.alerts;
    const AppLocale locale = _locale;
    const double targetCelsius = alert.target->targetCelsius();
    try {
        QCoro::Task<> showing = [&]() {
            switch (alert.kind) {
            case ProbeTargetWatch::AlertKind::reached:
                return alerts->showProbeTargetReached(key, channelName, locale, title, sessionId, currentCelsius,
                                                      targetCelsius);
            case ProbeTargetWatch::AlertKind::approaching:
                return alerts->showProbeTargetApproaching(key, channelName, locale, title, sessionId,
                                                          currentCelsius, targetCelsius);
            case ProbeTargetWatch::AlertKind::batteryLow:
                return alerts->showProbeTargetBatteryLow(key, channelName, locale, title, sessionId, targetCelsius);
            case ProbeTargetWatch::AlertKind::monitoringInterrupted:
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
        _alertError = std::current_exception();
        notify();
    }
}

QCoro::Task<> ProbeMonitor::enqueueAlertOperation(const QString &key, std::function<QCoro::Task<>()> operation)
{
    const SharedTask<> previous = _alertOperations.value(key).task;
    SharedTask<> shared(runAfter(previous, std::move(operation)));
    const quint64 id = ++_nextOperationId;
    _alertOperations.insert(key, {id, shared});
    // The entry goes once its operation is done, unless a later one replaced it.
    auto forget = [](QPointer<ProbeMonitor> self, QString key, quint64 id, SharedTask<> done) -> QCoro::Task<> {
        try {
            co_await done.get();
        } catch (...) {
        }
        if (self && self->_alertOperations.value(key).id == id) {
            self->_alertOperations.remove(key);
        }
    };
    detach(forget(QPointer<ProbeMonitor>(this), key, id, shared), [](std::exception_ptr) {});
    return shared.get();
}

QCoro::Task<> ProbeMonitor::cancelAlert(QString key, QString sessionId)
{
    const auto alerts = _deps.alerts;
    auto cancelling = enqueueAlertOperation(
        key, [alerts, key, sessionId]() { return alerts->cancelProbeTargetAlert(key, sessionId); });
    co_await std::move(cancelling);
}

QCoro::Task<> ProbeMonitor::setProbeTarget(TemperatureProbeChannelSnapshot channel, double celsius)
{
    if (_disposed || !_cook || _updatingTarget) {
        co_return;
    }
    if (channel.kind() != TemperatureProbeReadingKind::FoodCore
        || channel.latestReading().sessionId() != _cook->sessionId()) {
        co_return;
    }
    QPointer<ProbeMonitor> self(this);
    const QString key = channel.key();
    const QString sessionId = _cook->sessionId();
    _updatingTarget = true;
    _alertError = nullptr;

    const bool hadTarget = _targetWatch.targetFor(key) != nullptr;
    ProbeTargetWatch::TargetHandle target;
    try {
        target = std::make_shared<const TemperatureProbeTarget>(key, celsius);
    } catch (...) {
        _alertError = std::current_exception();
        _updatingTarget = false;
        notify();
        co_return;
    }
    _targetWatch.set(channel, std::move(target));
    evaluateTargets(false);
    notify();

    try {
        if (hadTarget) {
            auto cancelling = cancelAlert(key, sessionId);
            co_await std::move(cancelling);
            if (!self) {
                co_return;
            }
        }
        auto asking = _deps.alerts->requestProbeAlertAuthorization();
        co_await std::move(asking);
        if (!self) {
            co_return;
        }
        evaluateTargets(true);
    } catch (...) {
        if (!self) {
            co_return;
        }
        _alertError = std::current_exception();
    }
    _updatingTarget = false;
    notify();
}

QCoro::Task<> ProbeMonitor::clearProbeTarget(TemperatureProbeChannelSnapshot channel)
{
    if (_disposed || !_cook || _updatingTarget) {
        co_return;
    }
    QPointer<ProbeMonitor> self(this);
    const QString key = channel.key();
    const QString sessionId = _cook->sessionId();
    _targetWatch.clear(key);
    _alertError = nullptr;
    notify();
    try {
        auto cancelling = cancelAlert(key, sessionId);
        co_await std::move(cancelling);
    } catch (...) {
        if (!self) {
            co_return;
        }
        _alertError = std::current_exception();
        notify();
    }
}

// --- manual readings, heat curve, devices -----------------------------------

QCoro::Task<> ProbeMonitor::recordManualCoreTemperature(double celsius)
{
    if (_disposed || !_cook || _recordingManualReading) {
        co_return;
    }
    const auto provider = _deps.probes;
    auto *manual = dynamic_cast<ManualTemperatureProbeController *>(provider.get());
    if (!manual) {
        co_return;
    }
    QPointer<ProbeMonitor> self(this);
    _recordingManualReading = true;
    _probeError = nullptr;
    notify();
    try {
        auto recording = manual->recordFoodCoreTemperature(_cook->sessionId(), _cook->recipeId(), celsius,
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

QCoro::Task<> ProbeMonitor::loadHistory()
{
    if (!_cook) {
        _historyBuffer.reset();
        _storedHistory.clear();
        _seededHistoryKeys.clear();
        co_return;
    }
    const QString sessionId = _cook->sessionId();
    if (!_historyBuffer || _historyBuffer->sessionId() != sessionId) {
        _historyBuffer.emplace(sessionId);
        // A curve already held for this cook is not seeded a second time.
        _seededHistoryKeys.clear();
    }
    _storedHistory.clear();
    _historyError = nullptr;
    if (_cook->persistProbeHistory()) {
        QPointer<ProbeMonitor> self(this);
        const auto history = _deps.history;
        try {
            auto loading = history->loadActive(sessionId);
            const std::vector<TemperatureProbeHistorySeries> stored = co_await std::move(loading);
            if (!self) {
                co_return;
            }
            for (const TemperatureProbeHistorySeries &series : stored) {
                _storedHistory.insert(series.channelKeyHash(), series);
            }
        } catch (...) {
            if (!self) {
                co_return;
            }
            _historyError = std::current_exception();
        }
    }
    recordHistory();
}

void ProbeMonitor::recordHistory()
{
    if (!_cook || !_historyBuffer) {
        return;
    }
    const QString sessionId = _cook->sessionId();
    for (const TemperatureProbeChannelSnapshot &channel : cookChannels()) {
        const QString hash = temperatureProbeChannelKeyHash(channel.key());
        if (!_seededHistoryKeys.contains(hash)) {
            const auto stored = _storedHistory.constFind(hash);
            if (stored != _storedHistory.constEnd()) {
                _historyBuffer->seed(channel.key(), stored->points());
            }
            _seededHistoryKeys.insert(hash);
        }
        if (_historyBuffer->record(channel, _now) && _cook->persistProbeHistory()) {
            QPointer<ProbeMonitor> self(this);
            detach(_deps.history->record(channel, _now, sessionId), [self](std::exception_ptr error) {
                if (self) {
                    self->_historyError = std::move(error);
                    self->notify();
                }
            });
        }
    }
}

QCoro::Task<> ProbeMonitor::setProbeHistoryPersistence(bool enabled)
{
    if (_disposed || !_cook || _updatingHistoryPersistence || _cook->persistProbeHistory() == enabled) {
        co_return;
    }
    QPointer<ProbeMonitor> self(this);
    const Dependencies deps = _deps;
    const QString sessionId = _cook->sessionId();
    _updatingHistoryPersistence = true;
    _historyError = nullptr;
    notify();
    try {
        auto switching = deps.history->setActivePersistence(enabled, sessionId);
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
            _cook = std::move(reread);
            Q_EMIT cookReread(*_cook);
        }
        _storedHistory.clear();
        _seededHistoryKeys.clear();
    } catch (...) {
        if (!self) {
            co_return;
        }
        _historyError = std::current_exception();
    }
    _updatingHistoryPersistence = false;
    notify();
}

QCoro::Task<> ProbeMonitor::leaveCook(QString sessionId)
{
    QPointer<ProbeMonitor> self(this);
    const auto provider = _deps.probes;
    const QStringList keys = _targetWatch.takeTargets();
    for (const QString &key : keys) {
        try {
            auto cancelling = cancelAlert(key, sessionId);
            co_await std::move(cancelling);
        } catch (...) {
        }
        if (!self) {
            co_return;
        }
    }
    _targetWatch.reset();
    if (_historyBuffer) {
        _historyBuffer->clear();
    }
    _historyBuffer.reset();
    _storedHistory.clear();
    _seededHistoryKeys.clear();
    _historyError = nullptr;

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

QCoro::Task<bool> ProbeMonitor::manageProbe(std::function<QCoro::Task<>()> action)
{
    if (_disposed || !_cook || _managingProbe
        || !dynamic_cast<TemperatureProbeDiscoveryController *>(_deps.probes.get())) {
        co_return false;
    }
    QPointer<ProbeMonitor> self(this);
    _managingProbe = true;
    _discoveryError = nullptr;
    notify();
    try {
        auto running = action();
        co_await std::move(running);
    } catch (...) {
        if (!self) {
            co_return false;
        }
        _discoveryError = std::current_exception();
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

QCoro::Task<bool> ProbeMonitor::startProbeDiscovery()
{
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
    QPointer<ProbeMonitor> self(this);
    std::vector<TemperatureProbeChannelSnapshot> noted;
    for (const TemperatureProbeChannelSnapshot &channel : cookChannels()) {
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
