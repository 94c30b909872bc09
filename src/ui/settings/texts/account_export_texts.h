/*
 * Supplies the wording for exporting an account archive, as English and Hungarian pairs. Two
 * routes run through it: a complete export that needs a fresh sign-in and the server copy, and an
 * offline one that is marked incomplete. The result and failure texts tell the user which of these
 * they got or can still try.
 */
#pragma once

#include "l10n/app_localizations.h"

namespace texts::account_export {

inline constexpr Tr title{"Your account archive", "Saját fiókarchívum"};
inline constexpr Tr text{
    "Create a portable ZIP containing the server copy of your account and this device's local cooking data. "
    "Secrets and sign-in tokens are never included.",
    "Hordozható ZIP-et készít a fiók szerveren tárolt példányából és az eszköz helyi sütési adataiból. Titkok és "
    "bejelentkezési tokenek soha nem kerülnek bele."};
inline constexpr Tr createComplete{"Create complete export", "Teljes export készítése"};
// Names the order of the steps, so the second sign-in does not come as a surprise: refresh, sign
// in, download.
inline constexpr Tr completeNote{
    "First refreshes synchronized data, then asks you to sign in again before downloading the protected server copy.",
    "Előbb frissíti a szinkronizált adatokat, majd újbóli bejelentkezést kér a védett szerverpéldány letöltéséhez."};
inline constexpr Tr createOffline{"Create offline export instead", "Inkább offline export készítése"};
inline constexpr Tr offlineNote{
    "Uses only data available on this device. The archive is clearly marked incomplete.",
    "Csak az ezen az eszközön elérhető adatokat használja. Az archívum egyértelműen hiányos jelölést kap."};
inline constexpr Tr working{"Preparing and checking your archive…", "Az archívum előkészítése és ellenőrzése…"};
// Worded as a plain outcome and offers no retry, unlike the failure texts below.
inline constexpr Tr dismissed{"No file was saved.", "Nem történt fájlmentés."};
inline constexpr Tr savedComplete{"The complete account archive is ready.", "Elkészült a teljes fiókarchívum."};
// Still a success, as a file exists; it differs from savedComplete only in naming the missing
// source.
inline constexpr Tr savedIncomplete{
    "The archive is ready and marked incomplete because at least one source was unavailable.",
    "Elkészült az archívum, de hiányos jelölést kapott, mert legalább egy adatforrás nem volt elérhető."};
inline constexpr Tr accountChanged{
    "The signed-in account changed, so the export was stopped before saving.",
    "Közben megváltozott a bejelentkezett fiók, ezért az export mentés előtt leállt."};
// This text and the next both offer the offline export as a way out, because that route needs no
// server copy.
inline constexpr Tr authorization{
    "The protected export was not authorized. You can retry or create an incomplete offline export.",
    "A védett export nem kapott engedélyt. Újrapróbálhatod, vagy készíthetsz hiányos offline exportot."};
inline constexpr Tr unavailable{
    "The server copy is unavailable right now. You can retry or create an incomplete offline export.",
    "A szerverpéldány most nem érhető el. Újrapróbálhatod, vagy készíthetsz hiányos offline exportot."};
// Follows Qt's file dialog filter format: the words may be translated, but the pattern in
// parentheses must stay *.zip in both languages.
inline constexpr Tr zipFilter{"ZIP archive (*.zip)", "ZIP-archívum (*.zip)"};
inline constexpr Tr failed{"The account archive could not be created safely. Try again.",
                           "A fiókarchívumot nem sikerült biztonságosan elkészíteni. Próbáld újra."};

} // namespace texts::account_export
