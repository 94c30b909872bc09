/*
 * Holds the wording of the heat-curve chart and card, each text in English first and Hungarian
 * second. Counted texts carry a form for one and a form for more. The placeholders are filled by
 * number in probe_history_chart.cpp, so both languages need the same set.
 */
#pragma once

#include "l10n/app_localizations.h"

namespace texts::probeHistory {

inline constexpr TrCount samples{{"%1 sample", "%1 minta"}, {"%1 samples", "%1 minta"}};
inline constexpr Tr lessThanAMinute{"less than 1 minute", "kevesebb mint 1 perc"};
inline constexpr TrCount minutes{{"%1 minute", "%1 perc"}, {"%1 minutes", "%1 perc"}};
inline constexpr Tr hoursAndMinutes{"%1 h %2 min", "%1 óra %2 perc"};
// The numbers fix which value goes where: count, first, latest, minimum, maximum.
inline constexpr TrCount chartLabel{
    {"Heat curve with %1 sample. First value %2 °C, latest %3 °C, minimum %4 °C, maximum %5 °C.",
     "Hőgörbe %1 mintával. Első érték %2 °C, legutóbb %3 °C, minimum %4 °C, maximum %5 °C."},
    {"Heat curve with %1 samples. First value %2 °C, latest %3 °C, minimum %4 °C, maximum %5 °C.",
     "Hőgörbe %1 mintával. Első érték %2 °C, legutóbb %3 °C, minimum %4 °C, maximum %5 °C."}};
inline constexpr Tr range{"Range: %1–%2 °C", "Tartomány: %1–%2 °C"};
inline constexpr Tr onePoint{"The curve appears after the next fresh reading with a new timestamp.",
                             "A görbe a következő friss, új időpontú méréssel rajzolódik ki."};
inline constexpr Tr targetLegend{"Manual core target: %1 °C", "Kézi maghőcél: %1 °C"};

} // namespace texts::probeHistory
