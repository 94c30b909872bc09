#pragma once

#include "domain/models/temperature_probe.h"
#include "domain/models/temperature_probe_target.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The manual core targets of a cook's channels, their latest assessments, and
// when each may alert: once approaching and once reached per target, once per
// low-battery episode, and once per outage of a target that had been
// available. It decides; the probe monitor shows the alerts.
class ProbeTargetWatch
{
public:
    using TargetHandle = std::shared_ptr<const TemperatureProbeTarget>;
    enum class AlertKind { Reached, Approaching, BatteryLow, MonitoringInterrupted };
    struct Alert
    {
        AlertKind kind;
        TemperatureProbeChannelSnapshot channel;
        TargetHandle target;
        double currentCelsius = 0;
        quint64 token = 0; // the episode of a battery or outage alert; 0 for the others
    };

    TargetHandle targetFor(const QString &key) const;
    std::optional<TemperatureProbeTargetAssessment> assessment(const QString &key) const;

    // Sets or replaces the target of `channel`, whose alerts start again.
    void set(const TemperatureProbeChannelSnapshot &channel, TargetHandle target);
    // Forgets the target of the channel `key` and all that was assessed of it.
    void clear(const QString &key);
    // Takes every target away, in the order they were set; what was assessed
    // stays until reset().
    QStringList takeTargets();
    void reset();

    // Assesses every target against the cook's `channels` at `now`: a
    // target whose channel went away is unavailable at its last reading. The
    // alerts due, in order; none unless `alertsAllowed`, but for the
    // bookkeeping that says a later one is due.
    std::vector<Alert> evaluate(const std::vector<TemperatureProbeChannelSnapshot> &channels, const QDateTime &now,
                                bool alertsAllowed);
    // Whether `alert` still applies once its turn has come: the very target
    // assessed, and the same battery or outage episode.
    bool stillApplies(const Alert &alert) const;

private:
    void forgetBookkeeping(const QString &key);
    void evaluateBattery(const TemperatureProbeChannelSnapshot &channel,
                         const TemperatureProbeTargetAssessment &assessment, const TargetHandle &target,
                         bool alertsAllowed, std::vector<Alert> &due);

    std::vector<TargetHandle> _targets; // in the order they were set
    QHash<QString, TemperatureProbeChannelSnapshot> _targetChannels;
    QHash<QString, TemperatureProbeTargetAssessment> _targetAssessments;
    QSet<QString> _availableTargetKeys;
    QHash<QString, quint64> _interruptionAlertTokens;
    QHash<QString, quint64> _batteryAlertTokens;
    QSet<QString> _approachAlertedKeys;
    QSet<QString> _reachedAlertedKeys;
    quint64 _nextToken = 0;
};
