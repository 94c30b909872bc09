/*
 * Holds the choices of the grill event editor and turns them into a result on save. The
 * constructor copies the input into editable fields, the setters change them, and
 * normalizeAssignments() repairs the recipe assignments whenever the chosen grills or their zones
 * change. The number of selected recipes sets the capacity that the zones of all chosen grills
 * share. Field texts stay as typed until save(), which parses and checks them and reports the
 * first problem through _error.
 */
#include "ui/planner/view_models/grill_event_editor_state.h"

#include "domain/models/text_trim.h"

#include <QSet>

#include <algorithm>

namespace {

QString decimalOrEmpty(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QString();
}

} // namespace

// An empty return has two meanings, so callers must read `ok`: blank text gives none with true, a
// bad number gives none with false. With the limits 40 and 600, " 250 " gives 250, while "39" and
// "12.5" are refused.
std::optional<int> optionalEditorInteger(const QString &text, int minimum, int maximum, bool *ok)
{
    *ok = true;
    const QString trimmed = trimEcmaScriptWhitespace(text);
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    bool parsed = false;
    // Base 10 is fixed, so "040" reads as 40 and "0x28" is refused. Numbers too large for an int
    // fail here too, before the range check.
    const int value = trimmed.toInt(&parsed, 10);
    if (!parsed || value < minimum || value > maximum) {
        *ok = false;
        return std::nullopt;
    }
    return value;
}

GrillEventEditorState::GrillEventEditorState(GrillEventEditorInput input)
    : _input(std::move(input))
{
    _name = _input.initialName;
    // Repeated ids are dropped with the first position kept, since the size of _selected is used
    // as the recipe count for the capacity.
    for (const QString &recipeId : std::as_const(_input.selectedRecipeIds)) {
        if (!_selected.contains(recipeId)) {
            _selected.append(recipeId);
        }
    }
    _servingAtLocal = _input.initialServingAt.toLocalTime();
    // Taken over as given; save() clamps it to the capacity that holds by then.
    _manualCapacity = _input.initialCookingCapacity;
    _preparationCapacity = _input.initialPreparationCapacity;
    for (const auto &[lane, name] : _input.initialPreparationStationNames) {
        _stationInputs[lane] = name;
    }
    for (const GrillEventGrill &grill : _input.initialGrills) {
        // Looks in the _grills list being filled here, so of two entries with one profile id the
        // first wins.
        if (isGrillSelected(grill.profileId())) {
            continue;
        }
        SelectedGrill selected{grill.profileId(), grill.name(), grill.cookingZones(),
                               decimalOrEmpty(grill.heatingMinutes()), decimalOrEmpty(grill.targetTemperatureCelsius()),
                               {}};
        // Each zone from 1 to the zone count gets an entry, blank when it has no target of its
        // own.
        for (int zone = 1; zone <= grill.cookingZones(); ++zone) {
            const int *target = grill.zoneTargetTemperaturesCelsius().find(zone);
            selected.zoneTemperatures[zone] = target ? QString::number(*target) : QString();
        }
        _grills.push_back(std::move(selected));
    }
    for (const auto &[recipe, grill] : _input.initialRecipeGrillAssignments) {
        _recipeGrills.insert(recipe, grill);
    }
    for (const auto &[recipe, zone] : _input.initialRecipeGrillZoneAssignments) {
        _recipeZones.insert(recipe, zone);
    }
    // Has to come last: it needs the recipes, grills and assignments in place to drop assignments
    // that point to unselected recipes or grills, and to give unassigned recipes the first grill.
    normalizeAssignments();
}

void GrillEventEditorState::setServingAtLocal(const QDateTime &local)
{
    const QTime time = local.time();
    // Takes the date and clock time as they stand and labels them local, without converting from
    // another time zone. 18:30:45 becomes 18:30:00.
    _servingAtLocal = QDateTime(local.date(), QTime(time.hour(), time.minute()), Qt::LocalTime);
    _error.reset();
}

void GrillEventEditorState::setRecipeSelected(const QString &recipeId, bool selected)
{
    _error.reset();
    if (selected) {
        if (_selected.contains(recipeId)) {
            return;
        }
        _selected.append(recipeId);
        // Keeps the rule normalizeAssignments() sets up: while grills are chosen, each selected
        // recipe has one. New recipes start on the first grill.
        if (!_grills.empty()) {
            _recipeGrills.insert(recipeId, _grills.front().id);
        }
        return;
    }
    // Only the recipe and its assignments go; the grills keep their zones. With three recipes on a
    // three-zone grill, removing one lowers the capacity to 2 and leaves 3 zones assigned, which
    // save() answers with Zones.
    _selected.removeAll(recipeId);
    _recipeGrills.remove(recipeId);
    _recipeZones.remove(recipeId);
}

// Saved grills come first in their given order, then the event's grills that are no longer saved,
// marked as not available.
std::vector<GrillEventEditorOption> GrillEventEditorState::options() const
{
    std::vector<GrillEventEditorOption> options;
    QSet<QString> saved;
    for (const GrillProfile &profile : _input.grillProfiles) {
        int maximumZones = profile.cookingZones();
        const auto initial = std::find_if(_input.initialGrills.cbegin(), _input.initialGrills.cend(),
                                          [&](const GrillEventGrill &grill) { return grill.profileId() == profile.grillId(); });
        if (initial != _input.initialGrills.cend()) {
            // An event may use more zones than the saved profile now has. With 2 in the profile
            // and 3 in the event the option offers 3, so the event's own choice stays selectable.
            maximumZones = std::max(maximumZones, initial->cookingZones());
        }
        options.push_back({profile.grillId(), profile.name(), maximumZones, true});
        saved.insert(profile.grillId());
    }
    for (const GrillEventGrill &grill : _input.initialGrills) {
        if (!saved.contains(grill.profileId())) {
            options.push_back({grill.profileId(), grill.name(), grill.cookingZones(), false});
            saved.insert(grill.profileId());
        }
    }
    return options;
}

const GrillEventEditorState::SelectedGrill *GrillEventEditorState::selectedGrill(const QString &id) const
{
    const auto found = std::find_if(_grills.cbegin(), _grills.cend(),
                                    [&id](const SelectedGrill &grill) { return grill.id == id; });
    return found == _grills.cend() ? nullptr : &*found;
}

// Reuses the const lookup; the cast is sound because this object is not const here. The pointer
// goes stale once _grills gains or loses an entry.
GrillEventEditorState::SelectedGrill *GrillEventEditorState::findGrill(const QString &id)
{
    return const_cast<SelectedGrill *>(std::as_const(*this).selectedGrill(id));
}

// With no grill chosen, save() takes the cooking capacity from _manualCapacity, which is left
// untouched here.
void GrillEventEditorState::chooseManualZones()
{
    _error.reset();
    _grills.clear();
    _recipeGrills.clear();
    _recipeZones.clear();
}

void GrillEventEditorState::setGrillSelected(const QString &id, bool selected)
{
    _error.reset();
    if (!selected) {
        _grills.erase(std::remove_if(_grills.begin(), _grills.end(),
                                     [&id](const SelectedGrill &grill) { return grill.id == id; }),
                      _grills.end());
        // Recipes that were on the removed grill move to the first one left, or lose their
        // assignment when none is left.
        normalizeAssignments();
        return;
    }
    if (isGrillSelected(id)) {
        return;
    }
    const std::vector<GrillEventEditorOption> offered = options();
    const auto option = std::find_if(offered.cbegin(), offered.cend(),
                                     [&id](const GrillEventEditorOption &candidate) { return candidate.id == id; });
    // An id that is not on offer is ignored without an error.
    if (option == offered.cend()) {
        return;
    }
    const int capacity = maximumCapacity();
    // Each grill needs at least one zone, so there can be no more grills than the capacity.
    // Refused before any zone is taken from another grill.
    if (int(_grills.size()) >= capacity) {
        _error = GrillEventEditorError::Zones;
        return;
    }
    if (_grills.empty()) {
        // The first grill takes as many zones as it has and the capacity allows: with 4 zones and
        // 3 recipes it starts with 3.
        SelectedGrill first{id, option->name, std::clamp(option->maximumZones, 1, capacity), {}, {}, {}};
        for (int zone = 1; zone <= first.zones; ++zone) {
            first.zoneTemperatures[zone] = QString();
        }
        _grills.push_back(std::move(first));
        normalizeAssignments();
        return;
    }
    // Free one zone at a time, each from the latest chosen grill that still
    // has more than one.
    while (assignedCapacity() >= capacity) {
        const auto donor = std::find_if(_grills.rbegin(), _grills.rend(),
                                        [](const SelectedGrill &grill) { return grill.zones > 1; });
        if (donor == _grills.rend()) {
            _error = GrillEventEditorError::Zones;
            return;
        }
        // The text of the highest zone goes first, while donor->zones still names it; lowering the
        // count before would erase the wrong entry.
        donor->zoneTemperatures.erase(donor->zones);
        --donor->zones;
    }
    _grills.push_back(SelectedGrill{id, option->name, 1, {}, {}, {{1, QString()}}});
    normalizeAssignments();
}

void GrillEventEditorState::setGrillZones(const QString &id, int zones)
{
    SelectedGrill *grill = findGrill(id);
    if (!grill || zones < 1) {
        return;
    }
    _error.reset();
    // The shared capacity is not checked here but in save(); maximumZonesFor() gives the limit for
    // the choices on offer.
    grill->zones = zones;
    // Drops the texts above the new count, while try_emplace below leaves existing ones alone.
    // Going from 3 zones to 2 and back to 3 keeps the first two texts and leaves zone 3 blank.
    grill->zoneTemperatures.erase(grill->zoneTemperatures.upper_bound(zones), grill->zoneTemperatures.end());
    for (int zone = 1; zone <= zones; ++zone) {
        grill->zoneTemperatures.try_emplace(zone, QString());
    }
    normalizeAssignments();
}

void GrillEventEditorState::setGrillHeating(const QString &id, const QString &text)
{
    if (SelectedGrill *grill = findGrill(id)) {
        grill->heating = text;
    }
}

void GrillEventEditorState::setGrillTemperature(const QString &id, const QString &text)
{
    if (SelectedGrill *grill = findGrill(id)) {
        grill->temperature = text;
    }
}

void GrillEventEditorState::setGrillZoneTemperature(const QString &id, int zone, const QString &text)
{
    if (SelectedGrill *grill = findGrill(id); grill && zone >= 1 && zone <= grill->zones) {
        grill->zoneTemperatures[zone] = text;
    }
}

void GrillEventEditorState::setManualCapacity(int capacity)
{
    _error.reset();
    _manualCapacity = capacity;
}

void GrillEventEditorState::setPreparationCapacity(std::optional<int> capacity)
{
    _error.reset();
    _preparationCapacity = capacity;
}

QString GrillEventEditorState::stationName(int lane) const
{
    const auto found = _stationInputs.find(lane);
    return found == _stationInputs.end() ? QString() : found->second;
}

// Names of lanes above the preparation capacity stay stored, so they return when the capacity is
// raised again; save() reads only the lanes within it.
void GrillEventEditorState::setStationName(int lane, const QString &text)
{
    _stationInputs[lane] = text;
}

std::optional<QString> GrillEventEditorState::recipeGrill(const QString &recipeId) const
{
    const auto found = _recipeGrills.constFind(recipeId);
    return found == _recipeGrills.cend() ? std::nullopt : std::optional<QString>(*found);
}

std::optional<int> GrillEventEditorState::recipeZone(const QString &recipeId) const
{
    const auto found = _recipeZones.constFind(recipeId);
    return found == _recipeZones.cend() ? std::nullopt : std::optional<int>(*found);
}

void GrillEventEditorState::assignRecipeGrill(const QString &recipeId, const QString &grillId)
{
    _error.reset();
    // A zone number counts within one grill, so it is dropped when the recipe changes grills.
    // Choosing the same grill again keeps it.
    if (recipeGrill(recipeId) != grillId) {
        _recipeZones.remove(recipeId);
    }
    _recipeGrills.insert(recipeId, grillId);
}

void GrillEventEditorState::setRecipeZone(const QString &recipeId, std::optional<int> zone)
{
    _error.reset();
    if (zone) {
        _recipeZones.insert(recipeId, *zone);
    } else {
        _recipeZones.remove(recipeId);
    }
}

int GrillEventEditorState::maximumCapacity() const
{
    // At least 1 even with no recipe selected, so the clamps that use this as their upper bound
    // stay valid.
    return std::clamp(int(_selected.size()), 1, GrillEvent::maximumCapacity);
}

int GrillEventEditorState::assignedCapacity() const
{
    int sum = 0;
    for (const SelectedGrill &grill : _grills) {
        sum += grill.zones;
    }
    return sum;
}

int GrillEventEditorState::maximumZonesFor(const GrillEventEditorOption &option) const
{
    const SelectedGrill *grill = selectedGrill(option.id);
    // The grill's own zones are added back because they are part of the assigned sum. At capacity
    // 4 with A on 2 and B on 1, A may have 4 + 2 - 3 = 3, B 2, and an unchosen grill 1.
    const int left = maximumCapacity() + (grill ? grill->zones : 0) - assignedCapacity();
    return std::max(1, std::min(option.maximumZones, left));
}

// Works in three passes that build on each other: drop stale grill assignments, give recipes
// without one the first grill, then check zones against the grill each recipe ended up with.
void GrillEventEditorState::normalizeAssignments()
{
    for (auto it = _recipeGrills.begin(); it != _recipeGrills.end();) {
        if (!_selected.contains(it.key()) || !isGrillSelected(it.value())) {
            it = _recipeGrills.erase(it);
        } else {
            ++it;
        }
    }
    // The first pass has already emptied _recipeGrills in this case, as no grill id counts as
    // selected.
    if (_grills.empty()) {
        _recipeZones.clear();
        return;
    }
    for (const QString &recipeId : std::as_const(_selected)) {
        if (!_recipeGrills.contains(recipeId)) {
            _recipeGrills.insert(recipeId, _grills.front().id);
        }
    }
    for (auto it = _recipeZones.begin(); it != _recipeZones.end();) {
        const auto grillId = recipeGrill(it.key());
        const SelectedGrill *grill = grillId ? selectedGrill(*grillId) : nullptr;
        // Zones are 1-based, so a recipe on zone 3 loses that choice when its grill shrinks to 2
        // zones.
        if (!grill || it.value() < 1 || it.value() > grill->zones) {
            it = _recipeZones.erase(it);
        } else {
            ++it;
        }
    }
}

// Changes nothing but _error, so after a refusal all inputs are still there to correct.
std::optional<GrillEventEditorResult> GrillEventEditorState::save()
{
    const QString name = trimEcmaScriptWhitespace(_name);
    if (name.isEmpty() || _selected.size() < GrillEvent::minimumRecipes) {
        _error = GrillEventEditorError::NameOrRecipes;
        return std::nullopt;
    }
    const int capacity = maximumCapacity();
    // Checked again here because unselecting recipes or raising a zone count can exceed the
    // capacity after the grills were chosen.
    if (int(_grills.size()) > capacity || assignedCapacity() > capacity) {
        _error = GrillEventEditorError::Zones;
        return std::nullopt;
    }
    GrillEvent::StationNames stations;
    QSet<QString> folded;
    // No preparation capacity means no lanes are read, and no station names enter the result.
    for (int lane = 1; lane <= _preparationCapacity.value_or(0); ++lane) {
        const QString station = trimEcmaScriptWhitespace(stationName(lane));
        if (station.isEmpty()) {
            continue;
        }
        // Compares without regard to case, so "Board" and "BOARD" clash. Blank lanes were skipped
        // above and cannot clash with each other.
        if (folded.contains(station.toCaseFolded())) {
            _error = GrillEventEditorError::DuplicateStations;
            return std::nullopt;
        }
        folded.insert(station.toCaseFolded());
        stations.insert(lane, station);
    }
    std::vector<GrillEventGrill> grills;
    for (const SelectedGrill &grill : _grills) {
        bool heatingOk = false;
        bool targetOk = false;
        const auto heating = optionalEditorInteger(grill.heating, 0, heatingMaximumMinutes, &heatingOk);
        const auto target = optionalEditorInteger(grill.temperature, targetMinimumCelsius, targetMaximumCelsius, &targetOk);
        bool zonesOk = true;
        GrillEventGrill::ZoneTargets zoneTargets;
        for (int zone = 1; zone <= grill.zones; ++zone) {
            const auto found = grill.zoneTemperatures.find(zone);
            bool ok = false;
            const auto value = optionalEditorInteger(found == grill.zoneTemperatures.end() ? QString() : found->second,
                                                     targetMinimumCelsius, targetMaximumCelsius, &ok);
            zonesOk = zonesOk && ok;
            // A blank zone field passes the check but adds no entry.
            if (value) {
                zoneTargets.insert(zone, *value);
            }
        }
        if (!heatingOk || !targetOk || !zonesOk) {
            _error = GrillEventEditorError::GrillInputs;
            return std::nullopt;
        }
        grills.emplace_back(grill.id, grill.name, grill.zones, heating, target, std::move(zoneTargets));
    }

    GrillEventEditorResult result;
    // Manual capacity counts only without grills and is cut to the recipe count: 4 chosen for two
    // recipes saves as 2.
    result.cookingCapacity = grills.empty() ? std::clamp(_manualCapacity, 1, capacity) : assignedCapacity();
    result.name = name;
    result.preparationCapacity = _preparationCapacity;
    result.preparationStationNames = std::move(stations);
    if (!grills.empty()) {
        for (const QString &recipeId : std::as_const(_selected)) {
            result.recipeGrillAssignments.insert(recipeId, recipeGrill(recipeId).value_or(grills.front().profileId()));
            if (const auto zone = recipeZone(recipeId)) {
                result.recipeGrillZoneAssignments.insert(recipeId, *zone);
            }
        }
    }
    // Moved only after the assignments are filled, since the fallback above still reads the first
    // grill.
    result.grills = std::move(grills);
    result.recipeIds = _selected;
    result.servingAtUtc = _servingAtLocal.toUTC();
    _error.reset();
    return result;
}
