/*
 * Holds the wording of the shopping list as compile-time constants, with the English text first
 * and the Hungarian second. Callers choose the language at run time through localized(), so a
 * widget that has set a text must set it again when the language changes. Numbered placeholders
 * have to appear in both languages, since the same arg() calls fill either one.
 */
#pragma once

#include "l10n/app_localizations.h"

#include <QString>

namespace texts::shopping {

// Used for the app bar, the list's heading and the title of the read error, so a change here shows
// in all three.
inline constexpr Tr title{"Shopping list", "Bevásárlólista"};
inline constexpr Tr readFailure{"The local shopping list could not be read. Its data was not deleted.",
                                "A helyi bevásárlólistát most nem sikerült beolvasni. Az adat nem került törlésre."};
inline constexpr Tr retry{"Retry", "Újrapróbálás"};
inline constexpr Tr emptyTitle{"Your list is empty", "A lista még üres"};
inline constexpr Tr emptyText{"Open a recipe and add its ingredients. They remain available offline.",
                              "Nyiss meg egy receptet, és add hozzá a hozzávalóit. Hálózat nélkül is megmaradnak."};
inline constexpr Tr browseRecipes{"Browse recipes", "Receptek böngészése"};
inline constexpr Tr addItem{"Add item", "Tétel hozzáadása"};
// %1 takes the checked entries and %2 all entries, as in "2 of 5 done".
inline constexpr Tr progressPattern{"%1 of %2 done", "%1 / %2 elintézve"};
inline constexpr Tr groupingNote{
    "Only identical ingredient lines are grouped. Quantities and units are never guessed or added together.",
    "Csak a teljesen azonos hozzávalósorokat csoportosítjuk. A mennyiségeket és mértékegységeket nem találgatjuk "
    "és nem adjuk össze."};
inline constexpr Tr deleteCompleted{"Delete completed items", "Elintézett tételek törlése"};
inline constexpr Tr clearList{"Clear entire list", "Teljes lista ürítése"};
inline constexpr Tr clearQuestion{"Clear the shopping list?", "Kiüríted a bevásárlólistát?"};
inline constexpr Tr clearText{"Every local item will be deleted. Your recipes will remain unchanged.",
                              "Minden helyi tétel törlődik. A receptek változatlanul megmaradnak."};
inline constexpr Tr clearConfirm{"Clear list", "Lista ürítése"};
inline constexpr Tr cancel{"Cancel", "Mégse"};

inline constexpr Tr markDone{"Mark done", "Elintézve"};
inline constexpr Tr returnToList{"Return to list", "Visszateszem a listára"};
inline constexpr Tr addedByYou{"Added by you", "Kézzel hozzáadva"};
// The first pair is for a count of one, the second for other counts: 1 gives "1 recipe", 3 gives
// "3 recipes". Hungarian keeps the noun singular after a number, so its two texts are the same.
inline constexpr TrCount addedByYouAlsoPattern{{"Added by you · also from %1 recipe", "Kézzel hozzáadva · még %1 receptből"},
                                               {"Added by you · also from %1 recipes", "Kézzel hozzáadva · még %1 receptből"}};
inline constexpr Tr fromRecipePattern{"From: %1", "Forrás: %1"};
inline constexpr TrCount fromRecipesPattern{{"From %1 recipe", "%1 receptből"}, {"From %1 recipes", "%1 receptből"}};
inline constexpr Tr edit{"Edit", "Szerkesztés"};
inline constexpr Tr deleteItem{"Delete item", "Tétel törlése"};
// Also shown when the view model turns a change away because another is still running.
inline constexpr Tr changeFailure{"The shopping list could not be changed. Its previous state was preserved.",
                                  "A bevásárlólista módosítása nem sikerült. A korábbi állapot megmaradt."};

inline constexpr Tr editTitle{"Edit your item", "Saját tétel szerkesztése"};
inline constexpr Tr addTitle{"What should go on the list?", "Mi kerüljön a listára?"};
inline constexpr Tr itemLabel{"Item", "Tétel"};
inline constexpr Tr itemHint{"For example: charcoal or kitchen towels", "Például: faszén vagy papírtörlő"};
// Covers an empty text as well as one that is too long. The number is written out here while the
// view model tests shoppingListTextLimit, so the two have to be changed together.
inline constexpr Tr invalidItem{"Enter an item of no more than 500 characters.",
                                "Adj meg egy legfeljebb 500 karakteres tételt."};
inline constexpr Tr saveChanges{"Save changes", "Módosítás mentése"};
inline constexpr Tr addToList{"Add to list", "Listára teszem"};

inline constexpr Tr itemAdded{"The item was added to your shopping list.", "A tétel felkerült a bevásárlólistára."};
inline constexpr Tr itemUpdated{"The item was updated.", "A tétel módosítása elkészült."};
// Answers an add for which the store reported that nothing new was added.
inline constexpr Tr addExists{"This manual item is already on the list.", "Ez a kézi tétel már szerepel a listán."};
inline constexpr Tr editExists{"That manual item is already on the list. Nothing was changed.",
                               "Ez a kézi tétel már szerepel a listán. Nem változtattam meg semmit."};

} // namespace texts::shopping
