/*
 * Keeps one history buffer for the followed cook and joins the stored curves to it late: a
 * channel's stored points are seeded at its first reading, just before that reading is recorded.
 * follow() has to come first, as record() and seriesFor() return nothing without a buffer.
 */
#include "ui/cook/view_models/probe_heat_curves.h"

#include "data/repositories/temperature_probe_history_repository.h"

void ProbeHeatCurves::follow(const std::optional<QString> &sessionId)
{
    if (!sessionId) {
        clear();
        return;
    }
    if (!_buffer || _buffer->sessionId() != *sessionId) {
        _buffer.emplace(*sessionId);
        // A curve already held for this cook is not seeded a second time.
        _startedKeys.clear();
    }
    _stored.clear();
}

void ProbeHeatCurves::setStored(const std::vector<TemperatureProbeHistorySeries> &stored)
{
    for (const TemperatureProbeHistorySeries &series : stored) {
        _stored.insert(series.channelKeyHash(), series);
    }
}

void ProbeHeatCurves::forgetStored()
{
    _stored.clear();
    // With both cleared, a channel's next reading finds nothing to seed and merely marks the
    // channel as started again.
    _startedKeys.clear();
}

std::vector<TemperatureProbeChannelSnapshot>
ProbeHeatCurves::record(const std::vector<TemperatureProbeChannelSnapshot> &channels, const QDateTime &now)
{
    std::vector<TemperatureProbeChannelSnapshot> recorded;
    if (!_buffer) {
        return recorded;
    }
    for (const TemperatureProbeChannelSnapshot &channel : channels) {
        const QString hash = temperatureProbeChannelKeyHash(channel.key());
        if (!_startedKeys.contains(hash)) {
            const auto stored = _stored.constFind(hash);
            if (stored != _stored.constEnd()) {
                _buffer->seed(channel.key(), stored->points());
            }
            // Marked even when nothing stored was found, so curves set after a channel's first
            // reading do not seed it behind newer points.
            _startedKeys.insert(hash);
        }
        if (_buffer->record(channel, now)) {
            recorded.push_back(channel);
        }
    }
    return recorded;
}

std::vector<TemperatureProbeHistoryPoint> ProbeHeatCurves::seriesFor(const QString &channelKey) const
{
    return _buffer ? _buffer->seriesFor(channelKey) : std::vector<TemperatureProbeHistoryPoint>();
}

void ProbeHeatCurves::clear()
{
    if (_buffer) {
        _buffer->clear();
    }
    _buffer.reset();
    _stored.clear();
    _startedKeys.clear();
}
