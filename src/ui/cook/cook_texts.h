/*
 * Holds the texts of the guided cooking screen as compile-time constants, with the English wording
 * first and the Hungarian second. They cover the load, empty and completed states, step
 * navigation, the finish and discard questions, and the coach tips with their timer help.
 * Placeholders such as %1 stand in both languages and have to be filled by the code that shows the
 * text, so both wordings must keep the same set. The order of placeholders may differ between
 * languages, because they are numbered.
 */
#pragma once

#include "l10n/app_localizations.h"

namespace texts::cook {

inline constexpr Tr loading{"Restoring the active cook…", "Aktív sütés visszatöltése…"};
inline constexpr Tr errorTitle{"Offline guided cooking", "Offline élő sütési mód"};
// The text promises that local data survives, so it fits a failed read and not a failed write or
// delete.
inline constexpr Tr errorMessage{"The active cook could not be read. Its local data was not deleted.",
                                 "Az aktív sütést most nem sikerült beolvasni. A helyi adat nem került törlésre."};
inline constexpr Tr retry{"Retry", "Újrapróbálás"};
inline constexpr Tr completedTitle{"Cook completed", "Sütés befejezve"};
// Claims a saved log entry, so it suits a cook that ended through finish. CookSessionViewModel
// keeps that apart from a discard in _lastCookCompleted.
inline constexpr Tr completedMessage{
    "The session was saved to the local cook log. You can start another recipe at any time.",
    "A munkamenetet elmentettük a helyi sütési naplóba. A következő receptet bármikor elindíthatod."};
inline constexpr Tr emptyTitle{"No active cook", "Nincs aktív sütés"};
inline constexpr Tr emptyMessage{"Open a recipe and start the offline step-by-step cooking mode.",
                                 "Nyiss meg egy receptet, és indítsd el a lépésről lépésre követhető offline sütési "
                                 "módot."};
inline constexpr Tr chooseRecipe{"Choose a recipe", "Recept választása"};

// %1: the step's number, %2: the number of steps.
inline constexpr Tr stepLine{"Step %1 of %2", "%1. / %2 lépés"};
inline constexpr Tr doThisNow{"Do this now", "Most ezt csináld"};
inline constexpr Tr comingNext{"Coming next", "Ez következik"};
// Must change together with any feature that starts to derive timers or temperatures from step
// texts, or the note becomes untrue.
inline constexpr Tr sourceNote{
    "Steps are preserved source text. The app does not yet derive timers, target temperatures or safety guidance "
    "from them.",
    "A lépések változtatás nélküli forrásszövegek. Az alkalmazás ebből még nem képez automatikus időzítőt, célhőt "
    "vagy biztonsági utasítást."};
// Belongs to a failed action, which CookSessionViewModel keeps in _actionFailure, apart from a
// load failure that calls for errorMessage.
inline constexpr Tr actionError{"The cooking action could not be saved. Try again.",
                                "A sütési műveletet nem sikerült elmenteni. Próbáld újra."};
inline constexpr Tr previousStep{"Previous step", "Előző lépés"};
inline constexpr Tr nextStep{"Next step", "Következő lépés"};
inline constexpr Tr finishCook{"Finish cook", "Sütés befejezése"};
inline constexpr Tr discardSession{"Discard session", "Munkamenet elvetése"};

inline constexpr Tr finishTitle{"Finish this cook?", "Befejezed a sütést?"};
// Announces the log entry before the person agrees, in line with completedMessage afterwards.
inline constexpr Tr finishMessage{
    "The active session will close and a local cook-log entry will be saved on this device.",
    "Az aktív munkamenet lezárul, és helyi sütési naplóbejegyzés készül ezen az eszközön."};
inline constexpr Tr finishAction{"Finish", "Befejezés"};
inline constexpr Tr discardTitle{"Discard the active cook?", "Elveted az aktív sütést?"};
// Unlike finishMessage this mentions no log entry, since discarding takes the other path in the
// view model.
inline constexpr Tr discardMessage{"The current step position will be deleted and cannot be restored.",
                                   "A lépéspozíció törlődik, és ezt nem lehet visszavonni."};
inline constexpr Tr discardAction{"Discard", "Elvetés"};
inline constexpr Tr cancel{"Cancel", "Mégse"};

inline constexpr Tr coachSection{"For this step", "Ehhez a lépéshez"};
// %1: minutes.
inline constexpr Tr quietWindowOne{"Hands-off window: %1 min", "Beavatkozásmentes ablak: %1 perc"};
// %1, %2: the lower and upper minutes.
inline constexpr Tr quietWindowRange{"Hands-off window: %1–%2 min", "Beavatkozásmentes ablak: %1–%2 perc"};
inline constexpr Tr setManualTimer{"Set a manual timer", "Kézi időzítő beállítása"};
// "For this cook" holds because the hidden ids are stored with the cook session and not with the
// recipe.
inline constexpr Tr hideTip{"Hide tip for this cook", "Tipp elrejtése erre a sütésre"};
// %1: the number of hidden tips.
inline constexpr Tr hiddenTips{"%1 hidden Grill Coach tip(s) at this step.",
                               "%1 elrejtett Grill Coach-tipp ennél a lépésnél."};
// Brings back the current step's tips; those hidden at other steps stay hidden, as
// showingCurrentCoachTips leaves their ids in place.
inline constexpr Tr restoreTips{"Restore hidden tips", "Elrejtett tippek visszaállítása"};
// %1: the tip's kind label.
inline constexpr Tr coachTimerLabel{"Grill Coach – %1", "Grill Coach – %1"};
// %1: minutes.
inline constexpr TrCount coachTimerHelpOne{
    {"This tip marks an editorial window of %1 minute. Check or edit it, then start the manual timer yourself.",
     "A tipp %1 perces szerkesztői időablakot jelöl. Ellenőrizd vagy írd át, majd te indítsd el a kézi időzítőt."},
    {"This tip marks an editorial window of %1 minutes. Check or edit it, then start the manual timer yourself.",
     "A tipp %1 perces szerkesztői időablakot jelöl. Ellenőrizd vagy írd át, majd te indítsd el a kézi időzítőt."}};
// %1, %2: the lower and upper minutes.
inline constexpr Tr coachTimerHelpRange{
    "This tip marks an editorial range of %1–%2 minutes. The lower value is prefilled; choose the time, then start "
    "it yourself.",
    "A tipp %1–%2 perces szerkesztői tartományt jelöl. A mező az alsó értékkel van előtöltve; válaszd meg az időt, "
    "majd te indítsd el."};

} // namespace texts::cook
