#pragma once

#include "domain/models/localized_text.h"

#include <QList>
#include <QString>
#include <QStringList>

// One item of the library and collection lists. Built by the recipe repository.
struct RecipeSummary
{
    QString id;
    QString slug;
    LocalizedText title;
    LocalizedText subtitle;
    QString categoryId;
    LocalizedText categoryTitle;
    QStringList meta;
    QString image;
    QList<LocalizedText> recommendedCategoryTitles; // in recommendedCategoryIds order
    QString categoryImage;
    int categoryPosition = 0; // index of the main category in the catalog
};
