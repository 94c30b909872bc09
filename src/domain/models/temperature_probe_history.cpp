/*
 * Holds heat curves, both as a validated stored series and as a live buffer keyed by channel.
 * Readings enter the buffer one at a time through record, which filters them and thins them by
 * minute, or as a whole curve through seed, which sorts them first. Both leave the points in
 * strictly rising time order with the oldest dropped beyond the limit, and record relies on that
 * order when it compares a reading with the last point only.
 */
#include "domain/models/temperature_probe_history.h"

#include "core/errors.h"
#include "domain/models/text_trim.h"

#include <algorithm>

TemperatureProbeHistorySeries::TemperatureProbeHistorySeries(QString channelKeyHash, QString providerId,
                                                             TemperatureProbeReadingKind kind,
                                                             std::vector<TemperatureProbeHistoryPoint> points)
    : _channelKeyHash(std::move(channelKeyHash))
    , _providerId(std::move(providerId))
    , _kind(kind)
    , _points(std::move(points))
{
    // The checks read the members because the parameters have already been moved from.
    if (_channelKeyHash.size() != 64 || trimEcmaScriptWhitespace(_providerId).isEmpty()) {
        throw ArgumentError(QString(), QStringLiteral("A persisted probe series requires safe metadata."));
    }
}

TemperatureProbeHistoryBuffer::TemperatureProbeHistoryBuffer(QString sessionId,
                                                             TemperatureProbeFreshnessPolicy freshness)
    : _sessionId(std::move(sessionId))
    , _freshness(freshness)
{
    if (trimEcmaScriptWhitespace(_sessionId).isEmpty()) {
        throw ArgumentError(QStringLiteral("sessionId"), QStringLiteral("must not be empty"));
    }
}

bool TemperatureProbeHistoryBuffer::record(const TemperatureProbeChannelSnapshot &channel, const QDateTime &now)
{
    const TemperatureProbeReading &reading = channel.latestReading();
    if (reading.sessionId() != _sessionId || !_freshness.isUsable(channel, now)) {
        return false;
    }
    // This lookup creates an empty curve for a new key, so it comes after the rejection above;
    // otherwise refused readings would leave empty entries behind.
    auto &points = _points[channel.key()];
    const TemperatureProbeHistoryPoint point{reading.celsius(), reading.measuredAtUtc()};
    if (points.empty()) {
        points.push_back(point);
        return true;
    }
    const TemperatureProbeHistoryPoint &last = points.back();
    // An equal time is refused too, so recording the same snapshot twice changes nothing the
    // second time.
    if (point.measuredAtUtc <= last.measuredAtUtc) {
        return false;
    }
    // Minutes are counted from the epoch, not from the last point: 12:00:50 replaces 12:00:10, but
    // 12:01:05 is added although only 15 seconds have passed.
    if (minuteOf(point.measuredAtUtc) == minuteOf(last.measuredAtUtc)) {
        points.back() = point;
        return true;
    }
    points.push_back(point);
    while (points.size() > std::size_t(maxPointsPerChannel)) {
        points.pop_front();
    }
    return true;
}

void TemperatureProbeHistoryBuffer::seed(const QString &channelKey, std::vector<TemperatureProbeHistoryPoint> points)
{
    // The stable sort keeps points of equal time in the order given, so the loop below keeps the
    // last of them.
    std::stable_sort(points.begin(), points.end(), [](const auto &a, const auto &b) {
        return a.measuredAtUtc < b.measuredAtUtc;
    });
    std::deque<TemperatureProbeHistoryPoint> kept;
    for (const auto &point : points) {
        if (!kept.empty() && point.measuredAtUtc <= kept.back().measuredAtUtc) {
            kept.back() = point;
        } else {
            kept.push_back(point);
        }
    }
    while (kept.size() > std::size_t(maxPointsPerChannel)) {
        kept.pop_front();
    }
    _points.insert(channelKey, std::move(kept));
}

std::vector<TemperatureProbeHistoryPoint> TemperatureProbeHistoryBuffer::seriesFor(const QString &channelKey) const
{
    const auto found = _points.constFind(channelKey);
    if (found == _points.cend()) {
        return {};
    }
    return {found->begin(), found->end()};
}

// The session id stays, so the buffer goes on accepting readings of the same session.
void TemperatureProbeHistoryBuffer::clear()
{
    _points.clear();
}
