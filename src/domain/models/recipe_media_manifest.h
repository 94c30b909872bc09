#pragma once

#include "core/errors.h"
#include "domain/models/recipe_media_variant.h"

#include <QHash>
#include <QString>
#include <QUrl>

#include <map>

// One remote size variant of a picture.
struct RecipeMediaVariant
{
    QUrl url;
};

// The remote variants of one image key; never empty.
struct RecipeMediaImageEntry
{
    std::map<RecipeMediaVariantKind, RecipeMediaVariant> variants;
};

// A verified media manifest: image key to its remote variants.
struct RecipeMediaManifest
{
    QHash<QString, RecipeMediaImageEntry> images;
};

// The manifest text cached in the local database, with its entity tag.
struct CachedRecipeMediaManifest
{
    QString etag;
    QString manifestJson;
};

// A media manifest that breaks its format or belongs to another catalog.
class RecipeMediaException : public PyrelloError
{
public:
    using PyrelloError::PyrelloError;

    // "RecipeMediaException: " followed by the message.
    QString toString() const { return QStringLiteral("RecipeMediaException: ") + message(); }
};
