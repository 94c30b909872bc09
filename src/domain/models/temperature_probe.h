#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// How a channel's readings arrive. Only Manual and Bluetooth are produced.
enum class TemperatureProbeTransport { Manual, Bluetooth, Cloud, Simulator };
// What a channel measures.
enum class TemperatureProbeReadingKind { FoodCore, Ambient, Unknown };
// Link state of a channel or device; NotApplicable for manual channels.
enum class TemperatureProbeConnectionState { NotApplicable, Disconnected, Connecting, Connected, Degraded };
enum class TemperatureProbeBatteryState { Unknown, Okay, Low, Charging };
// Age class of a channel's latest reading.
enum class TemperatureProbeFreshness { Fresh, Aging, Stale, Lost };
// The Bluetooth permission and adapter as discovery sees them.
enum class TemperatureProbeDiscoveryPermissionState {
    NotDetermined,
    Granted,
    Denied,
    PermanentlyDenied,
    BluetoothOff,
    Unsupported,
};
// A channel against its core target.
enum class TemperatureProbeTargetState { Unavailable, BelowTarget, ApproachingTarget, Reached };
enum class TemperatureProbeAttentionForecastStatus {
    Available,
    RequiresLiveProbe,
    CollectingSamples,
    UncertainTrend,
    BeyondForecastHorizon,
    AttentionAlreadyNeeded,
};
enum class TemperatureProbeAttentionForecastConfidence { Low, Medium };

// The stored and reported name of every value, in declaration order.
template<typename E>
struct ProbeEnumNames;

template<>
struct ProbeEnumNames<TemperatureProbeTransport>
{
    static constexpr const char *names[] = {"manual", "bluetooth", "cloud", "simulator"};
};
template<>
struct ProbeEnumNames<TemperatureProbeReadingKind>
{
    static constexpr const char *names[] = {"foodCore", "ambient", "unknown"};
};
template<>
struct ProbeEnumNames<TemperatureProbeConnectionState>
{
    static constexpr const char *names[] = {"notApplicable", "disconnected", "connecting", "connected", "degraded"};
};
template<>
struct ProbeEnumNames<TemperatureProbeBatteryState>
{
    static constexpr const char *names[] = {"unknown", "okay", "low", "charging"};
};
template<>
struct ProbeEnumNames<TemperatureProbeFreshness>
{
    static constexpr const char *names[] = {"fresh", "aging", "stale", "lost"};
};
template<>
struct ProbeEnumNames<TemperatureProbeDiscoveryPermissionState>
{
    static constexpr const char *names[] = {"notDetermined",     "granted",      "denied",
                                            "permanentlyDenied", "bluetoothOff", "unsupported"};
};
template<>
struct ProbeEnumNames<TemperatureProbeTargetState>
{
    static constexpr const char *names[] = {"unavailable", "belowTarget", "approachingTarget", "reached"};
};
template<>
struct ProbeEnumNames<TemperatureProbeAttentionForecastStatus>
{
    static constexpr const char *names[] = {"available",      "requiresLiveProbe",     "collectingSamples",
                                            "uncertainTrend", "beyondForecastHorizon", "attentionAlreadyNeeded"};
};
template<>
struct ProbeEnumNames<TemperatureProbeAttentionForecastConfidence>
{
    static constexpr const char *names[] = {"low", "medium"};
};

// "manual", "foodCore", "notApplicable" …
template<typename E>
QString probeEnumName(E value)
{
    return QString::fromLatin1(ProbeEnumNames<E>::names[static_cast<int>(value)]);
}

// The value of exactly that name.
template<typename E>
std::optional<E> probeEnumFromName(const QString &name)
{
    int index = 0;
    for (const char *candidate : ProbeEnumNames<E>::names) {
        if (name == QLatin1String(candidate)) {
            return static_cast<E>(index);
        }
        ++index;
    }
    return std::nullopt;
}

// One measured value. Validates itself; every instant is UTC.
class TemperatureProbeReading
{
public:
    struct Fields
    {
        QString providerId;
        QString deviceId;
        QString channelId;
        QString sessionId;
        QString recipeId;
        TemperatureProbeReadingKind kind = TemperatureProbeReadingKind::Unknown;
        double celsius = 0.0;
        QDateTime measuredAtUtc;
        QDateTime receivedAtUtc;

        bool operator==(const Fields &) const = default;
    };

    static constexpr double minimumCelsius = -50.0;
    static constexpr double maximumCelsius = 350.0;

    explicit TemperatureProbeReading(Fields fields);

    const QString &providerId() const { return _f.providerId; }
    const QString &deviceId() const { return _f.deviceId; }
    const QString &channelId() const { return _f.channelId; }
    const QString &sessionId() const { return _f.sessionId; }
    const QString &recipeId() const { return _f.recipeId; }
    TemperatureProbeReadingKind kind() const { return _f.kind; }
    double celsius() const { return _f.celsius; }
    const QDateTime &measuredAtUtc() const { return _f.measuredAtUtc; }
    const QDateTime &receivedAtUtc() const { return _f.receivedAtUtc; }

    bool operator==(const TemperatureProbeReading &other) const = default;

private:
    Fields _f;
};

// One channel of one device with its newest reading. A channel exists only
// once it has a reading.
class TemperatureProbeChannelSnapshot
{
public:
    struct Fields
    {
        QString providerId;
        QString providerName;
        TemperatureProbeTransport transport = TemperatureProbeTransport::Manual;
        QString deviceId;
        QString deviceName;
        QString channelId;
        QString channelName;
        TemperatureProbeReadingKind kind = TemperatureProbeReadingKind::Unknown;
        TemperatureProbeConnectionState connectionState = TemperatureProbeConnectionState::NotApplicable;
        TemperatureProbeBatteryState batteryState = TemperatureProbeBatteryState::Unknown;
        TemperatureProbeReading latestReading;

        bool operator==(const Fields &) const = default;
    };

    explicit TemperatureProbeChannelSnapshot(Fields fields);

    // provider "::" device "::" channel, as stored (not trimmed).
    static QString channelKey(const QString &providerId, const QString &deviceId, const QString &channelId);

    const QString &key() const { return _key; }
    const QString &providerId() const { return _f.providerId; }
    const QString &providerName() const { return _f.providerName; }
    TemperatureProbeTransport transport() const { return _f.transport; }
    const QString &deviceId() const { return _f.deviceId; }
    const QString &deviceName() const { return _f.deviceName; }
    const QString &channelId() const { return _f.channelId; }
    const QString &channelName() const { return _f.channelName; }
    TemperatureProbeReadingKind kind() const { return _f.kind; }
    TemperatureProbeConnectionState connectionState() const { return _f.connectionState; }
    TemperatureProbeBatteryState batteryState() const { return _f.batteryState; }
    const TemperatureProbeReading &latestReading() const { return _f.latestReading; }

    bool operator==(const TemperatureProbeChannelSnapshot &other) const = default;

private:
    Fields _f;
    QString _key;
};

// Every channel a provider reports, in the provider's order.
class TemperatureProbeSnapshot
{
public:
    TemperatureProbeSnapshot() = default;
    explicit TemperatureProbeSnapshot(std::vector<TemperatureProbeChannelSnapshot> channels)
        : _channels(std::move(channels))
    {
    }

    const std::vector<TemperatureProbeChannelSnapshot> &channels() const { return _channels; }
    bool isEmpty() const { return _channels.empty(); }

    // The channels whose latest reading belongs to exactly this session, in order.
    std::vector<TemperatureProbeChannelSnapshot> forSession(const QString &sessionId) const;

    bool operator==(const TemperatureProbeSnapshot &other) const = default;

private:
    std::vector<TemperatureProbeChannelSnapshot> _channels;
};

// One probe found by Bluetooth discovery.
class TemperatureProbeDeviceCandidate
{
public:
    struct Fields
    {
        QString providerId;
        QString providerName;
        TemperatureProbeTransport transport = TemperatureProbeTransport::Bluetooth;
        QString deviceId;
        QString deviceName;
        TemperatureProbeConnectionState connectionState = TemperatureProbeConnectionState::Disconnected;
        std::optional<int> signalStrengthDbm = {};
        TemperatureProbeBatteryState batteryState = TemperatureProbeBatteryState::Unknown;
        std::optional<QDateTime> lastSeenAtUtc = {};
        std::optional<QString> assignedSessionId = {};
        std::optional<QString> assignedRecipeId = {};

        bool operator==(const Fields &) const = default;
    };

    static constexpr int minimumSignalStrengthDbm = -127;
    static constexpr int maximumSignalStrengthDbm = 20;

    explicit TemperatureProbeDeviceCandidate(Fields fields);

    // provider "::" device.
    QString key() const;
    bool isAssignedToSession(const QString &sessionId) const;

    const QString &providerId() const { return _f.providerId; }
    const QString &providerName() const { return _f.providerName; }
    TemperatureProbeTransport transport() const { return _f.transport; }
    const QString &deviceId() const { return _f.deviceId; }
    const QString &deviceName() const { return _f.deviceName; }
    TemperatureProbeConnectionState connectionState() const { return _f.connectionState; }
    const std::optional<int> &signalStrengthDbm() const { return _f.signalStrengthDbm; }
    TemperatureProbeBatteryState batteryState() const { return _f.batteryState; }
    const std::optional<QDateTime> &lastSeenAtUtc() const { return _f.lastSeenAtUtc; }
    const std::optional<QString> &assignedSessionId() const { return _f.assignedSessionId; }
    const std::optional<QString> &assignedRecipeId() const { return _f.assignedRecipeId; }

    bool operator==(const TemperatureProbeDeviceCandidate &other) const = default;

private:
    Fields _f;
};

// The Bluetooth adapter's report on itself.
class TemperatureProbeDiscoveryDiagnostics
{
public:
    struct Fields
    {
        QString adapterId;
        QString adapterName;
        QString adapterVersion;
        QString appVersion;
        QString platform;
        QString platformVersion;
        bool isBleSupported = false;
        std::optional<bool> isBluetoothEnabled = {}; // absent while undetermined
        bool isSdkStarted = false;
        bool isServiceBound = false;
        bool isDiscoveryRequested = false;
        bool isPermissionRequestInFlight = false;
        qint64 dataEventCount = 0;
        std::optional<QDateTime> lastDataEventAtUtc = {};

        bool operator==(const Fields &) const = default;
    };

    explicit TemperatureProbeDiscoveryDiagnostics(Fields fields);

    const Fields &fields() const { return _f; }

    bool operator==(const TemperatureProbeDiscoveryDiagnostics &other) const = default;

private:
    Fields _f;
};

// What discovery currently sees.
struct TemperatureProbeDiscoverySnapshot
{
    TemperatureProbeDiscoveryPermissionState permissionState = TemperatureProbeDiscoveryPermissionState::NotDetermined;
    bool isScanning = false;
    std::vector<TemperatureProbeDeviceCandidate> devices = {};
    std::optional<TemperatureProbeDiscoveryDiagnostics> diagnostics = {};

    bool operator==(const TemperatureProbeDiscoverySnapshot &other) const = default;
};

// The one freshness classification of the application: a channel's latest
// reading is fresh within 30 s, aging within 120 s, stale after that; a
// Bluetooth channel without a link is lost.
class TemperatureProbeFreshnessPolicy
{
public:
    static constexpr qint64 freshWithinMs = 30'000;
    static constexpr qint64 agingWithinMs = 120'000;

    // ArgumentError "nowUtc" when `nowUtc` is not UTC.
    TemperatureProbeFreshness classify(const TemperatureProbeChannelSnapshot &channel, const QDateTime &nowUtc) const;

    // Not manual, fresh, and the link exactly Connected.
    bool mayBePresentedAsLive(const TemperatureProbeChannelSnapshot &channel, const QDateTime &nowUtc) const;

    // Good enough for targets and the heat curve: a manual channel fresh or
    // aging; any other channel presentable as live.
    bool isUsable(const TemperatureProbeChannelSnapshot &channel, const QDateTime &nowUtc) const;
};

// Throws ArgumentError(`name`, "must use UTC") unless `time` is a UTC time.
void requireUtc(const QDateTime &time, const char *name);
