#pragma once

#include "domain/models/recipe_catalog.h"
#include "domain/models/recipe_detail.h"
#include "domain/models/recipe_summary.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The one source of recipes. Every operation fails with the content load's error
// (a BundledContentException) when the built-in package cannot be loaded.
class RecipeRepository
{
public:
    virtual ~RecipeRepository() = default;

    // Every recipe once, in library order: category position, then the "hu" title
    // (the slug when there is none) in UTF-16 order.
    virtual QCoro::Task<QList<RecipeSummary>> fetchRecipeSummaries() = 0;

    // The recipe whose id equals `recipeId` exactly; none for an empty or unknown id.
    virtual QCoro::Task<std::optional<RecipeDetail>> fetchRecipeById(QString recipeId) = 0;

    virtual QCoro::Task<RecipeCatalog> fetchCatalog() = 0;
};
