/*
 * Holds the wording of the system notifications as pairs, English first and Hungarian second. Some
 * pairs are whole texts, others are fragments to be joined around a name or a temperature. The
 * fragments carry their own spaces and punctuation, so trimming one would run words together.
 */
#pragma once

#include "l10n/app_localizations.h"

// The texts of the system notifications. Their language follows the locale
// the caller hands in, not the interface's.
namespace notification_texts {

// Prefix and suffix go together, since the word order differs: "Rice expired" in English, "Lejárt:
// Rice" in Hungarian. The unused side of each language is empty.
inline constexpr Tr timerExpiredPrefix{"", "Lejárt: "};
inline constexpr Tr timerExpiredSuffix{" expired", ""};
inline constexpr Tr timeToBegin{"Time to begin: ", "Ideje kezdeni: "};
inline constexpr Tr timingPlanBody{"Your serving plan has reached its recommended start.",
                                   "Elérkezett a tálalási terv ajánlott kezdése."};
inline constexpr Tr grillEventBody{"Your shared grill run has reached its start with contingency.",
                                   "Elérkezett a közös grillmenet biztonsági tartalékos kezdése."};

// Titles are complete in themselves, with no name or number to insert.
inline constexpr Tr probeReachedTitle{"Manual core target reached", "Elérted a kézi maghőcélt"};
inline constexpr Tr probeApproachingTitle{"Manual core target is close", "Közel a kézi maghőcél"};
inline constexpr Tr probeBatteryLowTitle{"Probe battery is low", "Merül a szonda akkumulátora"};
inline constexpr Tr probeInterruptedTitle{"Core temperature monitoring paused", "A maghőfigyelés megszakadt"};

// Probe bodies: "<recipe> · <channel>" and then these pieces around the temperatures.
inline constexpr Tr probeTargetLead{" °C (manual target: ", " °C (kézi cél: "};
// With 70 and 72 the pieces read "70 °C (manual target: 72 °C). Check the food."; this tail closes
// the bracket that the lead opened.
inline constexpr Tr probeReachedTail{" °C). Check the food.", " °C). Ellenőrizd az ételt."};
inline constexpr Tr probeApproachingTail{" °C). Get ready to check the food.", " °C). Készülj az étel ellenőrzésére."};
// Only the target temperature stands between this lead and its tail. Hungarian puts "figyelése
// közben" after the number, so both halves must be changed together.
inline constexpr Tr probeBatteryLowLead{": the provider reports a low battery while monitoring the ",
                                        ": a provider merülő akkumulátort jelez a "};
inline constexpr Tr probeBatteryLowTail{" °C manual target. Check or charge the probe.",
                                        " °C-os kézi cél figyelése közben. Ellenőrizd vagy töltsd fel a szondát."};
inline constexpr Tr probeInterruptedLead{": no fresh reading for the ", ": nincs friss mérés a "};
inline constexpr Tr probeInterruptedTail{" °C manual target. Check the probe and its connection.",
                                         " °C-os kézi célhoz. Ellenőrizd a szondát és a kapcsolatot."};

} // namespace notification_texts
