/*
 * Joins the probes reported by the bridge with the cook assignments held here, and publishes the
 * result as two streams: discovered devices, and temperature channels of assigned probes. Bridge
 * events, request replies and assignment changes all end in publish(), which rebuilds both views
 * from a bridge snapshot and an assignment table. Requests and new assignments need initialize()
 * to have been called first; removing assignments only needs a provider that is not disposed. Once
 * dispose() has begun, nothing more is published.
 */
#include "data/services/temperature_probes/combustion_temperature_probe_provider.h"

#include "core/errors.h"
#include "domain/models/text_trim.h"

#include <algorithm>
#include <cmath>

namespace {

// Tests for presence before dereferencing. The limits themselves are valid temperatures; NaN and
// infinity are not.
bool isValidCelsius(const std::optional<double> &celsius)
{
    return celsius && std::isfinite(*celsius) && *celsius >= TemperatureProbeReading::minimumCelsius
        && *celsius <= TemperatureProbeReading::maximumCelsius;
}

bool isBlank(const QString &text)
{
    return trimEcmaScriptWhitespace(text).isEmpty();
}

} // namespace

CombustionTemperatureProbeProvider::CombustionTemperatureProbeProvider(
    std::shared_ptr<MethodChannelCombustionBleBridge> bridge)
    : _bridge(std::move(bridge))
{
}

QCoro::Task<> CombustionTemperatureProbeProvider::initialize()
{
    if (_disposed) {
        throw temperatureProbeProviderDisposedError();
    }
    // The first caller starts the work and later callers await the same task, so the bridge is
    // subscribed to only once.
    if (!_initialization.isValid()) {
        _initialization = SharedTask<>(initializeOnce());
    }
    co_await _initialization.get();
}

QCoro::Task<> CombustionTemperatureProbeProvider::initializeOnce()
{
    // Set before the wait, so requireReady() already accepts calls while the bridge is still
    // answering.
    _initialized = true;
    CombustionBleSnapshot latest = co_await _bridge->initialize();
    // dispose() may have run during the wait. Its cancel() would have come too early for a
    // subscription made below.
    if (_disposed) {
        co_return;
    }
    publish(std::move(latest), _assignments);
    // watchSnapshots() delivers the latest snapshot as soon as it is listened to, so the state
    // published just above normally goes out a second time. The handlers capture this, and
    // dispose() cancels the subscription.
    _bridgeSubscription = _bridge->watchSnapshots().listen(
        nullptr, [this](const CombustionBleSnapshot &snapshot) { publishFromBridgeEvent(snapshot); },
        [this](std::exception_ptr error) { addErrorToBoth(error); });
}

QCoro::Task<> CombustionTemperatureProbeProvider::dispose()
{
    if (_disposed) {
        co_return;
    }
    // Set before the first wait: a second dispose() returns at once, and a request finishing in
    // the meantime finds publish() doing nothing. The streams are closed only after the bridge has
    // let go.
    _disposed = true;
    _bridgeSubscription.cancel();
    co_await _bridge->dispose();
    _discovery.close();
    _snapshots.close();
}

void CombustionTemperatureProbeProvider::requireReady() const
{
    // Tested first, so a provider disposed without ever being initialized reports the disposal.
    if (_disposed) {
        throw temperatureProbeProviderDisposedError();
    }
    if (!_initialized) {
        throw StateError(QStringLiteral("Temperature probe provider is not initialized."));
    }
}

QCoro::Task<> CombustionTemperatureProbeProvider::requestPermissionAndStartDiscovery()
{
    requireReady();
    CombustionBleSnapshot latest = co_await _bridge->requestPermissionAndStartDiscovery();
    // _assignments is read after the wait, so an assignment made while the adapter was answering
    // is not overwritten with an older table.
    publish(std::move(latest), _assignments);
}

QCoro::Task<> CombustionTemperatureProbeProvider::stopDiscovery()
{
    requireReady();
    CombustionBleSnapshot latest = co_await _bridge->stopDiscovery();
    publish(std::move(latest), _assignments);
}

QCoro::Task<> CombustionTemperatureProbeProvider::openSystemSettings()
{
    requireReady();
    co_await _bridge->openSystemSettings();
}

QCoro::Task<> CombustionTemperatureProbeProvider::assignDeviceToCook(QString deviceId, QString recipeId,
                                                                     QString sessionId)
{
    requireReady();
    if (isBlank(deviceId) || isBlank(recipeId) || isBlank(sessionId)) {
        throw ArgumentError(QString(), QStringLiteral("Probe assignment identifiers must not be empty."));
    }
    const auto &probes = _latestBridgeSnapshot.probes;
    // Only a serial number in the last published snapshot can be assigned. The match is exact,
    // with no trimming.
    const bool discovered = std::any_of(probes.begin(), probes.end(),
                                        [&deviceId](const CombustionBleProbe &probe) {
                                            return probe.serialNumber == deviceId;
                                        });
    if (!discovered) {
        throw ArgumentError(QStringLiteral("deviceId"), QStringLiteral("is not discovered"));
    }
    // Works on a copy that publish() stores at its end, so an exception on the way leaves the
    // current assignments untouched.
    Assignments assignments = _assignments;
    // Inserting under an existing key replaces the entry, so a probe belongs to one cook at most
    // and assigning it again moves it.
    assignments.insert(deviceId, Assignment{recipeId, sessionId});
    publish(_latestBridgeSnapshot, std::move(assignments));
    co_return;
}

QCoro::Task<> CombustionTemperatureProbeProvider::unassignDevice(QString deviceId)
{
    // Removing is lenient: a disposed provider or an unassigned device is a silent no-op, and
    // nothing is published.
    if (_disposed || !_assignments.contains(deviceId)) {
        co_return;
    }
    Assignments assignments = _assignments;
    assignments.remove(deviceId);
    publish(_latestBridgeSnapshot, std::move(assignments));
}

QCoro::Task<> CombustionTemperatureProbeProvider::clearCookAssignments(QString sessionId)
{
    if (_disposed) {
        co_return;
    }
    Assignments assignments = _assignments;
    // With probes A and B in session s1 and C in s2, clearing s1 leaves only C. Both views are
    // published again even if no entry matched.
    assignments.removeIf([&sessionId](const auto &entry) { return entry.value().sessionId == sessionId; });
    publish(_latestBridgeSnapshot, std::move(assignments));
}

void CombustionTemperatureProbeProvider::publishFromBridgeEvent(const CombustionBleSnapshot &bridgeSnapshot)
{
    // There is no caller to receive an exception from an event, so it becomes an error on both
    // streams. For requests and assignments, publish() throws to whoever awaits them.
    try {
        publish(bridgeSnapshot, _assignments);
    } catch (...) {
        addErrorToBoth(std::current_exception());
    }
}

void CombustionTemperatureProbeProvider::addErrorToBoth(std::exception_ptr error)
{
    _discovery.addError(error);
    _snapshots.addError(error);
}

// Both arguments are taken by value, because callers pass the very members that are replaced at
// the end. Everything that can reject the data is built before the first member changes, so a
// failure keeps the previous snapshot and assignments together.
void CombustionTemperatureProbeProvider::publish(CombustionBleSnapshot bridgeSnapshot, Assignments assignments)
{
    if (_disposed) {
        return;
    }

    TemperatureProbeDiscoverySnapshot discovery;
    discovery.permissionState = toProbeModel(bridgeSnapshot.permissionState);
    discovery.isScanning = bridgeSnapshot.isScanning;
    if (const auto &d = bridgeSnapshot.diagnostics) {
        discovery.diagnostics = TemperatureProbeDiscoveryDiagnostics({
            .adapterId = QLatin1String(providerId),
            .adapterName = QLatin1String(providerName),
            .adapterVersion = d->adapterVersion,
            .appVersion = d->appVersion,
            .platform = d->platform,
            .platformVersion = d->platformVersion,
            .isBleSupported = d->isBleSupported,
            .isBluetoothEnabled = d->isBluetoothEnabled,
            .isSdkStarted = d->isSdkStarted,
            .isServiceBound = d->isServiceBound,
            .isDiscoveryRequested = d->isDiscoveryRequested,
            .isPermissionRequestInFlight = d->isPermissionRequestInFlight,
            .dataEventCount = d->dataEventCount,
            .lastDataEventAtUtc = d->lastDataEventAtUtc,
        });
    }

    std::vector<TemperatureProbeChannelSnapshot> channels;
    for (const CombustionBleProbe &probe : bridgeSnapshot.probes) {
        const auto assignment = assignments.constFind(probe.serialNumber);
        std::optional<int> signal;
        // An out-of-range signal is dropped, but the device stays listed. The comparison is made
        // on the 64-bit value, before narrowing to int could change it.
        if (probe.signalStrengthDbm && *probe.signalStrengthDbm >= TemperatureProbeDeviceCandidate::minimumSignalStrengthDbm
            && *probe.signalStrengthDbm <= TemperatureProbeDeviceCandidate::maximumSignalStrengthDbm) {
            signal = int(*probe.signalStrengthDbm);
        }
        // The iterator may be dereferenced only when this is true, hence the conditionals below.
        const bool assigned = assignment != assignments.cend();
        discovery.devices.emplace_back(TemperatureProbeDeviceCandidate::Fields{
            .providerId = QLatin1String(providerId),
            .providerName = QLatin1String(providerName),
            .transport = TemperatureProbeTransport::Bluetooth,
            .deviceId = probe.serialNumber,
            .deviceName = probe.displayName,
            .connectionState = toProbeModel(probe.connectionState),
            .signalStrengthDbm = signal,
            .batteryState = toProbeModel(probe.batteryState),
            .lastSeenAtUtc = probe.receivedAtUtc,
            .assignedSessionId = assigned ? std::optional(assignment->sessionId) : std::nullopt,
            .assignedRecipeId = assigned ? std::optional(assignment->recipeId) : std::nullopt,
        });

        // The device is already in the discovery list at this point. Channels additionally need an
        // assignment and both timestamps, because a reading carries all of them.
        if (!assigned || !probe.measuredAtUtc || !probe.receivedAtUtc) {
            continue;
        }
        const auto addChannel = [&](const char *channelId, const char *channelName, TemperatureProbeReadingKind kind,
                                    double celsius) {
            TemperatureProbeReading reading({
                .providerId = QLatin1String(providerId),
                .deviceId = probe.serialNumber,
                .channelId = QLatin1String(channelId),
                .sessionId = assignment->sessionId,
                .recipeId = assignment->recipeId,
                .kind = kind,
                .celsius = celsius,
                .measuredAtUtc = *probe.measuredAtUtc,
                .receivedAtUtc = *probe.receivedAtUtc,
            });
            channels.emplace_back(TemperatureProbeChannelSnapshot::Fields{
                .providerId = QLatin1String(providerId),
                .providerName = QLatin1String(providerName),
                .transport = TemperatureProbeTransport::Bluetooth,
                .deviceId = probe.serialNumber,
                .deviceName = probe.displayName,
                .channelId = QLatin1String(channelId),
                .channelName = QLatin1String(channelName),
                .kind = kind,
                .connectionState = toProbeModel(probe.connectionState),
                .batteryState = toProbeModel(probe.batteryState),
                .latestReading = std::move(reading),
            });
        };
        // Each temperature is judged by itself, so a probe yields zero, one or two channels: a
        // valid core value with NaN as ambient gives just the core channel.
        if (isValidCelsius(probe.coreCelsius)) {
            addChannel(coreChannelId, coreChannelName, TemperatureProbeReadingKind::FoodCore, *probe.coreCelsius);
        }
        if (isValidCelsius(probe.ambientCelsius)) {
            addChannel(ambientChannelId, ambientChannelName, TemperatureProbeReadingKind::Ambient,
                       *probe.ambientCelsius);
        }
    }
    // Orders by text, so "10" comes before "9". Entries with the same id keep the order in which
    // the bridge reported them. Channels stay in bridge order.
    std::stable_sort(discovery.devices.begin(), discovery.devices.end(),
                     [](const auto &a, const auto &b) { return a.deviceId() < b.deviceId(); });

    _latestBridgeSnapshot = std::move(bridgeSnapshot);
    _assignments = std::move(assignments);
    // The readings are made current before the discovery view goes out, so a discovery listener
    // that looks at the current readings finds those of the same update. The readings themselves
    // are published last.
    _snapshots.setCurrent(TemperatureProbeSnapshot(std::move(channels)));
    _discovery.publish(std::move(discovery));
    _snapshots.publish(_snapshots.current());
}
