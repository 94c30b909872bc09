#pragma once

#include "l10n/app_localizations.h"

namespace texts::kit {

inline constexpr Tr retry{"Retry", "Újrapróbálás"};
inline constexpr Tr dismiss{"Dismiss", "Bezárás"};
inline constexpr Tr back{"Back", "Vissza"};

} // namespace texts::kit
