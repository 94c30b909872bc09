/*
 * Keeps a typed core temperature as a snapshot of at most one channel with fixed ids, so each
 * recording replaces the last. recordFoodCoreTemperature publishes the channel and clearSession
 * publishes an empty snapshot. dispose closes the stream; recording after it throws, while
 * clearing after it is silently ignored.
 */
#include "data/services/temperature_probes/manual_temperature_probe_provider.h"

#include "core/errors.h"

ManualTemperatureProbeProvider::ManualTemperatureProbeProvider(std::shared_ptr<const Clock> clock)
    : _clock(std::move(clock))
{
}

QString ManualTemperatureProbeProvider::channelKey()
{
    return TemperatureProbeChannelSnapshot::channelKey(QLatin1String(providerId), QLatin1String(deviceId),
                                                       QLatin1String(channelId));
}

void ManualTemperatureProbeProvider::requireNotDisposed() const
{
    if (_disposed) {
        throw temperatureProbeProviderDisposedError();
    }
}

QCoro::Task<> ManualTemperatureProbeProvider::initialize()
{
    requireNotDisposed();
    co_return;
}

QCoro::Task<> ManualTemperatureProbeProvider::dispose()
{
    // Guarded so that the stream is closed once, however often dispose is called.
    if (!_disposed) {
        _disposed = true;
        _snapshots.close();
    }
    co_return;
}

QCoro::Task<> ManualTemperatureProbeProvider::recordFoodCoreTemperature(QString sessionId, QString recipeId,
                                                                        double celsius, QDateTime measuredAtUtc)
{
    requireNotDisposed();
    const QDateTime now = _clock->nowUtc().toUTC();
    const QDateTime measured = measuredAtUtc.toUTC();
    // The later of the two times is taken, so a reading is not received before it was measured.
    // With the clock at 12:00, a measurement of 12:05 is received at 12:05 and one of 11:55 at
    // 12:00.
    const QDateTime received = now < measured ? measured : now;
    TemperatureProbeReading reading({
        .providerId = QLatin1String(providerId),
        .deviceId = QLatin1String(deviceId),
        .channelId = QLatin1String(channelId),
        .sessionId = sessionId,
        .recipeId = recipeId,
        .kind = TemperatureProbeReadingKind::FoodCore,
        .celsius = celsius,
        .measuredAtUtc = measured,
        .receivedAtUtc = received,
    });
    TemperatureProbeChannelSnapshot channel({
        .providerId = QLatin1String(providerId),
        .providerName = QLatin1String(providerName),
        .transport = TemperatureProbeTransport::Manual,
        .deviceId = QLatin1String(deviceId),
        .deviceName = QLatin1String(deviceName),
        .channelId = QLatin1String(channelId),
        .channelName = QLatin1String(channelName),
        .kind = TemperatureProbeReadingKind::FoodCore,
        .connectionState = TemperatureProbeConnectionState::NotApplicable,
        .batteryState = TemperatureProbeBatteryState::Unknown,
        .latestReading = std::move(reading),
    });
    // Publishing comes last: if building the reading or the channel throws, the previous snapshot
    // stays current.
    _snapshots.publish(TemperatureProbeSnapshot({std::move(channel)}));
    co_return;
}

QCoro::Task<> ManualTemperatureProbeProvider::clearSession(QString sessionId)
{
    // A reading of another session stays, and no empty snapshot is published when there is nothing
    // to clear.
    if (_disposed || _snapshots.current().forSession(sessionId).empty()) {
        co_return;
    }
    _snapshots.publish(TemperatureProbeSnapshot());
}
