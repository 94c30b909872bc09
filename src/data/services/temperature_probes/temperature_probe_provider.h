#pragma once

#include "core/errors.h"
#include "core/value_stream.h"
#include "domain/models/temperature_probe.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

// A source of temperature-probe channels. Consumers find the optional
// abilities below by testing a provider for the capability interfaces.
class TemperatureProbeProvider
{
public:
    virtual ~TemperatureProbeProvider() = default;

    virtual QCoro::Task<> initialize() = 0;
    virtual TemperatureProbeSnapshot currentSnapshot() const = 0;
    // The current snapshot at the time of listening, then every later one.
    virtual Stream<TemperatureProbeSnapshot> watchSnapshots() const = 0;
    virtual QCoro::Task<> dispose() = 0;
};

// Bluetooth discovery and the assignment of discovered probes to a cook.
class TemperatureProbeDiscoveryController
{
public:
    virtual ~TemperatureProbeDiscoveryController() = default;

    virtual TemperatureProbeDiscoverySnapshot currentDiscoverySnapshot() const = 0;
    // The current discovery snapshot at the time of listening, then every later one.
    virtual Stream<TemperatureProbeDiscoverySnapshot> watchDiscoverySnapshots() const = 0;
    virtual QCoro::Task<> requestPermissionAndStartDiscovery() = 0;
    virtual QCoro::Task<> stopDiscovery() = 0;
    virtual QCoro::Task<> assignDeviceToCook(QString deviceId, QString recipeId, QString sessionId) = 0;
    virtual QCoro::Task<> unassignDevice(QString deviceId) = 0;
    virtual QCoro::Task<> clearCookAssignments(QString sessionId) = 0;
    virtual QCoro::Task<> openSystemSettings() = 0;
};

// Core temperatures the cook types in.
class ManualTemperatureProbeController
{
public:
    virtual ~ManualTemperatureProbeController() = default;

    virtual QCoro::Task<> recordFoodCoreTemperature(QString sessionId, QString recipeId, double celsius,
                                                    QDateTime measuredAtUtc) = 0;
    virtual QCoro::Task<> clearSession(QString sessionId) = 0;
};

// The StateError of an operation that needs a provider not yet disposed.
StateError temperatureProbeProviderDisposedError();
