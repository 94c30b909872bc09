#pragma once

#include "domain/models/grill_event.h"
#include "domain/models/grill_profile.h"
#include "domain/models/timing_plan.h"
#include "ui/core/widgets/card_frame.h"
#include "ui/planner/view_models/grill_event_editor_state.h"
#include "ui/planner/view_models/serving_plans_model.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

class Clock;
class GrillEventNotificationService;
class GrillEventsViewModel;
class PlannerGrillProfileViewModel;
class PlannerSwitch;
class QVBoxLayout;
class TimingPlansViewModel;

// What the serving-plan cards work with: the screen's view models (the grill
// profiles optional), the event reminders and the clock.
struct ServingPlansDependencies
{
    TimingPlansViewModel *plans = nullptr;
    GrillEventsViewModel *events = nullptr;
    PlannerGrillProfileViewModel *grills = nullptr; // optional
    std::shared_ptr<GrillEventNotificationService> eventReminders;
    std::shared_ptr<const Clock> clock;
};

// Every plan as the store last delivered it, shared by the cards that read it.
using SharedPlans = std::shared_ptr<const std::vector<TimingPlan>>;

// What a shared grill run card shows.
struct SharedGrillRunInputs
{
    std::vector<TimingPlan> runPlans;
    SharedPlans allPlans;
    std::vector<GrillProfile> profiles;
    std::optional<GrillProfile> primary;
    std::optional<GrillEvent> event;

    bool operator==(const SharedGrillRunInputs &other) const = default;
};

// Two or more plans served together, with or without a saved grill event: the
// multi-recipe preview at the card's cooking capacity, its capacity chips,
// and either "Save as grill event" or the event's reminder switch, timeline,
// edit and delete. More than 12 plans at one time show a notice instead of
// the preview. The card keeps its capacity while it shows the same run.
//
// Keys: see the serving-plans section; "grill-run-too-many" for the notice.
class SharedGrillRunCard : public CardFrame
{
    Q_OBJECT
public:
    SharedGrillRunCard(ServingPlansDependencies dependencies, SharedGrillRunInputs inputs, QWidget *parent = nullptr);
    ~SharedGrillRunCard() override;

    const SharedGrillRunInputs &inputs() const { return _inputs; }
    int capacity() const { return _capacity.capacity(); }
    bool isCapacityChosen() const { return _capacity.isChosen(); }

    // Shows new inputs, keeping the capacity as the update rule says.
    void setInputs(SharedGrillRunInputs inputs);

    QCoro::Task<> setCapacity(int capacity);
    QCoro::Task<> saveAsEvent();
    QCoro::Task<> editEvent();
    QCoro::Task<> setEventReminder(bool on);

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void buildPreview(QVBoxLayout *layout, QWidget *body);
    void buildActions(QVBoxLayout *layout, QWidget *body);
    void showMessage(const QString &text);
    // Stores the reminder off after a failed switch-on and says so.
    QCoro::Task<> revertReminder(ServingPlansDependencies deps, GrillEvent event);
    QString eventKey(const QString &suffix) const;

    ServingPlansDependencies _deps;
    SharedGrillRunInputs _inputs;
    SharedGrillRunCapacity _capacity;
    QWidget *_body = nullptr;
    PlannerSwitch *_reminder = nullptr;
};

// The row of an event card's actions (its first button), or null.
QWidget *eventActions(QWidget *card);

// Takes `widget` out of its window at once and deletes it once control is
// back in the event loop: safe while one of its own signals is running.
void discardLater(QWidget *widget);

// Asks before deleting the event; when confirmed (and the asker is still
// shown) deletes it and cancels its reminder, reporting a failed deletion.
QCoro::Task<> confirmGrillEventDelete(QWidget *asker, ServingPlansDependencies deps, GrillEvent event);
// Reads the saved grills again before the editor offers them: they may have
// changed in the settings while the planner stayed open.
QCoro::Task<> refreshSavedGrills(PlannerGrillProfileViewModel *grills);
// The editor's input for an event, limited to the recipes of `available`
// (its assignments too); the grill profiles from `deps`.
GrillEventEditorInput eventEditorInput(const GrillEvent &event, const std::vector<TimingPlan> &plans,
                                       const ServingPlansDependencies &deps, const QStringList &available);
// Stores the editor's result on the event. A reminder that is on is
// rescheduled at the changed event's start, or, when that start has passed,
// stored off and cancelled. False when the event could not be stored (the
// events' view model keeps why); a failure of the reminder reaches the
// caller. What was done before stays done.
QCoro::Task<bool> storeEditedEvent(ServingPlansDependencies deps, GrillEvent event, GrillEventEditorResult result,
                               SharedPlans allPlans);
