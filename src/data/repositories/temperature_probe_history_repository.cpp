#include "data/repositories/temperature_probe_history_repository.h"

#include "core/keyed_hash.h"

QString temperatureProbeChannelKeyHash(const QString &channelKey)
{
    return sha256Hex(channelKey);
}

std::shared_ptr<TemperatureProbeHistoryRepository> DisabledTemperatureProbeHistoryRepository::instance()
{
    // One stateless instance can serve every caller; it is built on the first call.
    static const auto disabled = std::make_shared<DisabledTemperatureProbeHistoryRepository>();
    return disabled;
}

QCoro::Task<bool> DisabledTemperatureProbeHistoryRepository::record(TemperatureProbeChannelSnapshot, QDateTime,
                                                                    QString)
{
    co_return false;
}

QCoro::Task<> DisabledTemperatureProbeHistoryRepository::setActivePersistence(bool, QString)
{
    throw TemperatureProbeHistoryUnavailableException(QStringLiteral("Probe-history persistence is unavailable."));
    // Never reached, but it makes this function a coroutine, so the exception is kept in the task
    // and reaches the caller on co_await instead of leaving the call itself.
    co_return;
}

QCoro::Task<std::vector<TemperatureProbeHistorySeries>> DisabledTemperatureProbeHistoryRepository::loadActive(QString)
{
    co_return {};
}

QCoro::Task<std::vector<TemperatureProbeHistorySeries>> DisabledTemperatureProbeHistoryRepository::loadArchived(
    QString)
{
    co_return {};
}
