/*
 * Validates probe readings, channels, device candidates and diagnostics as they are constructed,
 * then filters channels by session and classifies how old their readings are. Constructors throw
 * on the first broken rule, so an object that exists has passed its checks. The freshness policy
 * relies on this: reading times are already valid UTC, and only the caller's current time still
 * needs checking.
 */
#include "domain/models/temperature_probe.h"

#include "core/errors.h"
#include "domain/models/text_trim.h"

#include <cmath>

namespace {

// Text made only of white space counts as blank; the trimmed copy is discarded and the stored text
// stays as given.
bool isBlank(const QString &text)
{
    return trimEcmaScriptWhitespace(text).isEmpty();
}

// For rules that span several fields or a whole group, so the error carries a message but no
// argument name.
[[noreturn]] void fail(const char *message)
{
    throw ArgumentError(QString(), QString::fromLatin1(message));
}

} // namespace

// An invalid time is refused with the same message as one in another time specification.
void requireUtc(const QDateTime &time, const char *name)
{
    if (time.timeSpec() != Qt::UTC || !time.isValid()) {
        throw ArgumentError(QString::fromLatin1(name), QStringLiteral("must use UTC"));
    }
}

// The fields are moved into the member first, so every check reads the member and not the emptied
// parameter.
TemperatureProbeReading::TemperatureProbeReading(Fields fields)
    : _f(std::move(fields))
{
    for (const QString *text : {&_f.providerId, &_f.deviceId, &_f.channelId, &_f.sessionId, &_f.recipeId}) {
        if (isBlank(*text)) {
            fail("Probe identifiers must not be empty.");
        }
    }
    // The finite test is needed for NaN, which compares false against both bounds and would
    // otherwise pass. The bounds themselves, -50 and 350, are accepted.
    if (!std::isfinite(_f.celsius) || _f.celsius < minimumCelsius || _f.celsius > maximumCelsius) {
        throw RangeError(QStringLiteral("celsius"), QStringLiteral("must be between -50 and 350"));
    }
    const auto isUtc = [](const QDateTime &time) { return time.isValid() && time.timeSpec() == Qt::UTC; };
    if (!isUtc(_f.measuredAtUtc) || !isUtc(_f.receivedAtUtc)) {
        fail("Probe timestamps must use UTC.");
    }
    // Equal times are allowed, for a value received the instant it was measured.
    if (_f.receivedAtUtc < _f.measuredAtUtc) {
        fail("receivedAtUtc cannot precede measuredAtUtc.");
    }
}

TemperatureProbeChannelSnapshot::TemperatureProbeChannelSnapshot(Fields fields)
    : _f(std::move(fields))
{
    for (const QString *text :
         {&_f.providerId, &_f.providerName, &_f.deviceId, &_f.deviceName, &_f.channelId, &_f.channelName}) {
        if (isBlank(*text)) {
            fail("Probe channel labels and identifiers are required.");
        }
    }
    // The reading carries its own identifiers and kind; all four must match the channel, or a
    // value could be shown under the wrong probe.
    const TemperatureProbeReading &reading = _f.latestReading;
    if (reading.providerId() != _f.providerId || reading.deviceId() != _f.deviceId
        || reading.channelId() != _f.channelId || reading.kind() != _f.kind) {
        fail("Latest reading does not belong to this channel.");
    }
    // Built once, after the checks, from the identifiers exactly as stored.
    _key = channelKey(_f.providerId, _f.deviceId, _f.channelId);
}

QString TemperatureProbeChannelSnapshot::channelKey(const QString &providerId, const QString &deviceId,
                                                    const QString &channelId)
{
    return providerId + QLatin1String("::") + deviceId + QLatin1String("::") + channelId;
}

// Returns copies, so the result stays usable after the snapshot is gone; no match gives an empty
// vector.
std::vector<TemperatureProbeChannelSnapshot> TemperatureProbeSnapshot::forSession(const QString &sessionId) const
{
    std::vector<TemperatureProbeChannelSnapshot> result;
    for (const auto &channel : _channels) {
        if (channel.latestReading().sessionId() == sessionId) {
            result.push_back(channel);
        }
    }
    return result;
}

TemperatureProbeDeviceCandidate::TemperatureProbeDeviceCandidate(Fields fields)
    : _f(std::move(fields))
{
    for (const QString *text : {&_f.providerId, &_f.providerName, &_f.deviceId, &_f.deviceName}) {
        if (isBlank(*text)) {
            fail("Probe device labels and identifiers are required.");
        }
    }
    // Signal strength is optional; when present, both limits, -127 and 20, are accepted.
    if (_f.signalStrengthDbm
        && (*_f.signalStrengthDbm < minimumSignalStrengthDbm || *_f.signalStrengthDbm > maximumSignalStrengthDbm)) {
        throw RangeError(QStringLiteral("signalStrengthDbm"), QStringLiteral("must be between -127 and 20"));
    }
    if (_f.lastSeenAtUtc) {
        requireUtc(*_f.lastSeenAtUtc, "lastSeenAtUtc");
    }
    // Both identifiers or neither: a session without a recipe, or the reverse, is refused.
    if (_f.assignedSessionId.has_value() != _f.assignedRecipeId.has_value()) {
        fail("A probe assignment must contain both session and recipe identifiers.");
    }
    if ((_f.assignedSessionId && isBlank(*_f.assignedSessionId))
        || (_f.assignedRecipeId && isBlank(*_f.assignedRecipeId))) {
        fail("Probe assignment identifiers must not be empty.");
    }
}

QString TemperatureProbeDeviceCandidate::key() const
{
    return _f.providerId + QLatin1String("::") + _f.deviceId;
}

bool TemperatureProbeDeviceCandidate::isAssignedToSession(const QString &sessionId) const
{
    // An unassigned device holds no value, which equals no string, so the answer is false even for
    // an empty session id.
    return _f.assignedSessionId == sessionId;
}

TemperatureProbeDiscoveryDiagnostics::TemperatureProbeDiscoveryDiagnostics(Fields fields)
    : _f(std::move(fields))
{
    for (const QString *text :
         {&_f.adapterId, &_f.adapterName, &_f.adapterVersion, &_f.appVersion, &_f.platform, &_f.platformVersion}) {
        if (isBlank(*text)) {
            fail("Probe diagnostic labels are required.");
        }
    }
    if (_f.dataEventCount < 0) {
        throw RangeError(QStringLiteral("dataEventCount"), QStringLiteral("must be >= 0"));
    }
    if (_f.lastDataEventAtUtc) {
        requireUtc(*_f.lastDataEventAtUtc, "lastDataEventAtUtc");
    }
}

TemperatureProbeFreshness TemperatureProbeFreshnessPolicy::classify(const TemperatureProbeChannelSnapshot &channel,
                                                                    const QDateTime &nowUtc) const
{
    requireUtc(nowUtc, "nowUtc");
    // Only a non-manual channel can be lost, since a manual one has no link. Degraded still counts
    // as a link here, so its reading goes on to be judged by age.
    if (channel.transport() != TemperatureProbeTransport::Manual
        && channel.connectionState() != TemperatureProbeConnectionState::Connected
        && channel.connectionState() != TemperatureProbeConnectionState::Degraded) {
        return TemperatureProbeFreshness::Lost;
    }
    const TemperatureProbeReading &reading = channel.latestReading();
    const qint64 measuredAge = reading.measuredAtUtc().msecsTo(nowUtc);
    const qint64 receivedAge = reading.receivedAtUtc().msecsTo(nowUtc);
    // A reading dated after the current time has no meaningful age and is stale, not fresh.
    if (measuredAge < 0 || receivedAge < 0) {
        return TemperatureProbeFreshness::Stale;
    }
    // The older of the two ages decides: measured 40 s ago and received 10 s ago counts as 40 s,
    // which is Aging. The limits are inclusive, so exactly 30,000 ms is still Fresh.
    const qint64 age = std::max(measuredAge, receivedAge);
    if (age <= freshWithinMs) {
        return TemperatureProbeFreshness::Fresh;
    }
    if (age <= agingWithinMs) {
        return TemperatureProbeFreshness::Aging;
    }
    return TemperatureProbeFreshness::Stale;
}

bool TemperatureProbeFreshnessPolicy::mayBePresentedAsLive(const TemperatureProbeChannelSnapshot &channel,
                                                           const QDateTime &nowUtc) const
{
    const TemperatureProbeFreshness freshness = classify(channel, nowUtc);
    // The link is tested again because classification lets Degraded through, and such a channel
    // may be fresh yet must not appear live.
    return channel.transport() != TemperatureProbeTransport::Manual && freshness == TemperatureProbeFreshness::Fresh
        && channel.connectionState() == TemperatureProbeConnectionState::Connected;
}

bool TemperatureProbeFreshnessPolicy::isUsable(const TemperatureProbeChannelSnapshot &channel,
                                               const QDateTime &nowUtc) const
{
    // Manual channels are never presentable as live, so they are judged by age alone: one entered
    // 90 s ago is usable, while a Bluetooth reading that old is not.
    if (channel.transport() == TemperatureProbeTransport::Manual) {
        const TemperatureProbeFreshness freshness = classify(channel, nowUtc);
        return freshness == TemperatureProbeFreshness::Fresh || freshness == TemperatureProbeFreshness::Aging;
    }
    return mayBePresentedAsLive(channel, nowUtc);
}
