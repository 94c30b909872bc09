#pragma once

#include "core/errors.h"
#include "domain/models/temperature_probe.h"
#include "domain/models/temperature_probe_history.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

// Lower-case hexadecimal SHA-256 of the UTF-8 channel key: how a channel is
// stored, so that stored samples carry no raw device identifier.
QString temperatureProbeChannelKeyHash(const QString &channelKey);

// Why heat-curve keeping could not be switched: "An active cook session is
// required.", "The active cook session changed." or "Probe-history persistence
// is unavailable.".
class TemperatureProbeHistoryUnavailableException : public PyrelloError
{
public:
    using PyrelloError::PyrelloError;
};

// The heat curves of a cook on the device: one sample per channel and minute,
// kept only while the active cook keeps its heat curve, and the archived
// curves of finished cooks.
class TemperatureProbeHistoryRepository
{
public:
    virtual ~TemperatureProbeHistoryRepository() = default;

    // Stores the channel's latest reading when the rules allow; true when a row was written.
    virtual QCoro::Task<bool> record(TemperatureProbeChannelSnapshot channel, QDateTime now, QString sessionId) = 0;
    // Switches heat-curve keeping of the active session on or off; off deletes its samples.
    virtual QCoro::Task<> setActivePersistence(bool enabled, QString sessionId) = 0;
    // The active session's curves, ordered by channel key hash.
    virtual QCoro::Task<std::vector<TemperatureProbeHistorySeries>> loadActive(QString sessionId) = 0;
    // A finished cook's curves, ordered by channel key hash.
    virtual QCoro::Task<std::vector<TemperatureProbeHistorySeries>> loadArchived(QString logId) = 0;
};

// Stands in when no store is registered: records nothing, loads nothing, and
// refuses to switch keeping on or off.
class DisabledTemperatureProbeHistoryRepository final : public TemperatureProbeHistoryRepository
{
public:
    // The one instance screens use when the registry holds no store.
    static std::shared_ptr<TemperatureProbeHistoryRepository> instance();

    QCoro::Task<bool> record(TemperatureProbeChannelSnapshot channel, QDateTime now, QString sessionId) override;
    QCoro::Task<> setActivePersistence(bool enabled, QString sessionId) override;
    QCoro::Task<std::vector<TemperatureProbeHistorySeries>> loadActive(QString sessionId) override;
    QCoro::Task<std::vector<TemperatureProbeHistorySeries>> loadArchived(QString logId) override;
};
