/*
 * Maps size variants and image keys to the strings used to find pictures.
 */
#include "domain/models/recipe_media_variant.h"

QString recipeMediaVariantKindName(RecipeMediaVariantKind kind)
{
    switch (kind) {
    case RecipeMediaVariantKind::Thumb:
        return QStringLiteral("thumb");
    case RecipeMediaVariantKind::Card:
        return QStringLiteral("card");
    case RecipeMediaVariantKind::Hero:
        return QStringLiteral("hero");
    }
    // Reached only by a value outside the enumerators; the result is then a null string.
    return {};
}

QString recipeImageResourcePath(const QString &imageKey)
{
    return QStringLiteral(":/assets/images/recipes/") + imageKey;
}
