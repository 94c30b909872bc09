/*
 * Sits between the curves in memory and the two repositories: load() picks the cook and reads its
 * stored curves, record() passes readings into memory and writes out the channels whose curve
 * changed, and setKept() flips the cook's choice and hands on the reread cook by signal.
 * Repository failures end up in _failure instead of being thrown. load() belongs before record(),
 * since readings are dropped while no cook is followed.
 */
#include "ui/cook/view_models/probe_heat_curve_keeper.h"

#include "core/async.h"
#include "core/settle.h"
#include "data/repositories/cook_session_repository.h"
#include "data/repositories/temperature_probe_history_repository.h"

#include <QPointer>

namespace {

// Switches whether the cook `sessionId` keeps its heat curve, then reads the
// active cook again.
QCoro::Task<std::optional<ActiveCookSession>> keepHeatCurve(std::shared_ptr<TemperatureProbeHistoryRepository> history,
                                                            std::shared_ptr<CookSessionRepository> sessions,
                                                            bool enabled, QString sessionId)
{
    co_await history->setActivePersistence(enabled, sessionId);
    co_return co_await sessions->loadActiveSession();
}

} // namespace

ProbeHeatCurveKeeper::ProbeHeatCurveKeeper(std::shared_ptr<TemperatureProbeHistoryRepository> history,
                                           std::shared_ptr<CookSessionRepository> sessions, QObject *parent)
    : QObject(parent)
    , _history(std::move(history))
    , _sessions(std::move(sessions))
{
}

std::vector<TemperatureProbeHistoryPoint> ProbeHeatCurveKeeper::seriesFor(const QString &channelKey) const
{
    return _curves.seriesFor(channelKey);
}

QCoro::Task<> ProbeHeatCurveKeeper::load(std::optional<ActiveCookSession> cook)
{
    if (!cook) {
        _curves.follow(std::nullopt);
        co_return;
    }
    _curves.follow(cook->sessionId());
    _failure.reset();
    if (!cook->persistProbeHistory()) {
        co_return;
    }
    // The local pointer keeps the repository alive through the read, whatever happens to this
    // keeper meanwhile.
    const auto history = _history;
    auto loaded = co_await settle(this, history->loadActive(cook->sessionId()));
    if (loaded.gone()) {
        co_return;
    }
    if (loaded.failed()) {
        _failure = loaded.failure();
    } else {
        _curves.setStored(loaded.take());
    }
}

void ProbeHeatCurveKeeper::record(const ActiveCookSession &cook,
                                  const std::vector<TemperatureProbeChannelSnapshot> &channels, const QDateTime &now)
{
    for (const TemperatureProbeChannelSnapshot &channel : _curves.record(channels, now)) {
        if (cook.persistProbeHistory()) {
            // The write is not awaited, so its error may come back after the keeper is destroyed;
            // the QPointer is checked for that.
            QPointer<ProbeHeatCurveKeeper> self(this);
            detach(_history->record(channel, now, cook.sessionId()), [self](std::exception_ptr error) {
                if (self) {
                    self->_failure = failureOf(error);
                    Q_EMIT self->changed();
                }
            });
        }
    }
}

QCoro::Task<> ProbeHeatCurveKeeper::setKept(QString sessionId, bool enabled)
{
    if (_switching) {
        co_return;
    }
    _switching = true;
    _failure.reset();
    Q_EMIT changed();
    auto switched = co_await settle(this, keepHeatCurve(_history, _sessions, enabled, sessionId));
    if (switched.gone()) {
        co_return;
    }
    if (switched.failed()) {
        _failure = switched.failure();
    } else {
        const std::optional<ActiveCookSession> reread = switched.take();
        // By now another cook may be active, or none; only the cook that was switched is passed
        // on.
        if (reread && reread->sessionId() == sessionId) {
            Q_EMIT cookReread(*reread);
        }
        // Runs whichever cook was reread, so curves read under the earlier choice do not seed a
        // channel later.
        _curves.forgetStored();
    }
    // Reached after a failure too, so a failed switch can be tried again.
    _switching = false;
    Q_EMIT changed();
}

void ProbeHeatCurveKeeper::clear()
{
    _curves.clear();
    _failure.reset();
}
