/*
 * Tests the path from loosely typed platform maps to typed probe snapshots, first the parser alone
 * and then the bridge that uses it. The map builders give a valid payload, and the with... helpers
 * change or remove one key of it, so a rejected case points to a single cause. The bridge tests
 * swap in fake method and event channels, which record calls and let a test push events. Together
 * they fix that a good reply or event becomes the latest snapshot, while a bad one is reported and
 * leaves that snapshot as it was.
 */
#include "data/probes/probe_test_doubles.h"
#include "data/services/temperature_probes/combustion_ble_bridge.h"
#include "domain/probes/probe_fixtures.h"
#include "support/task_helpers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace probe_doubles;
using namespace probe_fixtures;

namespace {

// A probe the parser accepts, used as the base for the cases that break one field. The ambient
// value is an integer on purpose, since a platform channel may send a whole number where a
// fraction is allowed; it must come out as 120.0.
QVariantMap probeMap()
{
    return {
        {"serialNumber", QStringLiteral("10005A2B")},
        {"displayName", QStringLiteral("Brisket probe")},
        {"connectionState", QStringLiteral("connected")},
        {"batteryState", QStringLiteral("okay")},
        {"signalStrengthDbm", qint64(-61)},
        {"coreCelsius", 54.25},
        {"ambientCelsius", qint64(120)},
        {"measuredAtEpochMillis", qint64(1749902400000)},
        {"receivedAtEpochMillis", qint64(1749902400250)},
    };
}

QVariantMap diagnosticsMap()
{
    return {
        {"adapterVersion", QStringLiteral("2.1.0")},
        {"appVersion", QStringLiteral("0.1.0")},
        {"platform", QStringLiteral("android")},
        {"platformVersion", QStringLiteral("14")},
        {"dataEventCount", qint64(7)},
        {"isBleSupported", true},
        {"isBluetoothEnabled", true},
        {"isSdkStarted", true},
        {"isServiceBound", false},
        {"isDiscoveryRequested", true},
        {"isPermissionRequestInFlight", false},
        {"lastDataEventAtEpochMillis", qint64(1749902400500)},
    };
}

// An invalid diagnostics variant, the default, leaves the key out altogether. Other values go in
// as they are, even of the wrong type, which is how the test with a list as diagnostics is built.
QVariantMap snapshotMap(QVariantList probes = {}, QVariant diagnostics = {})
{
    QVariantMap map{
        {"permissionState", QStringLiteral("granted")},
        {"isScanning", true},
        {"probes", probes},
    };
    if (diagnostics.isValid()) {
        map.insert("diagnostics", diagnostics);
    }
    return map;
}

// An invalid value removes the key, while a null value is stored under it, so the two cases can be
// tested apart. For example, withProbe("displayName", absent) yields a probe without a name entry.
QVariant withProbe(const QString &key, const QVariant &value)
{
    QVariantMap probe = probeMap();
    if (value.isValid()) {
        probe.insert(key, value);
    } else {
        probe.remove(key);
    }
    return snapshotMap({probe});
}

QVariant withDiagnostics(const QString &key, const QVariant &value)
{
    QVariantMap diagnostics = diagnosticsMap();
    if (value.isValid()) {
        diagnostics.insert(key, value);
    } else {
        diagnostics.remove(key);
    }
    return snapshotMap({}, diagnostics);
}

// Works on the outer map, with no probes and no diagnostics, so an error can come just from the
// key under test.
QVariant withSnapshot(const QString &key, const QVariant &value)
{
    QVariantMap snapshot = snapshotMap();
    if (value.isValid()) {
        snapshot.insert(key, value);
    } else {
        snapshot.remove(key);
    }
    return snapshot;
}

// A default QVariant is invalid, which the helpers take as "remove this key".
const QVariant absent;
// Holds a nullptr, so isValid() is true and the helpers insert it. This stands for a key that was
// sent with a null value.
const QVariant null = QVariant::fromValue(nullptr);

// The payload is a plain QVariant rather than a map, because some cases pass a list, a null or
// nothing at all. The message is compared in full, so changing the wording in the parser means
// changing it here too.
struct BadMapCase
{
    const char *label;
    QVariant payload;
    const char *message;
};

// Parameterized cases are registered with the "Cases/" prefix, while the plain TESTs below use the
// bare suite name. They therefore do not clash, but a test filter on the bare name misses the
// table.
class CombustionSnapshotParserTest : public ::testing::TestWithParam<BadMapCase>
{
};

TEST_P(CombustionSnapshotParserTest, RejectsWithTheExactMessage)
{
    try {
        parseCombustionBleSnapshot(GetParam().payload);
        // Reached when no exception came; without it a payload that parses would let the test
        // pass. An exception of another type is not caught here and fails the test through the
        // framework.
        ADD_FAILURE() << "parsed";
    } catch (const FormatError &error) {
        EXPECT_EQ(error.message(), QString::fromLatin1(GetParam().message));
    }
}

const char *const integer = "Expected an optional integer.";

// The rows also fix how strict each field is. Text and numbers are not turned into booleans,
// numeric text is not read as a number, and a boolean does not count as 0 or 1. A missing key and
// a wrong type often share one message, as with the snapshot's "incomplete". A negative count such
// as -1.5 gets the general diagnostics message, not the integer one, since it is a number but not
// a possible count.
INSTANTIATE_TEST_SUITE_P(
    Cases, CombustionSnapshotParserTest,
    ::testing::Values(
        BadMapCase{"null reply", null, "Combustion bridge snapshot must be a map."},
        BadMapCase{"nothing", absent, "Combustion bridge snapshot must be a map."},
        BadMapCase{"list", QVariantList{}, "Combustion bridge snapshot must be a map."},
        BadMapCase{"unknown permission", withSnapshot("permissionState", QStringLiteral("maybe")),
                   "Unknown Combustion permission state."},
        BadMapCase{"missing permission", withSnapshot("permissionState", absent), "Unknown Combustion permission state."},
        BadMapCase{"scanning as text", withSnapshot("isScanning", QStringLiteral("true")),
                   "Combustion bridge snapshot is incomplete."},
        BadMapCase{"scanning as number", withSnapshot("isScanning", qint64(1)),
                   "Combustion bridge snapshot is incomplete."},
        BadMapCase{"probes missing", withSnapshot("probes", absent), "Combustion bridge snapshot is incomplete."},
        BadMapCase{"probe not a map", snapshotMap({QStringLiteral("probe")}), "Combustion probe payload must be a map."},
        BadMapCase{"blank serial", withProbe("serialNumber", QStringLiteral(" \u00a0")),
                   "Combustion probe identity is invalid."},
        BadMapCase{"numeric serial", withProbe("serialNumber", qint64(42)), "Combustion probe identity is invalid."},
        BadMapCase{"missing display name", withProbe("displayName", absent), "Combustion probe identity is invalid."},
        BadMapCase{"missing connection", withProbe("connectionState", absent), "Unknown Combustion connection state."},
        BadMapCase{"model-only connection", withProbe("connectionState", QStringLiteral("notApplicable")),
                   "Unknown Combustion connection state."},
        BadMapCase{"unknown battery", withProbe("batteryState", QStringLiteral("full")),
                   "Unknown Combustion battery state."},
        BadMapCase{"numeric battery", withProbe("batteryState", qint64(3)), "Unknown Combustion battery state."},
        BadMapCase{"boolean signal", withProbe("signalStrengthDbm", true), integer},
        BadMapCase{"text signal", withProbe("signalStrengthDbm", QStringLiteral("-60")), integer},
        BadMapCase{"infinite signal", withProbe("signalStrengthDbm", std::numeric_limits<double>::infinity()),
                   integer},
        BadMapCase{"boolean core", withProbe("coreCelsius", false), "Expected an optional number."},
        BadMapCase{"text ambient", withProbe("ambientCelsius", QStringLiteral("20")), "Expected an optional number."},
        BadMapCase{"text measured time", withProbe("measuredAtEpochMillis", QStringLiteral("1")), integer},
        BadMapCase{"diagnostics a list", snapshotMap({}, QVariantList{}), "Combustion diagnostics must be a map."},
        BadMapCase{"count as text is read first", [] {
                       // The map holds nothing but the bad count, so the version and platform
                       // entries are missing too. Getting the integer message rather than
                       // "Combustion diagnostics are invalid." shows that the count is read before
                       // those entries are checked.
                       QVariantMap diagnostics{{"dataEventCount", QStringLiteral("3")}};
                       return QVariant(snapshotMap({}, diagnostics));
                   }(),
                   integer},
        BadMapCase{"blank platform", withDiagnostics("platform", QStringLiteral(" ")),
                   "Combustion diagnostics are invalid."},
        BadMapCase{"missing app version", withDiagnostics("appVersion", absent), "Combustion diagnostics are invalid."},
        BadMapCase{"missing count", withDiagnostics("dataEventCount", absent), "Combustion diagnostics are invalid."},
        BadMapCase{"negative count", withDiagnostics("dataEventCount", -1.5), "Combustion diagnostics are invalid."},
        BadMapCase{"numeric BLE flag", withDiagnostics("isBleSupported", qint64(1)), "Expected a boolean."},
        BadMapCase{"text Bluetooth flag", withDiagnostics("isBluetoothEnabled", QStringLiteral("yes")),
                   "Expected an optional boolean."},
        BadMapCase{"null service flag", withDiagnostics("isServiceBound", null), "Expected a boolean."},
        BadMapCase{"boolean last event", withDiagnostics("lastDataEventAtEpochMillis", true), integer}),
    labelName<::testing::TestParamInfo<BadMapCase>>);

TEST(CombustionSnapshotParserTest, ReadsAFullSnapshot)
{
    const auto snapshot = parseCombustionBleSnapshot(snapshotMap({probeMap()}, diagnosticsMap()));

    EXPECT_EQ(snapshot.permissionState, CombustionBlePermissionState::Granted);
    EXPECT_TRUE(snapshot.isScanning);
    // Must stop the test on failure, because front() on an empty list is undefined.
    ASSERT_EQ(snapshot.probes.size(), 1u);
    const CombustionBleProbe &probe = snapshot.probes.front();
    EXPECT_EQ(probe.serialNumber, QStringLiteral("10005A2B"));
    EXPECT_EQ(probe.displayName, QStringLiteral("Brisket probe"));
    EXPECT_EQ(probe.connectionState, CombustionBleConnectionState::Connected);
    EXPECT_EQ(probe.batteryState, CombustionBleBatteryState::Okay);
    EXPECT_EQ(probe.signalStrengthDbm, -61);
    EXPECT_EQ(probe.coreCelsius, 54.25);
    EXPECT_EQ(probe.ambientCelsius, 120.0);
    EXPECT_EQ(probe.measuredAtUtc, QDateTime::fromMSecsSinceEpoch(1749902400000, Qt::UTC));
    // QDateTime equality compares points in time and would accept a local time for the same
    // moment, so the UTC spec needs its own check.
    EXPECT_EQ(probe.receivedAtUtc->timeSpec(), Qt::UTC);
    ASSERT_TRUE(snapshot.diagnostics.has_value());
    EXPECT_EQ(snapshot.diagnostics->platform, QStringLiteral("android"));
    EXPECT_EQ(snapshot.diagnostics->dataEventCount, 7);
    EXPECT_EQ(snapshot.diagnostics->isBluetoothEnabled, true);
    EXPECT_FALSE(snapshot.diagnostics->isServiceBound);
    EXPECT_EQ(snapshot.diagnostics->lastDataEventAtUtc, QDateTime::fromMSecsSinceEpoch(1749902400500, Qt::UTC));
}

// Covers input that is accepted although incomplete. Fractions are cut toward zero, not rounded:
// -60.9 becomes -60, 3.9 becomes 3, and the extra 0.75 ms is dropped. A blank display name is
// replaced by one built from the serial number, whereas a missing one is rejected in the table
// above. A null battery state becomes Unknown, whereas an unrecognized text is an error.
TEST(CombustionSnapshotParserTest, FillsDefaultsAndTruncatesNumbers)
{
    QVariantMap probe = probeMap();
    probe.insert("displayName", QStringLiteral("  "));
    probe.insert("batteryState", null);
    probe.insert("signalStrengthDbm", -60.9);
    probe.insert("measuredAtEpochMillis", 1749902400000.75);
    probe.remove("coreCelsius");
    probe.insert("ambientCelsius", null);
    QVariantMap diagnostics = diagnosticsMap();
    diagnostics.insert("dataEventCount", 3.9);
    diagnostics.remove("isBluetoothEnabled");
    diagnostics.insert("lastDataEventAtEpochMillis", null);
    QVariantMap snapshot = snapshotMap({probe}, diagnostics);
    snapshot.insert("permissionState", QStringLiteral("bluetoothOff"));

    const auto parsed = parseCombustionBleSnapshot(snapshot);

    const CombustionBleProbe &p = parsed.probes.front();
    EXPECT_EQ(p.displayName, QStringLiteral("Combustion 10005A2B"));
    EXPECT_EQ(p.batteryState, CombustionBleBatteryState::Unknown);
    EXPECT_EQ(p.signalStrengthDbm, -60);
    EXPECT_EQ(p.measuredAtUtc, QDateTime::fromMSecsSinceEpoch(1749902400000, Qt::UTC));
    EXPECT_FALSE(p.coreCelsius.has_value());
    EXPECT_FALSE(p.ambientCelsius.has_value());
    EXPECT_EQ(parsed.permissionState, CombustionBlePermissionState::BluetoothOff);
    EXPECT_EQ(parsed.diagnostics->dataEventCount, 3);
    EXPECT_FALSE(parsed.diagnostics->isBluetoothEnabled.has_value());
    EXPECT_FALSE(parsed.diagnostics->lastDataEventAtUtc.has_value());

    // A null under "diagnostics" means there are none; it does not raise the "must be a map" error
    // that a list does.
    EXPECT_FALSE(parseCombustionBleSnapshot(withSnapshot("diagnostics", null)).diagnostics.has_value());
}

TEST(CombustionSnapshotParserTest, RefusesTimesOutsideTheRepresentableRange)
{
    // The limit itself is still accepted and one millisecond more is not. It equals 100,000,000
    // days of 86,400,000 ms counted from the epoch.
    EXPECT_NO_THROW(parseCombustionBleSnapshot(withProbe("receivedAtEpochMillis", qint64(8'640'000'000'000'000))));
    EXPECT_THROW(parseCombustionBleSnapshot(withProbe("receivedAtEpochMillis", qint64(8'640'000'000'000'001))),
                 RangeError);
    // This value does not fit into a 64-bit integer, and converting such a double directly is
    // undefined in C++. It must end in a RangeError like the integer case.
    EXPECT_THROW(parseCombustionBleSnapshot(withProbe("measuredAtEpochMillis", -1e300)), RangeError);
}

// The fakes take their names from the bridge's own constants, because a supported bridge refuses a
// channel with another name.
struct BridgeChannels
{
    std::shared_ptr<FakeMethodChannel> methods =
        std::make_shared<FakeMethodChannel>(QLatin1String(MethodChannelCombustionBleBridge::methodChannelName));
    std::shared_ptr<FakeEventChannel> events =
        std::make_shared<FakeEventChannel>(QLatin1String(MethodChannelCombustionBleBridge::eventChannelName));
};

// An unsupported bridge answers each call from its default snapshot. The zero touch counts are the
// point: on a platform without the adapter, even attaching a listener would be too much. The last
// check asks about the platform the tests run on, so it expects a host where the bridge is
// unsupported.
TEST(CombustionBleBridgeTest, AnUnsupportedBridgeNeverTouchesItsChannels)
{
    BridgeChannels channels;
    MethodChannelCombustionBleBridge bridge(false, channels.methods, channels.events);

    const auto initial = runTask(bridge.initialize());
    Recorder<CombustionBleSnapshot> watcher(bridge.watchSnapshots());
    EXPECT_EQ(runTask(bridge.requestPermissionAndStartDiscovery()), initial);
    EXPECT_EQ(runTask(bridge.stopDiscovery()), initial);
    runTask(bridge.openSystemSettings());
    runTask(bridge.dispose());

    EXPECT_EQ(initial, CombustionBleSnapshot{});
    EXPECT_EQ(initial.permissionState, CombustionBlePermissionState::Unsupported);
    // One value in total means that the permission and stop calls returned the snapshot without
    // publishing it again.
    EXPECT_EQ(watcher.values, std::vector{initial});
    EXPECT_EQ(watcher.done, 1);
    EXPECT_EQ(channels.methods->touches, 0);
    EXPECT_EQ(channels.events->touches, 0);
    EXPECT_FALSE(MethodChannelCombustionBleBridge::forThisPlatform()->isSupported());
}

TEST(CombustionBleBridgeTest, FollowsTheEventChannelAndSurvivesABadEvent)
{
    BridgeChannels channels;
    MethodChannelCombustionBleBridge bridge(true, channels.methods, channels.events);
    Recorder<CombustionBleSnapshot> watcher(bridge.watchSnapshots());
    // Subscribing a watcher must have attached the bridge to the event channel; otherwise the
    // events sent next would reach nobody.
    ASSERT_EQ(channels.events->listenerCount(), 1);

    channels.events->send(QStringLiteral("garbage"));
    channels.events->send(snapshotMap({probeMap()}));

    // The two values are the default snapshot, handed over on subscribing, and the one from the
    // good event. The garbage in between shows up as an error and does not end the stream.
    ASSERT_EQ(watcher.values.size(), 2u);
    EXPECT_EQ(watcher.values.front(), CombustionBleSnapshot{});
    EXPECT_EQ(watcher.values.back().probes.size(), 1u);
    EXPECT_EQ(bridge.latestSnapshot(), watcher.values.back());
    ASSERT_EQ(watcher.errors.size(), 1u);
    EXPECT_EQ(watcher.errorMessage(0), QStringLiteral("Combustion bridge snapshot must be a map."));
    EXPECT_EQ(watcher.done, 0);

    // Cancelling the watcher must also release the bridge's listener on the platform channel.
    watcher.subscription.cancel();
    EXPECT_EQ(channels.events->listenerCount(), 0);
}

TEST(CombustionBleBridgeTest, CallsTheAdapterAndKeepsItsReply)
{
    BridgeChannels channels;
    channels.methods->answers["requestPermissionAndStartDiscovery"] = [] { return QVariant(snapshotMap({probeMap()})); };
    // An empty reply is not a valid snapshot, so stopDiscovery is set up to fail in the parser
    // after the call itself has succeeded.
    channels.methods->answers["stopDiscovery"] = [] { return QVariant(); };
    channels.methods->answers["openAppSettings"] = [] { return QVariant(); };
    MethodChannelCombustionBleBridge bridge(true, channels.methods, channels.events);

    const auto started = runTask(bridge.requestPermissionAndStartDiscovery());
    EXPECT_EQ(started.probes.size(), 1u);
    EXPECT_EQ(bridge.latestSnapshot(), started);
    // No answer is registered for "initialize", and the call list at the end does not contain it:
    // the bridge returns the snapshot it holds without asking the platform.
    EXPECT_EQ(runTask(bridge.initialize()), started);
    EXPECT_EQ(bridge.latestSnapshot(), started) << "handing out the latest snapshot keeps it";

    EXPECT_EQ(expectThrows<FormatError>(bridge.stopDiscovery()).message(),
              QStringLiteral("Combustion bridge snapshot must be a map."));
    EXPECT_EQ(bridge.latestSnapshot(), started) << "a reply that fails to parse changes nothing";

    runTask(bridge.openSystemSettings());
    runTask(bridge.dispose()) /* no handler for "dispose": ignored */;
    // A platform error during dispose is swallowed, just like the missing handler, so shutting
    // down does not fail because the adapter is busy. Errors of other kinds are not hidden, as the
    // StateError below shows.
    channels.methods->answers["dispose"] = []() -> QVariant {
        throw PlatformChannelException(QStringLiteral("busy"), QStringLiteral("adapter busy"));
    };
    runTask(bridge.dispose());
    channels.methods->answers["dispose"] = []() -> QVariant { throw StateError(QStringLiteral("broken")); };
    EXPECT_THROW(runTask(bridge.dispose()), StateError);

    // Dispose appears three times, once for each attempt, including the one without a handler. The
    // bridge does not filter repeated dispose calls itself; the provider built on it does.
    EXPECT_EQ(channels.methods->calls,
              (QStringList{"requestPermissionAndStartDiscovery", "stopDiscovery", "openAppSettings", "dispose",
                           "dispose", "dispose"}));
}

// Both mistakes must surface in the constructor, before a call could go to the wrong channel or
// through a null pointer.
TEST(CombustionBleBridgeTest, ASupportedBridgeNeedsItsNamedChannels)
{
    BridgeChannels channels;
    auto misnamed = std::make_shared<FakeEventChannel>(QStringLiteral("pyrello/other"));
    EXPECT_THROW(MethodChannelCombustionBleBridge(true, channels.methods, misnamed), ArgumentError);
    EXPECT_THROW(MethodChannelCombustionBleBridge(true, nullptr, channels.events), ArgumentError);
}

} // namespace
