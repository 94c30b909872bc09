#pragma once

#include "domain/models/recipe_detail.h"
#include "ui/core/ui/timing_plan_sheet_presenter.h"

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

// The sheets the recipe detail screen opens on behalf of other features. Each
// feature publishes its presenter in the registry.

// The five-item fire-safety and hygiene checklist before a cook.
class CookPreflightPresenter
{
public:
    virtual ~CookPreflightPresenter() = default;

    // Opens the checklist of `recipeId` over `context`; true only when every
    // item was confirmed, false when the sheet closed any other way.
    virtual QCoro::Task<bool> showCookPreflight(QWidget *context, QString recipeId) = 0;
};
