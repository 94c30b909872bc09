/*
 * Holds the user-visible texts of the cook widgets as compile-time constants, each in English
 * first and Hungarian second. A Tr is one text; a TrCount holds two such pairs, the singular and
 * then the plural, for texts that depend on a number. Placeholders are numbered, so a translation
 * may reorder them, but both languages must use the same numbers with the same meaning. Limits
 * such as minutes or degrees are written out in the texts, so a changed limit means editing both
 * languages. The texts contain characters outside ASCII, so the file must be saved in the encoding
 * the compiler reads.
 */
#pragma once

#include "l10n/app_localizations.h"

// The texts of the cook screen's timer, probe and heat-curve widgets.
namespace texts::cookWidgets {

inline constexpr Tr cancel{"Cancel", "Mégse"};

// Next intervention and manual timers.
inline constexpr Tr interventionDueTitle{"Manual signal expired", "Kézi jelzés lejárt"};
inline constexpr Tr interventionUpcomingTitle{"Quiet time until the next signal", "Nyugodt idő a következő jelzésig"};
// %1 is the same signal in both languages. The colon form lets a label stand unchanged, with no
// article or case ending to fit to it in Hungarian.
inline constexpr Tr interventionDueLine{"Check now: %1", "Most ellenőrizd: %1"};
inline constexpr Tr interventionUpcomingLine{"Next: %1", "Következő: %1"};
// The capitals are part of the text itself, as in tileExpired.
inline constexpr Tr interventionNow{"NOW", "MOST"};
// The two Hungarian forms are equal because a Hungarian noun stays singular after a number: "1
// kézi jelzés", "3 kézi jelzés". Both are still needed to fill the pair.
inline constexpr TrCount dueCount{{"%1 manual signal needs attention", "%1 kézi jelzés vár figyelemre"},
                                  {"%1 manual signals need attention", "%1 kézi jelzés vár figyelemre"}};
// %1: the signal's label, %2: the number of signals due.
inline constexpr TrCount interventionDueLabel{
    {"The %1 manual signal has expired. %2 signal needs attention.",
     "A(z) %1 kézi jelzés lejárt. %2 jelzés vár figyelemre."},
    {"The %1 manual signal has expired. %2 signals need attention.",
     "A(z) %1 kézi jelzés lejárt. %2 jelzés vár figyelemre."}};
// %1 is the signal's label and %2 the time left. The Hungarian article stands before a fixed word
// here, so it needs no "A(z)".
inline constexpr Tr interventionUpcomingLabel{"The next manual signal is %1, in %2.",
                                              "A következő kézi jelzés %1, %2 múlva."};
// Adjacent literals are joined without a separator, so the space before each closing quote
// matters: without it the text would read "therecipe".
inline constexpr Tr interventionNote{
    "This is only the order of your manual timers, not an automatic doneness or safety estimate. Keep checking the "
    "recipe and grill meanwhile.",
    "Ez kizárólag a saját kézi időzítőid sorrendje, nem automatikus készültség- vagy biztonsági becslés. A receptet "
    "és a grillt közben is ellenőrizd."};
// %1 is a duration with its unit, since the text adds none.
inline constexpr Tr repeatIn{"Repeat in %1", "Újra %1 múlva"};
// The five minutes are fixed in the wording, unlike repeatIn. The action behind this text has to
// use the same five minutes.
inline constexpr Tr remindInFive{"Remind me in 5 min", "Új jelzés 5 perc múlva"};
// The text names both effects, so the action has to remove the signal and not just silence it.
inline constexpr Tr acknowledge{"Acknowledge and remove", "Nyugtázás és törlés"};
inline constexpr Tr timersTitle{"Manual timers", "Kézi időzítők"};
inline constexpr Tr addTimer{"Add timer", "Időzítő hozzáadása"};
inline constexpr Tr noTimers{"There are no timers for this cook yet.", "Még nincs időzítő ehhez a sütéshez."};
// The notices from here to noticeFailed describe the state of system notifications, not of the
// timer. Where a system alert is missing or failed, the text also says that the timer itself goes
// on.
inline constexpr Tr noticeUnsupported{
    "On this platform the app announces expiry; the timer still keeps elapsing while the app is closed.",
    "Ezen a platformon a lejáratot az alkalmazás jelzi; az időzítő bezárás alatt is tovább telik."};
// Ties the permission request to the first timer start; asking at another moment would make this
// text untrue.
inline constexpr Tr noticeNotRequested{
    "Timers keep elapsing while the app is closed. Notification permission is requested when you start your first "
    "timer.",
    "Az időzítők bezárás alatt is telnek. A rendszerértesítés engedélyét az első időzítő indításakor kérjük."};
inline constexpr Tr noticeReady{"A system notification will announce expiry even while the app is closed.",
                                "A lejáratot rendszerértesítés is jelzi, akkor is, ha az alkalmazás nincs megnyitva."};
// Differs from noticeReady only in punctuality: the notification still comes, but power saving may
// hold it back by minutes.
inline constexpr Tr noticeApproximate{
    "System notifications are active, but device power saving may delay them by a few minutes.",
    "A rendszerértesítés aktív, de az eszköz energiatakarékossága miatt néhány percet késhet."};
// Points to the device settings, because the app cannot grant the permission to itself.
inline constexpr Tr noticeDenied{
    "System notifications are not allowed. The timer remains in the app; you can enable alerts in the device "
    "notification settings.",
    "A rendszerértesítés nincs engedélyezve. Az időzítő megmarad az alkalmazásban; a jelzést az eszköz értesítési "
    "beállításaiban kapcsolhatod be."};
// Must hold even when scheduling fails, so the timer has to be saved independently of the
// notification.
inline constexpr Tr noticeFailed{
    "The system notification could not be scheduled. The timer was still saved and continues in the app.",
    "A rendszerértesítést most nem sikerült beállítani. Az időzítő ettől még megmaradt és az alkalmazásban tovább "
    "fut."};
// Hungarian uses "a" or "az" depending on the sound of the next word, which is unknown before %1
// is filled; "A(z)" covers both. The full stop after %1 makes the number an ordinal.
inline constexpr Tr tileStep{"Started at step %1", "A(z) %1. lépésnél indítva"};
inline constexpr Tr tileExpired{"EXPIRED", "LEJÁRT"};
inline constexpr Tr tileRemove{"Remove", "Törlés"};
// %1 is the timer's label and %2 the remaining time with its unit. It names the timer, so the
// sentence is clear without the tile around it.
inline constexpr Tr tileRunningLabel{"%1 timer has %2 remaining.", "%1 időzítőből %2 van hátra."};
// The full-sentence counterpart of tileExpired, which does not tell which timer has run out.
inline constexpr Tr tileExpiredLabel{"%1 timer expired.", "%1 időzítő lejárt."};
inline constexpr Tr timerDialogTitle{"New timer", "Új időzítő"};
inline constexpr Tr timerLabelField{"Label", "Címke"};
inline constexpr Tr timerLabelHint{"For example: rest the meat", "Például: hús pihentetése"};
inline constexpr Tr timerMinutesField{"Duration in minutes", "Időtartam percben"};
// 1440 minutes are 24 hours. The range appears here and in timerMinutesError and must match what
// AddTimerDialog accepts.
inline constexpr Tr timerMinutesLine{"1–1440 minutes", "1–1440 perc"};
// Asks for a name, so it suits an empty label and would not explain any other refusal.
inline constexpr Tr timerLabelError{"Give the timer a name.", "Adj nevet az időzítőnek."};
// Says "whole number" because the field takes no fractions: 2.5 is refused although it lies within
// the range.
inline constexpr Tr timerMinutesError{"Enter a whole number from 1 to 1440.",
                                      "Adj meg 1 és 1440 közötti egész percet."};
inline constexpr Tr timerStart{"Start", "Indítás"};

// Core-temperature card.
inline constexpr Tr coreTemperature{"Core temperature", "Maghő"};
// A promise about behaviour: a reading that is old or lost must not appear under liveStatus.
inline constexpr Tr probeCardLine{
    "Live providers and manual observations share one honest view. Old or lost readings are never shown as live.",
    "Az élő providerek és a kézi megfigyelések egy őszinte nézetbe kerülnek. Régi vagy elveszett adat soha nem "
    "látszik élőként."};
// Describes a cook without an assigned reading; probeError is for data that exists but cannot be
// refreshed.
inline constexpr Tr noChannel{"No probe reading is assigned to this cook yet.",
                              "Ehhez a sütéshez még nincs hozzárendelt szondamérés."};
inline constexpr Tr recordManually{"Record manually", "Kézi érték rögzítése"};
inline constexpr Tr probeError{"Probe data is temporarily unavailable. Try again.",
                               "A szondaadat most nem frissíthető. Próbáld újra."};
inline constexpr Tr probeCardNote{
    "A temperature observation does not by itself determine doneness or food safety. Follow reviewed guidance "
    "appropriate to your food and region.",
    "Egy hőmérsékleti megfigyelés önmagában nem igazolja a készültséget vagy az élelmiszer-biztonságot. Az ételhez "
    "és régióhoz megfelelő, ellenőrzött útmutatást kövesd."};
// The same in both languages because only the number changes. %1 arrives already formatted, so the
// decimal separator is decided before this text is filled.
inline constexpr Tr temperature{"%1 °C", "%1 °C"};
// %1 is the temperature without its unit, which the text adds; %2 is a text that follows it.
inline constexpr Tr tileLabel{"%1 °C, %2", "%1 °C, %2"};
// Tells the source of a reading, as does manualObservation, so that a typed value is not taken for
// a live one.
inline constexpr Tr liveStatus{"Live provider reading", "Élő provideradat"};
inline constexpr Tr manualObservation{"Manual observation", "Kézi megfigyelés"};
inline constexpr Tr kindFoodCore{"Food core", "Ételmag"};
inline constexpr Tr kindAmbient{"Cooking environment", "Sütőtér"};
inline constexpr Tr setTarget{"Set manual core target", "Kézi maghőcél beállítása"};
inline constexpr Tr targetLine{"Manual core target: %1 °C", "Kézi maghőcél: %1 °C"};
// One text for stale and for lost data alike: without a fresh observation the target is not judged
// and no alert is raised.
inline constexpr Tr stateUnavailable{"Waiting for a fresh observation. No alert is triggered from stale or lost data.",
                                     "Friss megfigyelésre várunk. Elavult vagy elveszett adatból nincs riasztás."};
inline constexpr Tr stateBelow{"%1 °C remaining", "Még %1 °C van hátra"};
inline constexpr Tr stateApproaching{"Getting close — %1 °C remaining", "Közel a cél — még %1 °C van hátra"};
// Has no placeholder, since nothing remains to be counted down; it asks for a check and does not
// call the food done.
inline constexpr Tr stateReached{"Target reached — check the food now.", "A cél megvan — most ellenőrizd az ételt."};
// States the target's lifetime: it lasts for the cook or the app session, whichever ends first,
// and must not reach the cooking plan.
inline constexpr Tr targetNote{
    "This is your runtime-only quality target, not a food-safety value. It does not change the cooking plan and is "
    "cleared when the cook or app session ends.",
    "Ez a te futásidejű minőségi célod, nem élelmiszer-biztonsági érték. Nem írja át a sütési tervet, és a sütés "
    "vagy az app munkamenetének végén törlődik."};
// The alert texts up to alertFailed are about the temperature target. Each keeps the in-app
// reading or warning apart from the system alert.
inline constexpr Tr alertUnsupported{"This platform provides the in-app warning only.",
                                     "Ezen a platformon csak az alkalmazáson belüli figyelmeztetés érhető el."};
// Narrower than noticeReady: a timer's notification also comes with the app closed, while this
// alert needs the app and the probe data stream to be running.
inline constexpr Tr alertReady{"A system alert is armed while the app and probe data stream remain active.",
                               "A rendszerértesítés éles, amíg az app és a szonda adatfolyama aktív marad."};
inline constexpr Tr alertDenied{
    "System notifications are off; the in-app warning still works while this screen is active.",
    "A rendszerértesítés ki van kapcsolva; az appon belüli figyelmeztetés ezen a képernyőn továbbra is működik."};
// Is about delivery, so it fits an alert that was attempted; alertDenied covers the case where
// notifications are off.
inline constexpr Tr alertFailed{
    "The system alert could not be delivered; keep watching the in-app reading.",
    "A rendszerértesítést nem sikerült kézbesíteni; figyeld az alkalmazásban látható mérést."};
inline constexpr Tr editTarget{"Edit target", "Cél szerkesztése"};
inline constexpr Tr clearTarget{"Clear target", "Cél törlése"};
inline constexpr Tr forecastTimerLabel{"Check core temperature", "Maghő újraellenőrzése"};
// %1 and %2 are the edges of the window in minutes. The text says that the earlier edge is
// prefilled, so the minutes field has to open with %1: for a window of 10–25 minutes, with 10.
inline constexpr Tr forecastTimerHelp{
    "The live trend currently shows an attention window of %1–%2 minutes. The earlier edge is prefilled as a "
    "snapshot; the trend can change. Check or edit it, then start the persistent manual timer yourself.",
    "Az élő trend most %1–%2 perces figyelmi tartományt mutat. A korábbi szélt pillanatképként töltöttük ki; a trend "
    "változhat. Ellenőrizd vagy írd át, majd te indítsd el a tartós kézi időzítőt."};
inline constexpr Tr targetDialogTitle{"Manual core target", "Kézi maghőcél"};
inline constexpr Tr targetField{"Target in °C", "Cél °C-ban"};
inline constexpr Tr targetHint{"For example: 68", "Például: 68"};
// The range appears here and in targetError and must match the check of the target form.
inline constexpr Tr targetFieldLine{
    "Enter 0–150 °C. Use a reviewed source appropriate to the food and your region.",
    "0–150 °C adható meg. Az ételhez és a régiódhoz illő, ellenőrzött forrást használj."};
// Says "number", not "whole number" as timerMinutesError does, because decimals such as 68.5 are
// accepted.
inline constexpr Tr targetError{"Enter a number from 0 to 150 °C.", "0 és 150 °C közötti számot adj meg."};
inline constexpr Tr targetSubmit{"Arm target", "Cél élesítése"};
inline constexpr Tr manualDialogTitle{"Record core temperature", "Maghő kézi rögzítése"};
inline constexpr Tr manualField{"Observed temperature (°C)", "Megfigyelt hőmérséklet (°C)"};
// The example uses each language's own decimal separator; the field accepts both, so either
// example can be typed as shown.
inline constexpr Tr manualHint{"For example 63.5", "Például 63,5"};
// The range is wider than the target's and allows a minus sign: -10 is a valid reading but not a
// valid target.
inline constexpr Tr manualError{"Enter a number between -50 and 350 °C.", "Adj meg egy számot -50 és 350 °C között."};
inline constexpr Tr manualSubmit{"Record observation", "Megfigyelés rögzítése"};
inline constexpr Tr heatCurveTitle{"Session heat curve", "A munkamenet hőgörbéje"};
// For samples that are stored on the device, with footnoteMemory for those that are not. The two
// differ in where the data lives; the rule of a break after more than two minutes is the same and
// has to be changed in both.
inline constexpr Tr footnoteKept{
    "Fresh samples received after opt-in are stored on this device under a hashed identifier. A break marks a data "
    "gap longer than two minutes; no doneness or safety conclusion is inferred.",
    "Az engedélyezés utáni friss minták ezen az eszközön, azonosító-hashsel tárolódnak. A két percnél hosszabb "
    "adathiányt a vonal megszakítása jelzi; nincs készültségi vagy biztonsági következtetés."};
inline constexpr Tr footnoteMemory{
    "Collected only in the open cook's memory. A break in the line marks a data gap longer than two minutes; no "
    "doneness or safety conclusion is inferred.",
    "Csak a megnyitott sütés memóriájában gyűlik. A két percnél hosszabb adathiányt a vonal megszakítása jelzi; "
    "nincs készültségi vagy biztonsági következtetés."};
inline constexpr Tr switchTitle{"Keep heat curve in the cook log", "Hőgörbe megőrzése a sütési naplóban"};
// Promises both ends of the data's life: finishing the cook moves the samples to the log, and
// opting out or discarding deletes them.
inline constexpr Tr switchOn{
    "Enabled for this cook. Samples move to the cook log on finish and are deleted on opt-out or discard.",
    "Bekapcsolva erre a sütésre. Befejezéskor a minták a sütési naplóhoz kerülnek; kikapcsoláskor vagy elvetéskor "
    "törlődnek."};
// Samples from before the switch was turned on are not written afterwards, so enabling it must not
// save the curve already in memory.
inline constexpr Tr switchOff{
    "Off by default. Once enabled, only new fresh readings are written to this device's local storage.",
    "Alapból kikapcsolt. Bekapcsolás után csak az új, friss mérések kerülnek az eszköz helyi tárhelyére."};
inline constexpr Tr switchError{"The heat-curve storage setting could not be changed safely.",
                                "A hőgörbe mentési beállítását nem sikerült biztonságosan módosítani."};

// Attention forecast card.
inline constexpr Tr forecastTitle{"Estimated attention window", "Várható figyelmi ablak"};
// %1 and %2 are clock times, %3 and %4 the same edges in minutes from now. At 14:00 a window of
// 10–25 minutes reads "around 14:10–14:25 (10–25 minutes from now)".
inline constexpr Tr forecastAvailable{
    "Based on the fresh trend, check again around %1–%2 (%3–%4 minutes from now).",
    "A friss trend alapján kb. %1–%2 között (%3–%4 perc múlva) érdemes újra ellenőrizni."};
// The first of four texts that stand in for forecastAvailable when there is no window, each giving
// its own reason.
inline constexpr Tr forecastRequiresLive{
    "A fresh, continuously connected live core probe is required for this estimate.",
    "A becsléshez friss, folyamatosan csatlakozó élő maghőszonda kell."};
// Both conditions have to hold: 12 samples within 3 minutes are not enough, nor are 4 samples over
// 10 minutes.
inline constexpr Tr forecastCollecting{"Still collecting data: at least 5 fresh samples over 4 minutes are required.",
                                       "Még adatot gyűjtünk: legalább 5 friss minta és 4 perc szükséges."};
// For a trend with enough data that still varies too much; forecastCollecting covers too little
// data.
inline constexpr Tr forecastUncertain{"The recent heat trend is not steady enough for an honest attention window.",
                                      "A friss hőtrend nem elég egyenletes egy őszinte figyelmi időablakhoz."};
// The horizon is 240 minutes; a point beyond it gets this text instead of a distant time.
inline constexpr Tr forecastBeyond{"The attention point is outside the reliable four-hour forecast horizon.",
                                   "A figyelmi pont a megbízható, négyórás előrejelzési horizonton kívül van."};
// %1: the confidence, %2: forecastSamples, %3: forecastMinutes.
inline constexpr Tr forecastEvidence{"%1 confidence · %2 over %3", "%1 bizonyosság · %2 / %3"};
// Kept apart from forecastMinutes because each has its own number and so its own plural. Set into
// forecastEvidence they give, for example, "Medium confidence · 6 samples over 5 minutes".
inline constexpr TrCount forecastSamples{{"%1 sample", "%1 minta"}, {"%1 samples", "%1 minta"}};
inline constexpr TrCount forecastMinutes{{"%1 minute", "%1 perc"}, {"%1 minutes", "%1 perc"}};
// Capitalised because it opens the forecastEvidence line; in the middle of a sentence it would
// need another form.
inline constexpr Tr confidenceMedium{"Medium", "Közepes"};
inline constexpr Tr confidenceLow{"Low", "Alacsony"};
// The forecast may only suggest: the user starts the reminder, which is why forecastButton says
// "Prepare" and not "Start".
inline constexpr Tr forecastDisclaimer{
    "This is a trend estimate, not a doneness or food-safety claim. It does not change the plan or start a timer.",
    "Ez trendbecslés, nem készültségi vagy biztonsági állítás. Nem módosítja a tervet és nem indít időzítőt."};
inline constexpr Tr forecastButton{"Prepare manual reminder", "Kézi emlékeztető előkészítése"};

// Discovery panel.
inline constexpr Tr discoveryTitle{"Bluetooth probes", "Bluetooth-szondák"};
// An assignment lasts only for this cook and app session, so a restart must not restore it.
inline constexpr Tr discoveryLine{
    "Official Combustion BLE integration for Android is in device-validation preview. Assignment stays only for this "
    "cook and app session.",
    "A hivatalos Combustion BLE-integráció Androidon eszközös ellenőrzés előtti előnézet. A hozzárendelés csak ehhez "
    "a sütéshez és alkalmazás-munkamenethez él."};
// The status texts up to statusBluetoothOff describe the search. This one ties the permission
// request to starting a search, so opening the panel must not trigger it.
inline constexpr Tr statusNotDetermined{"Bluetooth permission is requested only when you start searching.",
                                        "Bluetooth-engedélyt csak akkor kérünk, amikor elindítod a keresést."};
inline constexpr Tr statusScanning{"Looking for nearby probes…", "Közeli szondák keresése…"};
// Stopping the search does not remove an assignment; its last reading stays and grows older.
inline constexpr Tr statusStopped{
    "Probe search is stopped. Assigned readings will age honestly until searching resumes.",
    "A szondakeresés áll. A hozzárendelt mérés őszintén öregszik, amíg újra nem indítod a keresést."};
// Here the permission can be requested again from the app, unlike statusPermanentlyDenied.
inline constexpr Tr statusDenied{"Bluetooth access was denied. You can ask again.",
                                 "A Bluetooth-hozzáférést elutasítottad. Újra kérheted."};
// Asking again would not help in this state, so the text sends the user to the system settings,
// the place openSettings names.
inline constexpr Tr statusPermanentlyDenied{
    "Bluetooth access is blocked for Pyrello. Enable it in system settings.",
    "A Pyrello Bluetooth-hozzáférése le van tiltva. Engedélyezd a rendszerbeállításokban."};
// Bluetooth itself is off here and not the permission, and the search does not resume by itself.
inline constexpr Tr statusBluetoothOff{"Turn on Bluetooth, then start the search again.",
                                       "Kapcsold be a Bluetooth-t, majd indítsd újra a keresést."};
inline constexpr Tr openSettings{"Open settings", "Beállítások megnyitása"};
inline constexpr Tr stopSearch{"Stop search", "Keresés leállítása"};
inline constexpr Tr findProbes{"Find probes", "Szondák keresése"};
inline constexpr Tr noDevice{"No nearby Combustion probe has been found yet.",
                             "Még nem találtunk közeli Combustion szondát."};
// The same in both languages, as is adapterLine: a fixed name, a separator and the inserted text.
inline constexpr Tr deviceLine{"Combustion · %1", "Combustion · %1"};
inline constexpr Tr removeFromCook{"Remove from cook", "Leválasztás a sütésről"};
inline constexpr Tr useForCook{"Use for this cook", "Használat ehhez a sütéshez"};
inline constexpr Tr assigned{"Assigned to this cook", "Ehhez a sütéshez rendelve"};
inline constexpr Tr validationTitle{"Device validation", "Eszközvalidáció"};
// %1 follows the SDK's name and %2 comes after the separator; both are inserted as given.
inline constexpr Tr adapterLine{"Combustion SDK %1 · %2", "Combustion SDK %1 · %2"};
inline constexpr Tr sdkReady{"SDK ready", "SDK kész"};
inline constexpr Tr sdkWaiting{"SDK waiting", "SDK várakozik"};
inline constexpr Tr bluetoothOn{"Bluetooth on", "Bluetooth bekapcsolva"};
inline constexpr Tr bluetoothUnavailable{"Bluetooth unavailable", "Bluetooth nem elérhető"};
// Not the same as bluetoothUnavailable: nothing is known yet, so neither "on" nor "unavailable"
// would be true.
inline constexpr Tr bluetoothUnchecked{"Bluetooth not checked yet", "Bluetooth még nincs ellenőrizve"};
// Zero has its own wording, so dataEvents is for counts from one upwards.
inline constexpr Tr noDataEvents{"no data events", "nincs adat-esemény"};
inline constexpr TrCount dataEvents{{"%1 data event", "%1 adat-esemény"}, {"%1 data events", "%1 adat-esemény"}};
// Limits what the copied report may contain: a new field with recipe, cook or user data, or a
// longer part of a device identifier, would break this statement.
inline constexpr Tr validationNote{
    "The copied runtime report excludes recipes, cooks and user data, and reveals only the final four characters of "
    "device identifiers.",
    "A másolt futásidejű jelentés nem tartalmaz recept-, sütés- vagy felhasználói adatot, az eszközazonosítóból "
    "pedig csak az utolsó négy karaktert mutatja."};
inline constexpr Tr copyReport{"Copy validation report", "Validációs jelentés másolása"};
// Reports a finished copy, so it belongs after the report has been placed on the clipboard.
inline constexpr Tr reportCopied{"Validation report copied.", "A validációs jelentést kimásoltuk."};

} // namespace texts::cookWidgets
