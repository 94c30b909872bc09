#pragma once

#include "core/failure.h"
#include "l10n/app_localizations.h"

namespace texts::kit {

inline constexpr Tr retry{"Retry", "Újrapróbálás"};
inline constexpr Tr dismiss{"Dismiss", "Bezárás"};
inline constexpr Tr back{"Back", "Vissza"};

// The device's saved data cannot be used at all, by its cause.
inline constexpr Tr newerData{
    "The saved data on this device comes from a newer version of Pyrello and was left unchanged. Update Pyrello "
    "to use it.",
    "Az eszközön mentett adatok a Pyrello egy újabb verziójából származnak, és változatlanok maradtak. A "
    "használatukhoz frissítsd a Pyrellót."};
inline constexpr Tr damagedData{
    "The saved data on this device is damaged and was left unchanged. Nothing can be read from it or saved to it.",
    "Az eszközön mentett adatok megsérültek, és változatlanok maradtak. Semmit sem lehet belőlük beolvasni vagy "
    "beléjük menteni."};
inline constexpr Tr foreignData{
    "The file where Pyrello keeps the saved data on this device belongs to another program and was left "
    "unchanged. Nothing can be read from it or saved to it.",
    "Az a fájl, amelyben a Pyrello ezen az eszközön az adatait tárolja, egy másik programé, és változatlan "
    "maradt. Semmit sem lehet belőle beolvasni vagy bele menteni."};
inline constexpr Tr inaccessibleData{
    "The saved data on this device cannot be opened for reading and writing. Check that its place in Documents "
    "is a file Pyrello may read and write.",
    "Az eszközön mentett adatokat nem lehet olvasásra és írásra megnyitni. Ellenőrizd, hogy a helyükön, a "
    "Dokumentumok mappában olyan fájl van, amelyet a Pyrello olvashat és írhat."};
inline constexpr Tr lockedData{
    "The saved data on this device is in use by another program. Close that program and start Pyrello again.",
    "Az eszközön mentett adatokat egy másik program használja. Zárd be azt a programot, és indítsd újra a "
    "Pyrellót."};

// The text of a failure that leaves the device's saved data unusable (a
// newer version's, damaged, another program's, out of reach or held by
// another program), which a screen says rather than its own message; null
// for any other failure.
constexpr const Tr *localDataFailureText(FailureKind kind)
{
    switch (kind) {
    case FailureKind::NewerData:
        return &newerData;
    case FailureKind::DamagedData:
        return &damagedData;
    case FailureKind::ForeignData:
        return &foreignData;
    case FailureKind::InaccessibleData:
        return &inaccessibleData;
    case FailureKind::LockedData:
        return &lockedData;
    default:
        return nullptr;
    }
}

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
