#pragma once

#include "core/clock.h"
#include "data/repositories/temperature_probe_history_repository.h"

#include <memory>

class PyrelloDatabase;

// The heat curves in the local database: `active_cook_probe_samples` for the
// running cook (only while it keeps its heat curve) and
// `cook_log_probe_samples` for finished cooks. A channel is stored under the
// hash of its channel key, one sample per minute, the newest
// `maxSamplesPerChannel` minutes kept.
class SqliteTemperatureProbeHistoryRepository final : public TemperatureProbeHistoryRepository
{
public:
    static constexpr int defaultMaxSamplesPerChannel = 1440;

    SqliteTemperatureProbeHistoryRepository(
        std::shared_ptr<PyrelloDatabase> database, std::shared_ptr<const Clock> clock,
        int maxSamplesPerChannel = defaultMaxSamplesPerChannel, TemperatureProbeFreshnessPolicy freshness = {});

    // False, writing nothing, unless: the reading belongs to `sessionId`, that
    // session is the active one and keeps its heat curve, the reading is usable
    // at `now`, was measured at or after keeping was switched on and is newer
    // than the channel's newest sample. A reading of the same minute as the
    // newest sample replaces it.
    QCoro::Task<bool> record(TemperatureProbeChannelSnapshot channel, QDateTime now, QString sessionId) override;
    // TemperatureProbeHistoryUnavailableException when `sessionId` is blank or
    // not the active session; switching off deletes the session's samples.
    QCoro::Task<> setActivePersistence(bool enabled, QString sessionId) override;
    // Empty unless `sessionId` is the active session and keeps its heat curve.
    QCoro::Task<std::vector<TemperatureProbeHistorySeries>> loadActive(QString sessionId) override;
    QCoro::Task<std::vector<TemperatureProbeHistorySeries>> loadArchived(QString logId) override;

private:
    std::shared_ptr<PyrelloDatabase> _database;
    std::shared_ptr<const Clock> _clock;
    int _maxSamplesPerChannel;
    TemperatureProbeFreshnessPolicy _freshness;
};
