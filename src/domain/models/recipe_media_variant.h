#pragma once

#include <QString>

#include <optional>

// The size variants of a recipe or category picture. Every variant of an image
// key is served by the bundled file "assets/images/recipes/<key>" (1200x800),
// whose smaller copies "card/<key>" (600x400, every key) and "thumb/<key>"
// (192x128, the categories) the picture cache decodes instead wherever one
// covers the box shown; a media manifest may map a key and variant to a remote
// address.
enum class RecipeMediaVariantKind {
    Thumb, // category chips
    Card,  // recipe cards
    Hero,  // large pictures
};

// "thumb", "card", "hero": the variant's name in a media manifest.
QString recipeMediaVariantKindName(RecipeMediaVariantKind kind);

// The resource path of an image key's bundled picture (":/assets/images/recipes/<key>").
QString recipeImageResourcePath(const QString &imageKey);
