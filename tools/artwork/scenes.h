#pragma once

// Composes whole pictures: a surface, the dish chosen from the recipe's words,
// sides and garnish, then light. Seeded from the image key, so every recipe
// gets its own arrangement and the same key always gives the same picture.

#include "catalog.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace art {

QImage recipePicture(const RecipeInfo &recipe, const QSize &size);
QImage categoryPicture(const QString &categoryId, const QString &key, const QSize &size);
QImage libraryHero(const QSize &size);
// The name of the dish a recipe was drawn as (for review sheets).
QString dishName(const RecipeInfo &recipe);

} // namespace art
