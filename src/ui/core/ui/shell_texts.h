/*
 * Holds the shell's texts as compile-time pairs, English first and Hungarian second, which
 * localized() turns into a string where they are shown.
 */
#pragma once

#include "l10n/app_localizations.h"

namespace texts::shell {

// Both members of a pair are plain strings, so swapping them still compiles and shows the wrong
// language.
inline constexpr Tr discover{"Discover", "Felfedezés"};
inline constexpr Tr planner{"Planner", "Tervező"};
inline constexpr Tr cook{"Cook", "Sütés"};
inline constexpr Tr collection{"Collection", "Gyűjtemény"};
inline constexpr Tr settings{"Settings", "Beállítások"};

inline constexpr Tr navigation{"Main navigation", "Fő navigáció"};

// Pages whose screens are not built yet.
inline constexpr Tr recipe{"Recipe", "Recept"};
inline constexpr Tr grillEvent{"Grill event", "Grillesemény"};
inline constexpr Tr shoppingList{"Shopping list", "Bevásárlólista"};
inline constexpr Tr cookLog{"Cook log entry", "Sütési napló bejegyzés"};
inline constexpr Tr notFound{"Page not found", "Az oldal nem található"};
// Used by the public PlaceholderScreen constructor; detail() gets its message from the caller.
inline constexpr Tr placeholderMessage{"This part of Pyrello is being prepared.",
                                       "A Pyrello ezen része még készül."};
inline constexpr Tr notFoundMessage{"There is nothing at this address.", "Ezen a címen nincs semmi."};

} // namespace texts::shell
