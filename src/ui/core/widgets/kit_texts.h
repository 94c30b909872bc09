#pragma once

#include "l10n/app_localizations.h"

namespace texts::kit {

inline constexpr Tr retry{"Retry", "Újrapróbálás"};
inline constexpr Tr dismiss{"Dismiss", "Bezárás"};
inline constexpr Tr back{"Back", "Vissza"};

// The recipe summary card.
inline constexpr Tr recommendedWith{"Recommended with", "Ehhez ajánljuk"};
inline constexpr Tr addToFavorites{"Add to favorites", "Hozzáadás a kedvencekhez"};
inline constexpr Tr removeFromFavorites{"Remove from favorites", "Eltávolítás a kedvencek közül"};
inline constexpr Tr saveToFolder{"Save to folder", "Mentés mappába"};

// The kinds of coach tip.
inline constexpr Tr kindRest{"Rest", "Pihentetés"};
inline constexpr Tr kindSafety{"Safety", "Biztonság"};
inline constexpr Tr kindTechnique{"Technique", "Technika"};
inline constexpr Tr kindTemperature{"Temperature", "Hőmérséklet"};
inline constexpr Tr kindTiming{"Timing", "Időzítés"};

} // namespace texts::kit
