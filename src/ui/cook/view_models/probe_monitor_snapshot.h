#pragma once

#include "core/failure.h"
#include "data/services/notifications/notification_status.h"
#include "domain/models/temperature_probe.h"
#include "domain/models/temperature_probe_attention_forecast.h"
#include "domain/models/temperature_probe_history.h"
#include "domain/models/temperature_probe_target.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// One channel of the cook at the monitor's clock instant.
struct ProbeChannelState
{
    TemperatureProbeChannelSnapshot channel;
    TemperatureProbeFreshness freshness = TemperatureProbeFreshness::Stale;
    bool mayPresentAsLive = false;
    std::optional<TemperatureProbeTargetAssessment> assessment;
    std::vector<TemperatureProbeHistoryPoint> history; // oldest first
    std::optional<TemperatureProbeAttentionForecast> forecast;
};

// What the Bluetooth discovery panel shows.
struct ProbeDiscoveryState
{
    TemperatureProbeDiscoverySnapshot snapshot;
    QString activeSessionId;      // empty without an active cook
    bool isManagingProbe = false; // a discovery or assignment call runs
};

// Everything the cook screen shows of the temperature probes, taken at one
// instant: a reading and what it set off (a target reached, an alert that
// failed) are in the same snapshot.
struct ProbeMonitorSnapshot
{
    std::vector<ProbeChannelState> channels; // the cook's channels, in the provider's order
    QDateTime now;
    bool acceptsManualReadings = false; // the provider takes manual readings
    bool isRecordingManualReading = false;
    bool isUpdatingProbeTarget = false;
    std::optional<Failure> probeFailure; // the probes' failure, else the discovery's
    std::optional<TemperatureProbeAlertNotificationStatus> alertStatus;
    std::optional<Failure> probeAlertFailure;
    bool historyKept = false; // the cook keeps its heat curve
    bool isUpdatingHistoryPersistence = false;
    std::optional<Failure> historyFailure; // the heat curve could not be read, stored or switched
    bool canDiscoverProbes = false;
    ProbeDiscoveryState discovery;
};
