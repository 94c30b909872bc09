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

// A grill's cooking zones: "1 zone", "3 zones" / "3 zóna".
inline constexpr TrCount zoneCount{{"%1 zone", "%1 zóna"}, {"%1 zones", "%1 zóna"}};

// How far a logged cook got: %1 the last step reached, %2 the recipe's steps.
inline constexpr TrCount reachedSteps{{"Reached %1 of %2 step", "%1 / %2 lépésig jutottál"},
                                      {"Reached %1 of %2 steps", "%1 / %2 lépésig jutottál"}};

// The kinds of coach tip.
inline constexpr Tr kindRest{"Rest", "Pihentetés"};
inline constexpr Tr kindSafety{"Safety", "Biztonság"};
inline constexpr Tr kindTechnique{"Technique", "Technika"};
inline constexpr Tr kindTemperature{"Temperature", "Hőmérséklet"};
inline constexpr Tr kindTiming{"Timing", "Időzítés"};

} // namespace texts::kit
