#pragma once

#include "domain/models/temperature_probe_attention_forecast.h"
#include "ui/cook/widgets/cook_widget_parts.h"

#include <QDateTime>

#include <optional>

class ProbeAttentionMark;
class QPushButton;

// What the attention forecast card shows.
struct ProbeForecastState
{
    std::optional<TemperatureProbeAttentionForecast> forecast; // none: the card hides
    QDateTime now;                                             // the view model's clock
    bool reminderEnabled = false;                              // no other cook action in flight
};

// One channel's estimated attention window: its pictogram, the title, the
// body for its status, for an available window the evidence line (tabular
// figures) and "Prepare manual reminder", and the disclaimer. Takes no space
// while attention is already needed. Assistive technology reads the panel as
// one label.
class ProbeAttentionForecastCard : public TintedPanel
{
    Q_OBJECT
public:
    explicit ProbeAttentionForecastCard(QWidget *parent = nullptr);

    void setState(const ProbeForecastState &state);

Q_SIGNALS:
    void reminderRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    ProbeForecastState _state;
    ProbeAttentionMark *_mark = nullptr;
    ToneLabel *_title = nullptr;
    QLabel *_body = nullptr;
    TabularLabel *_evidence = nullptr;
    QLabel *_disclaimer = nullptr;
    QPushButton *_button = nullptr;
};
