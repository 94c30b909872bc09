/*
 * Holds the wording for choosing language and appearance and for reporting how saving that choice
 * went; apart from the two language names, the entries are English and Hungarian pairs.
 */
#pragma once

#include "l10n/app_localizations.h"

namespace texts::settings {

inline constexpr Tr title{"Profile and settings", "Profil és beállítások"};
inline constexpr Tr note{
    "The interface language remains independent from region, measurement units and food-safety jurisdiction.",
    "A felület nyelve független marad a régiótól, a mértékegységektől és az élelmiszer-biztonsági joghatóságtól."};
inline constexpr Tr saving{"Saving this device's language and appearance…",
                           "Az eszköz nyelvi és megjelenési beállításainak mentése…"};
// Warns of a loss after a restart because a failed save leaves the choice in effect in memory
// only.
inline constexpr Tr saveError{
    "This device's language or appearance could not be saved. The current choice may be lost after restarting the "
    "app.",
    "Az eszköz nyelvi vagy megjelenési beállítását nem sikerült menteni. Az aktuális választás az alkalmazás "
    "újraindításakor elveszhet."};
inline constexpr Tr retry{"Retry", "Újrapróbálás"};
inline constexpr Tr languageHeading{"App language", "Alkalmazás nyelve"};
inline constexpr Tr systemOption{"System", "Rendszer"};
inline constexpr Tr appearanceHeading{"Appearance", "Megjelenés"};
inline constexpr Tr lightOption{"Light", "Világos"};
inline constexpr Tr darkOption{"Dark", "Sötét"};

// The same in both languages.
inline constexpr const char *hungarian = "Magyar";
// A plain string needs no localizing, so users find their own language even when the interface is
// in one they cannot read.
inline constexpr const char *english = "English";

} // namespace texts::settings
