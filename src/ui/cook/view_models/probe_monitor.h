#pragma once

#include "core/failure.h"
#include "core/subscription.h"
#include "domain/models/active_cook_session.h"
#include "domain/models/app_locale.h"
#include "ui/cook/view_models/probe_monitor_snapshot.h"
#include "ui/cook/view_models/probe_target_watch.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class CookSessionRepository;
class ProbeAlertQueue;
class ProbeHeatCurveKeeper;
class TemperatureProbeAlertNotificationService;
class TemperatureProbeHistoryRepository;
class TemperatureProbeProvider;

// The temperature probes of the active cook: the provider's readings of the
// cook's channels, their manual core targets and alerts, the heat curves,
// manual readings and Bluetooth devices. Hands out all it shows as one
// ProbeMonitorSnapshot and emits changed() after every change of it. Its
// operations never throw: failures land in the snapshot's failure of their area.
//
// It follows the provider's readings by itself; which cook it follows and
// when its clock moves on the cook session view model tells it.
class ProbeMonitor : public QObject
{
    Q_OBJECT
public:
    struct Dependencies
    {
        std::shared_ptr<TemperatureProbeProvider> probes;
        std::shared_ptr<TemperatureProbeAlertNotificationService> alerts;
        std::shared_ptr<TemperatureProbeHistoryRepository> history; // the disabled store when none is registered
        std::shared_ptr<CookSessionRepository> sessions; // reads the cook again once its heat-curve choice changed
        std::shared_ptr<const Clock> clock;
    };

    ProbeMonitor(Dependencies dependencies, AppLocale locale, QObject *parent = nullptr);
    ~ProbeMonitor() override;

    // Everything shown of the probes, taken now.
    ProbeMonitorSnapshot snapshot() const;
    // The cook's channel of `key` as last read; none when it has no reading of the cook.
    std::optional<TemperatureProbeChannelSnapshot> channel(const QString &key) const;
    // A channel of the cook is fresh or aging: the clock must move every second.
    bool needsTicking() const;
    std::optional<QString> buildProbeAcceptanceReport() const;

    // --- the cook followed ---
    // Subscribes to the provider's readings and devices once; a failure is the probe failure.
    QCoro::Task<> start();
    // The cook whose channels it shows (none: no cook), read at `now`.
    void followCook(std::optional<ActiveCookSession> cook, QDateTime now);
    // Prepares the followed cook's heat curve, seeded from the stored one when the cook keeps it.
    QCoro::Task<> loadHistory();
    // Drops the targets, alerts and heat curve of the cook `sessionId`, which
    // ended or was replaced, and its manual readings and device assignments.
    // Best effort: nothing fails.
    QCoro::Task<> leaveCook(QString sessionId);
    // Assesses the targets at the current instant without alerting (a cook read again).
    void reassessTargets();
    // The clock moved on to `now`: targets are assessed and may alert.
    void advanceTo(QDateTime now);
    // Stops the subscriptions; nothing is told afterwards.
    void dispose();

    // --- operations ---
    QCoro::Task<> setProbeTarget(TemperatureProbeChannelSnapshot channel, double celsius);
    QCoro::Task<> clearProbeTarget(TemperatureProbeChannelSnapshot channel);
    QCoro::Task<> recordManualCoreTemperature(double celsius);
    QCoro::Task<> setProbeHistoryPersistence(bool enabled);
    QCoro::Task<bool> startProbeDiscovery();
    QCoro::Task<bool> stopProbeDiscovery();
    QCoro::Task<bool> openProbeSystemSettings();
    QCoro::Task<bool> assignProbe(QString serialNumber);
    QCoro::Task<bool> unassignProbe(QString serialNumber);

Q_SIGNALS:
    void changed();
    // A reading of the provider came in at `at`, the monitor's new instant.
    void readingsArrived(const QDateTime &at);
    // The followed cook as read again after its heat-curve choice changed.
    void cookReread(const ActiveCookSession &cook);

private:
    void notify();
    void onSnapshot(const TemperatureProbeSnapshot &snapshot);
    // The provider's channels whose latest reading belongs to the cook.
    std::vector<TemperatureProbeChannelSnapshot> cookChannels() const;
    // Assesses the targets at the monitor's instant and shows the alerts due.
    void evaluateTargets(bool alertsAllowed);
    void queueAlert(ProbeTargetWatch::Alert alert);
    // Shows `alert` once its turn has come, unless it no longer applies.
    QCoro::Task<> runAlert(ProbeTargetWatch::Alert alert, QString channelName, QString sessionId, QString title);
    QCoro::Task<> cancelAlert(QString key, QString sessionId);
    QString channelName(const TemperatureProbeChannelSnapshot &channel) const;
    void recordHistory();
    QCoro::Task<bool> manageProbe(std::function<QCoro::Task<>()> action);

    Dependencies _deps;
    AppLocale _locale;
    std::optional<ActiveCookSession> _cook;
    QDateTime _now;
    bool _disposed = false;

    TemperatureProbeSnapshot _probeSnapshot;
    TemperatureProbeDiscoverySnapshot _discoverySnapshot{TemperatureProbeDiscoveryPermissionState::Unsupported};
    bool _recordingManualReading = false;
    std::optional<Failure> _probeFailure;
    bool _managingProbe = false;
    std::optional<Failure> _discoveryFailure;
    bool _updatingTarget = false;
    std::optional<Failure> _alertFailure;
    bool _startRunning = false;
    Subscription _snapshotSubscription;
    Subscription _discoverySubscription;

    ProbeTargetWatch _targetWatch;
    ProbeAlertQueue *_alertQueue = nullptr; // per channel, each after the one before
    ProbeHeatCurveKeeper *_heatCurves = nullptr;
};
