/*
 * Turns timing plans and events into the cards of the upcoming servings, and works out a run's
 * cooking capacity and start time. `servingPlanCards()` joins the two lists: it indexes the plans
 * by recipe to build the event runs, lets `sharedPlanGroups()` find the runs that no event covers,
 * then adds each plan alone. Apart from `SharedGrillRunCapacity`, which keeps state between calls,
 * the functions work from their arguments.
 */
#include "ui/planner/view_models/serving_plans_model.h"

#include "domain/services/multi_recipe_timing_engine.h"

#include <QHash>

#include <algorithm>
#include <exception>

TimingPlan planAtServingTime(const TimingPlan &plan, const QDateTime &servingAtUtc)
{
    TimingPlan::Fields fields = plan.fields();
    fields.servingAtUtc = servingAtUtc;
    return TimingPlan(std::move(fields));
}

namespace {

// Each recipe's plan (the first when a recipe has more than one).
using PlanOfRecipe = QHash<QString, const TimingPlan *>;

// The index points into `plans`, so the vector must outlive it and stay unmodified while it is
// used.
PlanOfRecipe planOfRecipe(const std::vector<TimingPlan> &plans)
{
    PlanOfRecipe index;
    index.reserve(qsizetype(plans.size()));
    for (const TimingPlan &plan : plans) {
        if (!index.contains(plan.recipeId())) {
            index.insert(plan.recipeId(), &plan);
        }
    }
    return index;
}

std::vector<TimingPlan> plansForEvent(const GrillEvent &event, const PlanOfRecipe &planOf)
{
    std::vector<TimingPlan> result;
    for (const QString &recipeId : event.recipeIds()) {
        if (const TimingPlan *plan = planOf.value(recipeId)) {
            result.push_back(planAtServingTime(*plan, event.servingAtUtc()));
        }
    }
    return result;
}

// Needs a non-empty group, since it reads `front()`. An event for recipes A, B and C does not
// cover a group of A and B: the sizes differ, so the group keeps its own card.
bool coversExactly(const GrillEvent &event, const std::vector<TimingPlan> &group)
{
    if (event.servingAtUtc() != group.front().servingAtUtc()
        || event.recipeIds().size() != static_cast<qsizetype>(group.size())) {
        return false;
    }
    return std::all_of(group.begin(), group.end(),
                       [&](const TimingPlan &plan) { return event.recipeIds().contains(plan.recipeId()); });
}

} // namespace

std::vector<TimingPlan> plansForEvent(const GrillEvent &event, const std::vector<TimingPlan> &plans)
{
    return plansForEvent(event, planOfRecipe(plans));
}

std::vector<std::vector<TimingPlan>> sharedPlanGroups(const std::vector<TimingPlan> &plans,
                                                      const std::vector<GrillEvent> &events)
{
    std::vector<std::vector<TimingPlan>> groups;
    // Maps a serving time to a position in `groups`, not to a reference, because `push_back()` may
    // move the groups. Plans at 18:00, 19:00 and 18:00 go to positions 0, 1 and 0. The positions
    // hold only until `erase_if()` below.
    QHash<qint64, std::size_t> groupOf;
    for (const TimingPlan &plan : plans) {
        const qint64 at = plan.servingAtUtc().toMSecsSinceEpoch();
        const auto found = groupOf.constFind(at);
        if (found == groupOf.constEnd()) {
            groupOf.insert(at, groups.size());
            groups.push_back({plan});
        } else {
            groups[*found].push_back(plan);
        }
    }
    // Only an event at a group's serving time can cover it.
    QMultiHash<qint64, const GrillEvent *> eventsAt;
    eventsAt.reserve(qsizetype(events.size()));
    for (const GrillEvent &event : events) {
        eventsAt.insert(event.servingAtUtc().toMSecsSinceEpoch(), &event);
    }
    std::erase_if(groups, [&](const std::vector<TimingPlan> &group) {
        if (group.size() < 2) {
            return true;
        }
        const auto [first, last] = eventsAt.equal_range(group.front().servingAtUtc().toMSecsSinceEpoch());
        return std::any_of(first, last, [&](const GrillEvent *event) { return coversExactly(*event, group); });
    });
    std::stable_sort(groups.begin(), groups.end(), [](const auto &a, const auto &b) {
        return a.front().servingAtUtc() < b.front().servingAtUtc();
    });
    return groups;
}

std::vector<ServingPlanCard> servingPlanCards(const std::vector<TimingPlan> &plans,
                                              const std::vector<GrillEvent> &events)
{
    std::vector<ServingPlanCard> cards;
    cards.reserve(events.size() + plans.size());
    const PlanOfRecipe planOf = planOfRecipe(plans);
    for (const GrillEvent &event : events) {
        std::vector<TimingPlan> runPlans = plansForEvent(event, planOf);
        // Each recipe yields at most one plan, so a smaller count means a missing one: three
        // recipes with two plans make an incomplete event. Counted before `runPlans` is moved into
        // the card.
        const bool complete = static_cast<qsizetype>(runPlans.size()) >= event.recipeIds().size();
        cards.push_back({complete ? ServingPlanCard::Kind::GrillRun : ServingPlanCard::Kind::IncompleteEvent,
                         QStringLiteral("grill-event-") + event.eventId(), std::move(runPlans), event, std::nullopt});
    }
    for (std::vector<TimingPlan> &group : sharedPlanGroups(plans, events)) {
        const QString key =
            QStringLiteral("shared-grill-run-") + QString::number(group.front().servingAtUtc().toMSecsSinceEpoch());
        cards.push_back({ServingPlanCard::Kind::GrillRun, key, std::move(group), std::nullopt, std::nullopt});
    }
    for (const TimingPlan &plan : plans) {
        cards.push_back({ServingPlanCard::Kind::Plan, QStringLiteral("timing-plan-") + plan.recipeId(), {},
                         std::nullopt, plan});
    }
    return cards;
}

// Six plans offer 4 and zero plans still offer 1, so the upper bound in
// `grillRunInitialCapacity()` cannot fall below its lower bound.
int grillRunCapacityChoices(int runPlans)
{
    return std::clamp(runPlans, 1, GrillEvent::maximumCapacity);
}

int grillRunInitialCapacity(const std::optional<GrillEvent> &event, const std::optional<GrillProfile> &primary,
                            int runPlans)
{
    // An event capacity of 3 with two plans comes out as 2; without an event, a primary grill with
    // 5 zones and three plans gives 3.
    const int wanted = event ? event->cookingCapacity() : primary ? primary->cookingZones() : 1;
    return std::clamp(wanted, 1, grillRunCapacityChoices(runPlans));
}

SharedGrillRunCapacity::SharedGrillRunCapacity(const Inputs &inputs)
    : _capacity(grillRunInitialCapacity(inputs.event, inputs.primary, inputs.runPlans))
{
}

void SharedGrillRunCapacity::choose(int capacity, bool withEvent)
{
    _capacity = capacity;
    if (!withEvent) {
        _chosen = true;
    }
}

void SharedGrillRunCapacity::update(const Inputs &previous, const Inputs &current)
{
    const auto capacityOf = [](const Inputs &inputs) -> std::optional<int> {
        return inputs.event ? std::optional<int>(inputs.event->cookingCapacity()) : std::nullopt;
    };
    // An event gained or lost differs too, since no event compares as an empty optional. Losing
    // the event clears `_chosen`, so the run follows the primary grill again.
    if (capacityOf(previous) != capacityOf(current)) {
        _capacity = grillRunInitialCapacity(current.event, current.primary, current.runPlans);
        _chosen = current.event.has_value();
        return;
    }
    // Reached without a current event only if there was none before either. A user who picked 2
    // keeps 2 when a plan is added; without a pick the value is worked out anew.
    if (!current.event && !_chosen && (previous.primary != current.primary || previous.runPlans != current.runPlans)) {
        _capacity = grillRunInitialCapacity(current.event, current.primary, current.runPlans);
    }
}

std::optional<QDateTime> grillEventStart(const GrillEvent &event, const std::vector<TimingPlan> &plans)
{
    try {
        // A `std::exception` raised while building the timeline becomes an empty result, so the
        // caller needs no handler for an event that cannot be scheduled.
        return MultiRecipeTimingEngine().buildEvent(event, plans).conservative().startWithBuffer();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}
