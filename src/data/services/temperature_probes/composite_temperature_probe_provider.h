#pragma once

#include "core/async.h"
#include "core/value_stream.h"
#include "data/services/temperature_probes/temperature_probe_provider.h"
#include "domain/models/insertion_ordered_map.h"

#include <memory>
#include <vector>

// Merges its children's channels into one snapshot (by channel key: a later
// child's channel replaces an earlier one's in the earlier position) and
// forwards the manual and discovery abilities to the manual and Bluetooth child.
class CompositeTemperatureProbeProvider final : public TemperatureProbeProvider,
                                                public TemperatureProbeDiscoveryController,
                                                public ManualTemperatureProbeController
{
public:
    // ArgumentError "providers" when the list is empty.
    CompositeTemperatureProbeProvider(std::vector<std::shared_ptr<TemperatureProbeProvider>> providers,
                                      std::shared_ptr<ManualTemperatureProbeController> manual,
                                      std::shared_ptr<TemperatureProbeDiscoveryController> bluetooth);

    // Initializes each child in list order and listens to it; a child that
    // fails is reported once as an error event and the next one goes on. Runs
    // once: later calls await the first.
    QCoro::Task<> initialize() override;
    TemperatureProbeSnapshot currentSnapshot() const override { return _merged.current(); }
    Stream<TemperatureProbeSnapshot> watchSnapshots() const override { return _merged.watch(); }
    // Stops listening, disposes the children in reverse order, ends the stream.
    QCoro::Task<> dispose() override;

    TemperatureProbeDiscoverySnapshot currentDiscoverySnapshot() const override;
    Stream<TemperatureProbeDiscoverySnapshot> watchDiscoverySnapshots() const override;
    QCoro::Task<> requestPermissionAndStartDiscovery() override;
    QCoro::Task<> stopDiscovery() override;
    QCoro::Task<> assignDeviceToCook(QString deviceId, QString recipeId, QString sessionId) override;
    QCoro::Task<> unassignDevice(QString deviceId) override;
    QCoro::Task<> clearCookAssignments(QString sessionId) override;
    QCoro::Task<> openSystemSettings() override;

    QCoro::Task<> recordFoodCoreTemperature(QString sessionId, QString recipeId, double celsius,
                                            QDateTime measuredAtUtc) override;
    QCoro::Task<> clearSession(QString sessionId) override;

private:
    QCoro::Task<> initializeChildren();
    void record(const TemperatureProbeProvider *child, TemperatureProbeSnapshot snapshot);
    void refresh();
    void publishMerged();

    std::vector<std::shared_ptr<TemperatureProbeProvider>> _providers;
    std::shared_ptr<ManualTemperatureProbeController> _manual;
    std::shared_ptr<TemperatureProbeDiscoveryController> _bluetooth;
    ValueStream<TemperatureProbeSnapshot> _merged;
    InsertionOrderedMap<const TemperatureProbeProvider *, TemperatureProbeSnapshot> _latest;
    std::vector<Subscription> _subscriptions;
    SharedTask<> _initialization;
    bool _disposed = false;
};
