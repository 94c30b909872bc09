#pragma once

#include "domain/models/localized_text.h"

#include <QList>
#include <QString>

#include <optional>

// How much a recipe needs a piece of equipment. The catalog writes "required",
// "recommended" and "substitute".
enum class RecipeEquipmentRequirement {
    Essential,
    Recommended,
    Substitute,
};

// The pictogram of an equipment item; the catalog writes the value names
// ("blender" … "wrap", "sousVide").
enum class RecipeEquipmentIcon {
    Blender,
    Bowl,
    Container,
    Generic,
    Grill,
    SousVide,
    Thermometer,
    Wrap,
};

// What a coach tip is about; the catalog writes the value names.
enum class RecipeCoachTipKind {
    Rest,
    Safety,
    Technique,
    Temperature,
    Timing,
};

// The values the catalog's names of the enumerations stand for (none for an
// unknown or differently cased name).
std::optional<RecipeEquipmentRequirement> recipeEquipmentRequirementFromName(const QString &name);
std::optional<RecipeEquipmentIcon> recipeEquipmentIconFromName(const QString &name);
std::optional<RecipeCoachTipKind> recipeCoachTipKindFromName(const QString &name);

// The hands-off window of a coach tip, in minutes (1 ≤ minimum ≤ maximum).
struct RecipeCoachWindow
{
    int minimumMinutes = 1;
    int maximumMinutes = 1;

    bool operator==(const RecipeCoachWindow &other) const = default;
};

// One piece of equipment a recipe needs. Label and note hold "hu" and "en".
struct RecipeEquipmentItem
{
    QString id;
    RecipeEquipmentRequirement requirement = RecipeEquipmentRequirement::Essential;
    RecipeEquipmentIcon icon = RecipeEquipmentIcon::Generic;
    LocalizedText label;
    std::optional<LocalizedText> note;
};

// A tip bound to one step of a recipe (0 ≤ stepIndex < number of steps).
struct RecipeCoachTip
{
    QString id;
    RecipeCoachTipKind kind = RecipeCoachTipKind::Technique;
    int stepIndex = 0;
    LocalizedText body;
    std::optional<RecipeCoachWindow> quietWindow;
};
