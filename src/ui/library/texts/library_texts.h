/*
 * Holds the English and Hungarian wording of the library screen, from the hero to the empty
 * result. The entries are compile-time pairs, English first, and the wording is chosen only when a
 * caller passes one to localized(), so a widget has to ask again after a language change. The
 * result count is the text that takes numbers and goes through a function.
 */
#pragma once

#include "l10n/app_localizations.h"

#include <QString>

namespace texts::library {

inline constexpr Tr heroKicker{"Outdoor cooking command center", "Kültéri sütési irányítóközpont"};
inline constexpr Tr heroHeadline{"Bring the whole meal to the table together.",
                                 "Minden egyszerre kerüljön az asztalra."};
inline constexpr Tr heroBody{
    "Choose a recipe, adapt it to your equipment, then work backwards from the serving time you want.",
    "Válassz receptet, igazítsd a saját felszerelésedhez, majd tervezz visszafelé a kívánt tálalási időből."};
inline constexpr Tr heroButton{"Plan a cook", "Sütés tervezése"};
inline constexpr Tr title{"Recipes born by the fire", "Tűzön született recepttár"};
inline constexpr Tr description{
    "117 recipes arranged into 11 distinct categories, with imagery and full offline access. Editorial review of "
    "the legacy recipes is still in progress.",
    "117 recept, 11 különálló kategóriába rendezve – képekkel, offline is. Az örökölt receptek szerkesztői "
    "felülvizsgálata továbbra is folyamatban van."};
inline constexpr Tr loadFailure{"The recipes could not be loaded.", "A recepteket most nem sikerült betölteni."};
inline constexpr Tr searchLabel{"Search recipes", "Receptek keresése"};
inline constexpr Tr searchHint{"Search titles, descriptions or categories", "Keress címben, leírásban vagy kategóriában"};
inline constexpr Tr clearSearch{"Clear search", "Keresés törlése"};
inline constexpr Tr categoryLabel{"Category", "Kategória"};
inline constexpr Tr allCategories{"All categories", "Minden kategória"};
inline constexpr Tr clearFilters{"Clear filters", "Szűrők törlése"};
inline constexpr Tr emptyTitle{"No recipes found", "Nincs találat"};
inline constexpr Tr emptyText{"Try a different search term or choose another chapter.",
                              "Próbálj másik keresőkifejezést vagy fejezetet választani."};

// The singular form comes first. Hungarian keeps the noun singular after a number, so both of its
// forms read the same.
inline constexpr TrCount resultCountPattern{{"%1 of %2 recipe", "%1 / %2 recept"}, {"%1 of %2 recipes", "%1 / %2 recept"}};

// "<visible> of <total> recipes" / "<visible> / <total> recept"; the noun
// follows the total.
inline QString resultCount(int visible, int total)
{
    // The first arg() fills %1 and the second %2, so the visible count has to come first: 3 and
    // 117 give "3 of 117 recipes", 1 and 1 give "1 of 1 recipe".
    return localized(resultCountPattern, total).arg(visible).arg(total);
}

} // namespace texts::library
