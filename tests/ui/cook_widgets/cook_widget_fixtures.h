/*
 * Builds fixed sample values for the cook screen's widgets, from single channels, curves and
 * timers up to activeProbes(), which puts the smaller pieces together into a whole probe section.
 * Times are counted from the constant now() or from a moment the caller passes, and no clock is
 * read, so the same call gives the same values on each run. Readings and timers carry the one
 * shared sessionId and so belong to the same cook. The definitions are inline so that several
 * source files can include the header.
 */
#pragma once

#include "domain/models/cook_timer.h"
#include "domain/models/temperature_probe.h"
#include "domain/models/temperature_probe_attention_forecast.h"
#include "domain/models/temperature_probe_history.h"
#include "domain/models/temperature_probe_target.h"
#include "ui/cook/widgets/probe_section.h"

#include <QDateTime>

#include <cmath>
#include <vector>

// Small builders of the values the cook screen's widgets show.
namespace cookfixtures {

inline const QString sessionId = QStringLiteral("session-1");

inline QDateTime now()
{
    return QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
}

inline TemperatureProbeChannelSnapshot channel(TemperatureProbeTransport transport, TemperatureProbeReadingKind kind,
                                               double celsius, const QDateTime &measured,
                                               const QString &channelId = QStringLiteral("core"),
                                               TemperatureProbeBatteryState battery = TemperatureProbeBatteryState::Okay)
{
    // The transport alone decides the identity: provider, device, their names and the connection
    // state switch together, so a manual channel cannot end up with a connected probe's details.
    const bool manual = transport == TemperatureProbeTransport::Manual;
    const QString provider = manual ? QStringLiteral("pyrello-manual") : QStringLiteral("combustion");
    const QString device = manual ? QStringLiteral("manual") : QStringLiteral("probe-7");
    // The values are given by position and must keep the order of the fields. The reading repeats
    // the channel's own provider, device, channel id and kind, and uses `measured` for both of its
    // times.
    return TemperatureProbeChannelSnapshot({
        provider,
        manual ? QStringLiteral("Manual") : QStringLiteral("Combustion"),
        transport,
        device,
        manual ? QStringLiteral("Manual") : QStringLiteral("Predictive probe"),
        channelId,
        kind == TemperatureProbeReadingKind::Unknown ? QStringLiteral("Tip sensor") : QStringLiteral("Core"),
        kind,
        manual ? TemperatureProbeConnectionState::NotApplicable : TemperatureProbeConnectionState::Connected,
        battery,
        TemperatureProbeReading({provider, device, channelId, sessionId, QStringLiteral("recipe-1"), kind, celsius,
                                 measured, measured}),
    });
}

// `count` points a minute apart ending at `end`, rising slowly with a wobble.
inline std::vector<TemperatureProbeHistoryPoint> risingCurve(int count, const QDateTime &end, double from = 20.0,
                                                             double to = 64.0)
{
    std::vector<TemperatureProbeHistoryPoint> points;
    points.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // Runs from 0 at the first point to 1 at the last. A single point would divide zero by
        // zero, so it takes 1.0 and lies exactly at `to`.
        const double share = count == 1 ? 1.0 : double(i) / (count - 1);
        // The square root makes the curve steep at first and flatter later: a quarter of the way
        // from 20 to 64 it is already at 42, give or take the wobble of at most 0.4.
        points.push_back({from + (to - from) * std::sqrt(share) + 0.4 * std::sin(i / 3.0),
                          end.addSecs(-60LL * (count - 1 - i))});
    }
    return points;
}

inline CookTimer timer(const QString &id, const QString &label, int durationSeconds, const QDateTime &deadline,
                       int stepIndex = 0)
{
    // The second time is the deadline less the whole duration, so a 300-second timer due at 12:00
    // carries 11:55.
    return CookTimer({id, sessionId, label, std::chrono::seconds(durationSeconds), deadline,
                      deadline.addSecs(-durationSeconds), stepIndex});
}

inline TemperatureProbeAttentionForecast availableForecast(const QDateTime &at)
{
    // The window runs from 860 to 1300 seconds after `at`. Neither is a whole number of minutes,
    // so a text in minutes has to round.
    return TemperatureProbeAttentionForecast::available(at.addSecs(14 * 60 + 20), at.addSecs(21 * 60 + 40),
                                                        TemperatureProbeAttentionForecastConfidence::Medium, 12,
                                                        std::chrono::minutes(9) + std::chrono::seconds(40));
}

// A food core with a target of 68 °C at 64.0 (approaching), a forecast and a
// full day's curve; an ambient channel beside it.
inline ProbeSectionState activeProbes()
{
    const QDateTime at = now();
    ProbeSectionState state;
    state.now = at;
    state.acceptsManualReadings = true;
    state.alertStatus = TemperatureProbeAlertNotificationStatus::Ready;
    const TemperatureProbeChannelSnapshot core = channel(TemperatureProbeTransport::Bluetooth,
                                                         TemperatureProbeReadingKind::FoodCore, 64.0, at.addSecs(-4));
    const TemperatureProbeTarget target(core.key(), 68.0);
    // Freshness, target state and the 64.0 are written out and not computed, so they must be
    // changed together with the reading above. The curve ends at the reading's own time, 4 seconds
    // before now().
    state.channels.push_back(ProbeChannelState{
        core, TemperatureProbeFreshness::Fresh, true,
        TemperatureProbeTargetAssessment{target, TemperatureProbeTargetState::ApproachingTarget, 64.0},
        risingCurve(TemperatureProbeHistoryBuffer::maxPointsPerChannel, at.addSecs(-4)), availableForecast(at)});
    // Differs from the core in what a widget must tell apart: a reading 50 seconds old marked
    // Aging, a low battery, and neither target nor forecast. It needs its own channel id, as it
    // shares provider and device with the core.
    const TemperatureProbeChannelSnapshot ambient =
        channel(TemperatureProbeTransport::Bluetooth, TemperatureProbeReadingKind::Ambient, 121.5, at.addSecs(-50),
                QStringLiteral("ambient"), TemperatureProbeBatteryState::Low);
    state.channels.push_back(ProbeChannelState{ambient, TemperatureProbeFreshness::Aging, false, std::nullopt,
                                               risingCurve(90, at.addSecs(-50), 110.0, 122.0), std::nullopt});
    return state;
}

} // namespace cookfixtures
