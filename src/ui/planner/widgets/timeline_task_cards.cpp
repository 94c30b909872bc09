/*
 * Draws two kinds of card for a grill event's timeline: one that calls attention to the current
 * intervention, and one that shows a single phase segment. Both keep copies of what setInputs()
 * gave them and rewrite their fixed set of labels in render(), so a language change can redraw
 * them without the caller. Neither stores a user's action itself; clicks leave as signals, and the
 * result becomes visible when the owner passes new inputs. The helpers at the top turn states,
 * phases and plans into text and colours, and an empty text hides its label.
 */
#include "ui/planner/widgets/timeline_task_cards.h"

#include "domain/services/grill_event_step_key.h"
#include "l10n/app_localizations.h"
#include "l10n/unit_text.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/divider.h"
#include "ui/core/widgets/planner_marks.h"
#include "ui/motion/motion.h"
#include "ui/planner/texts/timeline_texts.h"
#include "ui/planner/view_models/grill_event_timeline_view_model.h"
#include "ui/planner/widgets/planner_controls.h"

#include <QAccessible>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace t = texts::timeline;

namespace {

constexpr int interventionMarkSize = 54;
constexpr int phaseMarkSize = 48;
constexpr int checkMarkSize = 28;
constexpr int lookMs = 220;
constexpr qreal pastOpacity = 0.55;

// These names go into object names and are not translated, so changing one changes the key of the
// segment's tap target. ReadyHold leaves the switch and shares the last return with any value
// outside the enum; without a default label, a compiler that checks switches can point out a newly
// added phase.
QString phaseValueName(GrillRunPhase phase)
{
    switch (phase) {
    case GrillRunPhase::Preparation:
        return QStringLiteral("preparation");
    case GrillRunPhase::GrillHeating:
        return QStringLiteral("grillHeating");
    case GrillRunPhase::Cooking:
        return QStringLiteral("cooking");
    case GrillRunPhase::Resting:
        return QStringLiteral("resting");
    case GrillRunPhase::ReadyHold:
        break;
    }
    return QStringLiteral("readyHold");
}

const Tr &phaseText(GrillRunPhase phase)
{
    switch (phase) {
    case GrillRunPhase::Preparation:
        return t::phasePreparation;
    case GrillRunPhase::GrillHeating:
        return t::phaseHeating;
    case GrillRunPhase::Cooking:
        return t::phaseCooking;
    case GrillRunPhase::Resting:
        return t::phaseResting;
    case GrillRunPhase::ReadyHold:
        break;
    }
    return t::phaseReadyHold;
}

// Null when the segment names no grill, and also when its id matches none of the event's grills.
// Callers then fall back to the phase's own name or leave the temperature line out, so neither
// case is an error.
const GrillEventGrill *grillOf(const GrillRunSegment &segment, const GrillEvent &event)
{
    if (!segment.grillProfileId) {
        return nullptr;
    }
    for (const GrillEventGrill &grill : event.grills()) {
        if (grill.profileId() == *segment.grillProfileId) {
            return &grill;
        }
    }
    return nullptr;
}

// Resolved against the locale at the time of the call, so a language change needs a new render().
// Without a plan the result is empty, which makes showLine() hide the recipe line.
QString recipeTitle(const std::optional<TimingPlan> &plan)
{
    return plan ? plan->recipeTitle().resolve(Localization::instance().locale()) : QString();
}

// Shows `text` in `label`, hiding the label when there is none.
void showLine(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

// Gives a concrete colour of the current theme, not a role, so it has to be asked for again when
// the palette changes; interventionFill() gives a role for the card instead.
QColor interventionColor(GrillEventInterventionState state)
{
    const ColorScheme &c = appTheme().colors;
    switch (state) {
    case GrillEventInterventionState::Overdue:
        return c.error;
    case GrillEventInterventionState::Active:
        return c.primary;
    case GrillEventInterventionState::Upcoming:
        return c.secondary;
    case GrillEventInterventionState::Complete:
        break;
    }
    return c.onSurfaceVariant;
}

CardColor interventionFill(GrillEventInterventionState state)
{
    switch (state) {
    case GrillEventInterventionState::Overdue:
        return CardColor::ErrorContainer;
    case GrillEventInterventionState::Active:
        return CardColor::PrimaryContainer;
    case GrillEventInterventionState::Upcoming:
        return CardColor::SecondaryContainer;
    case GrillEventInterventionState::Complete:
        break;
    }
    return CardColor::SurfaceContainerHighest;
}

} // namespace

QString timelinePhaseLabel(const GrillRunSegment &segment, const GrillEvent &event)
{
    // The grill id decides here, not the phase: a segment tied to one of the event's grills gets
    // the heating text around that grill's name, and every other segment gets the name of its
    // phase.
    if (const GrillEventGrill *grill = grillOf(segment, event)) {
        return localized(t::grillHeatingBefore) + grill->name() + localized(t::grillHeatingAfter);
    }
    return localized(phaseText(segment.phase));
}

QString timelineTimeRange(const QDateTime &start, const QDateTime &end)
{
    return unit_text::tightRange(plannerTime(start), plannerTime(end));
}

// ---------------------------------------------------------------------------

TimelineInterventionCard::TimelineInterventionCard(QWidget *parent)
    : CardFrame(CardFrame::Variant::Filled, parent)
{
    setObjectName(QStringLiteral("grill-event-intervention-card"));
    const ThemeMetrics &m = appTheme().metrics;
    auto *row = new QHBoxLayout(this);
    row->setSpacing(m.spaceL);
    _mark = new GrillEventInterventionMark(interventionMarkSize, appTheme().colors.primary, this);
    row->addWidget(_mark, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(m.spaceXs);
    _heading = boldWrappingLabel(this, TextStyle::TitleLarge, TextTone::Normal);
    _phase = wrappingLabel(this, TextStyle::TitleMedium);
    _recipe = wrappingLabel(this, TextStyle::BodyLarge);
    _timing = boldWrappingLabel(this, TextStyle::BodyMedium, TextTone::Normal);
    _timing->setObjectName(QStringLiteral("grill-event-intervention-timing"));
    _count = wrappingLabel(this, TextStyle::BodyMedium);
    _count->setObjectName(QStringLiteral("grill-event-intervention-count"));
    _remark = wrappingLabel(this, TextStyle::BodySmall, TextTone::Variant);
    for (QLabel *label : {_heading, _phase, _recipe, _timing, _count, _remark}) {
        column->addWidget(label);
    }
    _handled = new QPushButton(this);
    _handled->setObjectName(QStringLiteral("grill-event-intervention-complete"));
    connect(_handled, &QPushButton::clicked, this, &TimelineInterventionCard::handledRequested);
    column->addSpacing(m.spaceS);
    column->addWidget(_handled, 0, Qt::AlignLeft);
    row->addLayout(column, 1);
}

void TimelineInterventionCard::setInputs(const GrillEventIntervention &intervention, const GrillEvent &event,
                                         const std::optional<TimingPlan> &plan, bool updating)
{
    _intervention = intervention;
    _event = event;
    _plan = plan;
    _updating = updating;
    render();
}

void TimelineInterventionCard::render()
{
    if (!_intervention || !_event) {
        return;
    }
    const GrillEventInterventionState state = _intervention->state();
    const QString offset = formatTimelineDuration(_intervention->timingOffset());
    QString heading;
    QString timing;
    switch (state) {
    case GrillEventInterventionState::Overdue:
        heading = localized(t::overdueHeading);
        timing = localized(t::overdueBefore) + offset + localized(t::overdueAfter);
        break;
    case GrillEventInterventionState::Active:
        heading = localized(t::activeHeading);
        timing = localized(t::activeBefore) + offset + localized(t::remainingAfter);
        break;
    case GrillEventInterventionState::Upcoming:
        heading = localized(t::upcomingHeading);
        timing = localized(t::upcomingBefore) + offset + localized(t::remainingAfter);
        break;
    case GrillEventInterventionState::Complete:
        heading = localized(t::completeHeading);
        timing = localized(t::completeTiming);
        break;
    }
    const auto &segment = _intervention->segment();
    QString count;
    // A single task needs no count. With 3, the line is "3" and a suffix: for an upcoming
    // intervention the one about a shared start, for the other states the one about tasks still
    // open.
    if (_intervention->count() > 1) {
        count = QString::number(_intervention->count()) +
                localized(state == GrillEventInterventionState::Upcoming ? t::sameStartSuffix : t::stillOpenSuffix);
    }
    showLine(_heading, heading);
    showLine(_phase, segment ? timelinePhaseLabel(*segment, *_event) : QString());
    showLine(_recipe, recipeTitle(_plan));
    showLine(_timing, timing);
    showLine(_count, count);
    showLine(_remark, localized(t::interventionRemark));
    // An intervention without a segment has no phase that could be marked, so the button goes
    // away. While a mark is being stored it stays visible but disabled, which stops a second
    // request.
    _handled->setVisible(segment.has_value());
    _handled->setEnabled(!_updating);
    _handled->setText(localized(_updating ? t::savingManualMark : t::handledThisPhase));
    setColor(interventionFill(state));
    _mark->setLineColor(interventionColor(state));

    QStringList lines;
    for (QLabel *label : {_heading, _phase, _recipe, _timing, _count, _remark}) {
        // isHidden() asks whether the label itself was hidden by showLine(). isVisible() would
        // also be false while the card or its window is not on screen yet, and the spoken text
        // would come out empty.
        if (!label->isHidden()) {
            lines << label->text();
        }
    }
    const QString spoken = lines.join(QStringLiteral(". "));
    setAccessibleName(spoken);
    // render() runs for every setInputs(), so the alert is raised only when the wording has
    // changed. The timing line is part of it: an offset that reads differently is announced, a
    // repeat of the same inputs is not. The accessible name is set first so that a screen reader
    // finds the new text.
    if (spoken != _spoken) {
        _spoken = spoken;
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

void TimelineInterventionCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        render();
    } else if (event->type() == QEvent::PaletteChange && _intervention) {
        // The mark holds a plain colour, so it must be given the new theme's one; before the first
        // setInputs() there is no state to choose it by.
        _mark->setLineColor(interventionColor(_intervention->state()));
    }
    CardFrame::changeEvent(event);
}

// ---------------------------------------------------------------------------

TimelineSegmentCard::TimelineSegmentCard(const Inputs &inputs, const GrillEvent &event, QWidget *parent)
    : CardFrame(CardFrame::Variant::Outlined, parent)
    , _inputs(inputs)
{
    const ThemeMetrics &m = appTheme().metrics;
    setPadding(m.spaceL);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(m.spaceL);
    _mark = new GrillPhaseMark(phaseMarkSize, inputs.segment.phase, this);
    row->addWidget(_mark, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(m.spaceS);

    _target = new ClickableWidget(this);
    auto *upper = new QVBoxLayout(_target);
    upper->setContentsMargins(0, 0, 0, 0);
    upper->setSpacing(2);
    _badge = boldWrappingLabel(_target, TextStyle::LabelMedium, TextTone::Primary);
    _label = boldWrappingLabel(_target, TextStyle::TitleMedium, TextTone::Normal);
    _recipe = wrappingLabel(_target, TextStyle::BodyMedium);
    _grillTarget = wrappingLabel(_target, TextStyle::BodySmall, TextTone::Variant);
    _time = boldWrappingLabel(_target, TextStyle::BodyLarge, TextTone::Normal);
    _lane = wrappingLabel(_target, TextStyle::BodySmall, TextTone::Variant);
    _station = wrappingLabel(_target, TextStyle::BodySmall, TextTone::Variant);
    _zoneTarget = wrappingLabel(_target, TextStyle::BodySmall, TextTone::Variant);
    for (QLabel *label : {_badge, _label, _recipe, _grillTarget, _time, _lane, _station, _zoneTarget}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        upper->addWidget(label);
    }
    connect(_target, &ClickableWidget::clicked, this, [this] {
        // Tests the same condition as `tappable` in render(). The area stays a ClickableWidget
        // even when there is no recipe to open, so the click has to be dropped here.
        if (_inputs.plan && _inputs.segment.recipeId) {
            Q_EMIT recipeRequested(*_inputs.segment.recipeId);
        }
    });
    column->addWidget(_target);
    column->addWidget(new Divider(Qt::Horizontal, this));

    _check = new ClickableWidget(this);
    auto *checkRow = new QHBoxLayout(_check);
    checkRow->setContentsMargins(0, 2, 0, 2);
    checkRow->setSpacing(m.spaceS);
    _checkMark = new GrillStepCheckMark(checkMarkSize, inputs.checked, _check);
    _checkMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    checkRow->addWidget(_checkMark);
    _checkLabel = wrappingLabel(_check, TextStyle::LabelLarge);
    _checkLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    checkRow->addWidget(_checkLabel, 1);
    _check->setCursor(Qt::PointingHandCursor);
    connect(_check, &ClickableWidget::clicked, this, [this] {
        // Asks for the opposite of the stored state and changes nothing itself: the mark turns
        // only when setInputs() brings the new value. While an earlier request is being stored,
        // clicks are ignored.
        if (!_inputs.updating) {
            Q_EMIT checkRequested(!_inputs.checked);
        }
    });
    column->addWidget(_check);
    row->addLayout(column, 1);

    _opacity = new QGraphicsOpacityEffect(this);
    // Opacity and animation begin at the final value, so a card created for a past phase is dimmed
    // at once and does not fade in front of the user.
    _opacity->setOpacity(inputs.past ? pastOpacity : 1.0);
    _opacity->setEnabled(inputs.past);
    setGraphicsEffect(_opacity);
    _pastLook = new ProgressAnimation(inputs.past ? 1.0 : 0.0, motion::duration(lookMs), [this](qreal value) {
        // Maps the animation's 0 to 1 onto 1.0 down to pastOpacity: halfway, 1 - 0.45 * 0.5 gives
        // 0.775. At 0 the effect is switched off, since an enabled graphics effect makes Qt paint
        // the whole card through an off-screen image.
        _opacity->setOpacity(1.0 - (1.0 - pastOpacity) * value);
        _opacity->setEnabled(value > 0);
    }, this);
    // _event is still empty here, so setInputs() cannot take the early return and draws the card
    // for the first time. This also guarantees render() an event to work with from now on.
    setInputs(inputs, event);
}

void TimelineSegmentCard::setInputs(const Inputs &inputs, const GrillEvent &event)
{
    // Compares field by field, so a field added to Inputs must be added here too, or a change to
    // it alone would not reach the card. The event counts as well, because grill, zone and station
    // names are read from it.
    const bool same = _event && inputs.segment == _inputs.segment && inputs.plan == _inputs.plan &&
                      inputs.active == _inputs.active && inputs.next == _inputs.next && inputs.past == _inputs.past &&
                      inputs.checked == _inputs.checked && inputs.updating == _inputs.updating && event == *_event;
    if (same) {
        return; // a minute tick that changes nothing here
    }
    _inputs = inputs;
    _event = event;
    _pastLook->animateTo(inputs.past ? 1.0 : 0.0);
    render();
}

void TimelineSegmentCard::render()
{
    const GrillRunSegment &segment = _inputs.segment;
    const GrillEvent &event = *_event;
    _mark->setPhase(segment.phase);
    setColor(_inputs.active ? CardColor::PrimaryContainer : CardColor::SurfaceContainerLow);
    setVariant(_inputs.active ? CardFrame::Variant::Filled : CardFrame::Variant::Outlined);

    showLine(_badge, _inputs.active ? localized(t::nowBadge) : _inputs.next ? localized(t::nextBadge) : QString());
    const QString label = timelinePhaseLabel(segment, event);
    showLine(_label, label);
    const QString title = recipeTitle(_inputs.plan);
    showLine(_recipe, title);
    QString grillTarget;
    if (const GrillEventGrill *grill = grillOf(segment, event); grill && grill->targetTemperatureCelsius()) {
        grillTarget = grill->name() + QStringLiteral(": ") + QString::number(*grill->targetTemperatureCelsius()) +
                      localized(t::grillTargetSuffix);
    }
    showLine(_grillTarget, grillTarget);
    showLine(_time, timelineTimeRange(segment.start, segment.end));

    QString lane;
    if (segment.cookingLane) {
        // An assigned lane is named by its grill and the zone number as the assignment holds it.
        // Without an assignment the lane's own number is used; lanes count from 0 and are shown
        // from 1, so lane 0 reads as 1.
        if (const auto assignment = event.grillAssignmentForLane(*segment.cookingLane)) {
            lane = localized(t::grillPrefix) + assignment->grill.name() + localized(t::zoneOfGrillBefore) +
                   QString::number(assignment->zone) + localized(t::zoneOfGrillAfter);
        } else {
            lane = localized(t::laneZoneBefore) + QString::number(*segment.cookingLane + 1) +
                   localized(t::laneZoneAfter);
        }
    }
    showLine(_lane, lane);
    QString station;
    if (segment.preparationLane) {
        if (const auto name = event.preparationStationNameForLane(*segment.preparationLane)) {
            station = localized(t::prepStationNamed) + *name;
        } else {
            station = localized(t::prepStationBefore) + QString::number(*segment.preparationLane + 1) +
                      localized(t::prepStationAfter);
        }
    }
    _station->setObjectName(QStringLiteral("grill-event-preparation-lane-") + segment.recipeId.value_or(QString()));
    showLine(_station, station);
    showLine(_zoneTarget, segment.zoneTargetTemperatureCelsius
                              ? localized(t::zoneTargetPrefix)
                                    + unit_text::withUnit(QString::number(*segment.zoneTargetTemperatureCelsius),
                                                          QStringLiteral("°C"))
                              : QString());

    // Without a plan or a recipe id the area turns into a plain group: no Tab stop, no hand
    // cursor, no key, and the phase label as its spoken name instead of the offer to open the
    // recipe.
    const bool tappable = _inputs.plan.has_value() && segment.recipeId.has_value();
    _target->setAccessibleRole(tappable ? QAccessible::Button : QAccessible::Grouping);
    _target->setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    _target->setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    _target->setObjectName(tappable ? QStringLiteral("grill-event-segment-") + phaseValueName(segment.phase) +
                                          QStringLiteral("-") + *segment.recipeId
                                    : QString());
    _target->setAccessibleName(tappable ? localized(t::openRecipeBefore) + title + localized(t::openRecipeAfter)
                                        : label);

    _check->setObjectName(QStringLiteral("grill-event-step-check-") + grillEventStepKey(segment));
    _check->setEnabled(!_inputs.updating);
    _checkMark->setChecked(_inputs.checked);
    const Tr &checkText = _inputs.updating ? t::savingMark : _inputs.checked ? t::markedHandled : t::handledThisPhase;
    _checkLabel->setText(localized(checkText));
    _check->setAccessibleName(localized(checkText));
}

void TimelineSegmentCard::changeEvent(QEvent *event)
{
    // Calls render() directly, because setInputs() would see unchanged inputs and return without
    // rewriting the texts.
    if (event->type() == QEvent::LanguageChange) {
        render();
    }
    CardFrame::changeEvent(event);
}
