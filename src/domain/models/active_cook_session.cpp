/*
 * Validates the fields of a cook session and converts its times to UTC, all at construction; the
 * accessors only read the result.
 */
#include "domain/models/active_cook_session.h"

#include "core/errors.h"

ActiveCookSession::ActiveCookSession(Fields fields)
    : _f(std::move(fields))
{
    // Three steps allow indexes 0 to 2; an empty list allows none, not even the default 0.
    if (_f.steps.isEmpty() || _f.currentStepIndex < 0 || _f.currentStepIndex >= _f.steps.size()) {
        throw ArgumentError(QStringLiteral("currentStepIndex"),
                            QStringLiteral("A cook session requires a valid current step."));
    }
    // The flag and the time must agree both ways: a time without the flag is rejected too.
    if (_f.persistProbeHistory != _f.probeHistoryEnabledAt.has_value()) {
        throw ArgumentError(QStringLiteral("probeHistoryEnabledAt"),
                            QStringLiteral("Probe-history persistence requires an explicit enable time."));
    }
    // 256 ids pass and 257 fail; an id may have 1 to 128 UTF-16 units.
    bool tipIdsValid = _f.dismissedCoachTipIds.size() <= maxDismissedCoachTipIds;
    for (const QString &id : std::as_const(_f.dismissedCoachTipIds)) {
        tipIdsValid = tipIdsValid && !id.isEmpty() && id.size() <= 128;
    }
    if (!tipIdsValid) {
        throw ArgumentError(QStringLiteral("dismissedCoachTipIds"),
                            QStringLiteral("Dismissed Coach tip IDs must be non-empty, bounded content IDs."));
    }
    _f.startedAt = _f.startedAt.toUTC();
    if (_f.probeHistoryEnabledAt) {
        _f.probeHistoryEnabledAt = _f.probeHistoryEnabledAt->toUTC();
    }
}
