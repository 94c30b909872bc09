#pragma once

#include "domain/models/temperature_probe.h"

#include <QDateTime>
#include <QString>

// The plain-text report of the Bluetooth probe adapter and the probes it sees,
// for checking an adapter on a real device. Of each serial number only the
// last four characters appear. ArgumentError "generatedAtUtc" when that time
// is not UTC; StateError when the snapshot carries no diagnostics.
QString buildTemperatureProbeAcceptanceReport(const QDateTime &generatedAtUtc,
                                              const TemperatureProbeDiscoverySnapshot &discovery);

// "unknown" when blank, "...redacted" for up to four characters, otherwise
// "..." and the last four.
QString redactedProbeDeviceId(const QString &deviceId);
