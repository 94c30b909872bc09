/*
 * Turns the channel readings handed to evaluate() into one assessment per target, then compares
 * these with the marks kept per channel key to decide which alerts are due. set() and clear() wipe
 * a key's marks, so its alerts begin afresh. A caller that shows alerts later asks stillApplies()
 * first, which checks them against the targets and marks as they stand by then. The state is held
 * in plain members without locking, so calls must not overlap between threads.
 */
#include "ui/cook/view_models/probe_target_watch.h"

#include "core/errors.h"

#include <algorithm>

ProbeTargetWatch::TargetHandle ProbeTargetWatch::targetFor(const QString &key) const
{
    for (const TargetHandle &target : _targets) {
        if (target->channelKey() == key) {
            return target;
        }
    }
    return nullptr;
}

std::optional<TemperatureProbeTargetAssessment> ProbeTargetWatch::assessment(const QString &key) const
{
    const auto found = _targetAssessments.constFind(key);
    if (found == _targetAssessments.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

// The target must not be null and must carry the key of this channel: targets are found by their
// own channelKey(), while the channel and the marks are filed under channel.key().
void ProbeTargetWatch::set(const TemperatureProbeChannelSnapshot &channel, TargetHandle target)
{
    const QString key = channel.key();
    // A replaced target keeps its place in the list: setting A, B and then A again leaves the
    // order A, B, which evaluate() and takeTargets() both follow.
    const auto existing = std::find_if(_targets.begin(), _targets.end(),
                                       [&key](const TargetHandle &held) { return held->channelKey() == key; });
    if (existing != _targets.end()) {
        *existing = std::move(target);
    } else {
        _targets.push_back(std::move(target));
    }
    // Remembering the channel now lets evaluate() report the target as unavailable at this reading
    // even if the channel is gone before the first pass.
    _targetChannels.insert(key, channel);
    forgetBookkeeping(key);
}

void ProbeTargetWatch::clear(const QString &key)
{
    std::erase_if(_targets, [&key](const TargetHandle &held) { return held->channelKey() == key; });
    _targetChannels.remove(key);
    forgetBookkeeping(key);
}

// With the targets gone, evaluate() returns at once and stillApplies() refuses alerts that are
// still queued, although the assessments can still be read.
QStringList ProbeTargetWatch::takeTargets()
{
    QStringList keys;
    for (const TargetHandle &target : _targets) {
        keys.append(target->channelKey());
    }
    _targets.clear();
    return keys;
}

// The token counter is left running, so an episode after the reset cannot get the number of one
// before it.
void ProbeTargetWatch::reset()
{
    _targets.clear();
    _targetChannels.clear();
    _targetAssessments.clear();
    _availableTargetKeys.clear();
    _interruptionAlertTokens.clear();
    _batteryAlertTokens.clear();
    _approachAlertedKeys.clear();
    _reachedAlertedKeys.clear();
}

// Dropping the tokens also retires battery and outage alerts of this key that were handed out but
// not yet shown.
void ProbeTargetWatch::forgetBookkeeping(const QString &key)
{
    _targetAssessments.remove(key);
    _availableTargetKeys.remove(key);
    _interruptionAlertTokens.remove(key);
    _batteryAlertTokens.remove(key);
    _approachAlertedKeys.remove(key);
    _reachedAlertedKeys.remove(key);
}

bool ProbeTargetWatch::stillApplies(const Alert &alert) const
{
    const QString key = alert.channel.key();
    // The handles are compared by identity, not by temperature: a new target object at the same
    // degrees still retires the alerts of the old one.
    if (targetFor(key) != alert.target) {
        return false;
    }
    switch (alert.kind) {
    case AlertKind::BatteryLow:
        // Tokens start at 1, so the fallback 0 for a missing entry never matches an issued one. If
        // a low battery got token 1, recovered and ran low again as token 2, the alert with token
        // 1 is refused. Once the reached alert was handed out, a battery alert no longer matters.
        return _batteryAlertTokens.value(key, 0) == alert.token && !_reachedAlertedKeys.contains(key);
    case AlertKind::MonitoringInterrupted:
        return _interruptionAlertTokens.value(key, 0) == alert.token;
    case AlertKind::Reached:
    case AlertKind::Approaching:
        break;
    }
    return true;
}

std::vector<ProbeTargetWatch::Alert>
ProbeTargetWatch::evaluate(const std::vector<TemperatureProbeChannelSnapshot> &channels, const QDateTime &now,
                           bool alertsAllowed)
{
    std::vector<Alert> due;
    if (_targets.empty()) {
        return due;
    }
    QHash<QString, TemperatureProbeChannelSnapshot> present;
    for (const TemperatureProbeChannelSnapshot &channel : channels) {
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
        // For a channel that is present this finds the reading just stored, for one that went away
        // the last reading seen. Without either there is nothing to assess.
        const auto remembered = _targetChannels.constFind(key);
        if (remembered == _targetChannels.constEnd()) {
            continue;
        }
        const TemperatureProbeChannelSnapshot channel = *remembered;

        std::optional<TemperatureProbeTargetAssessment> assessed;
        if (isPresent) {
            try {
                assessed = policy.assess(channel, now, *target);
            } catch (const ArgumentError &) {
                // Skipping here leaves the key's earlier assessment and marks untouched.
                continue; // only food-core channels take targets
            }
        } else {
            assessed = TemperatureProbeTargetAssessment{*target, TemperatureProbeTargetState::Unavailable,
                                                        channel.latestReading().celsius()};
        }
        const TemperatureProbeTargetAssessment assessment = *assessed;
        _targetAssessments.insert(key, assessment);

        // An available target ends the outage, so its token goes and the next outage may alert
        // again. An outage alerts only if the target was available before, its probe is not a
        // manual one and the reached alert has not gone out. The token then blocks repeats on
        // later passes.
        if (assessment.state != TemperatureProbeTargetState::Unavailable) {
            _availableTargetKeys.insert(key);
            _interruptionAlertTokens.remove(key);
        } else if (alertsAllowed && channel.transport() != TemperatureProbeTransport::Manual
                   && _availableTargetKeys.contains(key) && !_reachedAlertedKeys.contains(key)
                   && !_interruptionAlertTokens.contains(key)) {
            const quint64 token = ++_nextToken;
            _interruptionAlertTokens.insert(key, token);
            due.push_back({AlertKind::MonitoringInterrupted, channel, target, assessment.currentCelsius, token});
        }

        if (isPresent) {
            evaluateBattery(channel, assessment, target, alertsAllowed, due);
        }

        // Approaching and reached are marked only when alerts are allowed. A target found reached
        // in a silent pass therefore still alerts in the next allowed one, if it is still reached
        // then.
        if (!alertsAllowed) {
            continue;
        }
        if (assessment.state == TemperatureProbeTargetState::Reached) {
            // Reaching the target also uses up the approach alert, so a probe that jumps straight
            // to reached and then cools back into the approach range stays silent.
            _approachAlertedKeys.insert(key);
            if (!_reachedAlertedKeys.contains(key)) {
                _reachedAlertedKeys.insert(key);
                due.push_back({AlertKind::Reached, channel, target, assessment.currentCelsius, 0});
            }
        } else if (assessment.state == TemperatureProbeTargetState::ApproachingTarget) {
            // The mark outlives the state: approaching, falling back and approaching again alerts
            // once, until the target is set anew or cleared.
            if (!_approachAlertedKeys.contains(key)) {
                _approachAlertedKeys.insert(key);
                if (!_reachedAlertedKeys.contains(key)) {
                    due.push_back({AlertKind::Approaching, channel, target, assessment.currentCelsius, 0});
                }
            }
        }
    }
    return due;
}

void ProbeTargetWatch::evaluateBattery(const TemperatureProbeChannelSnapshot &channel,
                                       const TemperatureProbeTargetAssessment &assessment, const TargetHandle &target,
                                       bool alertsAllowed, std::vector<Alert> &due)
{
    const QString &key = channel.key();
    if (channel.transport() == TemperatureProbeTransport::Manual
        || assessment.state == TemperatureProbeTargetState::Reached) {
        // Removing the token also makes stillApplies() refuse a battery alert that is still
        // waiting its turn.
        _batteryAlertTokens.remove(key);
        return;
    }
    // An unavailable target, like an unknown battery state below, neither starts nor ends an
    // episode. Low, then unavailable, then low again is one episode with one alert.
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
        // The token is stored only when the alert is handed out, so a battery that runs low during
        // silent passes alerts at the first allowed pass that still finds it low.
        if (alertsAllowed && !_reachedAlertedKeys.contains(key) && !_batteryAlertTokens.contains(key)) {
            const quint64 token = ++_nextToken;
            _batteryAlertTokens.insert(key, token);
            due.push_back({AlertKind::BatteryLow, channel, target, assessment.currentCelsius, token});
        }
        return;
    }
}
