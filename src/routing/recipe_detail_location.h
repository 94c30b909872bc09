#pragma once

#include <QString>

// The location of the detail page of a recipe: "/recipes/" followed by the
// percent-encoded identifier.
QString recipeDetailLocation(const QString &recipeId);
