#pragma once

#include "domain/models/temperature_probe.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <deque>
#include <vector>

// One point of a heat curve.
struct TemperatureProbeHistoryPoint
{
    double celsius = 0.0;
    QDateTime measuredAtUtc;

    bool operator==(const TemperatureProbeHistoryPoint &other) const = default;
};

// One stored heat curve, named by the hash of its channel key.
class TemperatureProbeHistorySeries
{
public:
    // ArgumentError "A persisted probe series requires safe metadata." when the
    // hash is not 64 characters long or the provider is blank.
    TemperatureProbeHistorySeries(QString channelKeyHash, QString providerId, TemperatureProbeReadingKind kind,
                                  std::vector<TemperatureProbeHistoryPoint> points);

    const QString &channelKeyHash() const { return _channelKeyHash; }
    const QString &providerId() const { return _providerId; }
    TemperatureProbeReadingKind kind() const { return _kind; }
    const std::vector<TemperatureProbeHistoryPoint> &points() const { return _points; } // oldest first

    bool operator==(const TemperatureProbeHistorySeries &other) const = default;

private:
    QString _channelKeyHash;
    QString _providerId;
    TemperatureProbeReadingKind _kind;
    std::vector<TemperatureProbeHistoryPoint> _points;
};

// The running cook's heat curve in memory: per channel key at most one point
// per minute (the latest reading of that minute) and at most 1440 points.
class TemperatureProbeHistoryBuffer
{
public:
    static constexpr int maxPointsPerChannel = 1440;
    static constexpr qint64 bucketWidthMs = 60'000;

    // ArgumentError "sessionId" when blank.
    explicit TemperatureProbeHistoryBuffer(QString sessionId, TemperatureProbeFreshnessPolicy freshness = {});

    const QString &sessionId() const { return _sessionId; }

    // Takes the channel's latest reading when it belongs to this session, is
    // usable at `now` and is newer than the channel's last point. True when a
    // point was added or the last point of the same minute replaced.
    bool record(const TemperatureProbeChannelSnapshot &channel, const QDateTime &now);

    // Replaces the key's curve with `points` (any order): sorted by time, a point
    // not after the last kept one replaces it, the newest 1440 remain.
    void seed(const QString &channelKey, std::vector<TemperatureProbeHistoryPoint> points);

    // A copy of the key's points, oldest first; empty for an unknown key.
    std::vector<TemperatureProbeHistoryPoint> seriesFor(const QString &channelKey) const;

    void clear();

    static qint64 minuteOf(const QDateTime &time) { return time.toMSecsSinceEpoch() / bucketWidthMs; }

private:
    QString _sessionId;
    TemperatureProbeFreshnessPolicy _freshness;
    QHash<QString, std::deque<TemperatureProbeHistoryPoint>> _points;
};
