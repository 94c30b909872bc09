/*
 * Shows one channel's attention forecast from a stored state. setState keeps the state and hands
 * over to retranslate, which works out visibility, tones, texts and the accessible name in one
 * pass; a language change runs the same pass again on the kept state. The constructor therefore
 * builds the widgets without any text. A click on the button goes out as reminderRequested without
 * a channel key, so the widget that owns the card has to know which channel is meant.
 */
#include "ui/cook/widgets/probe_attention_forecast_card.h"

#include "l10n/time_of_day.h"
#include "ui/cook/widgets/cook_pictograms.h"
#include "ui/cook/widgets/cook_widget_texts.h"
#include "ui/core/themes/theme_manager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace t = texts::cookWidgets;

namespace {

constexpr int markSide = 38;

// Picks the body text for a forecast without a window. retranslate calls it only when
// isAvailable() is false and has already hidden the card for AttentionAlreadyNeeded, so for that
// status the last text is a mere fallback. With no default label, a compiler that checks enum
// switches can report a status added later.
const Tr &bodyWithoutWindow(TemperatureProbeAttentionForecastStatus status)
{
    switch (status) {
    case TemperatureProbeAttentionForecastStatus::RequiresLiveProbe:
        return t::forecastRequiresLive;
    case TemperatureProbeAttentionForecastStatus::CollectingSamples:
        return t::forecastCollecting;
    case TemperatureProbeAttentionForecastStatus::UncertainTrend:
        return t::forecastUncertain;
    case TemperatureProbeAttentionForecastStatus::Available:
    case TemperatureProbeAttentionForecastStatus::AttentionAlreadyNeeded:
    case TemperatureProbeAttentionForecastStatus::BeyondForecastHorizon:
        break;
    }
    return t::forecastBeyond;
}

QString localTime(const QDateTime &utc)
{
    return time_of_day::format(utc);
}

// Sentences joined with ". " without doubling a full stop.
QString joinedSentences(const QStringList &parts)
{
    QStringList trimmed;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString part = parts[i];
        // Only a part with another after it loses its stop, because the separator brings one:
        // "A.", "B" and "C." become "A. B. C.". The last part keeps whatever ending it has.
        if (i + 1 < parts.size() && part.endsWith(u'.')) {
            part.chop(1);
        }
        trimmed.append(part);
    }
    return trimmed.join(QStringLiteral(". "));
}

} // namespace

ProbeAttentionForecastCard::ProbeAttentionForecastCard(QWidget *parent)
    : TintedPanel(CookTone::Tertiary, 0.11, 0.36, parent)
{
    setObjectName(QStringLiteral("cook-probe-attention-forecast"));
    const ThemeMetrics &m = appTheme().metrics;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(m.spaceM, m.spaceM, m.spaceM, m.spaceM);
    layout->setSpacing(m.spaceS);
    auto *row = new QHBoxLayout;
    row->setSpacing(m.spaceM);
    _mark = new ProbeAttentionMark(markSide, true, this);
    row->addWidget(_mark, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(m.spaceXs);
    _title = new ToneLabel(TextStyle::TitleSmall, CookTone::TertiaryText, this);
    _title->setBold(true);
    column->addWidget(_title);
    _body = cookText(TextStyle::BodyMedium, this);
    column->addWidget(_body);
    _evidence = new TabularLabel(TextStyle::BodySmall, this);
    _evidence->setObjectName(QStringLiteral("cook-probe-attention-confidence"));
    _evidence->setTone(CookTone::Variant);
    column->addWidget(_evidence);
    _disclaimer = cookText(TextStyle::BodySmall, this);
    setTextTone(_disclaimer, TextTone::Variant);
    column->addWidget(_disclaimer);
    row->addLayout(column, 1);
    layout->addLayout(row);
    _button = cookButton(QStringLiteral("cook-probe-attention-timer-draft"), QStringLiteral("tonal"), this);
    connect(_button, &QPushButton::clicked, this, &ProbeAttentionForecastCard::reminderRequested);
    layout->addWidget(_button, 0, Qt::AlignLeft);
    // Stays hidden until a setState brings a forecast to show, as the labels are still blank here.
    hide();
}

void ProbeAttentionForecastCard::setState(const ProbeForecastState &state)
{
    // Must come first: retranslate takes no argument and reads _state alone.
    _state = state;
    retranslate();
}

void ProbeAttentionForecastCard::retranslate()
{
    const std::optional<TemperatureProbeAttentionForecast> &forecast = _state.forecast;
    const bool shown =
        forecast && forecast->status() != TemperatureProbeAttentionForecastStatus::AttentionAlreadyNeeded;
    // The early return for a hidden card also guards the code below, which dereferences the
    // optional without asking again.
    setVisible(shown);
    if (!shown) {
        return;
    }
    const bool available = forecast->isAvailable();
    const CookTone accent = available ? CookTone::Tertiary : CookTone::Variant;
    setTint(accent, available ? 0.11 : 0.07, 0.36);
    _mark->setAvailable(available);
    _title->setTone(available ? CookTone::TertiaryText : CookTone::Variant);
    _title->setText(localized(t::forecastTitle));
    // Gathers the texts in reading order for the accessible name. The evidence line joins only in
    // the available branch, since the hidden label may still hold the text of an earlier forecast.
    QStringList spoken{_title->text()};
    if (available) {
        // Each further arg() fills the lowest numbered marker left in the text, so the order
        // counts: earliest time, latest time, minutes to the earliest, minutes to the latest.
        _body->setText(
            localized(t::forecastAvailable)
                .arg(localTime(*forecast->earliestAttentionAtUtc()), localTime(*forecast->latestAttentionAtUtc()))
                .arg(forecast->minutesUntilEarliest(_state.now))
                .arg(forecast->minutesUntilLatest(_state.now)));
        // Any confidence other than Medium is worded as low.
        const bool medium = forecast->confidence() == TemperatureProbeAttentionForecastConfidence::Medium;
        // duration_cast drops the rest, so a span of 7 min 50 s is given as 7 minutes.
        const qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(forecast->evidenceSpan()).count();
        _evidence->setText(localized(t::forecastEvidence)
                               .arg(localized(medium ? t::confidenceMedium : t::confidenceLow))
                               .arg(localizedCount(t::forecastSamples, forecast->sampleCount()),
                                    localizedCount(t::forecastMinutes, minutes)));
        spoken << _body->text() << _evidence->text();
    } else {
        _body->setText(localized(bodyWithoutWindow(forecast->status())));
        spoken << _body->text();
    }
    _evidence->setVisible(available);
    _disclaimer->setText(localized(t::forecastDisclaimer));
    spoken << _disclaimer->text();
    setAccessibleName(joinedSentences(spoken));
    _button->setText(localized(t::forecastButton));
    _button->setVisible(available);
    // The button can be visible yet disabled: a window is there, but the owner does not allow a
    // reminder at the moment.
    _button->setEnabled(_state.reminderEnabled);
}

void ProbeAttentionForecastCard::changeEvent(QEvent *event)
{
    // The kept state includes its `now`, so a language change translates the minute counts but
    // does not move them on.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    TintedPanel::changeEvent(event);
}
