/*
 * Turns the loosely typed payloads of the native probe adapter into checked snapshots, and carries
 * requests and events over the two channels. Replies to requests and incoming events go through
 * the same parser, and the result replaces the shared latest snapshot only after the whole payload
 * has passed. A rejected payload therefore leaves the previous snapshot in place. The state is
 * held by shared pointer, so streams and pending requests can go on using it independently of the
 * bridge object. Without adapter support, no channel is used and the latest snapshot stays at its
 * initial value.
 */
#include "data/services/temperature_probes/combustion_ble_bridge.h"

#include "core/errors.h"
#include "domain/models/text_trim.h"

#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <limits>

namespace {

// The earliest and latest instant the adapter may report, in milliseconds.
constexpr qint64 epochLimitMs = 8'640'000'000'000'000;

// Being noreturn, it lets the parsers dereference an optional right after the check that calls it.
[[noreturn]] void fail(const char *message)
{
    throw FormatError(QString::fromLatin1(message));
}

// QVariantMap::value() gives an invalid variant for a missing key, so an absent entry and an
// explicit null count as the same thing.
bool isNull(const QVariant &value)
{
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

// Compares the stored type rather than asking whether a conversion exists, because QVariant would
// willingly turn the number 5 into the text "5".
bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

bool isBool(const QVariant &value)
{
    return value.typeId() == QMetaType::Bool;
}

bool isMap(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap;
}

// Bool is left out on purpose of strictness: QVariant could convert true to 1, but here it is
// rejected. Integer types outside this list are rejected too.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Callers check isText() first, since toString() would also make text of a number and hide the
// wrong type.
bool isBlankText(const QVariant &value)
{
    return trimEcmaScriptWhitespace(value.toString()).isEmpty();
}

// Gives nullopt both for a value that is not text and for an unknown name; the caller chooses the
// error message.
template<typename E>
std::optional<E> fromWire(const QVariant &value)
{
    return isText(value) ? probeEnumFromName<E>(value.toString()) : std::nullopt;
}

// Converts through the name, so the two enums need not share an order. The result is dereferenced
// unchecked: every name of Wire must also be a name of Model. Two of the wire enums inherit the
// model's name table; the connection state spells its names out, so those must be kept in step by
// hand.
template<typename Model, typename Wire>
Model byName(Wire value)
{
    return *probeEnumFromName<Model>(probeEnumName(value));
}

// A number truncated toward zero; a value that is not a finite number is not an integer.
std::optional<qint64> optionalInteger(const QVariant &value)
{
    if (isNull(value)) {
        return std::nullopt;
    }
    if (!isNumber(value)) {
        fail("Expected an optional integer.");
    }
    // Integers skip the double path below, because a double holds whole numbers exactly only up to
    // 2^53 and a larger count could be altered.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const qulonglong unsignedValue = value.toULongLong();
        // Values above the signed range are clamped instead of wrapping to a negative number:
        // 18446744073709551615 becomes 9223372036854775807, not -1.
        return unsignedValue > qulonglong(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                               : qint64(unsignedValue);
    }
    default:
        break;
    }
    const double number = value.toDouble();
    // Rejects NaN and the infinities before the cast, which has no defined result for them.
    if (!std::isfinite(number)) {
        fail("Expected an optional integer.");
    }
    const double truncated = std::trunc(number);
    // As a double this literal rounds up to 2^63, one past the largest qint64, so equality must be
    // clamped as well. Smaller values are cast after truncation: -3.7 gives -3.
    if (truncated >= 9.223372036854775807e18) {
        return std::numeric_limits<qint64>::max();
    }
    if (truncated <= -9.223372036854775807e18) {
        return std::numeric_limits<qint64>::min();
    }
    return qint64(truncated);
}

// Unlike optionalInteger(), this lets NaN and infinity through. The provider filters temperatures
// when it builds readings, so such a value costs one channel and not the whole snapshot.
std::optional<double> optionalNumber(const QVariant &value)
{
    if (isNull(value)) {
        return std::nullopt;
    }
    if (!isNumber(value)) {
        fail("Expected an optional number.");
    }
    return value.toDouble();
}

// The key is passed instead of the value so that the RangeError can name the offending entry.
std::optional<QDateTime> optionalEpochTime(const QVariantMap &map, const char *key)
{
    const std::optional<qint64> ms = optionalInteger(map.value(QLatin1String(key)));
    if (!ms) {
        return std::nullopt;
    }
    // The limit equals 100,000,000 days of 86,400,000 ms on either side of 1970, so negative
    // counts are valid. A huge double such as 1e300 has been clamped to the qint64 maximum by now,
    // which is still beyond the limit and is rejected.
    if (*ms < -epochLimitMs || *ms > epochLimitMs) {
        throw RangeError(QString::fromLatin1(key),
                         QStringLiteral("must be between -8640000000000000 and 8640000000000000"));
    }
    return QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
}

// A missing key fails as well, since an invalid variant is not of type Bool.
bool requiredBool(const QVariant &value)
{
    if (!isBool(value)) {
        fail("Expected a boolean.");
    }
    return value.toBool();
}

// Any exception here leaves parseCombustionBleSnapshot() too, so one malformed probe rejects the
// complete snapshot, including the probes already read.
CombustionBleProbe parseProbe(const QVariant &payload)
{
    if (!isMap(payload)) {
        fail("Combustion probe payload must be a map.");
    }
    const QVariantMap map = payload.toMap();
    const QVariant serial = map.value(QStringLiteral("serialNumber"));
    const QVariant display = map.value(QStringLiteral("displayName"));
    // The serial number must have visible characters because assignments are keyed by it. The
    // display name only has to be text; a blank one is replaced below.
    if (!isText(serial) || isBlankText(serial) || !isText(display)) {
        fail("Combustion probe identity is invalid.");
    }
    const auto connection = fromWire<CombustionBleConnectionState>(map.value(QStringLiteral("connectionState")));
    if (!connection) {
        fail("Unknown Combustion connection state.");
    }
    const QVariant batteryValue = map.value(QStringLiteral("batteryState"));
    // Absent or null means Unknown, while a battery state that is present but not recognised is an
    // error.
    auto battery = std::optional(CombustionBleBatteryState::Unknown);
    if (!isNull(batteryValue)) {
        battery = fromWire<CombustionBleBatteryState>(batteryValue);
        if (!battery) {
            fail("Unknown Combustion battery state.");
        }
    }

    CombustionBleProbe probe;
    probe.serialNumber = serial.toString();
    // A blank name with serial number "1A2B" becomes "Combustion 1A2B". The serial number itself
    // is kept untrimmed.
    probe.displayName = isBlankText(display) ? QStringLiteral("Combustion ") + probe.serialNumber : display.toString();
    probe.connectionState = *connection;
    probe.batteryState = *battery;
    // No range check is made on the signal; the provider drops values outside the range of its
    // device model.
    probe.signalStrengthDbm = optionalInteger(map.value(QStringLiteral("signalStrengthDbm")));
    probe.coreCelsius = optionalNumber(map.value(QStringLiteral("coreCelsius")));
    probe.ambientCelsius = optionalNumber(map.value(QStringLiteral("ambientCelsius")));
    probe.measuredAtUtc = optionalEpochTime(map, "measuredAtEpochMillis");
    probe.receivedAtUtc = optionalEpochTime(map, "receivedAtEpochMillis");
    return probe;
}

CombustionBleDiagnostics parseDiagnostics(const QVariant &payload)
{
    if (!isMap(payload)) {
        fail("Combustion diagnostics must be a map.");
    }
    const QVariantMap map = payload.toMap();
    // Read before the texts, so a count of the wrong type is reported ahead of a bad text. A
    // missing or negative count is reported only after the texts have passed.
    const std::optional<qint64> count = optionalInteger(map.value(QStringLiteral("dataEventCount")));
    // The order matters: texts[0] to texts[3] are assigned to the fields by position further down.
    const char *textKeys[] = {"adapterVersion", "appVersion", "platform", "platformVersion"};
    QString texts[4];
    for (int i = 0; i < 4; ++i) {
        const QVariant value = map.value(QLatin1String(textKeys[i]));
        if (!isText(value) || isBlankText(value)) {
            fail("Combustion diagnostics are invalid.");
        }
        texts[i] = value.toString();
    }
    if (!count || *count < 0) {
        fail("Combustion diagnostics are invalid.");
    }

    CombustionBleDiagnostics diagnostics;
    diagnostics.adapterVersion = texts[0];
    diagnostics.appVersion = texts[1];
    diagnostics.platform = texts[2];
    diagnostics.platformVersion = texts[3];
    diagnostics.dataEventCount = *count;
    diagnostics.isBleSupported = requiredBool(map.value(QStringLiteral("isBleSupported")));
    const QVariant enabled = map.value(QStringLiteral("isBluetoothEnabled"));
    // Three outcomes are kept apart: true, false, and not reported, which leaves the field empty.
    if (!isNull(enabled)) {
        if (!isBool(enabled)) {
            fail("Expected an optional boolean.");
        }
        diagnostics.isBluetoothEnabled = enabled.toBool();
    }
    diagnostics.isSdkStarted = requiredBool(map.value(QStringLiteral("isSdkStarted")));
    diagnostics.isServiceBound = requiredBool(map.value(QStringLiteral("isServiceBound")));
    diagnostics.isDiscoveryRequested = requiredBool(map.value(QStringLiteral("isDiscoveryRequested")));
    diagnostics.isPermissionRequestInFlight = requiredBool(map.value(QStringLiteral("isPermissionRequestInFlight")));
    diagnostics.lastDataEventAtUtc = optionalEpochTime(map, "lastDataEventAtEpochMillis");
    return diagnostics;
}

} // namespace

TemperatureProbeDiscoveryPermissionState toProbeModel(CombustionBlePermissionState value)
{
    return byName<TemperatureProbeDiscoveryPermissionState>(value);
}

TemperatureProbeConnectionState toProbeModel(CombustionBleConnectionState value)
{
    return byName<TemperatureProbeConnectionState>(value);
}

TemperatureProbeBatteryState toProbeModel(CombustionBleBatteryState value)
{
    return byName<TemperatureProbeBatteryState>(value);
}

// Checks the top-level entries first, then the probes in list order, then the diagnostics. The
// snapshot is a local value until the end, so callers never get a partly filled one.
CombustionBleSnapshot parseCombustionBleSnapshot(const QVariant &payload)
{
    if (!isMap(payload)) {
        fail("Combustion bridge snapshot must be a map.");
    }
    const QVariantMap map = payload.toMap();
    const auto permission = fromWire<CombustionBlePermissionState>(map.value(QStringLiteral("permissionState")));
    if (!permission) {
        fail("Unknown Combustion permission state.");
    }
    const QVariant scanning = map.value(QStringLiteral("isScanning"));
    const QVariant probes = map.value(QStringLiteral("probes"));
    // An empty probe list is valid, but a missing one is not.
    if (!isBool(scanning) || probes.typeId() != QMetaType::QVariantList) {
        fail("Combustion bridge snapshot is incomplete.");
    }

    CombustionBleSnapshot snapshot;
    snapshot.permissionState = *permission;
    snapshot.isScanning = scanning.toBool();
    for (const QVariant &probe : probes.toList()) {
        snapshot.probes.push_back(parseProbe(probe));
    }
    const QVariant diagnostics = map.value(QStringLiteral("diagnostics"));
    if (!isNull(diagnostics)) {
        snapshot.diagnostics = parseDiagnostics(diagnostics);
    }
    return snapshot;
}

MethodChannelCombustionBleBridge::MethodChannelCombustionBleBridge(bool isSupported,
                                                                   std::shared_ptr<PlatformMethodChannel> methods,
                                                                   std::shared_ptr<PlatformEventChannel> events)
    : _isSupported(isSupported)
    , _methods(std::move(methods))
    , _events(std::move(events))
{
    // Leaves before the channel checks, which is what allows forThisPlatform() to pass null for
    // both channels.
    if (!_isSupported) {
        return;
    }
    if (!_methods || _methods->name() != QLatin1String(methodChannelName)) {
        throw ArgumentError(QStringLiteral("methods"), QStringLiteral("must be the channel %1")
                                                           .arg(QLatin1String(methodChannelName)));
    }
    if (!_events || _events->name() != QLatin1String(eventChannelName)) {
        throw ArgumentError(QStringLiteral("events"), QStringLiteral("must be the channel %1")
                                                          .arg(QLatin1String(eventChannelName)));
    }
}

std::shared_ptr<MethodChannelCombustionBleBridge> MethodChannelCombustionBleBridge::forThisPlatform()
{
    return std::make_shared<MethodChannelCombustionBleBridge>(supportedOnThisPlatform, nullptr, nullptr);
}

QCoro::Task<CombustionBleSnapshot> MethodChannelCombustionBleBridge::initialize()
{
    // A copy: QCoro moves from a non-const lvalue handed to co_return.
    CombustionBleSnapshot latest = _state->latest;
    co_return latest;
}

Stream<CombustionBleSnapshot> MethodChannelCombustionBleBridge::watchSnapshots() const
{
    // The lambda copies the shared pointers instead of capturing this, so the stream does not
    // depend on the bridge staying alive.
    return Stream<CombustionBleSnapshot>(
        [state = _state, supported = _isSupported, events = _events](StreamHandlers<CombustionBleSnapshot> handlers) {
            // Read when someone listens, not when watchSnapshots() is called, so a late listener
            // starts from the newest snapshot.
            handlers.onValue(state->latest);
            if (!supported) {
                handlers.onDone();
                return Subscription();
            }
            return events->receiveEvents().listen(
                nullptr,
                [state, handlers](const QVariant &payload) {
                    // Declared outside the try block so that onValue() can be called after it. An
                    // exception thrown by a listener is then not mistaken for a parse error.
                    CombustionBleSnapshot parsed;
                    try {
                        parsed = parseCombustionBleSnapshot(payload);
                    } catch (...) {
                        handlers.onError(std::current_exception());
                        return;
                    }
                    // Stored before it is delivered, so a listener that reads latestSnapshot()
                    // sees the snapshot it has just been given.
                    state->latest = parsed;
                    handlers.onValue(parsed);
                },
                handlers.onError, handlers.onDone);
        });
}

QCoro::Task<CombustionBleSnapshot> MethodChannelCombustionBleBridge::callForSnapshot(QString method)
{
    if (!_isSupported) {
        CombustionBleSnapshot latest = _state->latest;
        co_return latest;
    }
    // Keeps the state alive across the wait. After resuming, only local variables are used, so the
    // reply can still be stored if the bridge object is gone.
    const auto state = _state;
    const QVariant reply = co_await _methods->invokeMethod(std::move(method));
    // Parsing comes before the assignment: if it throws, the caller gets the error and the latest
    // snapshot is unchanged.
    CombustionBleSnapshot parsed = parseCombustionBleSnapshot(reply);
    state->latest = parsed;
    co_return parsed;
}

QCoro::Task<CombustionBleSnapshot> MethodChannelCombustionBleBridge::requestPermissionAndStartDiscovery()
{
    return callForSnapshot(QStringLiteral("requestPermissionAndStartDiscovery"));
}

QCoro::Task<CombustionBleSnapshot> MethodChannelCombustionBleBridge::stopDiscovery()
{
    return callForSnapshot(QStringLiteral("stopDiscovery"));
}

QCoro::Task<> MethodChannelCombustionBleBridge::openSystemSettings()
{
    // The wire name, openAppSettings, differs from the name of this method.
    if (_isSupported) {
        co_await _methods->invokeMethod(QStringLiteral("openAppSettings"));
    }
}

QCoro::Task<> MethodChannelCombustionBleBridge::dispose()
{
    if (!_isSupported) {
        co_return;
    }
    // Only these two exception types are swallowed; others reach the caller. The bridge keeps no
    // disposed flag, so each call on a supported bridge sends the request again.
    try {
        co_await _methods->invokeMethod(QStringLiteral("dispose"));
    } catch (const MissingPlatformHandlerException &) {
        // Nothing on the native side was listening.
    } catch (const PlatformChannelException &) {
        // The adapter failed to let go; there is nothing left to do about it.
    }
}
