/*
 * Holds the English and Hungarian wording of the event-day timeline, from the states in which it
 * cannot be shown to the dialog that moves it. A running line is made by joining a Before part, a
 * value and an After part, so spaces and punctuation at the edges of the constants matter. Some
 * TrCount entries hold %1 for the number, others expect it in front, and the two kinds cannot be
 * swapped. The texts treat durations and check marks as the user's own statements, and new wording
 * should keep to that.
 */
#pragma once

#include "l10n/app_localizations.h"

// The event-day timeline of a grill event.
namespace texts::timeline {

// The frame and its messages.
inline constexpr Tr screenTitle{"Grill event timeline", "Grill-esemény menetrendje"};
// Three states must stay apart: the event is gone (this text), the event exists but a member has
// lost its timing plan (incompleteTitle), or loading failed (errorText). Retrying makes sense for
// the last one.
inline constexpr Tr notFoundTitle{"This grill event is no longer available", "Ez a grill-esemény már nem érhető el"};
inline constexpr Tr notFoundText{
    "It may have been deleted on this device. Your individual recipe plans are still kept.",
    "Lehet, hogy törölted erről az eszközről. Az egyedi recepttervek továbbra is megmaradtak."};
inline constexpr Tr incompleteTitle{"This timeline needs attention", "A menetrend javítást igényel"};
inline constexpr Tr incompleteText{
    "At least one member recipe no longer has a timing plan. Return to Planner and repair the event membership.",
    "Legalább egy tagrecepthez már nincs időterv. Térj vissza a Tervezőbe, és javítsd az esemény tagságát."};
inline constexpr Tr backToPlanner{"Back to Planner", "Vissza a Tervezőbe"};
inline constexpr Tr errorTitle{"Grill event timeline", "Grill-esemény menetrendje"};
inline constexpr Tr errorText{"Saved grill events could not be loaded.",
                              "A mentett grill-események most nem tölthetők be."};
inline constexpr Tr retry{"Retry", "Újrapróbálás"};

// Durations and the status line.
inline constexpr Tr minutesUnit{" min", " p"};
// The trailing space expects minutes to follow: 135 minutes read "2 h 15 min" in English and "2 ó
// 15 p" in Hungarian.
inline constexpr Tr hoursUnit{" h ", " ó "};
inline constexpr Tr servingArrived{"The planned serving time has arrived", "Elérkezett a tervezett tálalási idő"};
// The duration comes next, then remainingAfter, which gives Hungarian its closing word: "Start in
// 45 min" and "Kezdés 45 p múlva". Leaving out the last part would cut the Hungarian sentence
// short.
inline constexpr Tr startInBefore{"Start in ", "Kezdés "};
inline constexpr Tr inProgressBefore{"Event in progress · serving in ", "Az esemény folyamatban · tálalás "};
inline constexpr Tr remainingAfter{"", " múlva"};

// The summary.
inline constexpr TrCount recipesSuffix{{" recipe · one shared schedule", " recept · egy közös menetrend"},
                                       {" recipes · one shared schedule", " recept · egy közös menetrend"}};
inline constexpr Tr preparationPrefix{"Preparation: ", "Előkészítés: "};
inline constexpr TrCount stations{{"%1 parallel station", "%1 párhuzamos hely"},
                                  {"%1 parallel stations", "%1 párhuzamos hely"}};
inline constexpr Tr stationsPrefix{"Stations: ", "Helyek: "};
// Starts with a separator because it continues a line, as in "2 parallel stations · 3 grill
// zones". At the start of a line the dot would be left hanging.
inline constexpr TrCount zones{{" · %1 grill zone", " · %1 grillzóna"}, {" · %1 grill zones", " · %1 grillzóna"}};
// For heating without a manual value. Its colon attaches it to a label, while manualHeatingSuffix
// follows a number, as in "25 min manual heating".
inline constexpr Tr longestHeating{": longest heating estimate from the recipe plans",
                                   ": a recepttervek leghosszabb felfűtési becslése"};
inline constexpr Tr manualHeatingSuffix{" min manual heating", " perc kézi felfűtés"};
inline constexpr Tr grillTargetSuffix{" °C manual grill target", " °C kézi grill-célhőmérséklet"};
inline constexpr Tr zoneTargetSuffix{" °C manual target", " °C kézi célhőmérséklet"};
inline constexpr Tr startWindow{"Recommended start window", "Ajánlott kezdési ablak"};
inline constexpr Tr servingTime{"Shared serving time", "Közös tálalás"};
inline constexpr Tr orderHeading{"Cautious event-day order", "Biztonsági tartalékos eseménynapi sorrend"};

// The notices.
inline constexpr Tr rangesNotice{
    "This timeline uses the longer value from every manually entered range. It is a planning aid, not proof of "
    "doneness, safe holding or available helpers.",
    "Ez az idővonal minden kézzel megadott tartomány hosszabb értékével számol. Tervezési segítség, nem igazolja az "
    "elkészültséget, a biztonságos melegen tartást vagy a segítők elérhetőségét."};
inline constexpr Tr exactNotice{
    "This timeline uses the exact durations you entered. It is a planning aid, not proof of doneness, safe holding "
    "or available helpers.",
    "Ez az idővonal az általad megadott pontos időtartamokkal számol. Tervezési segítség, nem igazolja az "
    "elkészültséget, a biztonságos melegen tartást vagy a segítők elérhetőségét."};
inline constexpr Tr marksTitle{"Your event-day marks", "Saját eseménynapi jelölések"};
// A mark is a note by the user, not a measurement. Code that reads marks must not take them as
// proof that food is done.
inline constexpr Tr marksText{
    "A check only records that you marked this phase as handled. It does not verify doneness, temperature or safety.",
    "A pipa csak azt rögzíti, hogy te elvégzettnek jelölted a fázist. Nem igazolja az étel készültségét, "
    "hőmérsékletét vagy biztonságát."};
inline constexpr Tr markFailed{"The manual mark could not be saved. Try again.",
                               "A kézi jelölés most nem menthető. Próbáld újra."};

// Phase labels.
inline constexpr Tr phasePreparation{"Preparation", "Előkészítés"};
inline constexpr Tr phaseHeating{"Light and heat the grill", "A grill begyújtása és felfűtése"};
inline constexpr Tr phaseCooking{"Cook on the grill", "Sütés a grillen"};
inline constexpr Tr phaseResting{"Rest", "Pihentetés"};
// The gap between the end of resting and the shared serving time. A dish whose rest ends at 17:40
// waits 20 minutes for serving at 18:00.
inline constexpr Tr phaseReadyHold{"Waiting until serving", "Várakozás a tálalásig"};
// The grill's name goes between the two parts. English has the verb in front, "Light and heat
// Patio", and Hungarian has it behind, "Patio begyújtása és felfűtése".
inline constexpr Tr grillHeatingBefore{"Light and heat ", ""};
inline constexpr Tr grillHeatingAfter{"", " begyújtása és felfűtése"};

// The next-task card.
inline constexpr Tr overdueHeading{"Overdue task", "Elmaradt teendő"};
inline constexpr Tr activeHeading{"Focus on this now", "Most ezzel foglalkozz"};
inline constexpr Tr upcomingHeading{"Next task", "Következő teendő"};
inline constexpr Tr completeHeading{"Every timeline phase is checked", "Minden menetrendi fázis kipipálva"};
inline constexpr Tr overdueBefore{"The planned phase time ended ", "A tervezett fázisidő "};
inline constexpr Tr overdueAfter{" ago", " óta lejárt"};
// Counts down to the end of the phase, while upcomingBefore counts down to its start. At 16:10 a
// phase ending at 16:30 reads "Planned phase end in 20 min". The Hungarian needs a closing word
// after the duration, as in remainingAfter.
inline constexpr Tr activeBefore{"Planned phase end in ", "Tervezett fázisvég "};
inline constexpr Tr upcomingBefore{"Planned start in ", "Tervezett kezdés "};
inline constexpr Tr completeTiming{
    "There are no manually open phases left in the generated event-day timeline.",
    "A létrehozott eseménynapi menetrendben nincs több kézzel nyitott fázis."};
// Follows a number and has one form for all counts, hence "task(s)". The same holds for
// stillOpenSuffix.
inline constexpr Tr sameStartSuffix{" task(s) start at the same time", " feladat indul ugyanakkor"};
inline constexpr Tr stillOpenSuffix{" started task(s) still manually open", " elkezdett, még kézzel nyitott feladat"};
inline constexpr Tr interventionRemark{
    "This order comes from your manual timing plan and check marks; it does not verify doneness or change the "
    "schedule automatically.",
    "A sorrend a kézi időtervből és a saját pipáidból készül; nem igazolja a készültséget, és nem módosítja "
    "automatikusan a menetrendet."};
inline constexpr Tr handledThisPhase{"I handled this phase", "Ezt a fázist elvégeztem"};
inline constexpr Tr savingManualMark{"Saving manual mark…", "Kézi jelölés mentése…"};

// The phase cards.
inline constexpr Tr nowBadge{"NOW", "MOST"};
inline constexpr Tr nextBadge{"NEXT", "KÖVETKEZIK"};
inline constexpr Tr grillPrefix{"Grill: ", "Grill: "};
// Continues a line that already names the grill: "Grill: Patio · zone 2", in Hungarian "Grill:
// Patio · 2. zóna". laneZoneBefore and laneZoneAfter make the same label without a grill in front.
inline constexpr Tr zoneOfGrillBefore{" · zone ", " · "};
inline constexpr Tr zoneOfGrillAfter{"", ". zóna"};
inline constexpr Tr laneZoneBefore{"Zone ", ""};
inline constexpr Tr laneZoneAfter{"", ". zóna"};
// For a station with a name: "Prep station: Counter". One without a name is shown by its number
// through prepStationBefore and prepStationAfter: "Prep station 2" or "2. előkészítőhely".
inline constexpr Tr prepStationNamed{"Prep station: ", "Előkészítőhely: "};
inline constexpr Tr prepStationBefore{"Prep station ", ""};
inline constexpr Tr prepStationAfter{"", ". előkészítőhely"};
inline constexpr Tr zoneTargetPrefix{"Manual zone target: ", "Kézi zónacél: "};
inline constexpr Tr openRecipeBefore{"Open ", ""};
inline constexpr Tr openRecipeAfter{"", " megnyitása"};
// Shows the state and offers the way back at once, so the control with this text has to remove the
// mark when used.
inline constexpr Tr markedHandled{"Manually marked as handled – undo", "Kézzel elvégzettnek jelölve – visszavonás"};
inline constexpr Tr savingMark{"Saving mark…", "Jelölés mentése…"};

// The actions.
inline constexpr Tr addDelay{"Add a delay to the schedule", "Csúszás hozzáadása a menetrendhez"};
inline constexpr Tr movingSchedule{"Moving the whole schedule…", "A teljes menetrend eltolása…"};
inline constexpr Tr addToShopping{"Add the whole event to the shopping list", "A teljes esemény a bevásárlólistára"};
inline constexpr Tr addingToShopping{"Adding event ingredients…", "Az esemény hozzávalóinak hozzáadása…"};
inline constexpr Tr openList{"Open list", "Lista megnyitása"};
inline constexpr Tr movedBefore{"The whole schedule moved ", "A teljes menetrend "};
// With 15 the line is "The whole schedule moved 15 minutes later." In all three moved variants the
// shift has succeeded and only the fate of the reminder differs, so none of them may be replaced
// by shiftFailed.
inline constexpr TrCount movedAfter{{" minute later.", " perccel későbbre került."},
                                    {" minutes later.", " perccel későbbre került."}};
inline constexpr Tr movedDisabledBefore{"The schedule moved ", "A menetrend "};
// A shift can still leave the start in the past: moving by 15 minutes takes a start of 15:50 to
// 16:05, and at 16:20 that has gone by as well. The event keeps its new time and loses its
// reminder.
inline constexpr TrCount movedDisabledAfter{
    {" minute later. Its reminder was disabled because the new recommended start has also passed.",
     " perccel későbbre került. Az emlékeztetőt kikapcsoltuk, mert az új ajánlott kezdés is elmúlt."},
    {" minutes later. Its reminder was disabled because the new recommended start has also passed.",
     " perccel későbbre került. Az emlékeztetőt kikapcsoltuk, mert az új ajánlott kezdés is elmúlt."}};
// The schedule has moved, but the system notification does not match it yet. The text promises
// that the next start of the app settles this, so that step must exist at startup.
inline constexpr TrCount movedReconcileAfter{
    {" minute later. The system notification will be reconciled the next time the app starts.",
     " perccel későbbre került. A rendszerértesítést az alkalmazás a következő indításkor újraegyezteti."},
    {" minutes later. The system notification will be reconciled the next time the app starts.",
     " perccel későbbre került. A rendszerértesítést az alkalmazás a következő indításkor újraegyezteti."}};
inline constexpr Tr shiftFailed{"The schedule could not be moved. Try again.",
                                "A menetrend most nem tolható el. Próbáld újra."};
// For at least one new line. If nothing was added because the lines are on the list already,
// allOnList is the right answer and not "0 ingredient line(s)".
inline constexpr Tr linesAddedSuffix{" ingredient line(s) added from this event.",
                                     " hozzávalósor került a listára ebből az eseményből."};
inline constexpr Tr allOnList{"Every available ingredient line from this event is already on the list.",
                              "Az esemény minden elérhető hozzávalósora már szerepel a listán."};
// Adding is all or nothing: one unavailable recipe keeps the ingredients of the others off the
// list too. Recipes therefore have to be checked before the first line is written.
inline constexpr Tr recipeUnavailable{"At least one event recipe is unavailable, so nothing was added.",
                                      "Legalább egy eseményrecept nem érhető el, ezért semmit sem adtunk hozzá."};
inline constexpr Tr shoppingFailed{"The event could not be added to the shopping list. Try again.",
                                   "Az esemény most nem adható a bevásárlólistához. Próbáld újra."};

// The shift dialog.
inline constexpr Tr shiftTitle{"How late is the shared schedule?", "Mennyit csúszik a közös menetrend?"};
// Serving time and phases move by the same amount, so the gaps between them stay as they were:
// with 15 minutes, serving goes from 18:00 to 18:15 and a cooking start from 16:40 to 16:55. The
// wording covers moves to a later time, not to an earlier one.
inline constexpr Tr shiftExplanation{
    "The shared serving time and every calculated phase move later by the selected amount. This is a manual shift: "
    "the app does not infer actual doneness or progress.",
    "A választott idővel későbbre kerül a közös tálalás és minden számított fázis. Ez kézi eltolás: az alkalmazás "
    "nem következtet az ételek tényleges készültségére."};
// Kept apart from minutesUnit because Hungarian writes the full word "perc" here and the short "p"
// there, although the English is the same.
inline constexpr Tr delayUnit{" min", " perc"};
inline constexpr Tr currentServing{"Current serving time", "Jelenlegi tálalás"};
inline constexpr Tr newServing{"New serving time", "Új tálalás"};
inline constexpr Tr cancel{"Cancel", "Mégse"};
inline constexpr Tr moveSchedule{"Move schedule", "Menetrend eltolása"};

} // namespace texts::timeline
