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
    return {};
}

std::optional<RecipeMediaVariantKind> recipeMediaVariantKindFromName(const QString &name)
{
    for (auto kind : {RecipeMediaVariantKind::Thumb, RecipeMediaVariantKind::Card, RecipeMediaVariantKind::Hero}) {
        if (recipeMediaVariantKindName(kind) == name) {
            return kind;
        }
    }
    return std::nullopt;
}

QString recipeImageResourcePath(const QString &imageKey)
{
    return QStringLiteral(":/assets/images/recipes/") + imageKey;
}
