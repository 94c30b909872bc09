#pragma once

// Reads what the pictures are drawn from: each recipe's image key, category,
// title, subtitle and ingredients, and each category's picture key.

#include <QList>
#include <QString>
#include <QStringList>

namespace art {

struct RecipeInfo
{
    QString image;
    QString categoryId;
    QString title;
    QString subtitle;
    QStringList ingredients;
};

struct CategoryInfo
{
    QString id;
    QString image;
};

// From assets/content/legacy_recipes.hu.json when present, else from every
// tools/content/chapters/chapter-NN.json under `root`.
QList<RecipeInfo> readRecipes(const QString &root, QString *source = nullptr);
// From the catalog or tools/content/catalog_head.json.
QList<CategoryInfo> readCategories(const QString &root);

} // namespace art
