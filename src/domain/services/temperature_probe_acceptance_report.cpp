/*
 * Writes a plain-text report on a temperature probe discovery snapshot, one entry a line. The
 * general adapter and permission state comes first, then a block of lines for each device, sorted
 * by key. Values pass through small helpers, so that flags, times and device ids have one form
 * throughout. Missing optional values are written as words, which keeps the set of lines the same
 * for each device.
 */
#include "domain/services/temperature_probe_acceptance_report.h"

#include "core/errors.h"
#include "domain/models/text_trim.h"

#include <algorithm>

namespace {

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString isoTime(const QDateTime &time)
{
    // Converts to UTC before formatting, so times given in another zone are still written in UTC
    // with milliseconds.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// Collects the report text in one growing string.
class Lines
{
public:
    // No separator is inserted, so a key has to bring its own "=". Title lines pass an empty
    // value.
    void add(const QString &key, const QString &value)
    {
        _text += key;
        _text += value;
        _text += QLatin1Char('\n');
    }
    // Moves the text out, so this is the last call on the object.
    QString take() { return std::move(_text); }

private:
    QString _text;
};

} // namespace

QString redactedProbeDeviceId(const QString &deviceId)
{
    const QString trimmed = trimEcmaScriptWhitespace(deviceId);
    if (trimmed.isEmpty()) {
        return QStringLiteral("unknown");
    }
    // With four characters or fewer, the last four would be the complete id, so none of it is
    // shown. A longer id keeps its ending: "ABCDEF1234" becomes "...1234".
    if (trimmed.size() <= 4) {
        return QStringLiteral("...redacted");
    }
    return QStringLiteral("...") + trimmed.right(4);
}

QString buildTemperatureProbeAcceptanceReport(const QDateTime &generatedAtUtc,
                                              const TemperatureProbeDiscoverySnapshot &discovery)
{
    requireUtc(generatedAtUtc, "generatedAtUtc");
    // Diagnostics are optional in a snapshot, but most header lines come from them, so a report
    // without them is refused instead of being half filled.
    if (!discovery.diagnostics) {
        throw StateError(QStringLiteral("Probe diagnostics are not available."));
    }
    const auto &d = discovery.diagnostics->fields();

    Lines lines;
    lines.add(QStringLiteral("Pyrello probe acceptance report"), {});
    lines.add(QStringLiteral("schema=1"), {});
    lines.add(QStringLiteral("generated_at_utc="), isoTime(generatedAtUtc));
    lines.add(QStringLiteral("privacy=device-identifiers-last-4-only"), {});
    lines.add(QStringLiteral("adapter_id="), d.adapterId);
    lines.add(QStringLiteral("adapter="), d.adapterName);
    lines.add(QStringLiteral("adapter_version="), d.adapterVersion);
    lines.add(QStringLiteral("app_version="), d.appVersion);
    lines.add(QStringLiteral("platform="), d.platform);
    lines.add(QStringLiteral("platform_version="), d.platformVersion);
    lines.add(QStringLiteral("transport_supported="), flag(d.isBleSupported));
    // An unset value is written as "unknown", which keeps it apart from a Bluetooth adapter that
    // is known to be off.
    lines.add(QStringLiteral("transport_enabled="),
              d.isBluetoothEnabled ? flag(*d.isBluetoothEnabled) : QStringLiteral("unknown"));
    lines.add(QStringLiteral("adapter_started="), flag(d.isSdkStarted));
    lines.add(QStringLiteral("adapter_ready="), flag(d.isServiceBound));
    lines.add(QStringLiteral("discovery_requested="), flag(d.isDiscoveryRequested));
    lines.add(QStringLiteral("permission_request_in_flight="), flag(d.isPermissionRequestInFlight));
    lines.add(QStringLiteral("permission="), probeEnumName(discovery.permissionState));
    lines.add(QStringLiteral("scanning="), flag(discovery.isScanning));
    lines.add(QStringLiteral("data_event_count="), QString::number(d.dataEventCount));
    lines.add(QStringLiteral("last_data_event_at_utc="),
              d.lastDataEventAtUtc ? isoTime(*d.lastDataEventAtUtc) : QStringLiteral("never"));
    lines.add(QStringLiteral("discovered_devices="), QString::number(discovery.devices.size()));

    // The snapshot is const, so pointers to its devices are sorted instead of the devices
    // themselves.
    std::vector<const TemperatureProbeDeviceCandidate *> devices;
    for (const auto &device : discovery.devices) {
        devices.push_back(&device);
    }
    // Sorting by key makes the numbering independent of discovery order, and devices with equal
    // keys keep their order from the snapshot.
    std::stable_sort(devices.begin(), devices.end(), [](const auto *a, const auto *b) { return a->key() < b->key(); });
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const TemperatureProbeDeviceCandidate &device = *devices[i];
        // The index counts from 0 in sorted order, so it can differ from the device's position in
        // the snapshot.
        const QString prefix = QStringLiteral("device[%1]").arg(i);
        lines.add(prefix + QStringLiteral(".provider="), device.providerId());
        // The id goes through the redaction helper here, while the provider id above is written in
        // full.
        lines.add(prefix + QStringLiteral(".id="), redactedProbeDeviceId(device.deviceId()));
        lines.add(prefix + QStringLiteral(".transport="), QStringLiteral("bluetooth"));
        lines.add(prefix + QStringLiteral(".connection="), probeEnumName(device.connectionState()));
        lines.add(prefix + QStringLiteral(".rssi_dbm="), device.signalStrengthDbm()
                                                             ? QString::number(*device.signalStrengthDbm())
                                                             : QStringLiteral("unknown"));
        lines.add(prefix + QStringLiteral(".battery="), probeEnumName(device.batteryState()));
        lines.add(prefix + QStringLiteral(".last_seen_at_utc="),
                  device.lastSeenAtUtc() ? isoTime(*device.lastSeenAtUtc()) : QStringLiteral("never"));
    }
    return lines.take();
}
