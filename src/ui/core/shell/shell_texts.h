/*
 * Holds the shell's visible texts as compile-time pairs of English and Hungarian; code gets the
 * one to show by passing a constant to localized(), as NotFoundScreen::retranslate() does.
 */
#pragma once

#include "l10n/app_localizations.h"

namespace texts::shell {

inline constexpr Tr discover{"Discover", "Felfedezés"};
inline constexpr Tr planner{"Planner", "Tervező"};
inline constexpr Tr cook{"Cook", "Sütés"};
inline constexpr Tr collection{"Collection", "Gyűjtemény"};
inline constexpr Tr settings{"Settings", "Beállítások"};

inline constexpr Tr navigation{"Main navigation", "Fő navigáció"};

// The page of a location no route matches.
inline constexpr Tr notFound{"Page not found", "Az oldal nem található"};
inline constexpr Tr notFoundMessage{"There is nothing at this address.", "Ezen a címen nincs semmi."};

} // namespace texts::shell
