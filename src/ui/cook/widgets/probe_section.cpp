/*
 * Lays out the probe part of the cook screen: a tile per channel, then discovery, manual entry and
 * the error line. State flows down: ProbeSection::setState hands each channel to its
 * ProbeReadingTile, which hands it to ProbeTargetStatus and from there to the forecast card.
 * Requests flow up as signals; the tile adds its channel key, and ProbeSection opens a dialog
 * where an answer is needed and emits the result. A click changes no shown value by itself, so new
 * values appear with the next setState. Announcements are made on changes, which the widgets
 * detect by remembering what they showed last.
 */
#include "ui/cook/widgets/probe_section.h"

#include "l10n/temperature_format.h"
#include "ui/cook/widgets/cook_widget_texts.h"
#include "ui/cook/widgets/probe_attention_forecast_card.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/divider.h"
#include "ui/core/widgets/probe_history_chart.h"
#include "ui/core/widgets/recipe_guidance_mark.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace t = texts::cookWidgets;
using TargetState = TemperatureProbeTargetState;

namespace {

constexpr int headerMarkSize = 48;

// Stale and Lost share the error tone, which is also the fallback for a value outside the enum.
CookTone freshnessTone(TemperatureProbeFreshness freshness)
{
    switch (freshness) {
    case TemperatureProbeFreshness::Fresh:
        return CookTone::Primary;
    case TemperatureProbeFreshness::Aging:
        return CookTone::Tertiary;
    case TemperatureProbeFreshness::Stale:
    case TemperatureProbeFreshness::Lost:
        break;
    }
    return CookTone::Error;
}

// Unavailable gets the neutral tone, as there is no progress towards the target to colour.
CookTone targetTone(TargetState state)
{
    switch (state) {
    case TargetState::BelowTarget:
        return CookTone::Primary;
    case TargetState::ApproachingTarget:
        return CookTone::Tertiary;
    case TargetState::Reached:
        return CookTone::Secondary;
    case TargetState::Unavailable:
        break;
    }
    return CookTone::Variant;
}

// Returns nothing both when there is no status and when notifications were not requested; the
// caller hides the line in either case.
std::optional<QString> alertNotice(std::optional<TemperatureProbeAlertNotificationStatus> status)
{
    if (!status) {
        return std::nullopt;
    }
    switch (*status) {
    case TemperatureProbeAlertNotificationStatus::Unsupported:
        return localized(t::alertUnsupported);
    case TemperatureProbeAlertNotificationStatus::Ready:
        return localized(t::alertReady);
    case TemperatureProbeAlertNotificationStatus::Denied:
        return localized(t::alertDenied);
    case TemperatureProbeAlertNotificationStatus::Failed:
        return localized(t::alertFailed);
    case TemperatureProbeAlertNotificationStatus::NotRequested:
        break;
    }
    return std::nullopt;
}

bool isManual(const TemperatureProbeChannelSnapshot &channel)
{
    return channel.transport() == TemperatureProbeTransport::Manual;
}

// Builds the object name from provider, device and channel ids, so ids p, d and c give
// "cook-probe-p-d-c". Tiles are matched to channels by channel.key(), not by this name.
QString tileKey(const TemperatureProbeChannelSnapshot &channel)
{
    return QStringLiteral("cook-probe-") + channel.providerId() + u'-' + channel.deviceId() + u'-'
                          + channel.channelId();
}

// Tells whether the present tiles can be reused. Order counts as well as content, because
// ProbeSection pairs tiles and channels by index: keys A, B against tiles B, A give false.
bool sameChannels(const std::vector<ProbeChannelState> &channels, const QList<ProbeReadingTile *> &tiles)
{
    if (qsizetype(channels.size()) != tiles.size()) {
        return false;
    }
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        if (channels[size_t(i)].channel.key() != tiles[i]->channelKey()) {
            return false;
        }
    }
    return true;
}

} // namespace

// Builds the widgets for one channel's target with fixed object names but no texts; those come
// with setState. The forecast card's reminder signal is passed straight on, still without a key,
// and ProbeReadingTile adds it.
ProbeTargetStatus::ProbeTargetStatus(const QString &channelKey, QWidget *parent)
    : TintedPanel(CookTone::Variant, 0.10, 0.46, parent)
    , _key(channelKey)
{
    setObjectName(QStringLiteral("cook-probe-target-") + channelKey);
    const ThemeMetrics &m = appTheme().metrics;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(m.spaceM, m.spaceM, m.spaceM, m.spaceM);
    layout->setSpacing(m.spaceS);
    _target = cookText(TextStyle::TitleMedium, this);
    layout->addWidget(_target);
    _state = new ToneLabel(TextStyle::TitleMedium, CookTone::Variant, this);
    _state->setObjectName(QStringLiteral("cook-probe-target-state-") + channelKey);
    _state->setBold(true);
    layout->addWidget(_state);
    _note = cookText(TextStyle::BodySmall, this);
    setTextTone(_note, TextTone::Variant);
    layout->addWidget(_note);
    _forecast = new ProbeAttentionForecastCard(this);
    connect(_forecast, &ProbeAttentionForecastCard::reminderRequested, this, &ProbeTargetStatus::reminderRequested);
    layout->addWidget(_forecast);
    _notice = cookText(TextStyle::BodySmall, this);
    _notice->setObjectName(QStringLiteral("cook-probe-target-notification-status"));
    layout->addWidget(_notice);
    _alertError = new ToneLabel(TextStyle::BodySmall, CookTone::Error, this);
    _alertError->setObjectName(QStringLiteral("cook-probe-target-alert-error"));
    layout->addWidget(_alertError);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(m.spaceS);
    _edit = cookButton(QStringLiteral("cook-probe-target-edit-") + channelKey, QStringLiteral("outlined"), this);
    _clear = cookButton(QStringLiteral("cook-probe-target-clear-") + channelKey, QStringLiteral("text"), this);
    connect(_edit, &QPushButton::clicked, this, &ProbeTargetStatus::editRequested);
    connect(_clear, &QPushButton::clicked, this, &ProbeTargetStatus::clearRequested);
    buttons->addWidget(_edit);
    buttons->addWidget(_clear);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

// Fills the panel from the channel's assessment and passes the forecast down to the card. The
// section supplies what is shared by the channels: the clock, the busy flags and the alert
// results.
void ProbeTargetStatus::setState(const ProbeChannelState &channel, const ProbeSectionState &section)
{
    // The assessment must be present, as it is dereferenced unchecked. ProbeReadingTile::setState
    // calls this only after testing for it.
    const TemperatureProbeTargetAssessment &assessment = *channel.assessment;
    const double target = assessment.target.targetCelsius();
    // Clamped at zero so that a reading above the target never gives a negative rest: target 63
    // and current 58.5 leave 4.5, while current 65 leaves 0 instead of -2.
    const QString remaining = formatCelsius(std::max(0.0, target - assessment.currentCelsius));
    _target->setText(localized(t::targetLine).arg(formatCelsius(target)));
    const CookTone tone = targetTone(assessment.state);
    setTint(tone, 0.10, 0.46);
    _state->setTone(tone);
    switch (assessment.state) {
    case TargetState::Unavailable:
        _state->setText(localized(t::stateUnavailable));
        break;
    case TargetState::BelowTarget:
        _state->setText(localized(t::stateBelow).arg(remaining));
        break;
    case TargetState::ApproachingTarget:
        _state->setText(localized(t::stateApproaching).arg(remaining));
        break;
    case TargetState::Reached:
        _state->setText(localized(t::stateReached));
        break;
    }
    _note->setText(localized(t::targetNote));
    // The reminder needs both an idle section and an Available forecast. The test for a present
    // forecast has to stand before the status is read.
    _forecast->setState(
        ProbeForecastState{channel.forecast, section.now,
                           !section.isBusy && channel.forecast
                               && channel.forecast->status() == TemperatureProbeAttentionForecastStatus::Available});
    const std::optional<QString> notice = alertNotice(section.alertStatus);
    // Visibility follows the optional; the text is blanked as well, so an old notice does not
    // linger in the hidden label.
    _notice->setVisible(notice.has_value());
    _notice->setText(notice.value_or(QString()));
    _alertError->setVisible(section.probeAlertFailure.has_value());
    _alertError->setText(localized(t::alertFailed));
    _edit->setText(localized(t::editTarget));
    _clear->setText(localized(t::clearTarget));
    _edit->setEnabled(!section.isUpdatingProbeTarget);
    _clear->setEnabled(!section.isUpdatingProbeTarget);
    // Built from the labels' own texts, so it has to follow the lines that set them, and it has to
    // come before announce(), which is given this panel.
    setAccessibleName(_target->text() + QStringLiteral(". ") + _state->text());
    // Announces only on entering ApproachingTarget or Reached, or on moving from one to the other.
    // Updates that stay in the same state are silent, or each new reading would repeat the
    // message.
    const bool urgent = assessment.state == TargetState::ApproachingTarget || assessment.state == TargetState::Reached;
    if (urgent && _shownState != assessment.state) {
        announce(this);
    }
    // Stored for the calm states too, so that falling back to BelowTarget and approaching again is
    // announced anew.
    _shownState = assessment.state;
}

// Builds all parts a tile may need, whatever the channel; setState then shows or hides the
// history, the target and the battery line. Only the key and the object names are taken from the
// channel here, and they stay fixed for the life of the tile, which is why ProbeSection makes new
// tiles when the keys change.
ProbeReadingTile::ProbeReadingTile(const TemperatureProbeChannelSnapshot &channel, QWidget *parent)
    : TintedPanel(CookTone::Variant, 0.0, 0.3, parent)
    , _key(channel.key())
{
    setObjectName(tileKey(channel));
    setSolid(false);
    const ThemeMetrics &m = appTheme().metrics;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(m.spaceL, m.spaceL, m.spaceL, m.spaceL);
    layout->setSpacing(m.spaceS);
    auto *reading = new QHBoxLayout;
    reading->setSpacing(m.spaceL);
    _temperature = new TabularLabel(TextStyle::DisplaySmall, this);
    _temperature->setObjectName(QStringLiteral("cook-probe-temperature"));
    _temperature->setBold(true);
    reading->addWidget(_temperature, 0, Qt::AlignVCenter);
    _status = new ToneLabel(TextStyle::TitleMedium, CookTone::Primary, this);
    _status->setObjectName(QStringLiteral("cook-probe-status"));
    _status->setBold(true);
    reading->addWidget(_status, 1, Qt::AlignVCenter);
    layout->addLayout(reading);
    _source = cookText(TextStyle::BodyMedium, this);
    setTextTone(_source, TextTone::Variant);
    layout->addWidget(_source);
    _battery = new ToneLabel(TextStyle::BodyMedium, CookTone::Error, this);
    layout->addWidget(_battery);
    _freshness = new ToneLabel(TextStyle::BodyMedium, CookTone::Primary, this);
    layout->addWidget(_freshness);

    _historyDivider = new Divider(Qt::Horizontal, this);
    layout->addWidget(_historyDivider);
    _history = new ProbeHistoryCard(QStringLiteral("cook-probe-history"), this);
    _history->setObjectName(QStringLiteral("cook-probe-history-") + _key);
    layout->addWidget(_history);

    _targetDivider = new Divider(Qt::Horizontal, this);
    layout->addWidget(_targetDivider);
    _setTarget = cookButton(QStringLiteral("cook-probe-target-set-") + _key, QStringLiteral("tonal"), this);
    // A first target has no value to start from, so the signal carries nullopt; the edit button
    // below sends the current one.
    connect(_setTarget, &QPushButton::clicked, this, [this] { Q_EMIT setTargetRequested(_key, std::nullopt); });
    layout->addWidget(_setTarget, 0, Qt::AlignLeft);
    _targetStatus = new ProbeTargetStatus(_key, this);
    // _currentTarget is read at the time of the click, because the lambda captures the tile and
    // not the value. The dialog thus starts from the target of the latest setState.
    connect(_targetStatus, &ProbeTargetStatus::editRequested, this,
            [this] { Q_EMIT setTargetRequested(_key, _currentTarget); });
    connect(_targetStatus, &ProbeTargetStatus::clearRequested, this, [this] { Q_EMIT clearTargetRequested(_key); });
    connect(_targetStatus, &ProbeTargetStatus::reminderRequested, this, [this] { Q_EMIT reminderRequested(_key); });
    layout->addWidget(_targetStatus);
}

// Refreshes the tile from one channel's state. It can be run again with the same state without a
// second announcement, and ProbeSection relies on that when the language changes.
void ProbeReadingTile::setState(const ProbeChannelState &state, const ProbeSectionState &section)
{
    const TemperatureProbeChannelSnapshot &channel = state.channel;
    const bool manual = isManual(channel);
    const QString freshness = probeFreshnessLabel(state.freshness);
    const CookTone tone = freshnessTone(state.freshness);
    const QString temperature = formatCelsius(channel.latestReading().celsius());
    _temperature->setText(localized(t::temperature).arg(temperature));
    // Manual entry wins over live, and live over the plain freshness label. A manual reading is
    // thus never called live, even if mayPresentAsLive is set.
    QString status = freshness;
    if (manual) {
        status = localized(t::manualObservation);
    } else if (state.mayPresentAsLive) {
        status = localized(t::liveStatus);
    }
    _status->setText(status);
    // The tone follows freshness in every case, so a manual or live status still changes colour as
    // the reading ages.
    _status->setTone(tone);
    if (manual) {
        _source->setText(localized(t::manualObservation));
    } else {
        // Kinds other than food core and ambient fall back to the channel's own name.
        const QString kind = channel.kind() == TemperatureProbeReadingKind::FoodCore  ? localized(t::kindFoodCore)
                             : channel.kind() == TemperatureProbeReadingKind::Ambient ? localized(t::kindAmbient)
                                                                                      : channel.channelName();
        _source->setText(channel.providerName() + QStringLiteral(" · ") + kind);
    }
    const std::optional<QString> battery = probeBatteryLabel(channel.batteryState());
    _battery->setVisible(battery.has_value());
    _battery->setText(battery.value_or(QString()));
    _battery->setTone(channel.batteryState() == TemperatureProbeBatteryState::Low ? CookTone::Error : CookTone::Normal);
    // For a manual reading the status label is taken by "manual observation", so its freshness
    // gets a line of its own. Other channels hide it.
    _freshness->setVisible(manual);
    _freshness->setText(freshness);
    _freshness->setTone(tone);

    // The divider is switched together with the card, or a line would be left standing with
    // nothing below it.
    const bool hasHistory = !state.history.empty();
    _historyDivider->setVisible(hasHistory);
    _history->setVisible(hasHistory);
    // Cleared first, so that removing a target also takes it off the chart and out of the next
    // edit request.
    _currentTarget.reset();
    if (state.assessment) {
        _currentTarget = state.assessment->target.targetCelsius();
    }
    // The chart is fed only while there is history; a hidden card keeps its old points until then.
    // The footnote tells whether the curve is kept or only held in memory.
    if (hasHistory) {
        _history->setPoints(state.history);
        _history->setTarget(_currentTarget);
        _history->setTitle(localized(t::heatCurveTitle));
        _history->setFootnote(localized(section.historyKept ? t::footnoteKept : t::footnoteMemory));
    }

    // Targets are offered for food core channels alone. There the set button and the status panel
    // exclude each other: the button shows without an assessment, the panel with one. Other kinds
    // show neither.
    const bool foodCore = channel.kind() == TemperatureProbeReadingKind::FoodCore;
    _targetDivider->setVisible(foodCore);
    _setTarget->setVisible(foodCore && !state.assessment);
    _setTarget->setText(localized(t::setTarget));
    _setTarget->setEnabled(!section.isUpdatingProbeTarget);
    _targetStatus->setVisible(foodCore && state.assessment.has_value());
    // This test provides the assessment that ProbeTargetStatus::setState dereferences.
    if (foodCore && state.assessment) {
        _targetStatus->setState(state, section);
    }

    setAccessibleName(localized(t::tileLabel).arg(temperature, status));
    const bool lost = state.freshness == TemperatureProbeFreshness::Lost;
    // Announced once when the channel becomes lost, not on each update while it stays so. A
    // channel that recovers and is lost again is announced again. The accessible name is set
    // above, before the call.
    if (lost && !_wasLost) {
        announce(this);
    }
    _wasLost = lost;
}

// Takes the check box role for assistive technology, as it is painted by hand and would otherwise
// not be known as a control with two positions. Strong focus lets it be reached by Tab as well as
// by click.
CookSwitch::CookSwitch(QWidget *parent)
    : ClickableWidget(parent)
{
    setAccessibleRole(QAccessible::CheckBox);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Sets the shown position without emitting anything, so the owner can call it from its own
// setState without starting a loop. It repaints only on a real change.
void CookSwitch::setOn(bool on)
{
    if (on != _on) {
        _on = on;
        update();
    }
}

QSize CookSwitch::sizeHint() const
{
    return QSize(52, 32);
}

// Paints track, thumb, state layer and focus ring in that order, each over the one before.
void CookSwitch::paintEvent(QPaintEvent *)
{
    const ColorScheme &c = appTheme().colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal opacity = isEnabled() ? 1.0 : appTheme().metrics.disabledContentOpacity;
    // Applies to all that follows, so a disabled switch fades as a whole.
    painter.setOpacity(opacity);
    // The inset of one pixel leaves room for the outer half of the 2 px outline, which is drawn
    // centred on the path. At 52 x 32 the track is 50 x 30, and half its height, 15, makes the
    // ends round.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(track, track.height() / 2, track.height() / 2);
    painter.setPen(_on ? QPen(Qt::NoPen) : QPen(c.outline, 2));
    painter.setBrush(_on ? c.primary : c.surfaceContainerHighest);
    painter.drawPath(shape);
    // The thumb is larger when on: with a track height of 30 its diameter is 22 on and 16 off.
    const qreal thumb = _on ? track.height() - 8 : track.height() - 14;
    // Centres the thumb in the rounded end of the track. For a 52 px wide switch that is x = 36
    // when on (51 - 15) and x = 16 when off (1 + 15).
    const qreal cx = _on ? track.right() - track.height() / 2 : track.left() + track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(_on ? c.onPrimary : c.outline);
    painter.drawEllipse(QPointF(cx, track.center().y()), thumb / 2, thumb / 2);
    // The layer is centred on the thumb and reaches 2 px past half the track height, a radius of
    // 17 at the default size. It is skipped at zero opacity, when there is nothing to draw.
    if (const qreal layer = stateLayerOpacity(); layer > 0) {
        painter.setBrush(withOpacity(_on ? c.primary : c.onSurface, layer));
        painter.drawEllipse(QPointF(cx, track.center().y()), track.height() / 2 + 2, track.height() / 2 + 2);
    }
    paintFocusRing(painter, shape, _on ? c.primary : c.surfaceContainerHighest);
}

// Pairs the switch with a title, a line that explains the present setting and an error line. The
// error starts hidden and appears when setState reports a failure.
ProbeHistoryPersistenceControl::ProbeHistoryPersistenceControl(QWidget *parent)
    : QWidget(parent)
{
    const ThemeMetrics &m = appTheme().metrics;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m.spaceXs);
    auto *row = new QHBoxLayout;
    row->setSpacing(m.spaceL);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    _title = cookText(TextStyle::TitleMedium, this);
    texts->addWidget(_title);
    _line = cookText(TextStyle::BodyMedium, this);
    setTextTone(_line, TextTone::Variant);
    texts->addWidget(_line);
    row->addLayout(texts, 1);
    _switch = new CookSwitch(this);
    _switch->setObjectName(QStringLiteral("cook-probe-history-persistence"));
    // Sends the wanted value, the opposite of the present one, and leaves the switch where it is.
    // It moves only when the owner confirms through setState, so a save that fails leaves the old
    // position showing.
    connect(_switch, &CookSwitch::clicked, this, [this] { Q_EMIT persistenceToggled(!_on); });
    row->addWidget(_switch, 0, Qt::AlignVCenter);
    layout->addLayout(row);
    _error = new ToneLabel(TextStyle::BodyMedium, CookTone::Error, this);
    _error->setObjectName(QStringLiteral("cook-probe-history-save-error"));
    _error->hide();
    layout->addWidget(_error);
    retranslate();
}

void ProbeHistoryPersistenceControl::setState(bool on, bool updating, bool failed)
{
    // Must be read before _failed is overwritten. It is true only on the step from no failure to
    // failure, so a failure that lasts over several updates is announced once.
    const bool newlyFailed = failed && !_failed;
    _on = on;
    _failed = failed;
    _switch->setOn(on);
    _switch->setEnabled(!updating);
    _error->setVisible(failed);
    // The explaining line depends on _on, so the texts are refreshed on each state and not just on
    // a language change. It also gives the error its text before it is announced.
    retranslate();
    if (newlyFailed) {
        announce(_error);
    }
}

void ProbeHistoryPersistenceControl::retranslate()
{
    _title->setText(localized(t::switchTitle));
    _line->setText(localized(_on ? t::switchOn : t::switchOff));
    _switch->setAccessibleName(_title->text());
    _error->setText(localized(t::switchError));
}

void ProbeHistoryPersistenceControl::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

// Builds the frame in its final order and leaves _tiles empty; setState fills it. Discovery and
// error line start hidden, since both depend on a state that has not come yet.
ProbeSection::ProbeSection(QWidget *parent)
    : CardFrame(Variant::Outlined, parent)
{
    setObjectName(QStringLiteral("cook-probe-section"));
    const ThemeMetrics &m = appTheme().metrics;
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(m.spaceM);
    auto *header = new QHBoxLayout;
    header->setSpacing(m.spaceM);
    _mark = new RecipeGuidanceMark(RecipeEquipmentIcon::Thermometer, std::nullopt, localized(t::coreTemperature),
                                   headerMarkSize, this);
    header->addWidget(_mark, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(m.spaceXs);
    _title = cookText(TextStyle::TitleLarge, this);
    titles->addWidget(_title);
    _line = cookText(TextStyle::BodyMedium, this);
    setTextTone(_line, TextTone::Variant);
    titles->addWidget(_line);
    header->addLayout(titles, 1);
    layout->addLayout(header);

    _empty = cookText(TextStyle::BodyLarge, this);
    _empty->setObjectName(QStringLiteral("cook-probe-empty"));
    layout->addWidget(_empty);
    _tiles = new QVBoxLayout;
    _tiles->setSpacing(m.spaceM);
    layout->addLayout(_tiles);
    _discovery = new ProbeDiscoveryPanel(this);
    _discovery->hide();
    layout->addWidget(_discovery);
    _manual = cookButton(QStringLiteral("cook-probe-manual-add"), QStringLiteral("tonal"), this);
    connect(_manual, &QPushButton::clicked, this, &ProbeSection::askManualReading);
    layout->addWidget(_manual, 0, Qt::AlignLeft);
    _error = new ToneLabel(TextStyle::BodyMedium, CookTone::Error, this);
    _error->setObjectName(QStringLiteral("cook-probe-error"));
    _error->hide();
    layout->addWidget(_error);
    _note = cookText(TextStyle::BodySmall, this);
    setTextTone(_note, TextTone::Variant);
    layout->addWidget(_note);
    retranslate();
}

// Stores the state, makes the tiles match its channels and passes it down. The order matters:
// tiles are matched first, because the loop after that pairs them with the channels by index.
void ProbeSection::setState(const ProbeSectionState &state)
{
    // Compared with the old state, so it has to stand before the assignment below.
    const bool newError = state.probeFailure && !_state.probeFailure;
    _state = state;
    // Tiles are kept as long as keys and order stay the same, since they remember what was last
    // announced; building them anew on each update would lose that. Any channel added, removed or
    // moved replaces all the tiles.
    if (!sameChannels(state.channels, _tileWidgets)) {
        qDeleteAll(_tileWidgets);
        _tileWidgets.clear();
        for (const ProbeChannelState &channel : state.channels) {
            auto *tile = new ProbeReadingTile(channel.channel, this);
            // Target and reminder need a dialog and go to the ask methods; clearing needs none and
            // is passed straight on as targetCleared.
            connect(tile, &ProbeReadingTile::setTargetRequested, this, &ProbeSection::askTarget);
            connect(tile, &ProbeReadingTile::clearTargetRequested, this, &ProbeSection::targetCleared);
            connect(tile, &ProbeReadingTile::reminderRequested, this, &ProbeSection::askAttentionTimer);
            _tiles->addWidget(tile);
            _tileWidgets.append(tile);
        }
    }
    // Both lists have the same length here, either by the check above or by the rebuild. New tiles
    // get their texts in this loop, as their constructor sets none.
    for (qsizetype i = 0; i < _tileWidgets.size(); ++i) {
        _tileWidgets[i]->setState(state.channels[size_t(i)], state);
    }
    _empty->setVisible(state.channels.empty());
    _discovery->setVisible(state.canDiscoverProbes);
    // While discovery is not possible the panel is hidden and keeps its last state, so it builds
    // no tiles that nobody sees.
    if (state.canDiscoverProbes) {
        _discovery->setState(state.discovery);
    }
    _manual->setVisible(state.acceptsManualReadings);
    _manual->setEnabled(!state.isRecordingManualReading);
    _error->setVisible(state.probeFailure.has_value());
    if (newError) {
        announce(_error);
    }
}

// Covers the texts that do not depend on the state. The tiles are not touched here, because theirs
// are set in ProbeReadingTile::setState.
void ProbeSection::retranslate()
{
    _title->setText(localized(t::coreTemperature));
    _mark->setSemanticLabel(_title->text());
    _line->setText(localized(t::probeCardLine));
    _empty->setText(localized(t::noChannel));
    _manual->setText(localized(t::recordManually));
    _error->setText(localized(t::probeError));
    _note->setText(localized(t::probeCardNote));
}

void ProbeSection::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // Runs the tiles again on the stored state to renew their texts. The indexes fit, as
        // setState replaces _state and the tiles together, and the unchanged values set off no
        // announcements.
        for (qsizetype i = 0; i < _tileWidgets.size(); ++i) {
            _tileWidgets[i]->setState(_state.channels[size_t(i)], _state);
        }
    }
    CardFrame::changeEvent(event);
}

// Turns an available window into a proposal for the timer dialog, or nothing when there is no
// window. The earliest minute is the one proposed, and the help text names both ends: a window 12
// to 20 minutes from `now` proposes 12 and mentions 12 and 20.
std::optional<AddTimerRequest> ProbeSection::attentionTimerRequest(const TemperatureProbeAttentionForecast &forecast,
                                                                   const QDateTime &now)
{
    if (!forecast.isAvailable()) {
        return std::nullopt;
    }
    const int earliest = forecast.minutesUntilEarliest(now);
    const int latest = forecast.minutesUntilLatest(now);
    return AddTimerRequest{localized(t::forecastTimerLabel), earliest,
                           localized(t::forecastTimerHelp).arg(earliest).arg(latest)};
}

// Opens the dialog with the current target, or with none for a first one. The key is captured by
// value and the section, not the tile, is the receiver, so the answer does not depend on the tile
// that asked.
void ProbeSection::askTarget(const QString &channelKey, std::optional<double> current)
{
    whenAnswered(this, TemperatureEntryDialog::askTarget(this, current),
                 [this, channelKey](double celsius) { Q_EMIT targetEntered(channelKey, celsius); });
}

// A manual reading carries no channel key; the signal has only the temperature in Celsius.
void ProbeSection::askManualReading()
{
    whenAnswered(this, TemperatureEntryDialog::askManualReading(this),
                 [this](double celsius) { Q_EMIT manualReadingEntered(celsius); });
}

// Looks the forecast up again by key in the stored state, since the reminder signal brings only
// the key. An unknown key, or a forecast that has lost its window by now, leaves the request empty
// and no dialog opens.
void ProbeSection::askAttentionTimer(const QString &channelKey)
{
    std::optional<AddTimerRequest> request;
    for (const ProbeChannelState &channel : _state.channels) {
        if (channel.channel.key() == channelKey && channel.forecast) {
            // Uses the clock stored with the state, the same one the card used, so the minutes in
            // the dialog agree with those on the card.
            request = attentionTimerRequest(*channel.forecast, _state.now);
        }
    }
    if (request) {
        whenAnswered(this, AddTimerDialog::ask(this, *request),
                     [this](const TimerDraft &draft) { Q_EMIT timerDrafted(draft); });
    }
}
