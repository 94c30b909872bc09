#pragma once

#include "core/value_stream.h"
#include "data/services/temperature_probes/platform_channel.h"
#include "domain/models/temperature_probe.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

enum class CombustionBlePermissionState { NotDetermined, Granted, Denied, PermanentlyDenied, BluetoothOff, Unsupported };
enum class CombustionBleConnectionState { Disconnected, Connecting, Connected, Degraded };
enum class CombustionBleBatteryState { Unknown, Okay, Low, Charging };

// The wire texts, which are also the names of the probe model's values.
template<>
struct ProbeEnumNames<CombustionBlePermissionState> : ProbeEnumNames<TemperatureProbeDiscoveryPermissionState>
{
};
template<>
struct ProbeEnumNames<CombustionBleConnectionState>
{
    static constexpr const char *names[] = {"disconnected", "connecting", "connected", "degraded"};
};
template<>
struct ProbeEnumNames<CombustionBleBatteryState> : ProbeEnumNames<TemperatureProbeBatteryState>
{
};

// Each maps to the probe model's value of the same name.
TemperatureProbeDiscoveryPermissionState toProbeModel(CombustionBlePermissionState value);
TemperatureProbeConnectionState toProbeModel(CombustionBleConnectionState value);
TemperatureProbeBatteryState toProbeModel(CombustionBleBatteryState value);

struct CombustionBleProbe
{
    QString serialNumber;
    QString displayName;
    CombustionBleConnectionState connectionState = CombustionBleConnectionState::Disconnected;
    CombustionBleBatteryState batteryState = CombustionBleBatteryState::Unknown;
    std::optional<qint64> signalStrengthDbm;
    std::optional<double> coreCelsius;
    std::optional<double> ambientCelsius;
    std::optional<QDateTime> measuredAtUtc;
    std::optional<QDateTime> receivedAtUtc;

    bool operator==(const CombustionBleProbe &other) const = default;
};

struct CombustionBleDiagnostics
{
    QString adapterVersion;
    QString appVersion;
    QString platform;
    QString platformVersion;
    bool isBleSupported = false;
    std::optional<bool> isBluetoothEnabled;
    bool isSdkStarted = false;
    bool isServiceBound = false;
    bool isDiscoveryRequested = false;
    bool isPermissionRequestInFlight = false;
    qint64 dataEventCount = 0;
    std::optional<QDateTime> lastDataEventAtUtc;

    bool operator==(const CombustionBleDiagnostics &other) const = default;
};

// What the native adapter reports. The default value is the initial one:
// unsupported, not scanning, no probes, no diagnostics.
struct CombustionBleSnapshot
{
    CombustionBlePermissionState permissionState = CombustionBlePermissionState::Unsupported;
    bool isScanning = false;
    std::vector<CombustionBleProbe> probes;
    std::optional<CombustionBleDiagnostics> diagnostics;

    bool operator==(const CombustionBleSnapshot &other) const = default;
};

// Reads a snapshot map of the adapter. Strict: a boolean is never a number and
// a number never a boolean. FormatError with the message of the first rule
// broken; RangeError for a millisecond count outside the representable range.
CombustionBleSnapshot parseCombustionBleSnapshot(const QVariant &payload);

// Reaches the native probe adapter over a request channel and an event
// channel. Whether the adapter exists is fixed when the bridge is built; a
// bridge without it never touches either channel and reports the initial
// snapshot (unsupported) forever.
class MethodChannelCombustionBleBridge
{
public:
    static constexpr const char *methodChannelName = "pyrello/combustion_probe_methods";
    static constexpr const char *eventChannelName = "pyrello/combustion_probe_events";

    // This Linux desktop build has no native probe adapter.
    static constexpr bool supportedOnThisPlatform = false;

    // ArgumentError when supported and a channel is missing or misnamed.
    MethodChannelCombustionBleBridge(bool isSupported, std::shared_ptr<PlatformMethodChannel> methods,
                                     std::shared_ptr<PlatformEventChannel> events);

    // The bridge of this build: no channels, unsupported.
    static std::shared_ptr<MethodChannelCombustionBleBridge> forThisPlatform();

    bool isSupported() const { return _isSupported; }
    const CombustionBleSnapshot &latestSnapshot() const { return _state->latest; }

    // The latest snapshot; sends nothing.
    QCoro::Task<CombustionBleSnapshot> initialize();
    // The latest snapshot, then (when supported) each event parsed, which also
    // becomes the latest; a map that fails to parse is an error event and later
    // events still flow. Unsupported: ends after the first value.
    Stream<CombustionBleSnapshot> watchSnapshots() const;
    // Unsupported: the latest snapshot at once. Otherwise the parsed reply,
    // stored as the latest.
    QCoro::Task<CombustionBleSnapshot> requestPermissionAndStartDiscovery();
    QCoro::Task<CombustionBleSnapshot> stopDiscovery();
    QCoro::Task<> openSystemSettings();
    // Tells the adapter to let go; a missing handler or a native failure is ignored.
    QCoro::Task<> dispose();

private:
    struct State
    {
        CombustionBleSnapshot latest;
    };

    QCoro::Task<CombustionBleSnapshot> callForSnapshot(QString method);

    bool _isSupported;
    std::shared_ptr<PlatformMethodChannel> _methods;
    std::shared_ptr<PlatformEventChannel> _events;
    std::shared_ptr<State> _state = std::make_shared<State>();
};
