#pragma once

#include "core/failure.h"
#include "domain/models/active_cook_session.h"
#include "ui/cook/view_models/probe_heat_curves.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>
#include <vector>

class CookSessionRepository;
class TemperatureProbeHistoryRepository;

// The upkeep of the followed cook's heat curves: prepares them when the cook
// is read, takes the readings and stores each new point while the cook keeps
// its curve, and switches whether it does. Emits changed() after each change
// of its failure or of the switch in flight; never throws.
class ProbeHeatCurveKeeper : public QObject
{
    Q_OBJECT
public:
    ProbeHeatCurveKeeper(std::shared_ptr<TemperatureProbeHistoryRepository> history,
                         std::shared_ptr<CookSessionRepository> sessions, QObject *parent = nullptr);

    std::vector<TemperatureProbeHistoryPoint> seriesFor(const QString &channelKey) const;
    // The curve could not be read, stored or switched.
    std::optional<Failure> failure() const { return _failure; }
    bool isSwitching() const { return _switching; }

    // Prepares the curves of `cook` (none: no cook), seeded from the stored
    // ones when the cook keeps them.
    QCoro::Task<> load(std::optional<ActiveCookSession> cook);
    // Takes the readings of `cook`'s channels at `now`.
    void record(const ActiveCookSession &cook, const std::vector<TemperatureProbeChannelSnapshot> &channels,
                const QDateTime &now);
    // Switches whether the cook `sessionId` keeps its curve, then reads the
    // cook again; nothing while a switch runs.
    QCoro::Task<> setKept(QString sessionId, bool enabled);
    // The cook ended or was replaced: its curves go, and the failure.
    void clear();

Q_SIGNALS:
    void changed();
    // The cook as read again after its choice switched.
    void cookReread(const ActiveCookSession &cook);

private:
    std::shared_ptr<TemperatureProbeHistoryRepository> _history;
    std::shared_ptr<CookSessionRepository> _sessions;
    ProbeHeatCurves _curves;
    std::optional<Failure> _failure;
    bool _switching = false;
};
