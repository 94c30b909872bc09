#pragma once

#include "ui/cook/view_models/cook_formatting.h"
#include "ui/cook/view_models/probe_monitor_snapshot.h"
#include "ui/cook/widgets/cook_dialogs.h"
#include "ui/cook/widgets/cook_widget_parts.h"
#include "ui/cook/widgets/probe_discovery_panel.h"
#include "ui/core/widgets/card_frame.h"
#include "ui/core/widgets/clickable_widget.h"

#include <QDateTime>
#include <QList>

#include <optional>
#include <vector>

class Divider;
class ProbeAttentionForecastCard;
class ProbeHistoryCard;
class QPushButton;
class QVBoxLayout;
class RecipeGuidanceMark;

// Everything the core-temperature card shows: the probe monitor's snapshot,
// and whether a cooking action is in flight.
struct ProbeSectionState : ProbeMonitorSnapshot
{
    bool isBusy = false;
};

// The manual core target of one food-core channel: the target, the state
// line in the state's colour, the note, the attention forecast card, the
// alert notice and error, and "Edit target" / "Clear target". Tinted by the
// state; announced while approaching or reached.
class ProbeTargetStatus : public TintedPanel
{
    Q_OBJECT
public:
    explicit ProbeTargetStatus(const QString &channelKey, QWidget *parent = nullptr);

    void setState(const ProbeChannelState &channel, const ProbeSectionState &section);

Q_SIGNALS:
    void editRequested();
    void clearRequested();
    void reminderRequested();

private:
    QString _key;
    std::optional<TemperatureProbeTargetState> _shownState;
    QLabel *_target = nullptr;
    ToneLabel *_state = nullptr;
    QLabel *_note = nullptr;
    ProbeAttentionForecastCard *_forecast = nullptr;
    QLabel *_notice = nullptr;
    ToneLabel *_alertError = nullptr;
    QPushButton *_edit = nullptr;
    QPushButton *_clear = nullptr;
};

// One probe channel: its temperature (tabular figures) and status, the
// source, battery and (manual channels) freshness lines, the session heat
// curve, and for a food core the target button or block. Updated in place.
class ProbeReadingTile : public TintedPanel
{
    Q_OBJECT
public:
    explicit ProbeReadingTile(const TemperatureProbeChannelSnapshot &channel, QWidget *parent = nullptr);

    const QString &channelKey() const { return _key; }
    void setState(const ProbeChannelState &channel, const ProbeSectionState &section);

Q_SIGNALS:
    void setTargetRequested(const QString &channelKey, std::optional<double> current);
    void clearTargetRequested(const QString &channelKey);
    void reminderRequested(const QString &channelKey);

private:
    QString _key;
    std::optional<double> _currentTarget;
    bool _wasLost = false;
    TabularLabel *_temperature = nullptr;
    ToneLabel *_status = nullptr;
    QLabel *_source = nullptr;
    ToneLabel *_battery = nullptr;
    ToneLabel *_freshness = nullptr;
    Divider *_historyDivider = nullptr;
    ProbeHistoryCard *_history = nullptr;
    Divider *_targetDivider = nullptr;
    QPushButton *_setTarget = nullptr;
    ProbeTargetStatus *_targetStatus = nullptr;
};

// An on/off switch drawn in the theme (primary track when on). It does not
// flip itself: a press asks through clicked(), and the owner sets it on or
// off from the stored value.
class CookSwitch : public ClickableWidget
{
    Q_OBJECT
public:
    explicit CookSwitch(QWidget *parent = nullptr);

    bool isOn() const { return _on; }
    void setOn(bool on);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _on = false;
};

// "Keep heat curve in the cook log": the switch, its line for the current
// value and, after a failed change, the error line.
class ProbeHistoryPersistenceControl : public QWidget
{
    Q_OBJECT
public:
    explicit ProbeHistoryPersistenceControl(QWidget *parent = nullptr);

    // `on`: the stored choice; `updating`: a change is in flight; `failed`:
    // the last change failed.
    void setState(bool on, bool updating, bool failed);

Q_SIGNALS:
    void persistenceToggled(bool on);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    bool _on = false;
    bool _failed = false;
    QLabel *_title = nullptr;
    QLabel *_line = nullptr;
    CookSwitch *_switch = nullptr;
    ToneLabel *_error = nullptr;
};

// The core-temperature card: header, one reading tile per channel (or the
// empty line), the discovery panel where discovery works, "Record manually",
// the probe error line and the note. Opens its own dialogs (target, manual
// reading, the forecast's add-timer dialog) and sends out what the person
// entered; a dialog's value goes out only while the card still exists.
class ProbeSection : public CardFrame
{
    Q_OBJECT
public:
    explicit ProbeSection(QWidget *parent = nullptr);

    void setState(const ProbeSectionState &state);

    ProbeDiscoveryPanel *discoveryPanel() const { return _discovery; }

    // The add-timer request of a channel's attention forecast (label, earliest
    // minutes, help text with the window), or none without an available one.
    static std::optional<AddTimerRequest> attentionTimerRequest(const TemperatureProbeAttentionForecast &forecast,
                                                                const QDateTime &now);

Q_SIGNALS:
    void manualReadingEntered(double celsius);
    void targetEntered(const QString &channelKey, double celsius);
    void targetCleared(const QString &channelKey);
    void timerDrafted(const TimerDraft &draft);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void askTarget(const QString &channelKey, std::optional<double> current);
    void askManualReading();
    void askAttentionTimer(const QString &channelKey);

    ProbeSectionState _state;
    QLabel *_title = nullptr;
    QLabel *_line = nullptr;
    RecipeGuidanceMark *_mark = nullptr;
    QLabel *_empty = nullptr;
    QVBoxLayout *_tiles = nullptr;
    QList<ProbeReadingTile *> _tileWidgets;
    ProbeDiscoveryPanel *_discovery = nullptr;
    QPushButton *_manual = nullptr;
    ToneLabel *_error = nullptr;
    QLabel *_note = nullptr;
};
