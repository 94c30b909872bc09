/*
 * Supplies the wording for deleting an account, each text as an English and Hungarian pair in that
 * order. The texts follow the user's path: the card, the dialog with its choice for this device
 * and its typed confirmation, the progress line, then a failure or the completed message. What
 * they promise about deleted data differs from step to step, so a change to one should be checked
 * against the others.
 */
#pragma once

#include "l10n/app_localizations.h"

namespace texts::accountErasure {

// The card.
inline constexpr Tr title{"Delete your account", "Fiók törlése"};
// Keeps apart what is removed at once and what expires later; the dialog's explanation and the
// completed message draw the same line, so the three should agree.
inline constexpr Tr text{
    "Permanently removes your sign-in identity and active server data. Server backups expire later under the "
    "retention policy.",
    "Végleg törli a bejelentkezési identitásodat és az aktív szerveradatokat. A szerver biztonsági mentései később, a "
    "megőrzési szabály szerint járnak le."};
inline constexpr Tr open{"Start account deletion", "Fióktörlés indítása"};

// The dialog before completion.
inline constexpr Tr dialogTitle{"Delete this account permanently?", "Végleg törlöd ezt a fiókot?"};
// Tells the steps in order: sign in again, confirm, then deletion on the server. Effects on this
// device are left to the two choices below.
inline constexpr Tr explanation{
    "You will be asked to sign in again. After confirmation, the identity-provider account and active server record "
    "are deleted. Backup expiry happens later and cannot be accelerated here.",
    "Újra be kell jelentkezned. A megerősítés után az identitásszolgáltatói fiók és az aktív szerverrekord törlődik. A "
    "biztonsági mentések később járnak le, ez innen nem gyorsítható fel."};
inline constexpr Tr irreversible{"This cannot be undone.", "Ez nem vonható vissza."};
inline constexpr Tr chooseDevice{"Choose what happens to this device.", "Válaszd ki, mi történjen ezzel az eszközzel."};
inline constexpr Tr keepTitle{"Keep this device's cooking history", "A sütési előzmények maradjanak ezen az eszközön"};
// Keeping the history still removes something: account-bound sync data and downloaded recipe
// images go under this choice as well.
inline constexpr Tr keepText{
    "Account-bound sync data is removed, but local cook logs, plans, photos and shopping list stay on this device. "
    "Downloaded recipe images are cleared.",
    "A fiókhoz kötött szinkronadatok törlődnek, de a helyi sütési naplók, tervek, fotók és bevásárlólista megmaradnak. "
    "A letöltött receptképek törlődnek."};
inline constexpr Tr eraseTitle{"Erase this device too", "Ez az eszköz is törlődjön"};
// "Also" makes this an addition to the removals named in keepText, so the two descriptions have to
// be read and changed together.
inline constexpr Tr eraseText{
    "Also removes local cook logs, plans, photos, timers and shopping list from this device.",
    "A helyi sütési naplókat, terveket, fotókat, időzítőket és bevásárlólistát is eltávolítja erről az eszközről."};
// The word the user types, and the line that asks for it.
inline constexpr Tr confirmationWord{"DELETE", "TÖRLÉS"};
// The request is split so the confirmation word can stand between its parts: "Type " + "DELETE" +
// " to unlock the final action." The Hungarian sentence ends with the word, so its whole request
// is in this prefix. The spaces at the joins are part of the texts.
inline constexpr Tr typePrefix{"Type ", "A végső művelet feloldásához írd be: "};
inline constexpr Tr typeSuffix{" to unlock the final action.", ""};
inline constexpr Tr working{"Signing in again and securely deleting the account…",
                            "Újrahitelesítés és a fiók biztonságos törlése…"};

// The failure kinds.
inline constexpr Tr failureAuthorization{
    "The fresh sign-in did not authorize deletion. Nothing was deleted; you can retry.",
    "A friss bejelentkezés nem engedélyezte a törlést. Semmi nem törlődött; újrapróbálhatod."};
inline constexpr Tr failureAccountChanged{
    "The signed-in account changed, so deletion stopped before another account could be touched.",
    "Közben megváltozott a bejelentkezett fiók, ezért a törlés leállt, mielőtt másik fiókot érinthetett volna."};
// Promises only that this device is untouched, unlike failureAuthorization, which says that
// nothing at all was deleted.
inline constexpr Tr failureUnavailable{
    "Account deletion is temporarily unavailable. Nothing was removed from this device; try again later.",
    "A fióktörlés átmenetileg nem elérhető. Erről az eszközről semmi nem törlődött; próbáld később."};
// The one failure text that says the account is already gone. Hence it asks the user to keep the
// app installed and retry here, since the remaining work is on this device.
inline constexpr Tr failureLocalCleanup{
    "The primary account was deleted, but cleanup on this device did not finish. Do not uninstall the app; retry "
    "here to complete it.",
    "Az elsődleges fiók törlődött, de az eszköz takarítása nem fejeződött be. Ne távolítsd el az alkalmazást; itt "
    "próbáld újra a befejezéshez."};
// Makes no statement about what was or was not deleted, so it fits a failure whose extent is not
// known.
inline constexpr Tr failureFailed{
    "The account could not be deleted safely. Review your connection and try again.",
    "A fiókot nem sikerült biztonságosan törölni. Ellenőrizd a kapcsolatot, majd próbáld újra."};

inline constexpr Tr cancel{"Cancel", "Mégse"};
inline constexpr Tr confirm{"Permanently delete account", "Fiók végleges törlése"};

// After completion.
inline constexpr Tr completed{
    "The identity and primary account data were deleted, and this device was finalized. Backup expiry is still "
    "pending under the retention policy.",
    "Az identitás és az elsődleges fiókadatok törlődtek, az eszköz lezárása elkészült. A biztonsági mentések lejárata "
    "még folyamatban van a megőrzési szabály szerint."};
inline constexpr Tr close{"Close", "Bezárás"};

} // namespace texts::accountErasure
