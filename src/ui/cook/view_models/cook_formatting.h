#pragma once

#include "domain/models/temperature_probe.h"
#include "l10n/app_localizations.h"
#include "l10n/temperature_format.h" // formatCelsius

#include <QString>

#include <chrono>
#include <optional>

// The cook screen's formatting and entry checks, shared by its widgets and
// its view model. Texts come in the language of `texts` (the current one by
// default).

// A remaining time as "m:ss" below an hour and "h:mm:ss" from one on: whole
// seconds (truncated), clamped to 0 .. 24 h. 0:00, 1:05, 1:02:05, 24:00:00.
QString formatCookDuration(std::chrono::milliseconds duration);

// A timer's own length for its repeat button, its whole seconds clamped to
// 1 s .. 24 h: "1 hour" / "<H> hours" for whole hours, else "1 min" /
// "<M> min" for whole minutes, else "1 second" / "<S> seconds".
QString formatCookTimerInterval(std::chrono::milliseconds duration, const AppLocalizations &texts = l10n());

// A typed temperature: trimmed, every "," read as ".", then a plain decimal
// number (an optional minus, digits with at most one separator). Anything
// else, such as "6,8.5", "1e2", "-" or "", gives none.
std::optional<double> parseTemperatureText(const QString &text);

// The target dialog's check: a temperature from 0 to 150 °C inclusive.
std::optional<double> checkProbeTargetEntry(const QString &text);
// The manual reading dialog's check: a temperature from -50 to 350 °C inclusive.
std::optional<double> checkManualReadingEntry(const QString &text);
// The target dialog's starting text: the target with one decimal and a point
// (68 → "68.0", in every language), or empty.
QString probeTargetInitialText(std::optional<double> targetCelsius);

// What the add-timer dialog returns: the trimmed label and the duration.
struct TimerDraft
{
    QString label;
    std::chrono::seconds duration{0};

    bool operator==(const TimerDraft &other) const = default;
};

// The add-timer dialog's checks of both fields together.
struct TimerDraftCheck
{
    std::optional<TimerDraft> draft; // when both fields pass
    bool labelRefused = false;       // blank after trimming
    bool minutesRefused = false;     // not a whole number from 1 to 1440
};

inline constexpr int timerLabelMaxLength = 48;
inline constexpr int timerDialogMinMinutes = 1;
inline constexpr int timerDialogMaxMinutes = 1440;

TimerDraftCheck checkTimerDraft(const QString &label, const QString &minutesText);
// The minutes the dialog starts with: `minutes` clamped to 1 .. 1440.
int timerDialogInitialMinutes(int minutes);

// "Strong signal" from -60 dBm up, "Medium signal" from -75 to -61, "Weak
// signal" below -75, "Signal unknown" without a reading.
QString probeSignalLabel(std::optional<int> signalStrengthDbm, const AppLocalizations &texts = l10n());
// "Low battery", "Charging", or none for any other state.
std::optional<QString> probeBatteryLabel(TemperatureProbeBatteryState state, const AppLocalizations &texts = l10n());
// "Fresh", "Delayed", "Stale", "Signal lost".
QString probeFreshnessLabel(TemperatureProbeFreshness freshness, const AppLocalizations &texts = l10n());
