/*
 * Turns the catalog's text names into enumeration values, using one constant table per enumeration
 * and a shared lookup that scans it. A name missing from its table gives an empty optional, so the
 * caller decides how to treat unknown input.
 */
#include "domain/models/recipe_guidance.h"

#include <array>
#include <utility>

namespace {

// Enumeration and table size are deduced from the argument, so one lookup serves tables of
// different types and lengths. The comparison is exact: "Bowl" does not match "bowl".
template<typename E, std::size_t N>
std::optional<E> valueOf(const std::array<std::pair<E, const char *>, N> &names, const QString &name)
{
    for (const auto &[candidate, candidateName] : names) {
        if (name == QLatin1String(candidateName)) {
            return candidate;
        }
    }
    return std::nullopt;
}

// Keep the size equal to the number of rows: a larger size would add zeroed pairs with a null
// name, which an empty input would match.
constexpr std::array<std::pair<RecipeEquipmentRequirement, const char *>, 3> requirementNames{{
    {RecipeEquipmentRequirement::Essential, "required"},
    {RecipeEquipmentRequirement::Recommended, "recommended"},
    {RecipeEquipmentRequirement::Substitute, "substitute"},
}};

constexpr std::array<std::pair<RecipeEquipmentIcon, const char *>, 8> iconNames{{
    {RecipeEquipmentIcon::Blender, "blender"},
    {RecipeEquipmentIcon::Bowl, "bowl"},
    {RecipeEquipmentIcon::Container, "container"},
    {RecipeEquipmentIcon::Generic, "generic"},
    {RecipeEquipmentIcon::Grill, "grill"},
    {RecipeEquipmentIcon::SousVide, "sousVide"},
    {RecipeEquipmentIcon::Thermometer, "thermometer"},
    {RecipeEquipmentIcon::Wrap, "wrap"},
}};

constexpr std::array<std::pair<RecipeCoachTipKind, const char *>, 5> tipKindNames{{
    {RecipeCoachTipKind::Rest, "rest"},
    {RecipeCoachTipKind::Safety, "safety"},
    {RecipeCoachTipKind::Technique, "technique"},
    {RecipeCoachTipKind::Temperature, "temperature"},
    {RecipeCoachTipKind::Timing, "timing"},
}};

} // namespace

std::optional<RecipeEquipmentRequirement> recipeEquipmentRequirementFromName(const QString &name)
{
    return valueOf(requirementNames, name);
}

std::optional<RecipeEquipmentIcon> recipeEquipmentIconFromName(const QString &name)
{
    return valueOf(iconNames, name);
}

std::optional<RecipeCoachTipKind> recipeCoachTipKindFromName(const QString &name)
{
    return valueOf(tipKindNames, name);
}
