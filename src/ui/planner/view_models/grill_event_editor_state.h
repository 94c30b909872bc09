#pragma once

#include "domain/models/grill_event.h"
#include "domain/models/grill_profile.h"
#include "domain/models/timing_plan.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

// What the grill event editor starts from; the caller gives all of it and the
// editor keeps it unchanged.
struct GrillEventEditorInput
{
    std::vector<TimingPlan> plans;              // every stored plan: the recipes on offer
    std::vector<GrillProfile> grillProfiles;    // the saved grills, in the store's order
    int initialCookingCapacity = 1;             // used while no grill is chosen
    std::vector<GrillEventGrill> initialGrills; // the event's grills so far
    QString initialName;
    std::optional<int> initialPreparationCapacity;
    GrillEvent::StationNames initialPreparationStationNames;
    GrillEvent::GrillAssignments initialRecipeGrillAssignments;
    GrillEvent::ZoneAssignments initialRecipeGrillZoneAssignments;
    QStringList selectedRecipeIds;
    QDateTime initialServingAt; // UTC
    QString confirmKey;         // "grill-event-create-confirm" or "grill-event-edit-confirm"
};

// What the editor closes with when Save passes.
struct GrillEventEditorResult
{
    int cookingCapacity = 1;
    std::vector<GrillEventGrill> grills;
    QString name;
    std::optional<int> preparationCapacity;
    GrillEvent::StationNames preparationStationNames;
    GrillEvent::GrillAssignments recipeGrillAssignments;
    GrillEvent::ZoneAssignments recipeGrillZoneAssignments;
    QStringList recipeIds;
    QDateTime servingAtUtc;
};

// Why the editor refused to save (or to add a grill), in the order Save checks.
enum class GrillEventEditorError { NameOrRecipes, Zones, DuplicateStations, GrillInputs };

// One grill the editor offers: a saved grill, or a grill of the event that is
// no longer among the saved ones (not available).
struct GrillEventEditorOption
{
    QString id;
    QString name;
    int maximumZones = 1;
    bool available = true;
};

// The grill event editor's state: every choice the dialog shows, kept in the
// order it was made, and the rules that keep the choices consistent. Plain
// data; the dialog draws it again after every change.
class GrillEventEditorState
{
public:
    // One chosen grill with its zone count and the texts of its fields.
    struct SelectedGrill
    {
        QString id;
        QString name;
        int zones = 1;
        QString heating;
        QString temperature;
        std::map<int, QString> zoneTemperatures; // 1-based zone → text
    };

    static constexpr int heatingMaximumMinutes = 1440;
    static constexpr int targetMinimumCelsius = 40;
    static constexpr int targetMaximumCelsius = 600;
    static constexpr int maximumPreparationCapacity = 4;

    explicit GrillEventEditorState(GrillEventEditorInput input);

    const GrillEventEditorInput &input() const { return _input; }

    const QString &name() const { return _name; }
    void setName(const QString &name) { _name = name; }
    const QDateTime &servingAtLocal() const { return _servingAtLocal; }
    // The serving time without its seconds.
    void setServingAtLocal(const QDateTime &local);

    const QStringList &selectedRecipes() const { return _selected; }
    bool isRecipeSelected(const QString &recipeId) const { return _selected.contains(recipeId); }
    void setRecipeSelected(const QString &recipeId, bool selected);

    // The grills on offer, in the order they are shown.
    std::vector<GrillEventEditorOption> options() const;
    const std::vector<SelectedGrill> &selectedGrills() const { return _grills; }
    const SelectedGrill *selectedGrill(const QString &id) const;
    bool isGrillSelected(const QString &id) const { return selectedGrill(id) != nullptr; }
    // "Manual zone choice": drops every grill and every assignment.
    void chooseManualZones();
    // Adds the grill, taking zones from the grills chosen before it where the
    // capacity is used up, or removes it.
    void setGrillSelected(const QString &id, bool selected);
    void setGrillZones(const QString &id, int zones);
    void setGrillHeating(const QString &id, const QString &text);
    void setGrillTemperature(const QString &id, const QString &text);
    void setGrillZoneTemperature(const QString &id, int zone, const QString &text);

    int manualCapacity() const { return _manualCapacity; }
    void setManualCapacity(int capacity);

    const std::optional<int> &preparationCapacity() const { return _preparationCapacity; }
    void setPreparationCapacity(std::optional<int> capacity);
    QString stationName(int lane) const;
    void setStationName(int lane, const QString &text);

    std::optional<QString> recipeGrill(const QString &recipeId) const;
    std::optional<int> recipeZone(const QString &recipeId) const;
    void assignRecipeGrill(const QString &recipeId, const QString &grillId);
    // None: "Automatic zone".
    void setRecipeZone(const QString &recipeId, std::optional<int> zone);

    // The selected recipes, 1 to 4.
    int maximumCapacity() const;
    // The zones of the chosen grills together.
    int assignedCapacity() const;
    // How many zones the option's zone chips offer: at least 1.
    int maximumZonesFor(const GrillEventEditorOption &option) const;

    const std::optional<GrillEventEditorError> &error() const { return _error; }
    void clearError() { _error.reset(); }

    // Runs Save's checks in order: the result, or none with error() set.
    std::optional<GrillEventEditorResult> save();

private:
    SelectedGrill *findGrill(const QString &id);
    void normalizeAssignments();

    GrillEventEditorInput _input;
    QString _name;
    QStringList _selected;
    QDateTime _servingAtLocal;
    int _manualCapacity = 1;
    std::optional<int> _preparationCapacity;
    std::map<int, QString> _stationInputs;
    std::vector<SelectedGrill> _grills;
    QHash<QString, QString> _recipeGrills;
    QHash<QString, int> _recipeZones;
    std::optional<GrillEventEditorError> _error;
};

// An optional whole number from a field: none for blank text, the number when
// the trimmed text is an integer within [minimum, maximum], else false in `ok`.
std::optional<int> optionalEditorInteger(const QString &text, int minimum, int maximum, bool *ok);
