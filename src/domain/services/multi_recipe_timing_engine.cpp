/*
 * Places the steps of several recipes backwards from one shared serving time. Both entry points
 * end in buildSchedule, which validates first, because buildTimeline indexes plans, grills and
 * lanes without checking again. buildTimeline assigns cooking to lanes, then places preparation
 * and grill heating, which both depend on the cooking starts, and last sorts the drafts and turns
 * them into segments. Tasks and drafts point into the plans, so these must stay alive and unmoved
 * until the segments are built.
 */
#include "domain/services/multi_recipe_timing_engine.h"

#include "core/errors.h"
#include "domain/models/timing_schedule.h"

#include <QHash>

#include <algorithm>

namespace {

[[noreturn]] void fail(const char *name, const char *message)
{
    throw ArgumentError(QString::fromLatin1(name), QString::fromLatin1(message));
}

// The inputs of one build, borrowed from the caller.
struct Inputs
{
    const std::vector<TimingPlan> &plans;
    int cookingCapacity;
    const std::optional<int> &preparationCapacity;
    const std::vector<GrillEventGrill> &grills;
    const GrillEvent::GrillAssignments &grillAssignments;
    const GrillEvent::ZoneAssignments &zoneAssignments;
};

// The index of the grill with that profile id; of two grills with one id the
// later counts, as a map keyed by id would have it.
int grillIndex(const std::vector<GrillEventGrill> &grills, const QString &profileId)
{
    for (int i = int(grills.size()) - 1; i >= 0; --i) {
        if (grills[std::size_t(i)].profileId() == profileId) {
            return i;
        }
    }
    // validate refuses assignments that end up here, so buildTimeline can use the result as an
    // index.
    return -1;
}

// The first lane of each grill: lanes run through the grills in list order.
std::vector<int> firstLanes(const std::vector<GrillEventGrill> &grills)
{
    std::vector<int> first;
    first.reserve(grills.size());
    int lane = 0;
    for (const GrillEventGrill &grill : grills) {
        // Grills with 2 and 3 zones get first lanes 0 and 2, and the second grill owns lanes 2 to
        // 4.
        first.push_back(lane);
        lane += grill.cookingZones();
    }
    return first;
}

void validate(const Inputs &in)
{
    const std::size_t count = in.plans.size();
    // This check comes first because the code below reads plans.front().
    if (count < std::size_t(GrillEvent::minimumRecipes) || count > std::size_t(GrillEvent::maximumRecipes)) {
        fail("plans", "must contain between 2 and 12 plans");
    }
    // At least one lane must exist, since the lane search starts from a first candidate without
    // testing for an empty range.
    if (in.cookingCapacity < 1 || in.cookingCapacity > GrillEvent::maximumCapacity) {
        fail("cookingCapacity", "must be between 1 and 4");
    }
    if (in.preparationCapacity && (*in.preparationCapacity < 1 || *in.preparationCapacity > GrillEvent::maximumCapacity)) {
        fail("preparationCapacity", "must be null or between 1 and 4");
    }
    if (!in.grills.empty()) {
        int zones = 0;
        for (const GrillEventGrill &grill : in.grills) {
            zones += grill.cookingZones();
        }
        // Lanes are numbered through the zones of all grills, so the sum must equal the capacity.
        // Otherwise a grill's lane could lie outside the laneFreeUntil vector, or a lane could
        // belong to no grill.
        if (zones != in.cookingCapacity) {
            fail("grills", "assigned grill zones must equal cookingCapacity");
        }
    }
    const QDateTime &servingAt = in.plans.front().servingAtUtc();
    for (const TimingPlan &plan : in.plans) {
        // buildTimeline takes the serving time from the first plan alone, so a differing one would
        // be ignored silently.
        if (plan.servingAtUtc() != servingAt) {
            fail("plans", "must use the same serving time");
        }
    }
    // Recipe ids must be distinct because assignments are looked up by them and the sorts use them
    // as the final tie-break. With at most 12 plans, comparing each pair is cheap.
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (in.plans[i].recipeId() == in.plans[j].recipeId()) {
                fail("plans", "must not repeat a recipe");
            }
        }
    }
    if (!in.grillAssignments.isEmpty()) {
        // Assignments are all or nothing. As plan ids are distinct by now, an equal size plus a
        // hit for each plan also rules out entries for recipes that aren't planned.
        bool valid = !in.grills.empty() && std::size_t(in.grillAssignments.size()) == count;
        for (const TimingPlan &plan : in.plans) {
            const QString *grillId = in.grillAssignments.find(plan.recipeId());
            valid = valid && grillId && grillIndex(in.grills, *grillId) >= 0;
        }
        if (!valid) {
            fail("recipeGrillAssignments", "must assign every plan to a selected grill");
        }
    }
    for (const auto &assignment : in.zoneAssignments) {
        const QString &recipeId = assignment.first;
        const int zone = assignment.second;
        const bool planned = std::any_of(in.plans.begin(), in.plans.end(),
                                         [&](const TimingPlan &plan) { return plan.recipeId() == recipeId; });
        const QString *grillId = in.grillAssignments.find(recipeId);
        // A zone is meaningful only on an assigned grill, so a zone assignment without a grill
        // assignment ends as -1 and fails below. Zones count from 1.
        const int grill = grillId ? grillIndex(in.grills, *grillId) : -1;
        if (!planned || grill < 0 || zone < 1 || zone > in.grills[std::size_t(grill)].cookingZones()) {
            fail("recipeGrillZoneAssignments", "must reference an available zone on the assigned grill");
        }
    }
}

// A segment while the timeline is built: instants as milliseconds, the recipe
// borrowed from its plan.
struct Draft
{
    GrillRunPhase phase;
    qint64 start;
    qint64 end;
    // Null for heating, which belongs to no single recipe.
    const QString *recipeId = nullptr;
    // Lanes and stations count from 0, and -1 means none. A preparation has a station only when
    // the preparation capacity is limited.
    int cookingLane = -1;
    int preparationLane = -1;
    // Index into the grills, set on heating drafts only. A cooking draft shows its grill through
    // its lane.
    int grill = -1;
    std::optional<int> zoneTarget = std::nullopt;
};

struct CookingTask
{
    // The three durations below are in milliseconds, already taken from the plan for one estimate.
    const TimingPlan *plan;
    qint64 preparation;
    qint64 cooking;
    qint64 resting;
};

struct PreparationTask
{
    // A copy of what preparation placement needs, taken once the cooking start is known.
    const QString *recipeId;
    qint64 preparation;
    qint64 cookingStart;
};

// Turns the draft's null and -1 markers into empty optionals and copies the borrowed ids, so the
// segment no longer depends on the plans or grills.
GrillRunSegment finish(const Draft &draft, const std::vector<GrillEventGrill> &grills)
{
    GrillRunSegment segment{draft.phase,
                            QDateTime::fromMSecsSinceEpoch(draft.start, Qt::UTC),
                            QDateTime::fromMSecsSinceEpoch(draft.end, Qt::UTC),
                            std::nullopt,
                            std::nullopt,
                            std::nullopt,
                            std::nullopt,
                            draft.zoneTarget};
    if (draft.recipeId) {
        segment.recipeId = *draft.recipeId;
    }
    if (draft.cookingLane >= 0) {
        segment.cookingLane = draft.cookingLane;
    }
    if (draft.preparationLane >= 0) {
        segment.preparationLane = draft.preparationLane;
    }
    if (draft.grill >= 0) {
        segment.grillProfileId = grills[std::size_t(draft.grill)].profileId();
    }
    return segment;
}

std::shared_ptr<const GrillRunTimeline> buildTimeline(const Inputs &in, TimingEstimate estimate)
{
    const qint64 serving = in.plans.front().servingAtUtc().toMSecsSinceEpoch();
    const std::vector<int> grillFirstLane = firstLanes(in.grills);

    std::vector<CookingTask> tasks;
    tasks.reserve(in.plans.size());
    for (const TimingPlan &plan : in.plans) {
        tasks.push_back({&plan, plan.preparationMinutes(estimate) * msPerMinute,
                         plan.cookingMinutes(estimate) * msPerMinute, plan.restingMinutes(estimate) * msPerMinute});
    }
    // Latest target end first (the shortest rest), then recipe id.
    std::sort(tasks.begin(), tasks.end(), [](const CookingTask &a, const CookingTask &b) {
        if (a.resting != b.resting) {
            return a.resting < b.resting;
        }
        return a.plan->recipeId() < b.plan->recipeId();
    });

    std::vector<Draft> drafts;
    // Room for up to four drafts a plan (cooking, resting, holding, preparation) and one heating
    // draft for each grill, or a single one without grills.
    drafts.reserve(in.plans.size() * 4 + in.grills.size() + 1);
    std::vector<PreparationTask> preparations;
    preparations.reserve(in.plans.size());
    // Lanes fill from the serving time towards the past, so each entry is the start of the
    // earliest cooking placed there so far. With one lane and serving at 18:00, B (cook 20, rest
    // 0) goes first and takes 17:40-18:00. A (cook 30, rest 10) could end at 17:50, but the lane
    // is free only until 17:40, so it cooks 17:10-17:40.
    std::vector<qint64> laneFreeUntil(std::size_t(in.cookingCapacity), serving);

    for (const CookingTask &task : tasks) {
        const QString &recipeId = task.plan->recipeId();
        const qint64 targetEnd = serving - task.resting;

        // Candidate lanes, ascending: the assigned zone, else the assigned
        // grill's zones, else every lane.
        int firstCandidate = 0;
        int candidateCount = in.cookingCapacity;
        if (const QString *grillId = in.grillAssignments.find(recipeId)) {
            const int grill = grillIndex(in.grills, *grillId);
            firstCandidate = grillFirstLane[std::size_t(grill)];
            candidateCount = in.grills[std::size_t(grill)].cookingZones();
            if (const int *zone = in.zoneAssignments.find(recipeId)) {
                // Zones count from 1 and lanes from 0: zone 2 on a grill whose first lane is 2 is
                // lane 3. A fixed zone leaves one candidate, even if another lane would allow a
                // later end.
                firstCandidate += *zone - 1;
                candidateCount = 1;
            }
        }
        int lane = firstCandidate;
        qint64 end = std::min(targetEnd, laneFreeUntil[std::size_t(lane)]);
        for (int candidate = firstCandidate + 1; candidate < firstCandidate + candidateCount; ++candidate) {
            const qint64 possibleEnd = std::min(targetEnd, laneFreeUntil[std::size_t(candidate)]);
            // Only a strictly later end wins, so ties stay with the lowest lane. For a target of
            // 17:50 and lanes free until 17:40 and 17:55, the second lane wins with 17:50.
            if (possibleEnd > end) {
                end = possibleEnd;
                lane = candidate;
            }
        }
        const qint64 start = end - task.cooking;
        laneFreeUntil[std::size_t(lane)] = start;

        Draft cooking{GrillRunPhase::Cooking, start, end, &recipeId};
        cooking.cookingLane = lane;
        for (std::size_t g = 0; g < in.grills.size(); ++g) {
            const GrillEventGrill &grill = in.grills[g];
            // Turns the lane back into a zone of this grill. A value outside the grill's zones
            // means that the lane belongs to another grill: lane 3 is zone 4 of a two-zone grill
            // starting at lane 0, but zone 2 of the next one.
            const int zone = lane - grillFirstLane[g] + 1;
            if (zone >= 1 && zone <= grill.cookingZones()) {
                const int *target = grill.zoneTargetTemperaturesCelsius().find(zone);
                // A temperature set for the zone takes precedence over the one for the whole
                // grill. Without grills the loop doesn't run and no target is set.
                cooking.zoneTarget = target ? std::optional<int>(*target) : grill.targetTemperatureCelsius();
                break;
            }
        }
        drafts.push_back(cooking);

        // Preparation waits until all cooking is placed, because a limited number of stations is
        // filled in order of cooking start.
        if (task.preparation > 0) {
            preparations.push_back({&recipeId, task.preparation, start});
        }
        const qint64 restEnd = end + task.resting;
        if (task.resting > 0) {
            drafts.push_back({GrillRunPhase::Resting, end, restEnd, &recipeId});
        }
        // The end never passes targetEnd, so resting is over by the serving time at the latest. A
        // recipe that had to cook early is held for the remainder: cooked by 17:40 with 10 minutes
        // of rest, it holds 17:50-18:00.
        if (restEnd < serving) {
            drafts.push_back({GrillRunPhase::ReadyHold, restEnd, serving, &recipeId});
        }
    }

    // Without a limit each preparation ends right at its cooking start, may overlap others and
    // gets no station.
    if (!in.preparationCapacity) {
        for (const PreparationTask &task : preparations) {
            drafts.push_back({GrillRunPhase::Preparation, task.cookingStart - task.preparation, task.cookingStart,
                              task.recipeId});
        }
    } else {
        // Latest cooking start first, then recipe id; each takes the station
        // that lets it end latest, ties to the lowest station.
        std::sort(preparations.begin(), preparations.end(), [](const PreparationTask &a, const PreparationTask &b) {
            if (a.cookingStart != b.cookingStart) {
                return a.cookingStart > b.cookingStart;
            }
            return *a.recipeId < *b.recipeId;
        });
        // Stations fill backwards just as lanes do. With one station, cooking starts of 17:40 and
        // 17:30 and preparations of 20 and 15 minutes, the first takes 17:20-17:40 and the second
        // 17:05-17:20, ten minutes before its cooking.
        std::vector<qint64> stationFreeUntil(std::size_t(*in.preparationCapacity), serving);
        for (const PreparationTask &task : preparations) {
            int station = 0;
            qint64 end = std::min(task.cookingStart, stationFreeUntil[0]);
            for (int candidate = 1; candidate < *in.preparationCapacity; ++candidate) {
                const qint64 possibleEnd = std::min(task.cookingStart, stationFreeUntil[std::size_t(candidate)]);
                if (possibleEnd > end) {
                    end = possibleEnd;
                    station = candidate;
                }
            }
            Draft preparation{GrillRunPhase::Preparation, end - task.preparation, end, task.recipeId};
            preparation.preparationLane = station;
            drafts.push_back(preparation);
            stationFreeUntil[std::size_t(station)] = preparation.start;
        }
    }

    qint64 heating = 0;
    for (const TimingPlan &plan : in.plans) {
        // The longest heating time among the plans serves the whole event, and also each grill
        // that has no time of its own.
        heating = std::max<qint64>(heating, plan.grillHeatingMinutes(estimate) * msPerMinute);
    }
    if (in.grills.empty()) {
        qint64 firstCooking = serving;
        for (const Draft &draft : drafts) {
            if (draft.phase == GrillRunPhase::Cooking) {
                firstCooking = std::min(firstCooking, draft.start);
            }
        }
        // Without grills there is one heating step, and it ends when the first recipe goes on.
        if (heating > 0) {
            drafts.push_back({GrillRunPhase::GrillHeating, firstCooking - heating, firstCooking});
        }
    } else {
        // The count is fixed before heating drafts are appended, so the scan below covers just the
        // recipe drafts.
        const std::size_t cookingDrafts = drafts.size();
        for (std::size_t g = 0; g < in.grills.size(); ++g) {
            const GrillEventGrill &grill = in.grills[g];
            const int firstLane = grillFirstLane[g];
            const int endLane = firstLane + grill.cookingZones();
            std::optional<qint64> firstCooking;
            for (std::size_t i = 0; i < cookingDrafts; ++i) {
                const Draft &draft = drafts[i];
                if (draft.phase == GrillRunPhase::Cooking && draft.cookingLane >= firstLane
                    && draft.cookingLane < endLane) {
                    firstCooking = firstCooking ? std::min(*firstCooking, draft.start) : draft.start;
                }
            }
            // A grill on which nothing cooks isn't heated.
            if (!firstCooking) {
                continue;
            }
            // The grill's own time wins even when it is 0, which leaves that grill without a
            // heating step.
            const qint64 minutes = grill.heatingMinutes() ? *grill.heatingMinutes() * msPerMinute : heating;
            if (minutes > 0) {
                Draft heatingDraft{GrillRunPhase::GrillHeating, *firstCooking - minutes, *firstCooking};
                heatingDraft.grill = int(g);
                drafts.push_back(heatingDraft);
            }
        }
    }

    // Start, then phase; equal keys keep their emission order, so the result
    // never depends on the sort implementation.
    std::stable_sort(drafts.begin(), drafts.end(), [](const Draft &a, const Draft &b) {
        if (a.start != b.start) {
            return a.start < b.start;
        }
        return a.phase < b.phase;
    });

    int buffer = 0;
    for (const TimingPlan &plan : in.plans) {
        buffer = std::max(buffer, plan.bufferMinutes());
    }
    std::vector<GrillRunSegment> segments;
    segments.reserve(drafts.size());
    for (const Draft &draft : drafts) {
        segments.push_back(finish(draft, in.grills));
    }
    // Sorting has put the earliest step first, and the list can't be empty because each plan adds
    // a cooking draft. The largest buffer of the plans applies once: a first step at 15:00 with
    // buffers of 10 and 20 minutes gives 14:40.
    const qint64 startWithBuffer = drafts.front().start - buffer * msPerMinute;
    return std::make_shared<const GrillRunTimeline>(QDateTime::fromMSecsSinceEpoch(startWithBuffer, Qt::UTC),
                                                    std::move(segments));
}

MultiRecipeTimingSchedule buildSchedule(const Inputs &in)
{
    validate(in);
    auto conservative = buildTimeline(in, TimingEstimate::Conservative);
    const bool usesRanges = std::any_of(in.plans.begin(), in.plans.end(),
                                        [](const TimingPlan &plan) { return plan.hasAnyRange(); });
    // Without ranges both estimates share one timeline object instead of building it twice.
    auto exact = usesRanges ? buildTimeline(in, TimingEstimate::Exact) : conservative;
    return MultiRecipeTimingSchedule(in.plans.front().servingAtUtc(), in.preparationCapacity,
                                     std::move(conservative), std::move(exact), usesRanges);
}

} // namespace

MultiRecipeTimingSchedule MultiRecipeTimingEngine::build(const std::vector<TimingPlan> &plans, int cookingCapacity,
                                                         const MultiRecipeTimingOptions &options) const
{
    return buildSchedule({plans, cookingCapacity, options.preparationCapacity, options.grills,
                          options.recipeGrillAssignments, options.recipeGrillZoneAssignments});
}

MultiRecipeTimingSchedule MultiRecipeTimingEngine::buildEvent(const GrillEvent &event,
                                                              const std::vector<TimingPlan> &plans) const
{
    QHash<QString, const TimingPlan *> byRecipe;
    byRecipe.reserve(qsizetype(plans.size()));
    for (const TimingPlan &plan : plans) {
        // Inserting under an existing key replaces the pointer, which is how the later of two
        // plans wins.
        byRecipe.insert(plan.recipeId(), &plan);
    }
    std::vector<TimingPlan> retimed;
    retimed.reserve(std::size_t(event.recipeIds().size()));
    for (const QString &recipeId : event.recipeIds()) {
        // A missing recipe yields a null pointer and is skipped, and the size comparison below
        // then notices the gap. Plans for recipes outside the event are never looked up.
        if (const TimingPlan *plan = byRecipe.value(recipeId)) {
            retimed.push_back(plan->withServingAt(event.servingAtUtc()));
        }
    }
    if (retimed.size() < std::size_t(event.recipeIds().size())) {
        fail("event", "every event recipe needs an available timing plan");
    }
    // The retimed plans are local, which is enough because the segments hold copies of the recipe
    // ids.
    return buildSchedule({retimed, event.cookingCapacity(), event.preparationCapacity(), event.grills(),
                          event.recipeGrillAssignments(), event.recipeGrillZoneAssignments()});
}
