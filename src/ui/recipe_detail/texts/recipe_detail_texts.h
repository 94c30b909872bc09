/*
 * Holds the recipe detail screen's wording as English and Hungarian pairs, with small functions
 * that fill the ones carrying values. Plain constants are resolved by the caller through
 * localized(). Constants whose names end in Pattern contain markers and are meant to go through
 * their function, which resolves the language first and inserts the values afterwards, so word
 * order can differ between the two languages.
 */
#pragma once

#include "l10n/app_localizations.h"

#include <QString>

namespace texts::recipe_detail {

inline constexpr Tr recipe{"Recipe", "Recept"};
inline constexpr Tr back{"Back", "Vissza"};
inline constexpr Tr removeFromFavorites{"Remove from favorites", "Eltávolítás a kedvencek közül"};
inline constexpr Tr addToFavorites{"Add to favorites", "Hozzáadás a kedvencekhez"};
inline constexpr Tr saveToFolder{"Save to folder", "Mentés mappába"};

inline constexpr Tr notFoundTitle{"Recipe not found", "A recept nem található"};
// One text covers both ways to end up here: an identifier that fails the format check and a
// well-formed one that the catalog does not have.
inline constexpr Tr notFoundText{
    "The link does not contain a valid recipe identifier, or the recipe is not available in this catalog.",
    "A hivatkozás nem érvényes receptazonosítóra mutat, vagy a recept nem érhető el ebben a katalógusban."};
inline constexpr Tr notFoundButton{"Back to the recipe library", "Vissza a tudástárhoz"};
inline constexpr Tr errorTitle{"The recipe could not be loaded", "A recept most nem tölthető be"};
inline constexpr Tr errorText{"Something went wrong while reading the offline catalog. Try again.",
                              "Az offline katalógus olvasása közben hiba történt. Próbáld újra."};
inline constexpr Tr errorButton{"Retry", "Újrapróbálás"};

inline constexpr Tr startCooking{"Start cooking", "Sütés indítása"};
inline constexpr Tr planServingTime{"Plan serving time", "Tálalás megtervezése"};
inline constexpr Tr addToShoppingList{"Add ingredients to shopping list", "Hozzávalók a bevásárlólistára"};
inline constexpr Tr recommendedWith{"Recommended with", "Ehhez ajánljuk"};
// %1 receives the locale code in capitals rather than a language name, so both sentences have to
// read well around a short code such as "HU".
inline constexpr Tr languageNoticePattern{
    "This recipe's source content is in %1; no reviewed translation is available in the current interface "
    "language yet.",
    "A recept forrástartalma %1 nyelvű; ezen a felületi nyelven még nincs ellenőrzött fordítás."};
inline constexpr Tr reviewNotice{
    "This legacy recipe is still awaiting editorial review. Quantities, times, equipment and steps are unchanged, "
    "unnormalized source text; do not treat them as automatic timers or food-safety guidance.",
    "Ez az örökölt recept még szerkesztői felülvizsgálatra vár. A mennyiségek, idők, eszközök és lépések "
    "változtatás nélküli, nem normalizált forrásszövegek; ne kezeld őket automatikus időzítőként vagy "
    "élelmiszer-biztonsági útmutatásként."};
inline constexpr Tr warningsLine{
    "The source import reported content warnings that still require editorial review.",
    "A forrásimport tartalmi figyelmeztetéseket jelölt meg; ezek szerkesztői ellenőrzést igényelnek."};
inline constexpr Tr metadataTitle{"Original recipe metadata", "Eredeti receptadatok"};
inline constexpr Tr metadataYield{"Yield/servings – original text", "Hozam/adag – eredeti szöveg"};
inline constexpr Tr metadataTime{"Stated time – original text", "Megadott idő – eredeti szöveg"};
inline constexpr Tr metadataEquipment{"Equipment/method – original text", "Eszköz/módszer – eredeti szöveg"};
inline constexpr Tr metadataAdditional{"Additional metadata – original text", "További metaadat – eredeti szöveg"};
inline constexpr Tr ingredientsTitle{"Ingredients – original text", "Hozzávalók – eredeti szöveg"};
inline constexpr Tr methodTitle{"Method – original text", "Elkészítés – eredeti szöveg"};

inline constexpr Tr replaceTitle{"Another cook is already active", "Másik sütés már folyamatban van"};
// The title sits inside quotation marks that belong to the pattern, so callers pass it bare. Each
// language uses its own style of quotes.
inline constexpr Tr replaceTextPattern{"The “%1” session is unfinished. Replace it with this recipe?",
                                       "A(z) „%1” munkamenete befejezetlen. Lecseréled erre a receptre?"};
inline constexpr Tr replaceAndStart{"Replace and start", "Csere és indítás"};
inline constexpr Tr startFailure{"The cooking session could not be started.",
                                 "A sütési munkamenetet nem sikerült elindítani."};
inline constexpr Tr planSaved{"Serving plan saved.", "A tálalási tervet elmentettük."};
// The first pair is the wording for one item, the second the wording for other counts. The
// Hungarian text is the same in both because a Hungarian noun stays singular after a number.
inline constexpr TrCount shoppingAddedPattern{
    {"%1 new item was added to the shopping list.", "%1 új tétel került a bevásárlólistára."},
    {"%1 new items were added to the shopping list.", "%1 új tétel került a bevásárlólistára."}};
// A separate sentence for the case where nothing was added, so that the user does not read a
// message about 0 new items.
inline constexpr Tr shoppingNothingNew{"This recipe's ingredients are already on the list.",
                                       "Ennek a receptnek a hozzávalói már a listán vannak."};
inline constexpr Tr shoppingFailure{"The ingredients could not be added. Your existing list was preserved.",
                                    "A hozzávalókat most nem sikerült hozzáadni. A meglévő lista megmaradt."};

// Guidance: equipment and coach tips.
inline constexpr Tr equipmentTitle{"Tools for this cook", "Eszközök ehhez a sütéshez"};
inline constexpr Tr equipmentLine{"What you need, what helps, and what can substitute it.",
                                  "Ami kell, ami sokat segít, és amivel helyettesíthető."};
inline constexpr Tr requirementEssential{"Required", "Szükséges"};
inline constexpr Tr requirementRecommended{"Recommended", "Ajánlott"};
inline constexpr Tr requirementSubstitute{"Alternative", "Helyettesítő"};
inline constexpr Tr coachTitle{"Grill Coach", "Grill Coach"};
inline constexpr Tr coachLine{"Small, timely details that are easy to miss in the full method.",
                              "Apró, jókor érkező fogások, amelyek könnyen elvesznek a teljes leírásban."};
// The number follows the word in English and precedes it in Hungarian ("Step 3", "3. lépés"),
// which is why the whole phrase is a pattern instead of a word with a number appended.
inline constexpr Tr stepReferencePattern{"Step %1", "%1. lépés"};
// Used when both bounds are equal; the next pattern needs two different numbers. quietWindow()
// chooses between them.
inline constexpr Tr quietWindowOnePattern{"Hands-off window: %1 min", "Beavatkozásmentes ablak: %1 perc"};
inline constexpr Tr quietWindowRangePattern{"Hands-off window: %1–%2 min", "Beavatkozásmentes ablak: %1–%2 perc"};
inline constexpr Tr draftNotice{
    "These source-bound tools and Grill Coach notes are an editorial draft. Check the original method and use your "
    "own food-safety judgement.",
    "Ezek a forráshoz kötött eszközök és Grill Coach-tippek még szerkesztői ellenőrzésre várnak. Nézd meg az "
    "eredeti lépést is, és az élelmiszer-biztonságról saját felelősséggel dönts."};

// "This recipe's source content is in HU; …"
inline QString languageNotice(const QString &sourceLocale)
{
    // Only the letter case is changed: "hu" becomes "HU" before it is inserted. The code is not
    // checked or translated into a language name.
    return localized(languageNoticePattern).arg(sourceLocale.toUpper());
}

// The title is inserted by a single arg() call, which does not scan the inserted text again, so a
// recipe title that itself contains "%1" is shown as written. Chaining a second arg() here would
// lose that property.
inline QString replaceText(const QString &title)
{
    return localized(replaceTextPattern).arg(title);
}

// The count both selects the wording and fills %1: 1 gives "1 new item was added to the shopping
// list." and 3 gives "3 new items were added to the shopping list."
inline QString shoppingAdded(int count)
{
    return localizedCount(shoppingAddedPattern, count);
}

// "Step <n>" for the 0-based `stepIndex`.
inline QString stepReference(int stepIndex)
{
    // Steps are counted from 0 in the data and from 1 on screen, so index 0 reads "Step 1".
    // Callers must pass the raw index; adding one beforehand would shift every reference.
    return localized(stepReferencePattern).arg(stepIndex + 1);
}

// "Hands-off window: 10 min" or "Hands-off window: 10–15 min".
inline QString quietWindow(int minimumMinutes, int maximumMinutes)
{
    // Equal bounds collapse to a single number, so 10 and 10 read "10 min" and not "10–10 min".
    if (minimumMinutes == maximumMinutes) {
        return localized(quietWindowOnePattern).arg(minimumMinutes);
    }
    // The minimum fills %1 and the maximum %2. The two values are printed in the order given and
    // are not sorted, so the smaller one must be passed first.
    return localized(quietWindowRangePattern).arg(minimumMinutes).arg(maximumMinutes);
}

} // namespace texts::recipe_detail
