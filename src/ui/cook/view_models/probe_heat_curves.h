#pragma once

#include "domain/models/temperature_probe.h"
#include "domain/models/temperature_probe_history.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

// The heat curves of the followed cook in memory, one per channel: each
// starts from the curve the cook stored for that channel (once) and takes
// the channel's readings as they come.
class ProbeHeatCurves
{
public:
    // Follows the cook `sessionId`, or none. The curves held for that cook
    // stay, another cook's go; the stored curves read before are forgotten.
    void follow(const std::optional<QString> &sessionId);
    // The curves the cook stored, each taken into its channel's curve at the
    // channel's next reading unless that curve was started already.
    void setStored(const std::vector<TemperatureProbeHistorySeries> &stored);
    // Whether the cook keeps its curves changed: nothing stored is taken in
    // any more.
    void forgetStored();
    // Takes the latest readings of `channels` at `now`: the channels whose
    // curve gained or changed a point, to be stored. None without a cook.
    std::vector<TemperatureProbeChannelSnapshot> record(const std::vector<TemperatureProbeChannelSnapshot> &channels,
                                                        const QDateTime &now);
    // The channel's points, oldest first.
    std::vector<TemperatureProbeHistoryPoint> seriesFor(const QString &channelKey) const;
    // The cook ended or was replaced: every curve goes.
    void clear();

private:
    std::optional<TemperatureProbeHistoryBuffer> _buffer;
    QHash<QString, TemperatureProbeHistorySeries> _stored; // by channel key hash
    QSet<QString> _startedKeys;                            // channel key hashes whose curve took the stored one
};
