/*
 * Encoding keeps the identifier within the single segment that `:recipeId` matches.
 */
#include "routing/recipe_detail_location.h"

#include "routing/uri_component.h"

QString recipeDetailLocation(const QString &recipeId)
{
    return QStringLiteral("/recipes/") + encodeUriComponent(recipeId);
}
