/*
 * Pins down the plain-text acceptance report built from a discovery snapshot, down to the order of
 * its lines, the time format and the words used for absent values. Two helpers assemble the
 * snapshot: one makes a device candidate, the other wraps the devices with fixed adapter
 * diagnostics. The first test compares a whole report, and the rest look at the report without
 * devices, at the shortening of device IDs and at the refused inputs. A change to the wording or
 * line order of the report has to be matched in the golden text.
 */
#include "domain/probes/probe_fixtures.h"
#include "domain/services/temperature_probe_acceptance_report.h"

#include <gtest/gtest.h>

using namespace probe_fixtures;

namespace {

// Only the values that differ between devices are parameters. An absent signal strength or
// last-seen time is passed as std::nullopt, which the report prints as unknown and never
// respectively.
TemperatureProbeDeviceCandidate device(const char *id, TemperatureProbeConnectionState connection,
                                       std::optional<int> rssi, TemperatureProbeBatteryState battery,
                                       std::optional<QDateTime> lastSeen)
{
    return TemperatureProbeDeviceCandidate({
        .providerId = QStringLiteral("combustion-ble"),
        .providerName = QStringLiteral("Combustion"),
        .deviceId = QString::fromLatin1(id),
        .deviceName = QStringLiteral("Probe"),
        .connectionState = connection,
        .signalStrengthDbm = rssi,
        .batteryState = battery,
        .lastSeenAtUtc = lastSeen,
    });
}

// Leaves isBluetoothEnabled unset on purpose for the golden text, which then reads
// transport_enabled=unknown. A test that needs a definite value has to set it in the diagnostics
// afterwards.
TemperatureProbeDiscoverySnapshot discovery(std::vector<TemperatureProbeDeviceCandidate> devices)
{
    return {
        .permissionState = TemperatureProbeDiscoveryPermissionState::Granted,
        .isScanning = true,
        .devices = std::move(devices),
        .diagnostics = TemperatureProbeDiscoveryDiagnostics({
            .adapterId = QStringLiteral("combustion-ble"),
            .adapterName = QStringLiteral("Combustion"),
            .adapterVersion = QStringLiteral("2.1.0"),
            .appVersion = QStringLiteral("0.1.0"),
            .platform = QStringLiteral("linux"),
            .platformVersion = QStringLiteral("12"),
            .isBleSupported = true,
            .isSdkStarted = true,
            .isServiceBound = false,
            .isDiscoveryRequested = true,
            .isPermissionRequestInFlight = false,
            .dataEventCount = 42,
            .lastDataEventAtUtc = at(12, 0, 4, 500),
        }),
    };
}

TEST(ProbeAcceptanceReportTest, MatchesTheGoldenText)
{
    using C = TemperatureProbeConnectionState;
    using B = TemperatureProbeBatteryState;
    // The devices are passed in descending order of ID, while the report lists them ascending: AB,
    // SN-A0001111, SN-B0002222. Device 0 of the report is therefore the last one here, and the
    // input order does not carry over.
    const auto snapshot = discovery({
        device("SN-B0002222", C::Connected, -60, B::Okay, at(12, 0, 5, 250)),
        device("SN-A0001111", C::Disconnected, std::nullopt, B::Low, std::nullopt),
        device("AB", C::Degraded, 20, B::Charging, at(11, 59)),
    });

    // The generation time is an argument, which keeps the report reproducible: 12:01 here becomes
    // the generated_at_utc line.
    const QString report = buildTemperatureProbeAcceptanceReport(at(12, 1), snapshot);

    // Times carry three digits of milliseconds and a Z, even when the milliseconds are zero. AB is
    // too short to show four characters without giving away the whole ID, so it is printed as
    // redacted, while SN-A0001111 becomes ...1111. The signal strength of 20 is printed as given,
    // without a range check. The text ends with a line break, which the comparison includes.
    EXPECT_EQ(report, QStringLiteral("Pyrello probe acceptance report\n"
                                     "schema=1\n"
                                     "generated_at_utc=2025-06-14T12:01:00.000Z\n"
                                     "privacy=device-identifiers-last-4-only\n"
                                     "adapter_id=combustion-ble\n"
                                     "adapter=Combustion\n"
                                     "adapter_version=2.1.0\n"
                                     "app_version=0.1.0\n"
                                     "platform=linux\n"
                                     "platform_version=12\n"
                                     "transport_supported=true\n"
                                     "transport_enabled=unknown\n"
                                     "adapter_started=true\n"
                                     "adapter_ready=false\n"
                                     "discovery_requested=true\n"
                                     "permission_request_in_flight=false\n"
                                     "permission=granted\n"
                                     "scanning=true\n"
                                     "data_event_count=42\n"
                                     "last_data_event_at_utc=2025-06-14T12:00:04.500Z\n"
                                     "discovered_devices=3\n"
                                     "device[0].provider=combustion-ble\n"
                                     "device[0].id=...redacted\n"
                                     "device[0].transport=bluetooth\n"
                                     "device[0].connection=degraded\n"
                                     "device[0].rssi_dbm=20\n"
                                     "device[0].battery=charging\n"
                                     "device[0].last_seen_at_utc=2025-06-14T11:59:00.000Z\n"
                                     "device[1].provider=combustion-ble\n"
                                     "device[1].id=...1111\n"
                                     "device[1].transport=bluetooth\n"
                                     "device[1].connection=disconnected\n"
                                     "device[1].rssi_dbm=unknown\n"
                                     "device[1].battery=low\n"
                                     "device[1].last_seen_at_utc=never\n"
                                     "device[2].provider=combustion-ble\n"
                                     "device[2].id=...2222\n"
                                     "device[2].transport=bluetooth\n"
                                     "device[2].connection=connected\n"
                                     "device[2].rssi_dbm=-60\n"
                                     "device[2].battery=okay\n"
                                     "device[2].last_seen_at_utc=2025-06-14T12:00:05.250Z\n"));
}

TEST(ProbeAcceptanceReportTest, EndsAfterTheDeviceCountWithoutDevices)
{
    auto snapshot = discovery({});
    // This is a copy, so the edits below have no effect on the snapshot until new diagnostics are
    // built from it and assigned.
    auto fields = snapshot.diagnostics->fields();
    fields.isBluetoothEnabled = false;
    fields.lastDataEventAtUtc.reset();
    snapshot.diagnostics = TemperatureProbeDiscoveryDiagnostics(fields);

    const QString report = buildTemperatureProbeAcceptanceReport(at(12, 1), snapshot);

    // The leading line break makes the match start at a whole line, and endsWith proves that no
    // device line follows the count.
    EXPECT_TRUE(report.endsWith(QStringLiteral("\nlast_data_event_at_utc=never\ndiscovered_devices=0\n")));
    // A known false is kept apart from the unset value, which the golden text shows as unknown.
    // The line breaks on both sides rule out a match on part of a line.
    EXPECT_TRUE(report.contains(QStringLiteral("\ntransport_enabled=false\n")));
}

// Surrounding spaces are removed before the length is judged: " 12345 " has five characters left
// and gives 2345, where the untrimmed text would end in "345 ". Four characters or fewer are
// hidden completely, since the last four would be the entire ID. An ID made only of spaces counts
// as absent and gives unknown.
TEST(ProbeAcceptanceReportTest, RedactsDeviceIdentifiers)
{
    EXPECT_EQ(redactedProbeDeviceId(QStringLiteral("12345678")), QStringLiteral("...5678"));
    EXPECT_EQ(redactedProbeDeviceId(QStringLiteral(" 12345 ")), QStringLiteral("...2345"));
    EXPECT_EQ(redactedProbeDeviceId(QStringLiteral("1234")), QStringLiteral("...redacted"));
    EXPECT_EQ(redactedProbeDeviceId(QStringLiteral("AB")), QStringLiteral("...redacted"));
    EXPECT_EQ(redactedProbeDeviceId(QStringLiteral("   ")), QStringLiteral("unknown"));
}

TEST(ProbeAcceptanceReportTest, RefusesALocalTimeBeforeMissingDiagnostics)
{
    // The time specification is what makes this wrong; it stays local time even on a machine whose
    // zone is UTC.
    const QDateTime local(QDate(2025, 6, 14), QTime(12, 0), Qt::LocalTime);
    // This call breaks two rules at once, a local time and a snapshot without diagnostics.
    // Expecting the ArgumentError fixes the order in which they are checked.
    expectArgumentError([&] { buildTemperatureProbeAcceptanceReport(local, TemperatureProbeDiscoverySnapshot{}); },
                        {false, "generatedAtUtc", "must use UTC"});
    // With a valid time the same empty snapshot gets as far as the diagnostics check. That raises
    // a StateError, because the fault lies in the snapshot's state and not in an argument's form.
    // An ArgumentError here would escape the handler and fail the test.
    try {
        buildTemperatureProbeAcceptanceReport(at(12, 0), TemperatureProbeDiscoverySnapshot{});
        ADD_FAILURE() << "no error";
    } catch (const StateError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Probe diagnostics are not available."));
    }
}

} // namespace
