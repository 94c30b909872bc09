#pragma once

#include "domain/models/localized_text.h"
#include "domain/models/recipe_guidance.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The recipe-library values. They do not check themselves: the catalog mapper
// establishes every rule before it builds one, so a catalog that breaks a rule
// never reaches these types.

// An editorial category; its index in RecipeCatalog::categories is its position.
struct RecipeCategory
{
    QString id;
    LocalizedText title; // any language tags, fallback "hu"
    QString image;       // image key of the category picture
};

struct Recipe
{
    QString id; // canonical recipe id (isCanonicalRecipeId)
    QString legacyId;
    QString slug;
    QString sourceLocale; // "hu"
    QString reviewStatus; // "needs_review" or "reviewed"
    LocalizedText title;    // one entry keyed by sourceLocale, fallback "hu"
    LocalizedText subtitle; // one entry keyed by sourceLocale, fallback "hu"
    QString image;
    QStringList meta;
    QStringList ingredients;
    QStringList steps;
    QStringList warnings;
    QString categoryId;
    QStringList recommendedCategoryIds;
    // None exactly when there is neither equipment nor a coach tip.
    std::optional<QString> guidanceReviewStatus;
    QList<RecipeEquipmentItem> equipment;
    QList<RecipeCoachTip> coachTips;
};

// A chapter of the source cookbook. Only the repository looks at chapters.
struct RecipeChapter
{
    QString id;
    QString slug;
    QList<Recipe> recipes;
};

struct RecipeCatalog
{
    int schemaVersion = 3;
    QString catalogId;
    QString sourceLocale;
    QString reviewStatus;
    QList<RecipeCategory> categories;
    QList<RecipeChapter> chapters;

    // The recipes of all chapters together.
    int recipeCount() const;
};

// True for a lower-case canonical version-5 UUID (variant nibble 8, 9, a or b):
// the only form a recipe id takes.
bool isCanonicalRecipeId(const QString &text);
