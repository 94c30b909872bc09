#pragma once

#include "core/async.h"
#include "core/value_stream.h"
#include "data/services/temperature_probes/combustion_ble_bridge.h"
#include "data/services/temperature_probes/temperature_probe_provider.h"

#include <QHash>

#include <memory>

// Bluetooth probes reached through the native adapter bridge: discovered
// probes become device candidates, and each probe assigned to a cook yields a
// virtual core and a virtual ambient channel. Assignments live in memory only.
class CombustionTemperatureProbeProvider final : public TemperatureProbeProvider,
                                                 public TemperatureProbeDiscoveryController
{
public:
    static constexpr const char *providerId = "combustion-ble";
    static constexpr const char *providerName = "Combustion";
    static constexpr const char *coreChannelId = "virtual-core";
    static constexpr const char *coreChannelName = "Virtual core";
    static constexpr const char *ambientChannelId = "virtual-ambient";
    static constexpr const char *ambientChannelName = "Virtual ambient";

    explicit CombustionTemperatureProbeProvider(std::shared_ptr<MethodChannelCombustionBleBridge> bridge);

    // Runs once (later calls await the first): publishes the bridge's latest
    // snapshot and follows the bridge.
    QCoro::Task<> initialize() override;
    TemperatureProbeSnapshot currentSnapshot() const override { return _snapshots.current(); }
    Stream<TemperatureProbeSnapshot> watchSnapshots() const override { return _snapshots.watch(); }
    QCoro::Task<> dispose() override;

    TemperatureProbeDiscoverySnapshot currentDiscoverySnapshot() const override { return _discovery.current(); }
    Stream<TemperatureProbeDiscoverySnapshot> watchDiscoverySnapshots() const override { return _discovery.watch(); }
    QCoro::Task<> requestPermissionAndStartDiscovery() override;
    QCoro::Task<> stopDiscovery() override;
    // ArgumentError when an identifier is blank or no probe of that serial number is discovered.
    QCoro::Task<> assignDeviceToCook(QString deviceId, QString recipeId, QString sessionId) override;
    QCoro::Task<> unassignDevice(QString deviceId) override;
    QCoro::Task<> clearCookAssignments(QString sessionId) override;
    QCoro::Task<> openSystemSettings() override;

private:
    struct Assignment
    {
        QString recipeId;
        QString sessionId;
    };
    using Assignments = QHash<QString, Assignment>;

    QCoro::Task<> initializeOnce();
    void requireReady() const;
    // Builds both snapshots from `bridgeSnapshot` and `assignments`, then keeps
    // all of them and publishes discovery, then channels. A value the probe
    // model rejects fails the call and leaves everything as it was.
    void publish(CombustionBleSnapshot bridgeSnapshot, Assignments assignments);
    void publishFromBridgeEvent(const CombustionBleSnapshot &bridgeSnapshot);
    void addErrorToBoth(std::exception_ptr error);

    std::shared_ptr<MethodChannelCombustionBleBridge> _bridge;
    ValueStream<TemperatureProbeSnapshot> _snapshots;
    ValueStream<TemperatureProbeDiscoverySnapshot> _discovery;
    Assignments _assignments;
    CombustionBleSnapshot _latestBridgeSnapshot;
    Subscription _bridgeSubscription;
    SharedTask<> _initialization;
    bool _initialized = false;
    bool _disposed = false;
};
