/*
 * Holds the interface texts of the recipe folders as compile-time pairs, English first and
 * Hungarian second, with two functions that turn them into ready strings. The constants do not
 * choose a language themselves: localized() and localizedCount() do that when a text is asked for.
 * What they return is a plain QString, so a widget showing one has to fetch it again after a
 * language change. The sync texts near the end are whole sentences, one for each state they
 * describe, from not configured to failed.
 */
#pragma once

#include "domain/models/recipe_collection.h"
#include "l10n/app_localizations.h"

// Texts of the recipe folders: the favorite prompt, the folder picker, the
// new-folder dialog and the collection screen.
namespace texts::collection {

// Shared by the picker, the folder strip and the screen.
inline constexpr Tr favorites{"Favorites", "Kedvencek"};
inline constexpr Tr newFolder{"New folder", "Új mappa"};
inline constexpr Tr cancel{"Cancel", "Mégse"};
inline constexpr Tr loadFailure{"The recipes could not be loaded.", "A recepteket most nem sikerült betölteni."};
// The first pair is the form for one recipe, the second for several: 1 gives "1 recipe" and 4
// gives "4 recipes". Hungarian keeps the noun in the singular after a number, so both of its forms
// read "recept". The number replaces %1.
inline constexpr TrCount recipeCountPattern{{"%1 recipe", "%1 recept"}, {"%1 recipes", "%1 recept"}};

// Favorite prompt.
inline constexpr Tr savedToFavorites{"Recipe saved to Favorites.", "A recept bekerült a Kedvencek mappába."};
inline constexpr Tr manageFolders{"Manage folders", "Mappák kezelése"};

// Folder picker.
inline constexpr Tr pickerTitle{"Save to folder", "Mentés mappába"};
inline constexpr Tr removeFromEveryFolder{"Remove from every folder", "Eltávolítás minden mappából"};
inline constexpr Tr done{"Done", "Kész"};

// New-folder dialog.
inline constexpr Tr folderName{"Folder name", "Mappa neve"};
inline constexpr Tr folderNameHint{"For example: Summer grill or At my parents'",
                                   "Például: Nyári grill vagy Anyáméknak"};
inline constexpr Tr choosePictogram{"Choose a pictogram", "Válassz piktogramot"};
inline constexpr Tr createFolder{"Create folder", "Mappa létrehozása"};

// Icon labels.
inline constexpr Tr iconFavorites{"Favorites", "Kedvencek"};
inline constexpr Tr iconSummer{"Summer grill", "Nyári grill"};
inline constexpr Tr iconFamily{"Family table", "Családi asztal"};
inline constexpr Tr iconFriends{"Friends", "Barátok"};
inline constexpr Tr iconCamping{"Camping", "Kemping"};
inline constexpr Tr iconSpicy{"Spicy", "Csípős"};
inline constexpr Tr iconQuick{"Quick recipes", "Gyors receptek"};
inline constexpr Tr iconExperiments{"Experiments", "Kísérletek"};

// Collection screen.
inline constexpr Tr title{"Recipe folders", "Receptmappák"};
// The zero is part of the text, so it fits no other count; recipeCount() is the way to show a
// number that varies.
inline constexpr Tr noSavedRecipes{"0 saved recipes", "0 elmentett recept"};
inline constexpr Tr syncFavorites{"Sync favorites", "Kedvencek szinkronizálása"};
inline constexpr Tr deleteFolder{"Delete folder", "Mappa törlése"};
// This is a promise about what deletion leaves alone: only the folder goes, the recipes stay. It
// has to change together with that behaviour.
inline constexpr Tr deleteFolderText{
    "The folder will be deleted, but its recipes remain in other folders and Favorites.",
    "A mappa törlődik, de a benne lévő receptek a többi mappában és a Kedvencek között megmaradnak."};
inline constexpr Tr emptyFolderTitle{"This folder is empty", "Ez a mappa még üres"};
inline constexpr Tr emptyFolderText{
    "Use the folder pictogram on recipe cards to keep one recipe in several personal albums.",
    "A receptlapok mappa piktogramjával több saját albumba is rendezheted ugyanazt a receptet."};

// Favorites sync status lines.
inline constexpr Tr syncDisabled{
    "Cloud sync is not configured for this build. Local favorites still work.",
    "Ehhez a buildhez nincs felhőszinkron konfigurálva. A helyi kedvencek továbbra is működnek."};
inline constexpr Tr syncIdle{"Local favorites are ready. Sign in to synchronize them.",
                             "A helyi kedvencek készen állnak. A szinkronizáláshoz jelentkezz be."};
inline constexpr Tr syncRunning{"Synchronizing favorites…", "Kedvencek szinkronizálása…"};
inline constexpr Tr syncDone{"Favorites are synchronized.", "A kedvencek szinkronban vannak."};
inline constexpr Tr syncSignInRequired{
    "Sign in to synchronize. Local changes are safely queued.",
    "A szinkronizáláshoz jelentkezz be. A helyi módosítások biztonságosan sorban maradnak."};
// Meant for an account whose access was refused, unlike syncSignInRequired, which asks for a first
// or renewed sign-in.
inline constexpr Tr syncForbidden{"Sign in again to grant favorites synchronization access.",
                                  "Jelentkezz be újra a kedvencek szinkronizálási jogosultságához."};
// Asks for a sign-out first because a new sign-in alone is not enough: FavoritesViewModel renews
// the identity of the installation during the sign-out.
inline constexpr Tr syncReauthenticationRequired{
    "This installation was detached. Sign out, then explicitly sign in again before synchronization can resume.",
    "Ezt a telepítést leválasztottad. A szinkronizálás folytatásához jelentkezz ki, majd kifejezetten jelentkezz "
    "be újra."};
inline constexpr Tr syncFailed{
    "Synchronization is temporarily unavailable. Local changes remain queued.",
    "A szinkronizálás átmenetileg nem érhető el. A helyi módosítások sorban maradnak."};

// "<n> recipes" / "<n> recept".
inline QString recipeCount(int count)
{
    return localizedCount(recipeCountPattern, count);
}

// The name a folder is shown under: "Favorites" for the default collection
// (in the interface language), else its own name.
inline QString folderDisplayName(const RecipeCollection &collection)
{
    // The stored name of the default collection is ignored, so a change to it would not show up
    // here.
    return collection.isDefault ? localized(favorites) : collection.name;
}

} // namespace texts::collection
