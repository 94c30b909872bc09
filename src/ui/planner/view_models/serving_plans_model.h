#pragma once

#include "domain/models/grill_event.h"
#include "domain/models/grill_profile.h"
#include "domain/models/timing_plan.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// The plan at another serving time; every other field stays the plan's.
TimingPlan planAtServingTime(const TimingPlan &plan, const QDateTime &servingAtUtc);

// The plans of the event's recipes in the event's order, each re-timed to the
// event's serving time; a recipe without a plan contributes nothing.
std::vector<TimingPlan> plansForEvent(const GrillEvent &event, const std::vector<TimingPlan> &plans);

// The groups of two or more plans that share a serving time and that no event
// covers exactly (same serving time, every recipe, nothing more), earliest
// first; each group keeps the plans' order.
std::vector<std::vector<TimingPlan>> sharedPlanGroups(const std::vector<TimingPlan> &plans,
                                                      const std::vector<GrillEvent> &events);

// One card of the upcoming serving plans, top to bottom.
struct ServingPlanCard
{
    enum class Kind { GrillRun, IncompleteEvent, Plan };

    Kind kind;
    QString key;
    std::vector<TimingPlan> runPlans;  // a grill run: its plans
    std::optional<GrillEvent> event;   // a grill run of an event, an incomplete event
    std::optional<TimingPlan> plan;    // a single plan
};

// Every event (as a run, or incomplete when a recipe lacks a plan), then the
// runs without event, then every plan.
std::vector<ServingPlanCard> servingPlanCards(const std::vector<TimingPlan> &plans,
                                              const std::vector<GrillEvent> &events);

// The capacities a run offers: its number of plans, 1 to 4.
int grillRunCapacityChoices(int runPlans);
// The event's capacity; else the primary grill's zones; else 1; within the choices.
int grillRunInitialCapacity(const std::optional<GrillEvent> &event, const std::optional<GrillProfile> &primary,
                            int runPlans);

// The cooking capacity of a run card's preview and whether the user picked it.
class SharedGrillRunCapacity
{
public:
    struct Inputs
    {
        std::optional<GrillEvent> event;
        std::optional<GrillProfile> primary;
        int runPlans = 0;
    };

    explicit SharedGrillRunCapacity(const Inputs &inputs);

    int capacity() const { return _capacity; }
    bool isChosen() const { return _chosen; }
    // The user's pick; on a run without event it is kept from then on.
    void choose(int capacity, bool withEvent);
    // Back to an earlier value after a failed save.
    void restore(int capacity) { _capacity = capacity; }
    // The card shows new inputs: an event's capacity that changed (or an event
    // gained or lost) takes the initial value again, as does a run without a
    // picked capacity whose primary grill or number of plans changed.
    void update(const Inputs &previous, const Inputs &current);

private:
    int _capacity = 1;
    bool _chosen = false;
};

// The start with buffer of the event's cautious timeline over these plans;
// none when the event cannot be scheduled.
std::optional<QDateTime> grillEventStart(const GrillEvent &event, const std::vector<TimingPlan> &plans);
