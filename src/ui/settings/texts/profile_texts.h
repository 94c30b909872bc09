/*
 * Holds the English and Hungarian wording for loading, editing and synchronizing the account's
 * display name. The texts keep apart a cached profile, an edit waiting for the network, a missing
 * permission and a clash with another device, since the user has to react differently to them.
 */
#pragma once

#include "l10n/app_localizations.h"

namespace texts::profile {

inline constexpr Tr title{"Your Pyrello name", "A Pyrello-neved"};
inline constexpr Tr text{"This name belongs to your account and follows you to your other signed-in devices.",
                         "Ez a név a fiókodhoz tartozik, és megjelenik a többi bejelentkezett eszközödön is."};
inline constexpr Tr loading{"Loading your profile…", "Profil betöltése…"};
inline constexpr Tr offline{
    "Showing the last profile saved on this device. Edits are stored locally and synchronized later.",
    "Az eszközre utoljára mentett profil látható. A módosítást helyben elmentjük, és később szinkronizáljuk."};
// While offline says that the shown profile is a saved copy, this text promises that an edit is
// already stored, so it fits only after the local write succeeded.
inline constexpr Tr queued{
    "Your edit is safely queued on this device and will synchronize automatically when the network returns.",
    "A módosítás biztonságosan ezen az eszközön várakozik, és hálózatnál automatikusan szinkronizálódik."};
inline constexpr Tr forbidden{
    "This sign-in does not grant profile editing. Sign in again with profile access.",
    "Ez a bejelentkezés nem ad profilírási jogosultságot. Jelentkezz be újra profilhozzáféréssel."};
inline constexpr Tr conflict{
    "The profile also changed on another device. Choose which name should be kept.",
    "A profil közben egy másik eszközön is megváltozott. Válaszd ki, melyik név maradjon meg."};
inline constexpr Tr failed{"The profile cannot be loaded safely right now.",
                           "A profil most nem tölthető be biztonságosan."};
inline constexpr Tr displayName{"Display name", "Megjelenő név"};
inline constexpr Tr displayNameHint{"For example: Weekend pitmaster", "Például: Hétvégi grillmester"};
// Covers a failed write on this device; a failed load has its own text in failed.
inline constexpr Tr editFailed{"Your name could not be stored on this device. Try again.",
                               "A nevet most nem sikerült ezen az eszközön tárolni. Próbáld újra."};
// The 100 stands in both strings and has to agree with the length that is accepted.
inline constexpr Tr displayNameTooLong{"Use at most 100 characters.", "Legfeljebb 100 karaktert használj."};
inline constexpr Tr save{"Save name", "Név mentése"};
inline constexpr Tr saving{"Saving…", "Mentés…"};
// Together with keepLocal this answers the question in conflict: here the other device's name
// wins, with keepLocal the name entered on this one.
inline constexpr Tr useServer{"Other device version", "Másik eszköz változata"};
inline constexpr Tr keepLocal{"Keep my version", "Saját változatom"};
inline constexpr Tr retry{"Retry", "Újrapróbálás"};

} // namespace texts::profile
