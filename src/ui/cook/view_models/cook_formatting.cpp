/*
 * Turns cook values into display text and typed text into checked values. Durations are cut to
 * whole seconds and clamped before they are split into units. Typed temperatures go through one
 * parser, and the two entry checks differ in their range alone. Refused input comes back as an
 * empty optional or a flag, not as an exception.
 */
#include "ui/cook/view_models/cook_formatting.h"

#include "domain/models/text_trim.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

namespace t {
inline constexpr TrCount hours{{"%1 hour", "%1 óra"}, {"%1 hours", "%1 óra"}};
// The two count forms are alike because "min" has no separate plural here.
inline constexpr TrCount minutes{{"%1 min", "%1 perc"}, {"%1 min", "%1 perc"}};
inline constexpr TrCount seconds{{"%1 second", "%1 másodperc"}, {"%1 seconds", "%1 másodperc"}};

inline constexpr Tr signalUnknown{"Signal unknown", "Ismeretlen jelerősség"};
inline constexpr Tr signalStrong{"Strong signal", "Erős jel"};
inline constexpr Tr signalMedium{"Medium signal", "Közepes jel"};
inline constexpr Tr signalWeak{"Weak signal", "Gyenge jel"};

inline constexpr Tr batteryLow{"Low battery", "Merülő akkumulátor"};
inline constexpr Tr batteryCharging{"Charging", "Töltés alatt"};

inline constexpr Tr fresh{"Fresh", "Friss"};
inline constexpr Tr aging{"Delayed", "Késleltetett"};
inline constexpr Tr stale{"Stale", "Elavult"};
inline constexpr Tr lost{"Signal lost", "Jel elveszett"};
} // namespace t

constexpr qint64 dayInSeconds = 86'400;

qint64 wholeSeconds(std::chrono::milliseconds duration)
{
    // duration_cast cuts toward zero: 1999 ms gives 1 and -500 ms gives 0.
    return std::chrono::duration_cast<std::chrono::seconds>(duration).count();
}

std::optional<double> temperatureWithin(const QString &text, double minimum, double maximum)
{
    const std::optional<double> value = parseTemperatureText(text);
    // Both bounds are allowed values. Unreadable and out-of-range text give the same empty result,
    // so a caller can't tell them apart.
    if (!value || *value < minimum || *value > maximum) {
        return std::nullopt;
    }
    return value;
}

} // namespace

QString formatCookDuration(std::chrono::milliseconds duration)
{
    // Clamping first makes an overdue timer read 0:00 instead of showing negative parts. For 3725
    // s the split below gives h = 1, m = 2, s = 5, shown as 1:02:05.
    const qint64 seconds = std::clamp<qint64>(wholeSeconds(duration), 0, dayInSeconds);
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds % 3600) / 60;
    const qint64 s = seconds % 60;
    const QChar zero(u'0');
    if (h == 0) {
        return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, zero);
    }
    return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, zero).arg(s, 2, 10, zero);
}

QString formatCookTimerInterval(std::chrono::milliseconds duration, const AppLocalizations &texts)
{
    // The lower bound is 1 because 0 is divisible by 3600 and would come out as a count of zero
    // hours.
    const qint64 seconds = std::clamp<qint64>(wholeSeconds(duration), 1, dayInSeconds);
    // The largest unit that divides evenly wins: 7200 s is 2 hours, 5400 s is 90 min, and 90 s
    // stays 90 seconds.
    if (seconds % 3600 == 0) {
        return texts.counted(t::hours, seconds / 3600);
    }
    if (seconds % 60 == 0) {
        return texts.counted(t::minutes, seconds / 60);
    }
    return texts.counted(t::seconds, seconds);
}

std::optional<double> parseTemperatureText(const QString &text)
{
    static const QRegularExpression plainDecimal(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(-?(\d+\.?\d*|\.\d+))")));
    QString typed = trimEcmaScriptWhitespace(text);
    // "68,5" becomes "68.5", while "6,8.5" becomes "6.8.5" and fails the pattern for its second
    // point.
    typed.replace(u',', u'.');
    if (!plainDecimal.match(typed).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    // The C locale reads the point as the decimal separator whatever the device's language is.
    const double value = QLocale::c().toDouble(typed, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<double> checkProbeTargetEntry(const QString &text)
{
    return temperatureWithin(text, 0.0, 150.0);
}

std::optional<double> checkManualReadingEntry(const QString &text)
{
    return temperatureWithin(text, -50.0, 350.0);
}

QString probeTargetInitialText(std::optional<double> targetCelsius)
{
    // QString::number ignores the locale, so parseTemperatureText can read the text back.
    return targetCelsius ? QString::number(*targetCelsius, 'f', 1) : QString();
}

TimerDraftCheck checkTimerDraft(const QString &label, const QString &minutesText)
{
    // Digits alone are accepted, because toInt would also take a sign, as in "+5".
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
    TimerDraftCheck check;
    const QString trimmed = trimEcmaScriptWhitespace(label);
    check.labelRefused = trimmed.isEmpty();
    const QString minutesTyped = trimEcmaScriptWhitespace(minutesText);
    bool ok = digits.match(minutesTyped).hasMatch();
    // toInt clears ok on overflow, so a digit string too long for an int is refused rather than
    // wrapped.
    const int minutes = ok ? minutesTyped.toInt(&ok) : 0;
    check.minutesRefused = !ok || minutes < timerDialogMinMinutes || minutes > timerDialogMaxMinutes;
    // Both fields were checked before this point, so the dialog can mark two errors at once.
    if (!check.labelRefused && !check.minutesRefused) {
        check.draft = TimerDraft{trimmed, std::chrono::minutes(minutes)};
    }
    return check;
}

int timerDialogInitialMinutes(int minutes)
{
    return std::clamp(minutes, timerDialogMinMinutes, timerDialogMaxMinutes);
}

QString probeSignalLabel(std::optional<int> signalStrengthDbm, const AppLocalizations &texts)
{
    if (!signalStrengthDbm) {
        return texts.text(t::signalUnknown);
    }
    if (*signalStrengthDbm >= -60) {
        return texts.text(t::signalStrong);
    }
    return texts.text(*signalStrengthDbm < -75 ? t::signalWeak : t::signalMedium);
}

std::optional<QString> probeBatteryLabel(TemperatureProbeBatteryState state, const AppLocalizations &texts)
{
    switch (state) {
    case TemperatureProbeBatteryState::Low:
        return texts.text(t::batteryLow);
    case TemperatureProbeBatteryState::Charging:
        return texts.text(t::batteryCharging);
    case TemperatureProbeBatteryState::Unknown:
    // These states are listed rather than left to a default, so a compiler can warn when the enum
    // grows.
    case TemperatureProbeBatteryState::Okay:
        break;
    }
    return std::nullopt;
}

QString probeFreshnessLabel(TemperatureProbeFreshness freshness, const AppLocalizations &texts)
{
    switch (freshness) {
    case TemperatureProbeFreshness::Fresh:
        return texts.text(t::fresh);
    case TemperatureProbeFreshness::Aging:
        return texts.text(t::aging);
    case TemperatureProbeFreshness::Stale:
        return texts.text(t::stale);
    case TemperatureProbeFreshness::Lost:
        break;
    }
    return texts.text(t::lost);
}
