/*
 * Tests the probe provider on top of a real Combustion bridge whose platform channels are fakes. A
 * snapshot comes in as an event or a method reply, is parsed by the bridge, and the provider turns
 * it into two views: the discovered devices, and the temperature channels of devices assigned to a
 * cook session. Calls are valid between initialize and dispose, and outside that span they are
 * expected to throw. Several tests compare the state before and after a failure, since a failed
 * step must leave both views as they were.
 */
#include "data/probes/probe_test_doubles.h"
#include "data/services/temperature_probes/combustion_temperature_probe_provider.h"
#include "domain/probes/probe_fixtures.h"
#include "support/task_helpers.h"

#include <gtest/gtest.h>

using namespace probe_doubles;
using namespace probe_fixtures;

namespace {

using Permission = TemperatureProbeDiscoveryPermissionState;

// A shared base time in milliseconds, so that noonMs + 200 in a payload can be checked against
// at(12, 0, 0, 200) in the result.
const qint64 noonMs = at(12, 0).toMSecsSinceEpoch();

// Entries in overrides replace the defaults. An invalid QVariant is stored under its key rather
// than removing it, which the provider test uses to send a probe without a receipt time.
QVariantMap probe(const char *serial, QVariantMap overrides = {})
{
    QVariantMap map{
        {"serialNumber", QString::fromLatin1(serial)},
        {"displayName", QStringLiteral("Probe %1").arg(QLatin1String(serial))},
        {"connectionState", QStringLiteral("connected")},
        {"batteryState", QStringLiteral("low")},
        {"signalStrengthDbm", qint64(-70)},
        {"coreCelsius", 55.5},
        {"ambientCelsius", 180.0},
        {"measuredAtEpochMillis", noonMs},
        {"receivedAtEpochMillis", noonMs + 200},
    };
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it) {
        map.insert(it.key(), it.value());
    }
    return map;
}

QVariantMap snapshot(QVariantList probes)
{
    return {{"permissionState", QStringLiteral("granted")}, {"isScanning", true}, {"probes", probes}};
}

// Keeps the order of the snapshot, so comparing the result also checks how the channels are
// ordered.
QStringList channelKeys(const TemperatureProbeSnapshot &snapshot)
{
    QStringList keys;
    for (const auto &channel : snapshot.channels()) {
        keys << channel.key();
    }
    return keys;
}

QStringList deviceIds(const TemperatureProbeDiscoverySnapshot &discovery)
{
    QStringList ids;
    for (const auto &device : discovery.devices) {
        ids << device.deviceId();
    }
    return ids;
}

// Members are initialized in the order they are declared, not as listed in the constructor. The
// channels must stay above the bridge, and the bridge above the provider; otherwise the
// constructor would pass on pointers that are not yet set.
struct Fixture
{
    explicit Fixture(bool supported)
        : bridge(std::make_shared<MethodChannelCombustionBleBridge>(supported, methods, events))
        , provider(bridge)
    {
    }

    std::shared_ptr<FakeMethodChannel> methods =
        std::make_shared<FakeMethodChannel>(QLatin1String(MethodChannelCombustionBleBridge::methodChannelName));
    std::shared_ptr<FakeEventChannel> events =
        std::make_shared<FakeEventChannel>(QLatin1String(MethodChannelCombustionBleBridge::eventChannelName));
    std::shared_ptr<MethodChannelCombustionBleBridge> bridge;
    CombustionTemperatureProbeProvider provider;
};

TEST(CombustionProviderTest, UnsupportedReportsOnlyUnsupportedAndMakesNoChannelCall)
{
    Fixture f(false);
    // Before initialize the state is NotDetermined even on an unsupported platform; Unsupported is
    // reported after it.
    EXPECT_EQ(f.provider.currentDiscoverySnapshot().permissionState, Permission::NotDetermined);
    EXPECT_EQ(expectThrows<StateError>(f.provider.stopDiscovery()).message(),
              QStringLiteral("Temperature probe provider is not initialized."));

    runTask(f.provider.initialize());
    Recorder<TemperatureProbeDiscoverySnapshot> discovery(f.provider.watchDiscoverySnapshots());
    Recorder<TemperatureProbeSnapshot> channels(f.provider.watchSnapshots());
    runTask(f.provider.requestPermissionAndStartDiscovery());
    runTask(f.provider.openSystemSettings());
    // No device was found, so this well-formed request fails on the device id. The next one uses
    // the same unknown device with a blank recipe id and gets the identifier message, which shows
    // that the identifiers are checked first.
    const auto unknown = expectThrows<ArgumentError>(
        f.provider.assignDeviceToCook(QStringLiteral("10005A2B"), QStringLiteral("r"), QStringLiteral("s")));
    const auto blank = expectThrows<ArgumentError>(
        f.provider.assignDeviceToCook(QStringLiteral("10005A2B"), QStringLiteral(" "), QStringLiteral("s")));
    runTask(f.provider.dispose());

    const TemperatureProbeDiscoverySnapshot unsupported{.permissionState = Permission::Unsupported};
    // One value comes on subscribing and the second from the discovery request, which publishes
    // again although nothing changed. Opening the settings and the two refused assignments add
    // none.
    EXPECT_EQ(discovery.values, (std::vector{unsupported, unsupported})) << "republished without traffic";
    EXPECT_EQ(discovery.done, 1);
    EXPECT_EQ(channels.values, (std::vector{TemperatureProbeSnapshot(), TemperatureProbeSnapshot()}));
    EXPECT_EQ(unknown.name(), QStringLiteral("deviceId"));
    EXPECT_EQ(unknown.message(), QStringLiteral("is not discovered"));
    EXPECT_EQ(blank.message(), QStringLiteral("Probe assignment identifiers must not be empty."));
    EXPECT_EQ(f.methods->touches, 0);
    EXPECT_EQ(f.events->touches, 0);
    EXPECT_EQ(expectThrows<StateError>(f.provider.initialize()).message(),
              QStringLiteral("Temperature probe provider is disposed."));
}

TEST(CombustionProviderTest, ListsCandidatesSortedAndPublishesAssignedChannelsInAdapterOrder)
{
    Fixture f(true);
    runTask(f.provider.initialize());
    Recorder<TemperatureProbeSnapshot> channels(f.provider.watchSnapshots());

    // Each probe loses something different. At 420 degrees a reading is dropped without taking the
    // other one along, so the first probe keeps its core channel and the second its ambient
    // channel. The third has no receipt time and yields no channel at all, yet it is still listed
    // as a device.
    f.events->send(snapshot({
        probe("ZZ-CORE-ONLY", {{"ambientCelsius", 420.0}}),
        probe("BB-AMBIENT-ONLY", {{"coreCelsius", 420.0}, {"signalStrengthDbm", qint64(25)}}),
        probe("AA-NO-RECEIPT", {{"receivedAtEpochMillis", QVariant()}, {"displayName", QStringLiteral(" ")}}),
    }));
    // The assignments are made in the reverse of the order sent, so the channel order checked
    // below cannot come from the order of assigning.
    for (const char *serial : {"AA-NO-RECEIPT", "BB-AMBIENT-ONLY", "ZZ-CORE-ONLY"}) {
        runTask(f.provider.assignDeviceToCook(QString::fromLatin1(serial), QStringLiteral("recipe-1"),
                                              QStringLiteral("session-1")));
    }

    const auto discovery = f.provider.currentDiscoverySnapshot();
    EXPECT_EQ(discovery.permissionState, Permission::Granted);
    EXPECT_TRUE(discovery.isScanning);
    EXPECT_EQ(deviceIds(discovery), (QStringList{"AA-NO-RECEIPT", "BB-AMBIENT-ONLY", "ZZ-CORE-ONLY"}));
    const auto &noReceipt = discovery.devices[0];
    // The blank display name was replaced by the bridge's parser, and the provider passes that
    // name on.
    EXPECT_EQ(noReceipt.deviceName(), QStringLiteral("Combustion AA-NO-RECEIPT"));
    EXPECT_FALSE(noReceipt.lastSeenAtUtc().has_value());
    EXPECT_TRUE(noReceipt.isAssignedToSession(QStringLiteral("session-1")));
    EXPECT_FALSE(discovery.devices[1].signalStrengthDbm().has_value()) << "25 dBm is out of range";
    EXPECT_EQ(discovery.devices[2].signalStrengthDbm(), -70);
    EXPECT_EQ(discovery.devices[2].lastSeenAtUtc(), at(12, 0, 0, 200));

    // Channels follow the order in which the adapter sent the probes, ZZ before BB, while the
    // device list above is sorted. A key joins the adapter id, the serial number and the kind of
    // reading with "::".
    EXPECT_EQ(channelKeys(f.provider.currentSnapshot()),
              (QStringList{"combustion-ble::ZZ-CORE-ONLY::virtual-core", "combustion-ble::BB-AMBIENT-ONLY::virtual-ambient"}));
    // Held in a local so that the reference to its first channel stays valid through the checks
    // below.
    const TemperatureProbeSnapshot snapshot = f.provider.currentSnapshot();
    const auto &core = snapshot.channels().front();
    EXPECT_EQ(core.transport(), TemperatureProbeTransport::Bluetooth);
    EXPECT_EQ(core.kind(), TemperatureProbeReadingKind::FoodCore);
    EXPECT_EQ(core.channelName(), QStringLiteral("Virtual core"));
    EXPECT_EQ(core.batteryState(), TemperatureProbeBatteryState::Low);
    EXPECT_EQ(core.latestReading().sessionId(), QStringLiteral("session-1"));
    EXPECT_EQ(core.latestReading().celsius(), 55.5);
    EXPECT_EQ(core.latestReading().receivedAtUtc(), at(12, 0, 0, 200));
    // The last published value must match what a direct query returns.
    EXPECT_EQ(channels.values.back(), f.provider.currentSnapshot());
}

TEST(CombustionProviderTest, AssignmentsFollowUnassignAndClear)
{
    Fixture f(true);
    runTask(f.provider.initialize());
    f.events->send(snapshot({probe("A1"), probe("B2")}));
    runTask(f.provider.assignDeviceToCook(QStringLiteral("A1"), QStringLiteral("r"), QStringLiteral("s1")));
    runTask(f.provider.assignDeviceToCook(QStringLiteral("B2"), QStringLiteral("r"), QStringLiteral("s2")));
    // Two assigned probes with a core and an ambient reading each give four channels.
    EXPECT_EQ(f.provider.currentSnapshot().channels().size(), 4u);

    runTask(f.provider.clearCookAssignments(QStringLiteral("s1")));
    EXPECT_EQ(f.provider.currentSnapshot().forSession(QStringLiteral("s1")).size(), 0u);
    EXPECT_EQ(f.provider.currentSnapshot().forSession(QStringLiteral("s2")).size(), 2u);

    Recorder<TemperatureProbeSnapshot> channels(f.provider.watchSnapshots());
    runTask(f.provider.unassignDevice(QStringLiteral("A1"))); // no longer assigned: nothing
    // The single value is the one delivered on subscribing. Unassigning A1, whose session was
    // already cleared, must not cause a publication.
    EXPECT_EQ(channels.values.size(), 1u);
    runTask(f.provider.unassignDevice(QStringLiteral("B2")));
    EXPECT_TRUE(f.provider.currentSnapshot().isEmpty());
    // Index 1 is B2 in the sorted list. The device remains discovered and just loses its session.
    EXPECT_FALSE(f.provider.currentDiscoverySnapshot().devices[1].assignedSessionId().has_value());
}

TEST(CombustionProviderTest, DiscoveryCallsPublishTheReplyAndFailuresChangeNothing)
{
    Fixture f(true);
    f.methods->answers["requestPermissionAndStartDiscovery"] = [] {
        QVariantMap reply = snapshot({probe("A1")});
        // The Bluetooth flag is left out on purpose. It is optional and must arrive as "not known"
        // instead of false or an error, while the other flags are required.
        reply.insert("diagnostics", QVariantMap{{"adapterVersion", QStringLiteral("2.1.0")},
                                                {"appVersion", QStringLiteral("0.1.0")},
                                                {"platform", QStringLiteral("android")},
                                                {"platformVersion", QStringLiteral("14")},
                                                {"dataEventCount", qint64(1)},
                                                {"isBleSupported", true},
                                                {"isSdkStarted", true},
                                                {"isServiceBound", true},
                                                {"isDiscoveryRequested", true},
                                                {"isPermissionRequestInFlight", false}});
        return QVariant(reply);
    };
    f.methods->answers["stopDiscovery"] = []() -> QVariant {
        throw PlatformChannelException(QStringLiteral("error"), QStringLiteral("adapter failed"));
    };
    runTask(f.provider.initialize());

    runTask(f.provider.requestPermissionAndStartDiscovery());
    const auto started = f.provider.currentDiscoverySnapshot();
    ASSERT_TRUE(started.diagnostics.has_value());
    // The adapter id and name are not part of the reply; the provider adds them to the
    // diagnostics.
    EXPECT_EQ(started.diagnostics->fields().adapterId, QStringLiteral("combustion-ble"));
    EXPECT_EQ(started.diagnostics->fields().adapterName, QStringLiteral("Combustion"));
    EXPECT_EQ(started.diagnostics->fields().isBluetoothEnabled, std::nullopt);
    EXPECT_EQ(deviceIds(started), QStringList{"A1"});

    // The provider hands the platform error to the caller, and the state from the successful start
    // remains, including the scanning flag.
    EXPECT_THROW(runTask(f.provider.stopDiscovery()), PlatformChannelException);
    EXPECT_EQ(f.provider.currentDiscoverySnapshot(), started);
}

TEST(CombustionProviderTest, BadEventsReachBothStreamsAndListeningGoesOn)
{
    Fixture f(true);
    runTask(f.provider.initialize());
    Recorder<TemperatureProbeSnapshot> channels(f.provider.watchSnapshots());
    Recorder<TemperatureProbeDiscoverySnapshot> discovery(f.provider.watchDiscoverySnapshots());

    // The permission is valid but the scanning flag and the probe list are missing, so the event
    // fails in the parser. The next one is an error raised by the channel itself and passes
    // through with its own message.
    f.events->send(QVariantMap{{"permissionState", QStringLiteral("granted")}});
    f.events->sendError(std::make_exception_ptr(PlatformChannelException(QStringLiteral("e"), QStringLiteral("lost"))));
    // Neither error may end the subscription: this good event must still be turned into a device.
    f.events->send(snapshot({probe("A1")}));

    EXPECT_EQ(channels.errorMessage(0), QStringLiteral("Combustion bridge snapshot is incomplete."));
    EXPECT_EQ(discovery.errorMessage(0), QStringLiteral("Combustion bridge snapshot is incomplete."));
    EXPECT_EQ(channels.errorMessage(1), QStringLiteral("lost"));
    EXPECT_EQ(discovery.errors.size(), 2u);
    EXPECT_EQ(deviceIds(discovery.values.back()), QStringList{"A1"});
}

// A reading received 1 ms before it was measured breaks a rule of the reading model. While the
// device is unassigned no reading is published for it, so the event is accepted and the device is
// listed. The conflict appears on assigning, when its channels would have to be built.
TEST(CombustionProviderTest, AReadingTheModelRejectsFailsThePublicationAndChangesNothing)
{
    Fixture f(true);
    runTask(f.provider.initialize());
    f.events->send(snapshot({probe("A1", {{"receivedAtEpochMillis", noonMs - 1}})}));
    const auto before = f.provider.currentDiscoverySnapshot();
    Recorder<TemperatureProbeSnapshot> channels(f.provider.watchSnapshots());

    const auto error = expectThrows<ArgumentError>(
        f.provider.assignDeviceToCook(QStringLiteral("A1"), QStringLiteral("r"), QStringLiteral("s")));

    EXPECT_EQ(error.message(), QStringLiteral("receivedAtUtc cannot precede measuredAtUtc."));
    // The assignment must be undone or never stored. If it stayed, the device would look assigned
    // although its channels could not be published.
    EXPECT_EQ(f.provider.currentDiscoverySnapshot(), before);
    EXPECT_FALSE(before.devices.front().assignedSessionId().has_value());
    // Watchers saw the initial value and nothing from the failed attempt.
    EXPECT_EQ(channels.values.size(), 1u);
}

// Dispose may be called twice, but the adapter is told once and the stream completes once. No
// answer is set for "dispose", which the bridge tolerates. The event sent afterwards finds no
// listener, and later calls are refused with the "disposed" error.
TEST(CombustionProviderTest, DisposeLetsTheAdapterGoOnceAndStopsListening)
{
    Fixture f(true);
    runTask(f.provider.initialize());
    Recorder<TemperatureProbeSnapshot> channels(f.provider.watchSnapshots());
    ASSERT_EQ(f.events->listenerCount(), 1);

    runTask(f.provider.dispose());
    runTask(f.provider.dispose());
    f.events->send(snapshot({probe("A1")}));

    EXPECT_EQ(f.events->listenerCount(), 0);
    EXPECT_EQ(f.methods->calls, QStringList{"dispose"});
    EXPECT_EQ(channels.done, 1);
    EXPECT_EQ(expectThrows<StateError>(f.provider.requestPermissionAndStartDiscovery()).message(),
              QStringLiteral("Temperature probe provider is disposed."));
}

} // namespace
