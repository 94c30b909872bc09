/*
 * Holds the wording of the cook-log detail page, its reflection editor and its photo dialogs as
 * compile-time pairs, English first and Hungarian second. Each constant is inline, so every source
 * file that includes the header shares one object. Numbered placeholders such as %1 are left for
 * the caller to fill, which means both halves of a pair must use the same numbers with the same
 * meaning. Several messages promise that data was kept or state a limit, so they have to change
 * together with the behaviour they describe.
 */
#pragma once

#include "l10n/app_localizations.h"

namespace texts::cook_log {

inline constexpr Tr completedCook{"Completed cook", "Lezárt sütés"};
// Fits two cases that the view model reports alike as NotFound: no entry was read for the id, or
// the entry has just been deleted from this page.
inline constexpr Tr notFoundTitle{"This cook-log entry was not found", "Ez a naplóbejegyzés nem található"};
inline constexpr Tr notFoundText{"It may already have been deleted on this device.",
                                 "Lehet, hogy ezen az eszközön már törölték."};
inline constexpr Tr notFoundButton{"Back to cook log", "Vissza a sütési naplóhoz"};
// For a read that failed, as opposed to one that found nothing. The reassurance holds because
// load() only reads.
inline constexpr Tr errorText{"The local cook log could not be read. Its data was not deleted.",
                              "A helyi sütési naplót most nem sikerült beolvasni. Az adat nem került törlésre."};
inline constexpr Tr retry{"Retry", "Újrapróbálás"};

// %1 is the day and %2 the time of day, as the English "at" between them requires; the Hungarian
// half keeps that order with a comma.
inline constexpr Tr startedAt{"Started %1 at %2", "Kezdés: %1, %2"};
inline constexpr Tr completedAt{"Completed %1 at %2", "Befejezve: %1, %2"};
inline constexpr Tr snapshotNote{
    "This is the unchanged recipe snapshot captured when cooking started. The app does not infer timing, target "
    "temperature or safety values from these steps.",
    "Ez a recept indításkori, változatlan pillanatképe. A lépésekből nem következtetünk automatikus időre, célhőre "
    "vagy biztonsági értékre."};

inline constexpr Tr reflectionTitle{"Your notes and rating", "Saját jegyzet és értékelés"};
inline constexpr Tr reflectionText{"Capture what you would change next time and mark the result with flames.",
                                   "Írd le, min változtatnál legközelebb, és jelöld lángokkal, hogyan sikerült."};
// Having no rating is a state of its own: saveReflection takes an optional number, so an absent
// rating is not the same as a zero.
inline constexpr Tr notRated{"Not rated yet.", "Még nincs értékelve."};
inline constexpr Tr noNote{"You have not added a note to this cook yet.", "Még nincs saját jegyzeted ehhez a sütéshez."};
inline constexpr Tr editNotes{"Edit notes", "Jegyzet szerkesztése"};
// True to saveReflection, which replaces the entry it holds only after the repository has returned
// an updated one.
inline constexpr Tr notesNotSaved{"Your notes could not be saved. The previous data was preserved.",
                                  "A jegyzetet most nem sikerült elmenteni. A korábbi adat megmaradt."};

inline constexpr Tr heatCurvesTitle{"Saved heat curves", "Megőrzött hőgörbék"};
// The rate of one point per minute is plain text here and has to match how the samples are
// archived.
inline constexpr Tr heatCurvesText{
    "Core and ambient samples explicitly enabled during the cook and downsampled to one point per minute.",
    "A sütés közben kifejezetten engedélyezett, percenként ritkított mag- és környezeti hőminták."};
// The second half of the sentence relies on load() announcing the entry as ready before it reads
// the curves, and on keeping their failure apart from the page's own.
inline constexpr Tr heatCurvesFailed{
    "Saved heat curves could not be loaded; the rest of the cook log remains available.",
    "A megőrzött hőgörbéket nem sikerült betölteni; a sütési napló többi része továbbra is használható."};
inline constexpr Tr channelFoodCore{"Food core", "Ételmag"};
inline constexpr Tr channelAmbient{"Cooking environment", "Sütőtér"};
// Written in lower case in both languages, unlike the two channel names above it.
inline constexpr Tr channelOther{"other channel", "egyéb csatorna"};
inline constexpr Tr heatCurveCaption{
    "Local cook-log data without a raw device identifier. The curve does not infer doneness or food safety.",
    "Helyi naplóadat, nyers eszközazonosító nélkül. A görbe nem állapít meg készültséget vagy élelmiszer-biztonságot."};

inline constexpr Tr preservedSteps{"Preserved steps", "Megőrzött lépések"};
inline constexpr Tr openRecipe{"Open current recipe", "Aktuális recept megnyitása"};
inline constexpr Tr deleteEntry{"Delete cook-log entry", "Naplóbejegyzés törlése"};
// Photo files are touched only after the entry's own removal has succeeded, so a failure reported
// with this text has left them in place.
inline constexpr Tr deleteFailed{"The cook-log entry could not be deleted. Its data was preserved.",
                                 "A naplóbejegyzést most nem sikerült törölni. Az adat megmaradt."};
inline constexpr Tr confirmDeleteTitle{"Delete this cook log?", "Törlöd ezt a sütési naplót?"};
// Speaks of the snapshot alone, although the deletion also goes on to remove the files of the
// entry's photos.
inline constexpr Tr confirmDeleteText{
    "The local snapshot will be permanently removed from this device. The recipe and other cook-log entries are not "
    "affected.",
    "A helyi pillanatkép végleg törlődik erről az eszközről. A receptet és a többi naplóbejegyzést ez nem érinti."};
inline constexpr Tr deletePermanently{"Delete permanently", "Végleges törlés"};
inline constexpr Tr cancel{"Cancel", "Mégse"};
inline constexpr Tr close{"Close", "Bezárás"};

inline constexpr Tr editorTitle{"How did this cook turn out?", "Milyen lett ez a sütés?"};
inline constexpr Tr yourRating{"Your rating", "Saját értékelés"};
inline constexpr Tr clearRating{"Clear rating", "Értékelés törlése"};
inline constexpr Tr yourNotes{"Your notes", "Saját jegyzet"};
inline constexpr Tr notesHint{"For example: shorter sear next time, more smoke…",
                              "Például: legközelebb rövidebb pirítás, több füst…"};
inline constexpr Tr saveToLog{"Save to cook log", "Mentés a naplóba"};

inline constexpr Tr photosTitle{"Cook photos", "Sütési fotók"};
// Only the count is a placeholder. The 6 is fixed text here, in photosText and in photoLimit
// below, so a change to the view model's limit needs all three edited in both languages. With two
// photos the result is "2 of 6 photos".
inline constexpr Tr photoCount{"%1 of 6 photos", "%1 / 6 fotó"};
inline constexpr Tr photosText{
    "Up to 6 personal photos remain on this device. On import, orientation is corrected and a storage-friendly JPEG "
    "copy is created.",
    "Legfeljebb 6 saját fotó maradhat ezen az eszközön. Importáláskor a kép tájolását javítjuk és tárhelybarát "
    "JPEG-másolatot készítünk."};
inline constexpr Tr noPhotos{"No photos have been added to this cook yet.", "Még nincs fotó ehhez a sütéshez."};
inline constexpr Tr addPhoto{"Add photo", "Fotó hozzáadása"};
inline constexpr Tr photoLimit{"This cook has reached the local limit of 6 photos.",
                               "Ehhez a sütéshez már elérted a 6 fotós helyi korlátot."};
// The size is fixed text as well; the check behind it belongs to the photo service, which reports
// the case as TooLarge.
inline constexpr Tr photoTooLarge{"The selected image is larger than 25 MB.", "A kiválasztott kép nagyobb 25 MB-nál."};
// Worded to cover both a format that is not accepted and a file that failed to decode, since the
// view model merges the two into one Unsupported failure.
inline constexpr Tr photoUnsupported{"This image could not be read. Choose a JPEG, PNG or WebP file.",
                                     "Ez a kép nem olvasható. JPEG, PNG vagy WebP fájlt válassz."};
inline constexpr Tr photoStorage{"The photo action could not be completed. Existing photos were preserved.",
                                 "A fotóművelet most nem sikerült. A meglévő képek megmaradtak."};
inline constexpr Tr sourceTitle{"Where should the photo come from?", "Honnan érkezzen a fotó?"};
inline constexpr Tr sourceText{"Both routes create the same storage-friendly local copy.",
                               "Mindkét út ugyanabba a helyi, tárhelybarát képmásolatba kerül."};
inline constexpr Tr sourceFile{"Choose image file", "Képfájl kiválasztása"};
inline constexpr Tr sourceFileText{"JPEG, PNG or WebP from this device", "JPEG, PNG vagy WebP a készülékről"};
// %1 is the position counted from one and %2 the total, so the second of five reads "Cook photo 2
// of 5".
inline constexpr Tr photoLabel{"Cook photo %1 of %2", "%1. sütési fotó, összesen %2"};
inline constexpr Tr deletePhoto{"Delete photo", "Fotó törlése"};
inline constexpr Tr confirmDeletePhotoTitle{"Delete this cook photo?", "Törlöd ezt a sütési fotót?"};
inline constexpr Tr confirmDeletePhotoText{
    "The managed local copy will be permanently removed from this device. The cook-log entry will remain.",
    "A kezelt helyi képmásolat végleg törlődik erről az eszközről. A naplóbejegyzés megmarad."};
inline constexpr Tr deletePhotoPermanently{"Delete photo permanently", "Fotó végleges törlése"};
// Follows Qt's file-dialog filter syntax: a label, then patterns in parentheses separated by
// spaces. Only the label may be translated; the patterns must stay identical in both halves and
// agree with the formats named in photoUnsupported and sourceFileText.
inline constexpr Tr imagesFilter{"Images (*.jpg *.jpeg *.png *.webp)", "Képek (*.jpg *.jpeg *.png *.webp)"};

} // namespace texts::cook_log
