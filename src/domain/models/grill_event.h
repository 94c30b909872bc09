#pragma once

#include "domain/models/insertion_ordered_map.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One grill of a grill event: a snapshot taken from the user's grill profiles
// when the event was planned. Immutable; validates itself on construction.
class GrillEventGrill
{
public:
    using ZoneTargets = InsertionOrderedMap<int, int>; // 1-based zone → °C

    // Trims the identifier and the name; throws ArgumentError on the first
    // broken rule.
    GrillEventGrill(QString profileId, QString nameSnapshot, int cookingZones,
                    std::optional<int> heatingMinutes = std::nullopt,
                    std::optional<int> targetTemperatureCelsius = std::nullopt,
                    ZoneTargets zoneTargetTemperaturesCelsius = {});

    const QString &profileId() const { return _profileId; }
    // The grill's name as it was when the event was planned.
    const QString &name() const { return _name; }
    int cookingZones() const { return _cookingZones; }
    const std::optional<int> &heatingMinutes() const { return _heatingMinutes; }
    const std::optional<int> &targetTemperatureCelsius() const { return _targetTemperatureCelsius; }
    const ZoneTargets &zoneTargetTemperaturesCelsius() const { return _zoneTargets; }

    bool operator==(const GrillEventGrill &other) const = default;

private:
    QString _profileId;
    QString _name;
    int _cookingZones;
    std::optional<int> _heatingMinutes;
    std::optional<int> _targetTemperatureCelsius;
    ZoneTargets _zoneTargets;
};

// The grill and 1-based zone that own one cooking lane of an event.
struct GrillLaneAssignment
{
    GrillEventGrill grill;
    int zone;
};

// One planned cook of 2 to 12 recipes that share a serving time. The cooking
// capacity is split into 0-based cooking lanes; with grills, the lanes run
// through the grills in list order, each taking as many lanes as it has zones.
// Immutable; validates itself on construction.
class GrillEvent
{
public:
    using StationNames = InsertionOrderedMap<int, QString>;        // 1-based lane → name
    using GrillAssignments = InsertionOrderedMap<QString, QString>; // recipe id → grill profile id
    using ZoneAssignments = InsertionOrderedMap<QString, int>;      // recipe id → 1-based zone

    struct Fields
    {
        QString eventId;
        QString name;
        QDateTime servingAtUtc;
        int cookingCapacity = 1;
        std::optional<int> preparationCapacity = std::nullopt;
        StationNames preparationStationNames = {};
        QStringList recipeIds = {};
        std::vector<GrillEventGrill> grills = {};
        GrillAssignments recipeGrillAssignments = {};
        ZoneAssignments recipeGrillZoneAssignments = {};
        bool reminderEnabled = false;
        QDateTime createdAtUtc = {};
        QDateTime updatedAtUtc = {};
    };

    // What copyWith changes; an absent value keeps the event's own.
    struct Changes
    {
        std::optional<QString> name = std::nullopt;
        std::optional<QDateTime> servingAtUtc = std::nullopt;
        std::optional<int> cookingCapacity = std::nullopt;
        std::optional<int> preparationCapacity = std::nullopt;
        // Drops the preparation capacity and the station names, whatever
        // preparationCapacity and preparationStationNames say.
        bool clearPreparationCapacity = false;
        std::optional<StationNames> preparationStationNames = std::nullopt;
        std::optional<QStringList> recipeIds = std::nullopt;
        std::optional<std::vector<GrillEventGrill>> grills = std::nullopt;
        std::optional<GrillAssignments> recipeGrillAssignments = std::nullopt;
        std::optional<ZoneAssignments> recipeGrillZoneAssignments = std::nullopt;
        std::optional<bool> reminderEnabled = std::nullopt;
        std::optional<QDateTime> updatedAtUtc = std::nullopt;
    };

    static constexpr int minimumRecipes = 2;
    static constexpr int maximumRecipes = 12;
    static constexpr int maximumCapacity = 4;

    // Trims the name and station names, converts the instants to UTC, then
    // validates; throws ArgumentError naming the first argument at fault.
    explicit GrillEvent(Fields fields);

    const Fields &fields() const { return _f; }
    const QString &eventId() const { return _f.eventId; }
    const QString &name() const { return _f.name; }
    const QDateTime &servingAtUtc() const { return _f.servingAtUtc; }
    int cookingCapacity() const { return _f.cookingCapacity; }
    const std::optional<int> &preparationCapacity() const { return _f.preparationCapacity; }
    const StationNames &preparationStationNames() const { return _f.preparationStationNames; }
    const QStringList &recipeIds() const { return _f.recipeIds; }
    const std::vector<GrillEventGrill> &grills() const { return _f.grills; }
    const GrillAssignments &recipeGrillAssignments() const { return _f.recipeGrillAssignments; }
    const ZoneAssignments &recipeGrillZoneAssignments() const { return _f.recipeGrillZoneAssignments; }
    bool reminderEnabled() const { return _f.reminderEnabled; }
    const QDateTime &createdAtUtc() const { return _f.createdAtUtc; }
    const QDateTime &updatedAtUtc() const { return _f.updatedAtUtc; }

    // A new validated event with the same id and creation time.
    GrillEvent copyWith(const Changes &changes) const;

    // The grill and 1-based zone of a 0-based cooking lane; none for a lane
    // outside 0 … cookingCapacity − 1 or beyond the zones of all grills.
    std::optional<GrillLaneAssignment> grillAssignmentForLane(int lane) const;

    // The station name of a 0-based preparation lane, or none.
    std::optional<QString> preparationStationNameForLane(int lane) const;

    bool operator==(const GrillEvent &other) const;

private:
    void validate() const;

    Fields _f;
};

// The grill and 1-based zone of a 0-based lane, walking the grills' zone
// counts in order; none when the lane is negative or beyond every grill.
std::optional<GrillLaneAssignment> grillZoneForLane(const std::vector<GrillEventGrill> &grills, int lane);
