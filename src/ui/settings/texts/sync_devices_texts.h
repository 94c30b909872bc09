/*
 * Holds the English and Hungarian wording for listing an account's synchronization devices and
 * detaching one. The texts follow the course of that task: a body for the state of the list, the
 * parts of a device tile, a confirmation and then a message with the outcome. Several outcomes
 * differ mainly in what the user must do next, such as refresh, sign in again or restart, so
 * exchanging them would give wrong instructions.
 */
#pragma once

#include "l10n/app_localizations.h"

namespace texts::syncDevices {

inline constexpr Tr title{"Synchronization devices", "Szinkronizáló eszközök"};
inline constexpr Tr note{"Only active devices belonging to this signed-in account are shown.",
                         "Csak a bejelentkezett fiókhoz tartozó aktív eszközök jelennek meg."};

// The body of each status.
inline constexpr Tr disabled{"Configure sign-in to manage synchronization devices.",
                             "A szinkronizáló eszközök kezeléséhez konfiguráld a bejelentkezést."};
inline constexpr Tr signedOut{"Sign in to view and detach your synchronization devices.",
                              "Jelentkezz be a szinkronizáló eszközeid megtekintéséhez és leválasztásához."};
inline constexpr Tr loading{"Loading active devices…", "Aktív eszközök betöltése…"};
// Means that the list was read and had no entries; a list that could not be read has unavailable
// or failed instead.
inline constexpr Tr empty{"This account has no active synchronization devices.",
                          "Ehhez a fiókhoz nem tartozik aktív szinkronizáló eszköz."};
inline constexpr Tr signInRequired{"Your session is no longer valid. Sign in again to manage devices.",
                                   "A munkamenet már nem érvényes. Az eszközök kezeléséhez jelentkezz be újra."};
// Unlike signInRequired, this is about a revoked installation ID and not just an ended session, so
// the text asks for a sign-out before the new sign-in.
inline constexpr Tr reauthenticationRequired{
    "This installation ID was revoked. Sign out, then explicitly sign in again to replace it safely.",
    "Ezt a telepítési azonosítót visszavonták. A biztonságos cseréhez jelentkezz ki, majd kifejezetten jelentkezz be "
    "újra."};
// For a session that lacks the permission, as opposed to one that is no longer valid.
inline constexpr Tr forbidden{
    "Your session does not grant device synchronization access. Sign in again with the required permission.",
    "A munkamenet nem ad eszközszinkronizálási jogosultságot. Jelentkezz be újra a szükséges engedéllyel."};
inline constexpr Tr unavailable{"The device list is unavailable while the service or network is offline.",
                                "Az eszközlista nem érhető el, amíg a szolgáltatás vagy a hálózat offline."};
inline constexpr Tr failed{"The device list could not be read safely.",
                           "Az eszközlistát nem sikerült biztonságosan beolvasni."};
inline constexpr Tr retry{"Retry", "Újrapróbálás"};

// The device tile.
inline constexpr Tr deviceSuffix{" device", " eszköz"};
inline constexpr Tr thisInstallation{"This installation", "Ez a telepítés"};
// The trailing space belongs to the text, so that a value can follow directly; the Hungarian form
// brings its own colon as well. lastActive is built the same way.
inline constexpr Tr added{"Added ", "Hozzáadva: "};
inline constexpr Tr lastActive{"Last active ", "Legutóbb aktív: "};
inline constexpr Tr detach{"Detach", "Leválasztás"};

// The platform names carry no spaces at their ends, as deviceSuffix starts with one: "Windows" and
// " device" join to "Windows device".
inline constexpr Tr windows{"Windows", "Windows"};
inline constexpr Tr android{"Android", "Android"};
inline constexpr Tr ios{"iPhone or iPad", "iPhone vagy iPad"};
inline constexpr Tr macos{"Mac", "Mac"};
inline constexpr Tr linux{"Linux", "Linux"};
inline constexpr Tr web{"Web", "Web"};
inline constexpr Tr unknown{"Unknown", "Ismeretlen"};

// The confirmation.
inline constexpr Tr confirmTitle{"Detach this device?", "Leválasztod ezt az eszközt?"};
// Detaching this installation does more than detaching another one: the local identity is replaced
// and the user is signed out. The choice between this text and confirmOther therefore depends on
// whether the device is the current installation.
inline constexpr Tr confirmCurrent{
    "This installation will be detached, its local identity will be replaced, and you will be signed out. "
    "Synchronization stays disabled until you explicitly sign in again.",
    "Ez a telepítés leválik, a helyi azonosítója lecserélődik, és kijelentkeztetünk. A szinkronizálás addig tiltva "
    "marad, amíg kifejezetten újra be nem jelentkezel."};
inline constexpr Tr confirmOther{"This device will no longer be allowed to synchronize favorites.",
                                 "Az eszköz többé nem szinkronizálhatja a kedvenceket."};
inline constexpr Tr cancel{"Cancel", "Mégse"};
inline constexpr Tr confirm{"Detach device", "Eszköz leválasztása"};

// The action message.
inline constexpr Tr revoked{"The device was detached.", "Az eszközt leválasztottuk."};
// The device ends up detached as requested, so this reads as an outcome and not as an error.
inline constexpr Tr alreadyRevoked{"The device was already detached.", "Az eszköz már le volt választva."};
inline constexpr Tr currentInstallationRevoked{
    "This installation was detached and its identity was replaced. Sign in again to resume synchronization.",
    "Ezt a telepítést leválasztottuk, az azonosítóját lecseréltük. A szinkronizálás folytatásához jelentkezz be "
    "újra."};
inline constexpr Tr failureSignInRequired{"The device could not be detached because the session expired. Sign in again.",
                                          "Az eszköz nem választható le, mert a munkamenet lejárt. Jelentkezz be újra."};
inline constexpr Tr failureForbidden{"The current session is not allowed to detach devices.",
                                     "A jelenlegi munkamenet nem jogosult eszköz leválasztására."};
// Asks for a refresh because the list on screen is out of date once the device is missing from the
// account.
inline constexpr Tr failureNotFound{
    "This device is no longer available in the active account list. Refresh the list.",
    "Ez az eszköz már nincs az aktív fióklistában. Frissítsd a listát."};
inline constexpr Tr failureUnavailable{
    "The device could not be detached while the service or network is offline.",
    "Az eszköz nem választható le, amíg a szolgáltatás vagy a hálózat offline."};
// The server has already detached the installation here, so the text must not suggest that nothing
// happened; what failed is the replacement of the local identity.
inline constexpr Tr failureLocalIdentityRepairRequired{
    "The server detached this installation, but local identity replacement failed. Synchronization remains "
    "disabled; restart the app and sign in again.",
    "A szerver leválasztotta ezt a telepítést, de a helyi azonosító cseréje sikertelen volt. A szinkronizálás tiltva "
    "marad; indítsd újra az alkalmazást, majd jelentkezz be újra."};
// Also a partial success: the detaching is done and the sign-out is not, which is why it asks for
// a manual sign-out and not for a restart.
inline constexpr Tr failureSecureSignOutIncomplete{
    "This installation was detached and synchronization remains disabled, but secure sign-out did not finish. Sign "
    "out manually, then sign in again.",
    "Ezt a telepítést leválasztottuk, és a szinkronizálás tiltva marad, de a biztonságos kijelentkezés nem fejeződött "
    "be. Jelentkezz ki kézzel, majd jelentkezz be újra."};
// The general message, for a failure that none of the more specific texts describes.
inline constexpr Tr failureFailed{"The device could not be detached safely.",
                                  "Az eszközt nem sikerült biztonságosan leválasztani."};

} // namespace texts::syncDevices
