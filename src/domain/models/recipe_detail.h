#pragma once

#include "domain/models/localized_text.h"
#include "domain/models/recipe_guidance.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One recipe as the detail screen, the cook session, timing plans, grill events
// and the shopping list see it. Built by the recipe repository; its lists are
// values of their own (changing the lists it was built from leaves it alone).
struct RecipeDetail
{
    QString id;
    LocalizedText title;
    LocalizedText subtitle;
    LocalizedText categoryTitle;
    QStringList meta;
    QStringList ingredients;
    QStringList steps;
    QStringList warnings;
    QString sourceLocale;
    QString reviewStatus;
    QString image;
    QList<LocalizedText> recommendedCategoryTitles;
    std::optional<QString> guidanceReviewStatus;
    QList<RecipeEquipmentItem> equipment;
    QList<RecipeCoachTip> coachTips;
};
