/*
 * Enforces the rules of a planned grill event and of the grills in it. Both constructors first
 * normalise their input and then check it, throwing on the first broken rule, and copyWith sends
 * its result through the same constructor. The lane lookups rely on what those checks established:
 * zone counts that add up to the cooking capacity, and station names keyed from 1.
 */
#include "domain/models/grill_event.h"

#include "core/errors.h"
#include "domain/models/text_trim.h"

#include <QSet>

namespace {

// Marked noreturn because callers go on as if the failed condition cannot hold, for instance when
// they dereference an optional afterwards.
[[noreturn]] void fail(const char *name, const char *message = "")
{
    throw ArgumentError(QString::fromLatin1(name), QString::fromLatin1(message));
}

bool outside(int value, int lower, int upper) { return value < lower || value > upper; }

// An absent value counts as inside the range, so optional settings need no test of their own.
bool outside(const std::optional<int> &value, int lower, int upper)
{
    return value.has_value() && outside(*value, lower, upper);
}

// The result points into the given vector, so it must not be kept once that vector changes or goes
// away.
const GrillEventGrill *findGrill(const std::vector<GrillEventGrill> &grills, const QString &profileId)
{
    for (const GrillEventGrill &grill : grills) {
        if (grill.profileId() == profileId) {
            return &grill;
        }
    }
    return nullptr;
}

constexpr int minimumCelsius = 40;
constexpr int maximumCelsius = 600;

} // namespace

GrillEventGrill::GrillEventGrill(QString profileId, QString nameSnapshot, int cookingZones,
                                 std::optional<int> heatingMinutes, std::optional<int> targetTemperatureCelsius,
                                 ZoneTargets zoneTargetTemperaturesCelsius)
    : _profileId(trimEcmaScriptWhitespace(profileId))
    , _name(trimEcmaScriptWhitespace(nameSnapshot))
    , _cookingZones(cookingZones)
    , _heatingMinutes(heatingMinutes)
    , _targetTemperatureCelsius(targetTemperatureCelsius)
    , _zoneTargets(std::move(zoneTargetTemperaturesCelsius))
{
    // The length is measured after trimming, in UTF-16 units.
    if (_profileId.isEmpty() || _profileId.size() > 64) {
        fail("profileId");
    }
    if (_name.isEmpty() || _name.size() > 60) {
        fail("nameSnapshot");
    }
    // Has to come before the zone targets, which use this count as their upper bound.
    if (outside(_cookingZones, 1, 4)) {
        fail("cookingZones");
    }
    if (outside(_heatingMinutes, 0, 1440)) {
        fail("heatingMinutes");
    }
    if (outside(_targetTemperatureCelsius, minimumCelsius, maximumCelsius)) {
        fail("targetTemperatureCelsius");
    }
    // On a grill with two zones, a target for zone 3 fails. Zones without a target are fine.
    for (const auto &[zone, celsius] : _zoneTargets) {
        if (outside(zone, 1, _cookingZones)) {
            fail("zoneTargetTemperaturesCelsius", "must reference an available local grill zone");
        }
        if (outside(celsius, minimumCelsius, maximumCelsius)) {
            fail("zoneTargetTemperaturesCelsius", "zone targets must be between 40 and 600 Celsius");
        }
    }
}

GrillEvent::GrillEvent(Fields fields)
    : _f(std::move(fields))
{
    // Trimming comes before validate(), so a name of nothing but spaces is seen as empty and
    // rejected.
    _f.name = trimEcmaScriptWhitespace(_f.name);
    StationNames stations;
    for (const auto &[lane, name] : _f.preparationStationNames) {
        stations.insert(lane, trimEcmaScriptWhitespace(name));
    }
    _f.preparationStationNames = std::move(stations);
    // An invalid QDateTime stays invalid through toUTC(), which leaves it for validate() to
    // report.
    _f.servingAtUtc = _f.servingAtUtc.toUTC();
    _f.createdAtUtc = _f.createdAtUtc.toUTC();
    _f.updatedAtUtc = _f.updatedAtUtc.toUTC();
    validate();
}

// Later checks build on earlier ones, such as the zone checks that dereference looked-up
// assignments, so the order matters beyond which error is reported first.
void GrillEvent::validate() const
{
    if (_f.eventId.isEmpty()) {
        fail("eventId");
    }
    if (_f.name.isEmpty() || _f.name.size() > 60) {
        fail("name");
    }
    if (outside(_f.cookingCapacity, 1, maximumCapacity)) {
        fail("cookingCapacity");
    }
    if (outside(_f.preparationCapacity, 1, maximumCapacity)) {
        fail("preparationCapacity");
    }
    if (!_f.preparationStationNames.isEmpty()) {
        // The lane check below dereferences the capacity, so it must be known to exist. With a
        // capacity of 2, lanes 1 and 2 may have names, but neither has to.
        if (!_f.preparationCapacity) {
            fail("preparationStationNames", "requires an explicit preparation capacity");
        }
        QSet<QString> seen;
        for (const auto &[lane, name] : _f.preparationStationNames) {
            // Names are compared in lower case, so "Left" and "LEFT" count as the same station.
            const QString folded = name.toLower();
            if (outside(lane, 1, *_f.preparationCapacity) || name.isEmpty() || name.size() > 40
                || seen.contains(folded)) {
                fail("preparationStationNames", "must contain unique non-empty names for available lanes");
            }
            seen.insert(folded);
        }
    }
    {
        const qsizetype count = _f.recipeIds.size();
        if (count < minimumRecipes || count > maximumRecipes) {
            fail("recipeIds");
        }
        // Recipe ids are compared exactly as given, without trimming or case folding.
        QSet<QString> seen;
        for (const QString &recipeId : _f.recipeIds) {
            if (recipeId.isEmpty() || seen.contains(recipeId)) {
                fail("recipeIds");
            }
            seen.insert(recipeId);
        }
    }
    // Grills of 2 and 1 zones need a cooking capacity of 3. Without grills the capacity stands
    // alone and the sum is not compared.
    int zones = 0;
    for (std::size_t i = 0; i < _f.grills.size(); ++i) {
        // Compares each grill with those before it. The ids were already trimmed by the grill's
        // constructor, so stray spaces cannot hide a repeat.
        for (std::size_t j = 0; j < i; ++j) {
            if (_f.grills[j].profileId() == _f.grills[i].profileId()) {
                fail("grills", "must not repeat a grill");
            }
        }
        zones += _f.grills[i].cookingZones();
    }
    if (!_f.grills.empty() && zones != _f.cookingCapacity) {
        fail("grills", "assigned grill zones must equal cookingCapacity");
    }
    if (!_f.recipeGrillAssignments.isEmpty()) {
        // Equal sizes together with every key being an event recipe mean full coverage, because
        // the recipe ids are known to be unique by now. Assigning just one of two recipes fails on
        // the size.
        bool coversRecipes = !_f.grills.empty() && _f.recipeGrillAssignments.size() == _f.recipeIds.size();
        for (const auto &[recipeId, grillId] : _f.recipeGrillAssignments) {
            coversRecipes = coversRecipes && _f.recipeIds.contains(recipeId);
        }
        if (!coversRecipes) {
            fail("recipeGrillAssignments", "must assign every event recipe when present");
        }
        for (const auto &[recipeId, grillId] : _f.recipeGrillAssignments) {
            if (!findGrill(_f.grills, grillId)) {
                fail("recipeGrillAssignments", "must reference a selected event grill");
            }
        }
    }
    // This pass runs to its end first, so the next one can dereference the assignment it finds.
    // The grill pointer there is not null either, since each assigned grill was looked up above.
    for (const auto &[recipeId, zone] : _f.recipeGrillZoneAssignments) {
        if (!_f.recipeGrillAssignments.contains(recipeId)) {
            fail("recipeGrillZoneAssignments", "must reference recipes with an explicit grill assignment");
        }
    }
    for (const auto &[recipeId, zone] : _f.recipeGrillZoneAssignments) {
        const GrillEventGrill *grill = findGrill(_f.grills, *_f.recipeGrillAssignments.find(recipeId));
        if (outside(zone, 1, grill->cookingZones())) {
            fail("recipeGrillZoneAssignments", "must reference an available zone on the assigned grill");
        }
    }
    // An invalid QDateTime has no instant; nothing could be scheduled from it.
    if (!_f.servingAtUtc.isValid()) {
        fail("servingAtUtc", "must be a valid instant");
    }
    if (!_f.createdAtUtc.isValid()) {
        fail("createdAtUtc", "must be a valid instant");
    }
    // An update at the very instant of creation is allowed.
    if (!_f.updatedAtUtc.isValid() || _f.updatedAtUtc < _f.createdAtUtc) {
        fail("updatedAtUtc");
    }
}

// Starts from a full copy of the fields, so the event itself is untouched.
GrillEvent GrillEvent::copyWith(const Changes &changes) const
{
    Fields f = _f;
    if (changes.name) {
        f.name = *changes.name;
    }
    if (changes.servingAtUtc) {
        f.servingAtUtc = *changes.servingAtUtc;
    }
    if (changes.cookingCapacity) {
        f.cookingCapacity = *changes.cookingCapacity;
    }
    if (changes.preparationCapacity) {
        f.preparationCapacity = changes.preparationCapacity;
    }
    if (changes.preparationStationNames) {
        f.preparationStationNames = *changes.preparationStationNames;
    }
    // Runs after the capacity and the names were copied, so it overrides both. The names must go
    // too, because names without a capacity fail validation.
    if (changes.clearPreparationCapacity) {
        f.preparationCapacity.reset();
        f.preparationStationNames = {};
    }
    if (changes.recipeIds) {
        f.recipeIds = *changes.recipeIds;
    }
    if (changes.grills) {
        f.grills = *changes.grills;
    }
    if (changes.recipeGrillAssignments) {
        f.recipeGrillAssignments = *changes.recipeGrillAssignments;
    }
    if (changes.recipeGrillZoneAssignments) {
        f.recipeGrillZoneAssignments = *changes.recipeGrillZoneAssignments;
    }
    if (changes.reminderEnabled) {
        f.reminderEnabled = *changes.reminderEnabled;
    }
    if (changes.updatedAtUtc) {
        f.updatedAtUtc = *changes.updatedAtUtc;
    }
    // Only the finished combination is validated. Grills, capacity and assignments depend on one
    // another, so changing a grill from 2 zones to 3 needs the new cookingCapacity in the same
    // call.
    return GrillEvent(std::move(f));
}

std::optional<GrillLaneAssignment> grillZoneForLane(const std::vector<GrillEventGrill> &grills, int lane)
{
    if (lane < 0) {
        return std::nullopt;
    }
    // Counts the zones of the grills already passed. With grills of 2 and 3 zones, lane 3 is not
    // below 2, then is below 5, and becomes zone 3 - 2 + 1 = 2 of the second grill.
    int before = 0;
    for (const GrillEventGrill &grill : grills) {
        if (lane < before + grill.cookingZones()) {
            return GrillLaneAssignment{grill, lane - before + 1};
        }
        before += grill.cookingZones();
    }
    return std::nullopt;
}

std::optional<GrillLaneAssignment> GrillEvent::grillAssignmentForLane(int lane) const
{
    // With grills, this bound equals the sum of their zones. An event without grills gets no
    // assignment for any lane.
    if (lane < 0 || lane >= _f.cookingCapacity) {
        return std::nullopt;
    }
    return grillZoneForLane(_f.grills, lane);
}

std::optional<QString> GrillEvent::preparationStationNameForLane(int lane) const
{
    // Callers count lanes from 0 while the map's keys start at 1, so lane 0 looks up key 1.
    if (const QString *name = _f.preparationStationNames.find(lane + 1)) {
        return *name;
    }
    return std::nullopt;
}

// The time of the last update counts too, so a copy that differs in nothing else is unequal.
bool GrillEvent::operator==(const GrillEvent &other) const
{
    const Fields &a = _f;
    const Fields &b = other._f;
    return a.eventId == b.eventId && a.name == b.name && a.servingAtUtc == b.servingAtUtc
           && a.cookingCapacity == b.cookingCapacity && a.preparationCapacity == b.preparationCapacity
           && a.preparationStationNames == b.preparationStationNames && a.recipeIds == b.recipeIds
           && a.grills == b.grills && a.recipeGrillAssignments == b.recipeGrillAssignments
           && a.recipeGrillZoneAssignments == b.recipeGrillZoneAssignments
           && a.reminderEnabled == b.reminderEnabled && a.createdAtUtc == b.createdAtUtc
           && a.updatedAtUtc == b.updatedAtUtc;
}
