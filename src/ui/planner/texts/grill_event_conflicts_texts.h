/*
 * The texts of the grill event conflict review, from the notice and its event cards through the
 * comparison of two versions and the confirmation to the outcome. Each entry holds English first
 * and Hungarian second, and a counted entry holds such a pair for one and another for several.
 */
#pragma once

#include "l10n/app_localizations.h"

namespace texts::grill_event_conflicts {

inline constexpr Tr loadFailed{"Event conflicts could not be loaded.",
                               "Az eseményütközéseket nem sikerült betölteni."};
inline constexpr Tr title{"Event versions need a decision", "Az eseményverziókról dönteni kell"};
// The form for one spells the number out and has no placeholder; the other takes it as %1, so 3
// gives "3 grill events were also changed on another device."
inline constexpr TrCount count{
    {"One grill event was also changed on another device. Review both versions before sync can continue.",
     "Egy grill-eseményt egy másik eszközön is módosítottak. A szinkron folytatása előtt nézd át mindkét verziót."},
    {"%1 grill events were also changed on another device. Review each pair before sync can continue.",
     "%1 grill-eseményt másik eszközön is módosítottak. A szinkron folytatása előtt nézd át a verziópárokat."}};

inline constexpr Tr deletedOnThisSide{"Deleted on this side", "Ezen az oldalon törölve"};
// The card's sentence: before and after the event's name.
inline constexpr Tr versionsBefore{"", "A(z) "};
// Starts with a space because the event's name is put directly before it. For an event named
// Garden the parts give "Garden has a local version…" in English, where the first part is empty,
// and "A(z) Garden eseménynek van…" in Hungarian.
inline constexpr Tr versionsAfter{" has a local version and another-device version.",
                                  " eseménynek van helyi és másik eszközről érkezett verziója."};
inline constexpr Tr reviewVersions{"Review versions", "Verziók áttekintése"};
inline constexpr Tr applyingChoice{"Applying choice…", "Döntés alkalmazása…"};

inline constexpr Tr failed{"The event conflict could not be resolved. Try again.",
                           "Az eseményütközést nem sikerült feloldani. Próbáld újra."};
// Unlike the failure above, this tells the user that the choice is kept and need not be made
// again.
inline constexpr Tr savedForRetry{
    "Your choice was saved locally. Sync will retry when the service is available.",
    "A döntést helyben elmentettük. A szinkron újrapróbálkozik, amikor a szolgáltatás elérhető."};
inline constexpr Tr keptLocal{"Your event version was kept.", "A saját eseményverzió maradt meg."};
inline constexpr Tr appliedRemote{"The other-device event version was applied.",
                                  "A másik eszköz eseményverziója lépett életbe."};

inline constexpr Tr comparisonTitle{"Which event version should be kept?", "Melyik eseményverzió maradjon meg?"};
inline constexpr Tr comparisonText{
    "Nothing is merged automatically. Compare the saved plan details, then make an explicit choice.",
    "Az alkalmazás semmit nem egyesít automatikusan. Hasonlítsd össze a mentett terv adatait, majd dönts "
    "egyértelműen."};
inline constexpr Tr myVersion{"My version", "Saját verzióm"};
inline constexpr Tr otherDeviceVersion{"Other device version", "Másik eszköz verziója"};
inline constexpr Tr cancel{"Cancel", "Mégse"};
inline constexpr Tr useRemote{"Use other device version", "Másik eszköz verziója maradjon"};
inline constexpr Tr keepLocal{"Keep my version", "Saját verzió maradjon"};

// Hungarian leaves a noun in the singular after a number, so both its forms are the same: 2 gives
// "2 recipes" and "2 recept". The zones below follow the same rule.
inline constexpr TrCount recipes{{"%1 recipe", "%1 recept"}, {"%1 recipes", "%1 recept"}};
inline constexpr TrCount zones{{"%1 grill zone", "%1 grillzóna"}, {"%1 grill zones", "%1 grillzóna"}};
// The closing space belongs to the label, as the value follows it directly; the same goes for the
// next one.
inline constexpr Tr grills{"Grills: ", "Grillek: "};
inline constexpr Tr changed{"Changed: ", "Módosítva: "};

inline constexpr Tr keepLocalTitle{"Keep your local event?", "Megtartod a helyi eseményt?"};
// Promises a queued upload and not an immediate one: the other version is replaced only after a
// sync succeeds.
inline constexpr Tr keepLocalText{
    "Your version will be queued for upload and will replace the other-device version after sync succeeds.",
    "A saját verzió feltöltésre vár, és sikeres szinkron után lecseréli a másik eszköz verzióját."};
inline constexpr Tr useRemoteTitle{"Use the other-device event?", "A másik eszköz eseményét használod?"};
// The one choice that loses local changes, so the text says that it is final.
inline constexpr Tr useRemoteText{
    "Your conflicting local changes will be discarded. This choice cannot be undone in the app.",
    "Az ütköző helyi módosítások elvesznek. Ez a döntés az alkalmazásban nem vonható vissza."};
// Worded neutrally, so it fits either of the two questions above.
inline constexpr Tr confirmChoice{"Confirm choice", "Döntés megerősítése"};

} // namespace texts::grill_event_conflicts
