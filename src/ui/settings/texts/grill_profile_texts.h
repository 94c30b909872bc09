/*
 * Holds the English and Hungarian wording for saving and deleting grills, plus two helpers that
 * turn a grill type and a zone count into text. typeLabel returns a pair of texts that the caller
 * still has to localize, whereas zoneCount returns a finished QString.
 */
#pragma once

#include "domain/models/grill_profile.h"
#include "l10n/app_localizations.h"
#include "ui/core/widgets/kit_texts.h"

namespace texts::grill_profile {

inline constexpr Tr title{"My grills", "Saját grilljeim"};
inline constexpr Tr text{
    "Your grills stay on this device. The Planner starts from the primary grill's manually entered zones, but it will "
    "not invent temperatures or capacity.",
    "A sütőid alapadatai ezen az eszközön maradnak. A Tervező az elsődleges grill kézi zónaszámából indul ki, de nem "
    "talál ki hőfokot vagy kapacitást."};
inline constexpr Tr saved{"Saved grills", "Mentett grillek"};
inline constexpr Tr primary{"primary", "elsődleges"};
inline constexpr Tr makePrimary{"Make this primary", "Legyen ez az elsődleges"};
// Promises that the earlier data survives, so it fits only a failed save that left the stored
// profile untouched.
inline constexpr Tr failed{"The grill profile could not be saved safely. Previous data was preserved.",
                           "A grillprofil nem menthető biztonságosan. A korábbi adat megmaradt."};
inline constexpr Tr addAnother{"Add another grill", "Új grill hozzáadása"};
// The 12 is written into both languages, so a different limit means editing both strings. The same
// goes for the 1 to 60 range in nameInvalid.
inline constexpr Tr limit{"You can save up to 12 grills on this device.",
                          "Ezen az eszközön legfeljebb 12 grill menthető."};
inline constexpr Tr name{"Grill name", "A grill neve"};
inline constexpr Tr nameHint{"For example: Patio kamado", "Például: Terasz kamado"};
inline constexpr Tr nameInvalid{"Enter a name between 1 and 60 characters.", "Adj meg 1–60 karakteres nevet."};
inline constexpr Tr type{"Grill type", "Grilltípus"};
inline constexpr Tr zones{"Independent cooking zones", "Egymástól független sütőzónák"};
inline constexpr Tr remove{"Delete grill profile", "Grillprofil törlése"};
inline constexpr Tr save{"Save grill", "Grill mentése"};
inline constexpr Tr saving{"Saving…", "Mentés…"};
inline constexpr Tr removeQuestion{"Delete this grill profile?", "Törlöd a grillprofilt?"};
inline constexpr Tr removeText{
    "Only the selected grill stored on this device will be deleted. Other grills, recipes, and cook logs remain "
    "unchanged.",
    "Csak a kiválasztott, ezen az eszközön tárolt grill törlődik. A többi grill, a receptek és a sütési naplók "
    "megmaradnak."};
inline constexpr Tr cancel{"Cancel", "Mégse"};

// The returned reference points into a static table, so it stays valid after the call.
inline const Tr &typeLabel(GrillType type)
{
    // Entries must stay in the order of GrillType's values: value 2 gives "Kamado". An enumerator
    // inserted in the middle needs its label at the same place.
    static constexpr Tr labels[] = {
        {"Charcoal grill", "Faszenes grill"},
        {"Gas grill", "Gázgrill"},
        {"Kamado", "Kamado"},
        {"Pellet smoker", "Pellet smoker"},
        {"Offset smoker", "Offset smoker"},
        {"Electric grill", "Elektromos grill"},
        {"Plancha / griddle", "Plancha / sütőlap"},
        {"Pizza oven", "Pizzakemence"},
        {"Open fire / cauldron", "Nyílt tűz / bogrács"},
        {"Other cooker", "Egyéb sütő"},
    };
    // The value is used directly as an index, so it must lie between 0 and 9 for the ten labels.
    return labels[int(type)];
}

// "1 zone" / "3 zones"; Hungarian "3 zóna".
inline QString zoneCount(int count)
{
    // The qualification matters: plain zoneCount would name this function and not the text from
    // the kit.
    return localizedCount(texts::kit::zoneCount, count);
}

} // namespace texts::grill_profile
