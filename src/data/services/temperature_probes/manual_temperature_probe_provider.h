#pragma once

#include "core/clock.h"
#include "core/value_stream.h"
#include "data/services/temperature_probes/temperature_probe_provider.h"

#include <memory>

// The one channel the cook fills by typing a core temperature: a new reading
// replaces the previous one, whatever session it belonged to.
class ManualTemperatureProbeProvider final : public TemperatureProbeProvider, public ManualTemperatureProbeController
{
public:
    static constexpr const char *providerId = "pyrello-manual";
    static constexpr const char *providerName = "Pyrello manual";
    static constexpr const char *deviceId = "manual-observation";
    static constexpr const char *deviceName = "Manual observation";
    static constexpr const char *channelId = "food-core";
    static constexpr const char *channelName = "Food core";

    explicit ManualTemperatureProbeProvider(std::shared_ptr<const Clock> clock);

    // "pyrello-manual::manual-observation::food-core"
    static QString channelKey();

    QCoro::Task<> initialize() override;
    TemperatureProbeSnapshot currentSnapshot() const override { return _snapshots.current(); }
    Stream<TemperatureProbeSnapshot> watchSnapshots() const override { return _snapshots.watch(); }
    QCoro::Task<> dispose() override;

    // The reading is received now, or at its measured time when that lies
    // ahead; a value the reading rejects fails the call and changes nothing.
    QCoro::Task<> recordFoodCoreTemperature(QString sessionId, QString recipeId, double celsius,
                                            QDateTime measuredAtUtc) override;
    QCoro::Task<> clearSession(QString sessionId) override;

private:
    void requireNotDisposed() const;

    std::shared_ptr<const Clock> _clock;
    ValueStream<TemperatureProbeSnapshot> _snapshots;
    bool _disposed = false;
};
