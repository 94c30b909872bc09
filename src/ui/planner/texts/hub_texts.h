/*
 * Holds the wording of the planner hub as compile-time constants, with the English text first and
 * the Hungarian one second. Nothing here runs or keeps state; the code that builds the screen
 * picks the language and joins the pieces. Many entries are fragments: a leading or trailing
 * space, a colon or an opening quote marks the edge where a value belongs, and names ending in
 * Before and After enclose one value between them. The two languages may split a sentence at
 * different points, so a fragment should be edited together with its partner and read aloud in
 * both.
 */
#pragma once

#include "l10n/app_localizations.h"

// The planner hub, its serving plans and the shared grill run card.
namespace texts::planner_hub {

inline constexpr Tr title{"Work backwards from serving time", "Tálalási időből visszatervezve"};
inline constexpr Tr intro{
    "The first milestone turns preparation, cooking and resting for one recipe into a safe timeline.",
    "Az első mérföldkő egy recept előkészítését, sütését és pihentetését rendezi biztonságos idővonallá."};
inline constexpr Tr shoppingTitle{"Shopping list", "Bevásárlólista"};
inline constexpr Tr shoppingText{"The recipes' original ingredient lines in a checkable list stored on this device.",
                                 "A receptek eredeti hozzávalósorai ezen az eszközön, kipipálható listában."};
inline constexpr Tr shoppingOpen{"Open shopping list", "Bevásárlólista megnyitása"};
inline constexpr Tr cookLogTitle{"Cook log", "Sütési napló"};
inline constexpr Tr cookLogText{
    "Cooks you deliberately finish remain on this device with the recipe snapshot captured when the session started.",
    "A szándékosan befejezett sütések ezen az eszközön, a recept indításkori pillanatképével maradnak meg."};
inline constexpr Tr filterGroup{"Filter cook log", "Sütési napló szűrése"};
inline constexpr Tr filterAll{"All", "Összes"};
inline constexpr Tr filterNotes{"With notes", "Jegyzetes"};
// The label promises the ratings 4 and 5, the top of the five-flame scale that ratingOf prints, so
// the filter behind it has to agree with both ends.
inline constexpr Tr filterFourPlus{"4–5 flames", "4–5 láng"};
// Fits a failed read that leaves the stored log in place, since the text tells the user that
// nothing was deleted.
inline constexpr Tr cookLogError{"The local cook log could not be read. Its data was not deleted.",
                                 "A helyi sütési naplót most nem sikerült beolvasni. Az adat nem került törlésre."};
inline constexpr Tr retry{"Retry", "Újrapróbálás"};
inline constexpr Tr emptyTitle{"No completed cooks yet", "Még nincs lezárt sütés"};
inline constexpr Tr emptyText{
    "The first session you finish in Cook will appear here. Discarded attempts are not logged.",
    "A Sütés nézetben befejezett első munkamenet itt jelenik majd meg. Az elvetett próbákból nem készül napló."};
inline constexpr Tr noMatchTitle{"No matching cook logs", "Nincs ilyen naplóbejegyzés"};
// For a filter that hides finished cooks that do exist. A log with no finished cook at all calls
// for emptyText instead, because this text assures the user that other entries are still there.
inline constexpr Tr noMatchText{
    "There are no completed cooks in this filter yet. Your other cook-log entries were preserved.",
    "Ebben a szűrésben még nincs lezárt sütés. A többi naplóbejegyzés megmaradt."};
inline constexpr Tr showAll{"Show all cooks", "Összes sütés mutatása"};
inline constexpr Tr openCookLog{"Open cook log", "Napló megnyitása"};
// Goes straight after the number: 4 reads "4 of 5 flames" or "4 / 5 láng". The top of the scale is
// written into both texts, so another scale means editing them here.
inline constexpr Tr ratingOf{" of 5 flames", " / 5 láng"};

// The upcoming serving plans.
inline constexpr Tr sectionTitle{"Upcoming serving plans", "Közelgő tálalások"};
inline constexpr Tr eventsFailed{"Saved grill events could not be loaded.",
                                 "A mentett grill-események most nem tölthetők be."};
// The minimum of two matches nameOrRecipes in the event editor. An event can drop below it later,
// when a member's timing plan goes away, which is why the text offers both editing and deleting.
inline constexpr Tr incompleteText{
    "This event needs at least two available timing plans. Edit its membership or delete it.",
    "Az eseményből legalább két elérhető időterv szükséges. Szerkeszd a tagságot vagy töröld az eseményt."};
inline constexpr Tr editEvent{"Edit event", "Esemény szerkesztése"};
inline constexpr Tr deleteEvent{"Delete event", "Esemény törlése"};
inline constexpr Tr recommendedStart{"Recommended start with buffer", "Ajánlott kezdés tartalékkal"};
inline constexpr Tr serve{"Serve", "Tálalás"};
inline constexpr Tr totalWithBuffer{"Total time with buffer: ", "Teljes idő tartalékkal: "};
// The first pair is the singular, the second the plural. Hungarian keeps the noun singular after a
// number, so its two forms are equal. There is no %1 here: the number has to be put in front, and
// the leading space separates them, as in "Total time with buffer: 95 minutes".
inline constexpr TrCount minutes{{" minute", " perc"}, {" minutes", " perc"}};
inline constexpr Tr deletePlan{"Delete plan", "Terv törlése"};
inline constexpr Tr deletePlanFailed{"The serving plan could not be deleted. Try again.",
                                     "A tálalási tervet most nem sikerült törölni. Próbáld újra."};
inline constexpr Tr deletePlanTitle{"Delete this serving plan?", "Törlöd a tálalási tervet?"};
inline constexpr Tr deletePlanText{
    "The manually entered date, time and durations will be removed from this device.",
    "A kézzel megadott időpontok és időtartamok erről az eszközről törlődnek."};
inline constexpr Tr deleteEventTitle{"Delete this grill event?", "Törlöd a grill-eseményt?"};
// Promises that the recipes' own plans outlive the event. Deleting an event must therefore leave
// the timing plans alone, or this confirmation misleads the user.
inline constexpr Tr deleteEventText{
    "The event name, recipe membership and zone count will be removed. Individual recipe plans remain.",
    "Az eseménynév, a recepttagság és a zónaszám törlődik. Az egyedi recepttervek megmaradnak."};
inline constexpr Tr cancel{"Cancel", "Mégse"};

// The shared grill run card.
inline constexpr Tr runTitle{"Shared grill run", "Közös grillmenet"};
// The recipe count stands between this and summaryAfter. For 3 the result is "Same serving time: a
// capacity-aware preview for 3 recipes." The Hungarian keeps most of its sentence behind the
// number: "Azonos tálalási idő: 3 recept közös, kapacitáskorlátos előnézete."
inline constexpr Tr summaryBefore{"Same serving time: a capacity-aware preview for ", "Azonos tálalási idő: "};
inline constexpr TrCount summaryAfter{{" recipe.", " recept közös, kapacitáskorlátos előnézete."},
                                      {" recipes.", " recept közös, kapacitáskorlátos előnézete."}};
inline constexpr Tr grillsLine{"Grills: ", "Grillek: "};
inline constexpr Tr stationsLine{"Stations: ", "Helyek: "};
inline constexpr Tr startWindow{"Shared start window", "A közös kezdési ablak"};
inline constexpr Tr servingTime{"Shared serving time", "Közös tálalás"};
inline constexpr Tr capacityHeading{"Cooking zones available at once", "Egyszerre használható sütőzónák"};
// A plain Tr has no separate plural form, so "(s)" covers both cases: 1 reads "1 zone(s)".
inline constexpr Tr zonesSuffix{" zone(s)", " zóna"};
// Opens a quotation mark that profileNoteAfter closes, with the profile name between them.
// Hungarian opens with a low mark, so the marks belong to the texts and must not be added around
// the name as well.
inline constexpr Tr profileNoteBefore{"Pre-filled from the “", "A „"};
inline constexpr Tr profileNoteAfter{"” grill profile; you can override it here.",
                                     "” grillprofil alapján előtöltve; itt bármikor felülírhatod."};
inline constexpr Tr reminder{"One reminder for the whole event", "Egy emlékeztető az egész eseményhez"};
// States that the event reminder takes the place of the recipes' own ones. Code that turns it on
// has to keep to that, otherwise the user is notified twice for one cook.
inline constexpr Tr reminderSubtitle{
    "Notifies you at the event's earliest recommended start. Enabling it replaces individual reminders for its "
    "recipes.",
    "Az esemény legkorábbi ajánlott kezdésekor jelez. Bekapcsolásakor kiváltja a receptek külön emlékeztetőit."};
// For a run without a limit on preparation: overlapping preparation is possible and is left to the
// user to judge. With a set number of stations, stationsNoteBefore and stationsNoteAfter apply,
// and only resting is described as unrestricted.
inline constexpr Tr noStationsNote{
    "Only cooking occupies a zone. You must check that overlapping preparation and resting have enough people and "
    "workspace.",
    "Csak a sütések foglalják a zónákat. Az egymásra csúszó előkészítéshez és pihentetéshez neked kell "
    "ellenőrizned, hogy van-e elég ember és munkafelület."};
inline constexpr Tr stationsNoteBefore{"Preparation is scheduled on ", "Az előkészítések "};
inline constexpr Tr stationsNoteAfter{
    " manually set, non-overlapping prep station(s). Resting remains unrestricted; check people, workspace and food "
    "safety separately.",
    " kézzel beállított, egymást nem átfedő előkészítőhelyre vannak ütemezve. A pihentetés továbbra sincs "
    "korlátozva; az emberi kapacitást, a munkafelületet és az élelmiszer-biztonságot külön ellenőrizd."};
inline constexpr Tr orderHeading{"Cooking order with contingency", "Biztonsági tartalékos sütési sorrend"};
// Explains why heating is not listed per recipe: with estimates of 15, 25 and 20 minutes the grill
// is heated once for 25 minutes, not for 60.
inline constexpr Tr heatingOnce{"Grill heating appears once, using the longest manually entered estimate.",
                                "A grill felfűtése egyszer, a leghosszabb kézzel megadott becsléssel szerepel."};
// Begins with a colon, so it follows a label directly. heatingManual begins with a space and
// follows a number of minutes instead.
inline constexpr Tr heatingByPlans{": longest heating estimate from the recipe plans",
                                   ": a recepttervek leghosszabb felfűtési becslése"};
inline constexpr Tr heatingManual{" min manual heating", " perc kézi felfűtés"};
// The unit is part of the text in both languages, so the number in front has to be in degrees
// Celsius already.
inline constexpr Tr grillTarget{" °C manual grill target", " °C kézi grill-célhőmérséklet"};
inline constexpr Tr zoneTarget{" °C manual target", " °C kézi célhőmérséklet"};
inline constexpr Tr holdingWarning{
    "Capacity may leave one dish waiting after its rest. Check serving quality and food safety separately.",
    "Egy fogás a kapacitás miatt a pihentetés után várakozhat. A tálalási minőséget és az élelmiszer-biztonságot "
    "külön ellenőrizd."};
inline constexpr Tr saveAsEvent{"Save as grill event", "Mentés grill-eseményként"};
inline constexpr Tr openTimeline{"Open event timeline", "Eseménynapi menetrend"};
// The limit is inclusive: 12 recipes still get a preview, 13 get this message. The number appears
// twice in each language, so all four places must change together with the limit used for the run.
inline constexpr Tr tooMany{
    "More than 12 recipes share this serving time. A shared run previews at most 12: move some plans to another "
    "serving time.",
    "Ennél a tálalási időnél több mint 12 recept van. A közös előnézet legfeljebb 12 receptet kezel: tegyél át néhány "
    "tervet más tálalási időre."};
inline constexpr Tr eventUpdated{"Grill event updated.", "A grill-eseményt frissítettük."};
// A refused permission costs the reminder and not the event, so this text belongs to an event that
// has been saved.
inline constexpr Tr permissionDenied{
    "Notification permission was not granted; the event remains saved without a reminder.",
    "Az értesítési engedély nincs megadva; az esemény emlékeztető nélkül marad elmentve."};
inline constexpr Tr startPassed{
    "The shared recommended start has already passed. Move the serving time later before enabling the reminder.",
    "A közös ajánlott kezdés már elmúlt. Az emlékeztető bekapcsolása előtt állíts későbbi tálalási időt."};

} // namespace texts::planner_hub
