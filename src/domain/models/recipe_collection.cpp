/*
 * Translates collection icons to their stored names and back; the reverse lookup compares against
 * the forward function, so both directions share the same spellings.
 */
#include "domain/models/recipe_collection.h"

QString recipeCollectionIconName(RecipeCollectionIcon icon)
{
    switch (icon) {
    case RecipeCollectionIcon::Favorites:
        return QStringLiteral("favorites");
    case RecipeCollectionIcon::Summer:
        return QStringLiteral("summer");
    case RecipeCollectionIcon::Family:
        return QStringLiteral("family");
    case RecipeCollectionIcon::Friends:
        return QStringLiteral("friends");
    case RecipeCollectionIcon::Camping:
        return QStringLiteral("camping");
    case RecipeCollectionIcon::Spicy:
        return QStringLiteral("spicy");
    case RecipeCollectionIcon::Quick:
        return QStringLiteral("quick");
    case RecipeCollectionIcon::Experiments:
        return QStringLiteral("experiments");
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return QStringLiteral("favorites");
}

RecipeCollectionIcon parseRecipeCollectionIcon(const QString &text)
{
    // An icon left out of allRecipeCollectionIcons would read back as favorites, although it has a
    // name.
    for (RecipeCollectionIcon icon : allRecipeCollectionIcons) {
        if (recipeCollectionIconName(icon) == text) {
            return icon;
        }
    }
    return RecipeCollectionIcon::Favorites;
}
