/*
 * Holds the checklist's wording in English and Hungarian as compile-time pairs, English first. The
 * constants stay unresolved pairs, so the language is picked only when a caller passes one to
 * localized(). item() finds the sentence for an enumerator and still leaves that choice to the
 * caller, while counter() resolves its pattern and returns a finished string.
 */
#pragma once

#include "domain/models/cook_preflight_item.h"
#include "l10n/app_localizations.h"

#include <QString>

namespace texts::cook_preflight {

inline constexpr Tr title{"Before you light the fire", "Tűzrakás előtti ellenőrzés"};
inline constexpr Tr instruction{
    "Confirm every item yourself at the current location, immediately before cooking.",
    "Minden pontot te igazolj vissza az aktuális helyszínen, közvetlenül a sütés előtt."};
// %1 is the checked count and %2 the total in both languages; counter() fills them in that order,
// so a new translation may move the markers but must not swap their meaning.
inline constexpr Tr counterPattern{"%1 of %2 checked", "%1 / %2 ellenőrizve"};
inline constexpr Tr safeGrillArea{
    "The grill is stable, combustible materials are clear, and the weather is suitable.",
    "A grill stabilan áll, nincs mellette éghető anyag, az időjárás alkalmas."};
inline constexpr Tr extinguishingReady{
    "Suitable extinguishing material is within reach and continuous fire or ember supervision is arranged.",
    "Megfelelő oltóanyag kéznél van, a tűz vagy parázs folyamatos felügyelete biztosított."};
inline constexpr Tr ingredientsAndToolsReady{"Every ingredient and cooking tool needed is ready.",
                                             "Minden hozzávaló és szükséges sütőeszköz elő van készítve."};
inline constexpr Tr cleanHandsAndSurfaces{"Hands, work surfaces, dishes and tools are clean.",
                                          "A kéz, a munkafelület, az edények és az eszközök tiszták."};
inline constexpr Tr rawAndReadySeparated{
    "Separate tools and plates are ready for raw and ready-to-eat food.",
    "A nyers és fogyasztásra kész ételekhez külön eszköz és tányér van."};
inline constexpr Tr disclaimer{
    "This is a reminder, not a substitute for the grill manufacturer's instructions, local fire rules or current "
    "authority guidance.",
    "Ez emlékeztető, nem helyettesíti a grill gyártói utasítását, a helyi tűzgyújtási szabályokat vagy az aktuális "
    "hatósági tájékoztatást."};
inline constexpr Tr saveError{
    "The check could not be saved. Cooking can start only after a complete saved checklist.",
    "Az ellenőrzést nem sikerült menteni. A sütés csak mentett, teljes lista után indítható."};
inline constexpr Tr start{"Everything is ready – start cooking", "Minden rendben – sütés indítása"};
inline constexpr Tr readError{"The local checklist state could not be read.",
                              "Az ellenőrzőlista helyi állapotát most nem sikerült beolvasni."};
inline constexpr Tr retry{"Retry", "Újrapróbálás"};
inline constexpr Tr cancel{"Cancel", "Mégse"};

// Returns a reference to one of the constants above, which live as long as the program, so the
// caller may keep it and resolve it again after a language change.
inline const Tr &item(CookPreflightItem item)
{
    switch (item) {
    case CookPreflightItem::SafeGrillArea:
        return safeGrillArea;
    case CookPreflightItem::ExtinguishingReady:
        return extinguishingReady;
    case CookPreflightItem::IngredientsAndToolsReady:
        return ingredientsAndToolsReady;
    case CookPreflightItem::CleanHandsAndSurfaces:
        return cleanHandsAndSurfaces;
    // The last item leaves the switch and shares the final return, which gives the function a
    // result on every path. An enumerator added without its own case would also get this sentence.
    case CookPreflightItem::RawAndReadySeparated:
        break;
    }
    return rawAndReadySeparated;
}

// "<n> of <total> checked".
inline QString counter(int checked, int total)
{
    // Each arg() replaces the lowest marker still left, so the checked count must come first:
    // counter(3, 5) gives "3 of 5 checked".
    return localized(counterPattern).arg(checked).arg(total);
}

} // namespace texts::cook_preflight
