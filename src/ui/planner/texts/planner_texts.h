/*
 * Supplies the English and Hungarian wording for the planner destination, the back-timed plan and
 * the grill event editor. Each has its own namespace, so short names such as title and save can
 * repeat without clashing. Most entries are compile-time constants; the inline functions at the
 * end build labels that contain a number. Counted nouns go through localizedCount with a TrCount,
 * while numbered labels ask l10n() for the locale and put the words in order themselves. They
 * return finished strings, so a label built before a language change has to be requested again.
 */
#pragma once

#include "l10n/app_localizations.h"
#include "ui/core/widgets/kit_texts.h"

#include <QString>

namespace texts::planner {

// The planner destination until its hub arrives.
inline constexpr Tr plannerTitle{"Planner", "Tervező"};
inline constexpr Tr plannerNote{"Plan a grill event from your saved serving plans.",
                                "Tervezz grill-eseményt a mentett tálalási terveidből."};
inline constexpr Tr newGrillEvent{"New grill event", "Új grill-esemény"};
inline constexpr Tr sharedGrillName{"Shared grill", "Közös grill"};
inline constexpr Tr grillEventSaved{"Grill event saved.", "A grill-eseményt elmentettük."};
inline constexpr Tr grillEventSaveFailed{"The grill event could not be saved. Try again.",
                                         "A grill-esemény most nem menthető. Próbáld újra."};

// Shared by the sheet and the editor.
inline constexpr Tr servingDate{"Serving date", "Tálalás napja"};
inline constexpr Tr servingTime{"Serving time", "Tálalás ideje"};
inline constexpr Tr cancel{"Cancel", "Mégse"};
inline constexpr Tr choose{"OK", "OK"};
// A day typed in the date picker that cannot be chosen: the day, then the
// first or last day that can (a Hungarian date ends in its own full stop).
inline constexpr Tr dayBeforeFirst{"%1 cannot be chosen: the earliest day you can choose is %2.",
                                   "%1 nem választható: a legkorábbi választható nap %2"};
inline constexpr Tr dayAfterLast{"%1 cannot be chosen: the latest day you can choose is %2.",
                                 "%1 nem választható: a legkésőbbi választható nap %2"};
// Return on such a day: the first or last day that can be chosen is picked
// in its place, which the next Return or OK chooses.
inline constexpr Tr earliestPicked{"%1 cannot be chosen, so the earliest day, %2, is picked.",
                                   "%1 nem választható, ezért a legkorábbi nap, %2 van kijelölve."};
inline constexpr Tr latestPicked{"%1 cannot be chosen, so the latest day, %2, is picked.",
                                 "%1 nem választható, ezért a legkésőbbi nap, %2 van kijelölve."};

} // namespace texts::planner

namespace texts::timing_plan {

inline constexpr Tr title{"Back-timed cook", "Visszafelé tervezett sütés"};
inline constexpr Tr intro{
    "Choose when you want to serve and enter your own duration for each phase. Pyrello works out when to begin.",
    "Add meg, mikor tálalnál és mennyi időt szánsz az egyes szakaszokra. A Pyrello kiszámolja, mikor érdemes "
    "kezdened."};
// Sets the limit of what the planner claims: durations come from the user and say nothing about a
// safe temperature. Other wording in these sheets should not suggest otherwise.
inline constexpr Tr manualNotice{
    "These durations are your manual estimates. The app does not interpret legacy recipe prose or determine a safe "
    "internal temperature.",
    "Az idők a te kézi becsléseid. Az alkalmazás nem értelmezi automatikusan az örökölt receptszöveget, és nem "
    "állapít meg biztonságos maghőmérsékletet."};

// The four phases follow in the order in which they happen, each as a minimum and a maximum. The
// buffer after them is a single value without such a pair.
inline constexpr Tr preparationMinimum{"Preparation – minimum", "Előkészítés – legalább"};
inline constexpr Tr preparationMaximum{"Preparation – maximum", "Előkészítés – legfeljebb"};
inline constexpr Tr heatingMinimum{"Lighting and heating – minimum", "Begyújtás és felmelegítés – legalább"};
inline constexpr Tr heatingMaximum{"Lighting and heating – maximum", "Begyújtás és felmelegítés – legfeljebb"};
inline constexpr Tr cookingMinimum{"Cooking – minimum", "Sütés – legalább"};
inline constexpr Tr cookingMaximum{"Cooking – maximum", "Sütés – legfeljebb"};
inline constexpr Tr restingMinimum{"Resting – minimum", "Pihentetés – legalább"};
inline constexpr Tr restingMaximum{"Resting – maximum", "Pihentetés – legfeljebb"};
inline constexpr Tr buffer{"Contingency buffer", "Biztonsági időtartalék"};
// The bounds in these hints are typed text, not taken from the validation, so both have to change
// together. 1440 minutes are 24 hours and 480 are 8 hours. Hints that start at 0 allow a phase to
// be left out; those that start at 1 do not.
inline constexpr Tr range0to1440{"0–1440 minutes", "0–1440 perc"};
inline constexpr Tr longer0to1440{"The longer realistic estimate, 0–1440 minutes",
                                  "A hosszabb reális becslés, 0–1440 perc"};
inline constexpr Tr shorter1to1440{"The shorter realistic estimate, 1–1440 minutes",
                                   "A rövidebb reális becslés, 1–1440 perc"};
inline constexpr Tr longer1to1440{"The longer realistic estimate, 1–1440 minutes",
                                  "A hosszabb reális becslés, 1–1440 perc"};
inline constexpr Tr range0to480{"0–480 minutes", "0–480 perc"};
// If the phases add up to 85 to 115 minutes, there is no buffer and serving is at 18:00, the
// window runs from 16:05 to 16:35. The reminder goes to 16:05, so that the longest estimates still
// fit.
inline constexpr Tr rangeNote{
    "When either estimate for any phase differs, Pyrello shows a start window. The reminder uses the safer, earlier "
    "point.",
    "Ha bármelyik fázis két becslése eltér, a Pyrello kezdési időablakot mutat. Az emlékeztető a biztonságosabb, "
    "korábbi pontra kerül."};

inline constexpr Tr reminder{"Remind me at the recommended start", "Emlékeztess az ajánlott kezdéskor"};
inline constexpr Tr reminderSubtitle{
    "The device sends a local notification at the earlier edge of the start window, even when the app is closed.",
    "Az eszköz a kezdési ablak korábbi pontján küld helyi értesítést akkor is, ha az alkalmazás nincs megnyitva."};
inline constexpr Tr noticeUnsupported{"Serving-plan reminders are not available on this platform.",
                                      "Ezen a platformon a tervemlékeztető nem érhető el."};
inline constexpr Tr noticeReady{"The precise local reminder is active.", "A pontos helyi emlékeztető aktív."};
// Still a working reminder, but one that may come late, so it must not be reported as noticeReady,
// which promises a precise one.
inline constexpr Tr noticeApproximate{"The reminder is active, but device power saving may delay it by a few minutes.",
                                      "Az emlékeztető aktív, de az energiatakarékosság miatt néhány percet késhet."};
// Says that the plan can still be saved, so it also suits the time before saving. noticeFailed
// says that the plan remains saved and therefore fits only once that has happened.
inline constexpr Tr noticeDenied{"Notification permission was not granted; the plan can still be saved.",
                                 "Az értesítési engedély nincs megadva; a terv ettől még elmenthető."};
inline constexpr Tr noticeFailed{"The reminder could not be scheduled. The plan remains saved without it.",
                                 "Az emlékeztető nem ütemezhető. A terv emlékeztető nélkül marad meg."};

inline constexpr Tr previewTitle{"Calculated timeline", "Kiszámolt idővonal"};
// The buffer lies before the work itself: with work starting at 16:05 and a buffer of 15 minutes,
// the recommended start is 15:50. workStart labels the later of the two times.
inline constexpr Tr startWithBuffer{"Recommended start with buffer", "Ajánlott kezdés tartalékkal"};
inline constexpr Tr workStart{"Work starts without buffer", "A munka kezdete tartalék nélkül"};
inline constexpr Tr preparation{"Preparation", "Előkészítés"};
inline constexpr Tr heating{"Lighting and heating", "Begyújtás és felmelegítés"};
inline constexpr Tr cooking{"Cooking", "Sütés"};
inline constexpr Tr resting{"Resting", "Pihentetés"};
inline constexpr Tr serve{"Serve", "Tálalás"};
inline constexpr Tr save{"Save plan", "Terv mentése"};

// Offers a new plan, so a failed load should leave the fields open for input.
inline constexpr Tr loadFailed{"The previous plan could not be loaded; you can create a new one.",
                               "A korábbi terv nem tölthető be; új tervet készíthetsz."};
// Leaves out the bounds and points to the displayed range, so it makes sense only beside a field
// that shows one of the range hints.
inline constexpr Tr invalidNumber{"Enter a whole number in the displayed range.",
                                  "Adj meg egész számot a jelzett tartományban."};
// Equal values are accepted: 30 and 30 stand for an exact duration, while a minimum of 30 with a
// maximum of 20 gets this message.
inline constexpr Tr maximumBelowMinimum{"The maximum cannot be shorter than the minimum.",
                                        "A legfeljebb érték nem lehet kisebb a legalább értéknél."};
inline constexpr Tr servingNotInFuture{"Serving time must be in the future.",
                                       "A tálalási időnek a jövőben kell lennie."};
// Differs from servingNotInFuture: at 17:00 a serving time of 18:00 is still ahead, but with 130
// minutes of work and buffer the start was 15:50. Turning the reminder off is offered as a remedy,
// so a start in the past stands in the way of the reminder, not of the plan.
inline constexpr Tr startPassed{
    "The recommended start has already passed. Adjust the durations or turn the reminder off.",
    "Az ajánlott kezdés már elmúlt. Módosítsd az időket vagy kapcsold ki az emlékeztetőt."};
inline constexpr Tr saveFailed{"The plan could not be saved. Try again.", "A terv most nem menthető. Próbáld újra."};

} // namespace texts::timing_plan

namespace texts::grill_event_editor {

inline constexpr Tr title{"Grill event", "Grill-esemény"};
inline constexpr Tr name{"Event name", "Esemény neve"};
inline constexpr Tr stationHint{"Optional event snapshot, for example Kitchen counter.",
                                "Opcionális, eseményhez mentett név, például Konyhapult."};
inline constexpr Tr grillsHeading{"Grills used", "Használt grillek"};
// The cap counts zones over all selected grills: 3 on one and 1 on another fit, 3 and 2 do not.
// The number four is spelled out here and in the zones message below.
inline constexpr Tr grillsText{
    "Select one or more saved grills, then set how many zones this event may use on each one. The total stays capped "
    "at four.",
    "Válassz egy vagy több mentett grillt, majd add meg, hogy ezen az eseményen melyikből hány zóna használható. Az "
    "összesített korlát továbbra is négy."};
inline constexpr Tr manualZones{"Manual zone choice", "Kézi zónaválasztás"};
// Follows the name of a grill that the event still refers to although it has left the saved
// grills. Such a grill stays visible in the editor instead of silently vanishing.
inline constexpr Tr unavailableSuffix{" · no longer in saved grills", " · már nincs a mentett grillek között"};
inline constexpr Tr heating{"Manual heating time", "Kézi felfűtési idő"};
// Blank and 0 are different inputs. The range in grillInputs starts at 0, so 0 is a manual value
// of no heating, while blank falls back to the longest estimate of the plans. Code reading the
// field must keep the two apart.
inline constexpr Tr heatingHint{"Leave blank to use the longest estimate from the recipe plans.",
                                "Üresen a recepttervek leghosszabb becslését használjuk."};
inline constexpr Tr minutesSuffix{"min", "perc"};
// A zone's own target comes first, then the target of the whole grill, then none. With 220 °C for
// the grill, a blank zone works towards 220 °C and a zone set to 180 °C keeps 180 °C.
inline constexpr Tr zoneTargetHint{"Leave blank to use the whole-grill target when one is set.",
                                   "Üresen a grill egészére megadott cél érvényes, ha van ilyen."};
inline constexpr Tr grillTarget{"Manual grill target temperature", "Kézi grill-célhőmérséklet"};
inline constexpr Tr grillTargetHint{"A target for the grill surface or chamber, not food core temperature.",
                                    "A grill felületének vagy terének célja, nem ételmaghő."};
inline constexpr Tr preparationHeading{"Parallel preparation", "Párhuzamos előkészítés"};
inline constexpr Tr preparationText{
    "Manually set how many separate prep stations can be used at once. This does not validate staffing or food "
    "safety.",
    "Kézzel add meg, hány külön előkészítőhely használható egyszerre. Ez nem létszám- vagy élelmiszer-biztonsági "
    "ellenőrzés."};
// Means that no limit applies, not that there is a single station, so this choice must not be
// turned into a count of 1.
inline constexpr Tr preparationAuto{"Automatic · unrestricted", "Automatikus · nincs korlátozva"};
inline constexpr Tr recipesHeading{"Recipes in this event", "Az esemény receptjei"};
inline constexpr Tr assignHeading{"Assign recipes to grills", "Receptek grillkiosztása"};
// Free zones on another grill do not help: two recipes assigned to a grill with one zone cook one
// after the other, even if a second grill is idle.
inline constexpr Tr assignText{
    "Choose one grill for every recipe. The schedule uses only that grill's cooking zones.",
    "Minden recepthez válassz egy grillt. Az ütemezés csak annak a grillnek a sütőzónáit használja."};
inline constexpr Tr cookingZone{"Cooking zone", "Sütőzóna"};
inline constexpr Tr automaticZone{"Automatic zone", "Automatikus zóna"};
inline constexpr Tr save{"Save", "Mentés"};

// One message for two conditions, so it appears when either the name is missing or fewer than two
// recipes are selected.
inline constexpr Tr nameOrRecipes{"Enter a name and select at least two recipes.",
                                  "Adj nevet, és válassz legalább két receptet."};
inline constexpr Tr zones{
    "The selected grills need more zones than the current recipes and four-zone limit allow.",
    "A kiválasztott grillek több zónát igényelnek, mint amennyit a receptek és a négyzónás korlát enged."};
// The rule covers entered names. Stations left blank do not count as duplicates of one another,
// since the name is optional.
inline constexpr Tr duplicateStations{"Every entered prep station name must be unique.",
                                      "Minden megadott előkészítőhelynév legyen egyedi."};
// Covers heating, grill and zone inputs together, and a blank field passes. The limits belong to
// the allowed range: 40 and 600 are valid, 39 and 601 are not. The numbers must match the check
// that triggers the message.
inline constexpr Tr grillInputs{
    "Heating must be 0–1440 minutes and every manual grill or zone target must be 40–600 °C, or leave the field "
    "blank.",
    "A felfűtés 0–1440 perc, minden kézi grill- és zónacélhőmérséklet 40–600 °C lehet, vagy hagyd üresen a mezőt."};

// "1 zone" / "3 zones"; Hungarian "3 zóna".
inline QString zoneCount(int count)
{
    // The qualified name is needed: a plain zoneCount would find this function and not the word
    // forms in texts::kit.
    return localizedCount(texts::kit::zoneCount, count);
}

// Named apart from stationCount because a variable and a function cannot share one name in a
// namespace. The forms carry %1, so the number is placed inside the text and must not be added
// again in front.
inline constexpr TrCount stationCountForms{{"%1 prep station", "%1 előkészítőhely"},
                                           {"%1 prep stations", "%1 előkészítőhely"}};

// "1 prep station" / "2 prep stations"; Hungarian "2 előkészítőhely".
inline QString stationCount(int count)
{
    return localizedCount(stationCountForms, count);
}

// "Name for prep station 2" / "2. előkészítőhely neve".
inline QString stationLabel(int lane)
{
    // Hungarian puts the number first, as an ordinal with a full stop, so one shared prefix cannot
    // serve both languages. The lane is printed as passed, so a zero-based index needs 1 added by
    // the caller: index 1 is passed as 2 and gives "2. előkészítőhely neve".
    if (l10n().localeName() == QStringLiteral("hu")) {
        return QString::number(lane) + QStringLiteral(". előkészítőhely neve");
    }
    return QStringLiteral("Name for prep station ") + QString::number(lane);
}

// "Manual target for zone 2" / "2. zóna kézi célhőmérséklete".
inline QString zoneTargetLabel(int zone)
{
    // QString::number writes plain digits without grouping, whatever the locale. The Hungarian
    // full stop comes from the literal, so 2 becomes "2. zóna kézi célhőmérséklete".
    if (l10n().localeName() == QStringLiteral("hu")) {
        return QString::number(zone) + QStringLiteral(". zóna kézi célhőmérséklete");
    }
    return QStringLiteral("Manual target for zone ") + QString::number(zone);
}

// "Zone 2" / "2. zóna".
inline QString zoneLabel(int zone)
{
    // The comparison is exact: the name "hu" selects Hungarian and anything else falls through to
    // English. A further language would need its own branch in all three label functions.
    if (l10n().localeName() == QStringLiteral("hu")) {
        return QString::number(zone) + QStringLiteral(". zóna");
    }
    return QStringLiteral("Zone ") + QString::number(zone);
}

} // namespace texts::grill_event_editor
