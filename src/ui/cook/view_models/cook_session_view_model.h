#pragma once

#include "core/async.h"
#include "core/subscription.h"
#include "data/services/notifications/notification_status.h"
#include "domain/models/active_cook_session.h"
#include "domain/models/app_locale.h"
#include "domain/models/cook_intervention.h"
#include "domain/models/cook_timer.h"
#include "domain/models/recipe_detail.h"
#include "domain/models/temperature_probe.h"
#include "domain/models/temperature_probe_attention_forecast.h"
#include "domain/models/temperature_probe_history.h"
#include "domain/models/temperature_probe_target.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class CookSessionRepository;
class CookTimerNotificationService;
class CookTimerRepository;
class QTimer;
class RecipeRepository;
class TemperatureProbeAlertNotificationService;
class TemperatureProbeHistoryRepository;
class TemperatureProbeProvider;

enum class CookSessionLoadState { loading, empty, active, error };

struct CookSessionDependencies
{
    std::shared_ptr<CookSessionRepository> sessions;
    std::shared_ptr<RecipeRepository> recipes;
    std::shared_ptr<CookTimerRepository> timers;
    std::shared_ptr<CookTimerNotificationService> timerNotifications;
    std::shared_ptr<TemperatureProbeAlertNotificationService> probeAlerts;
    std::shared_ptr<TemperatureProbeProvider> probes;
    std::shared_ptr<TemperatureProbeHistoryRepository> probeHistory; // the disabled store when none is registered
    std::shared_ptr<const Clock> clock;
};

// The state of the cook screen: the one active cook with its recipe, coach
// tips, manual timers and their notifications, and its temperature probes
// with core targets, alerts and heat curves. Emits changed() after every
// change of what it shows. Its operations never throw: failures land in the
// error of their area.
//
// A one-second ticker runs only while a timer counts down or a probe channel
// of the cook is fresh or aging.
class CookSessionViewModel : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultSnoozeDelay{300'000};

    CookSessionViewModel(CookSessionDependencies dependencies, AppLocale locale, QObject *parent = nullptr);
    ~CookSessionViewModel() override;

    // --- the cook ---
    CookSessionLoadState state() const { return _state; }
    const std::optional<ActiveCookSession> &session() const { return _session; }
    const std::optional<RecipeDetail> &recipe() const { return _recipe; }
    const QList<CookTimer> &timers() const { return _timers; }
    const QDateTime &now() const { return _now; }
    const AppLocale &locale() const { return _locale; }
    bool isBusy() const { return _busy; }
    std::exception_ptr actionError() const { return _actionError; }
    bool lastCookCompleted() const { return _lastCookCompleted; }

    // The current step's tips: safety tips always, the others unless hidden.
    QList<RecipeCoachTip> currentCoachTips() const;
    // The current step's hidden tips (never a safety tip).
    int dismissedCurrentCoachTipCount() const;
    std::optional<CookIntervention> nextIntervention() const;
    bool isExpired(const CookTimer &timer) const { return timer.isExpiredAt(_now); }
    std::chrono::milliseconds remaining(const CookTimer &timer) const { return timer.remainingAt(_now); }
    CookTimerNotificationStatus notificationStatus() const;
    bool isTickerRunning() const;

    // (Re)reads the cook, its recipe and timers, and schedules the running
    // timers' notifications again.
    QCoro::Task<> load();
    QCoro::Task<> next();
    QCoro::Task<> previous();
    QCoro::Task<> dismissCoachTip(QString tipId);
    QCoro::Task<> restoreCurrentCoachTips();
    QCoro::Task<> addTimer(std::chrono::milliseconds duration, QString label);
    QCoro::Task<> removeTimer(QString timerId);
    // Re-arms the first timer in intervention order while it is due; any other does nothing.
    QCoro::Task<> snoozeDueTimer(QString timerId, std::chrono::milliseconds delay = defaultSnoozeDelay);
    QCoro::Task<> finish();
    QCoro::Task<> discard();
    // Stops the ticker and the probe subscriptions; nothing is told afterwards.
    void dispose();

    // One second of the ticker: the time moves on, targets are assessed and
    // may alert. Public so a benchmark can run it without waiting.
    void tick();

    // --- the probes ---
    const TemperatureProbeSnapshot &probeSnapshot() const { return _probeSnapshot; }
    const TemperatureProbeDiscoverySnapshot &discoverySnapshot() const { return _discoverySnapshot; }
    bool isRecordingManualReading() const { return _recordingManualReading; }
    std::exception_ptr probeError() const { return _probeError; }
    bool isManagingProbe() const { return _managingProbe; }
    std::exception_ptr probeDiscoveryError() const { return _probeDiscoveryError; }
    bool isUpdatingProbeHistoryPersistence() const { return _updatingHistoryPersistence; }
    std::exception_ptr probeHistoryError() const { return _probeHistoryError; }
    bool isUpdatingProbeTarget() const { return _updatingProbeTarget; }
    std::exception_ptr probeAlertError() const { return _probeAlertError; }

    // The snapshot's channels whose latest reading belongs to the cook.
    std::vector<TemperatureProbeChannelSnapshot> probeChannels() const;
    TemperatureProbeFreshness probeFreshness(const TemperatureProbeChannelSnapshot &channel) const;
    bool mayPresentProbeAsLive(const TemperatureProbeChannelSnapshot &channel) const;
    std::optional<TemperatureProbeTargetAssessment> probeTargetAssessment(
        const TemperatureProbeChannelSnapshot &channel) const;
    std::vector<TemperatureProbeHistoryPoint> probeHistory(const TemperatureProbeChannelSnapshot &channel) const;
    std::optional<TemperatureProbeAttentionForecast> probeAttentionForecast(
        const TemperatureProbeChannelSnapshot &channel) const;
    bool canDiscoverProbes() const;
    TemperatureProbeAlertNotificationStatus probeAlertNotificationStatus() const;
    std::optional<QString> buildProbeAcceptanceReport() const;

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

private:
    using TargetHandle = std::shared_ptr<const TemperatureProbeTarget>;
    enum class ProbeAlertKind { reached, approaching, batteryLow, monitoringInterrupted };
    struct QueuedAlertOperation
    {
        quint64 id = 0;
        SharedTask<> task;
    };

    void notify();
    bool beginAction();
    void endAction();
    void failAction(std::exception_ptr error);
    // Runs a cooking action's steps under the busy flag; a failure of the
    // steps becomes the action error.
    QCoro::Task<> runAction(std::function<QCoro::Task<>()> steps);
    QCoro::Task<> replaceSession(QCoro::Task<ActiveCookSession> change);
    QCoro::Task<> moveTo(int stepIndex);
    QCoro::Task<> storeDismissedCoachTips(QSet<QString> tipIds);
    QCoro::Task<> addTimerSteps(std::chrono::milliseconds duration, QString label);
    QCoro::Task<> removeTimerSteps(QString timerId);
    QCoro::Task<> snoozeSteps(QString timerId, std::chrono::milliseconds delay);
    QCoro::Task<> endCookSteps(bool completed);
    QCoro::Task<> cancelTimersBestEffort(QList<CookTimer> timers);
    QCoro::Task<bool> cancelTimerNotification(QString timerId);
    // Reads the cook's timers again; the time moves on and the ticker follows.
    QCoro::Task<> reloadTimers(QString sessionId);
    QString sessionTitle() const;

    bool isTickerNeeded() const;
    void refreshTicker();

    // Probe side.
    QCoro::Task<> startProbesOnce();
    void onProbeSnapshot(const TemperatureProbeSnapshot &snapshot);
    TargetHandle targetFor(const QString &key) const;
    void forgetTargetBookkeeping(const QString &key);
    void evaluateProbeTargets(bool alertsAllowed);
    void evaluateProbeTargetBattery(const TemperatureProbeChannelSnapshot &channel,
                                    const TemperatureProbeTargetAssessment &assessment, const TargetHandle &target,
                                    bool alertsAllowed);
    void queueProbeAlert(ProbeAlertKind kind, const TemperatureProbeChannelSnapshot &channel,
                         TargetHandle target, double currentCelsius, quint64 token);
    QCoro::Task<> runProbeAlert(ProbeAlertKind kind, QString key, QString channelName, TargetHandle target,
                                double currentCelsius, quint64 token, QString sessionId, QString title);
    QCoro::Task<> enqueueProbeAlertOperation(const QString &key, std::function<QCoro::Task<>()> operation);
    QCoro::Task<> cancelProbeAlert(QString key, QString sessionId);
    QString probeChannelName(const TemperatureProbeChannelSnapshot &channel) const;
    QCoro::Task<> initializeProbeHistory();
    void recordProbeHistory();
    QCoro::Task<> clearProbeStateBestEffort(QString sessionId);
    QCoro::Task<bool> manageProbe(std::function<QCoro::Task<>()> action);

    CookSessionDependencies _deps;
    AppLocale _locale;

    CookSessionLoadState _state = CookSessionLoadState::loading;
    std::optional<ActiveCookSession> _session;
    std::optional<RecipeDetail> _recipe;
    QList<CookTimer> _timers;
    QDateTime _now;
    bool _busy = false;
    std::exception_ptr _actionError;
    bool _lastCookCompleted = false;
    quint64 _loadGeneration = 0;
    QTimer *_ticker = nullptr;
    bool _disposed = false;

    TemperatureProbeSnapshot _probeSnapshot;
    TemperatureProbeDiscoverySnapshot _discoverySnapshot{TemperatureProbeDiscoveryPermissionState::Unsupported};
    bool _recordingManualReading = false;
    std::exception_ptr _probeError;
    bool _managingProbe = false;
    std::exception_ptr _probeDiscoveryError;
    bool _updatingHistoryPersistence = false;
    std::exception_ptr _probeHistoryError;
    bool _updatingProbeTarget = false;
    std::exception_ptr _probeAlertError;
    bool _probeStartRunning = false;
    Subscription _snapshotSubscription;
    Subscription _discoverySubscription;

    std::vector<TargetHandle> _targets; // in the order they were set
    QHash<QString, TemperatureProbeChannelSnapshot> _targetChannels;
    QHash<QString, TemperatureProbeTargetAssessment> _targetAssessments;
    QSet<QString> _availableTargetKeys;
    QHash<QString, quint64> _interruptionAlertTokens;
    QHash<QString, quint64> _batteryAlertTokens;
    QSet<QString> _approachAlertedKeys;
    QSet<QString> _reachedAlertedKeys;
    QHash<QString, QueuedAlertOperation> _probeAlertOperations;
    quint64 _nextToken = 0;
    std::optional<TemperatureProbeHistoryBuffer> _historyBuffer;
    QHash<QString, TemperatureProbeHistorySeries> _storedProbeHistory;
    QSet<QString> _seededHistoryKeys;
};
