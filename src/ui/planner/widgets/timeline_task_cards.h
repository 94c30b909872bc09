#pragma once

#include "domain/models/grill_event.h"
#include "domain/models/grill_run_schedule.h"
#include "domain/models/timing_plan.h"
#include "domain/services/grill_event_intervention.h"
#include "ui/core/widgets/card_frame.h"

#include <QDateTime>
#include <QString>

#include <optional>

class ClickableWidget;
class GrillEventInterventionMark;
class GrillPhaseMark;
class GrillStepCheckMark;
class ProgressAnimation;
class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;

// The label of a timeline phase: the phase's own, or "Light and heat " and
// the grill's name for the heating of one of the event's grills.
QString timelinePhaseLabel(const GrillRunSegment &segment, const GrillEvent &event);

// The start and end time of a phase in local 24-hour form: "17:05–17:35".
QString timelineTimeRange(const QDateTime &start, const QDateTime &end);

// The one task to attend to now, tinted by its state, with the action that
// marks its phase handled. Keys: "grill-event-intervention-card",
// "grill-event-intervention-timing", "grill-event-intervention-count",
// "grill-event-intervention-complete".
class TimelineInterventionCard : public CardFrame
{
    Q_OBJECT
public:
    explicit TimelineInterventionCard(QWidget *parent = nullptr);

    // `plan` is the plan of the segment's recipe, if any.
    void setInputs(const GrillEventIntervention &intervention, const GrillEvent &event,
                   const std::optional<TimingPlan> &plan, bool updating);

Q_SIGNALS:
    // The user handled the intervention's phase.
    void handledRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();

    std::optional<GrillEventIntervention> _intervention;
    std::optional<GrillEvent> _event;
    std::optional<TimingPlan> _plan;
    bool _updating = false;
    QString _spoken;
    GrillEventInterventionMark *_mark = nullptr;
    QLabel *_heading = nullptr;
    QLabel *_phase = nullptr;
    QLabel *_recipe = nullptr;
    QLabel *_timing = nullptr;
    QLabel *_count = nullptr;
    QLabel *_remark = nullptr;
    QPushButton *_handled = nullptr;
};

// One phase of the cautious event-day order: NOW/NEXT badge, label, recipe,
// times and places, a tap target to the recipe when it has a plan, and the
// manual check. Keys: "grill-event-segment-<phase>-<recipe id>",
// "grill-event-preparation-lane-<recipe id>", "grill-event-step-check-<step key>".
class TimelineSegmentCard : public CardFrame
{
    Q_OBJECT
public:
    struct Inputs
    {
        GrillRunSegment segment;
        std::optional<TimingPlan> plan;
        bool active = false;
        bool next = false;
        bool past = false;
        bool checked = false;
        bool updating = false;
    };

    TimelineSegmentCard(const Inputs &inputs, const GrillEvent &event, QWidget *parent = nullptr);

    const Inputs &inputs() const { return _inputs; }
    // Takes new inputs in place.
    void setInputs(const Inputs &inputs, const GrillEvent &event);

Q_SIGNALS:
    // The user asked for the step's check to become `checked`.
    void checkRequested(bool checked);
    void recipeRequested(const QString &recipeId);

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();

    Inputs _inputs;
    std::optional<GrillEvent> _event;
    GrillPhaseMark *_mark = nullptr;
    ClickableWidget *_target = nullptr;
    QLabel *_badge = nullptr;
    QLabel *_label = nullptr;
    QLabel *_recipe = nullptr;
    QLabel *_grillTarget = nullptr;
    QLabel *_time = nullptr;
    QLabel *_lane = nullptr;
    QLabel *_station = nullptr;
    QLabel *_zoneTarget = nullptr;
    ClickableWidget *_check = nullptr;
    GrillStepCheckMark *_checkMark = nullptr;
    QLabel *_checkLabel = nullptr;
    QGraphicsOpacityEffect *_opacity = nullptr;
    ProgressAnimation *_pastLook = nullptr;
};
