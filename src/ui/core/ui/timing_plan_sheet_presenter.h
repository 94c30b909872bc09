#pragma once

#include "domain/models/recipe_detail.h"

#include <QCoro/QCoroTask>

class QWidget;

// The timing plan editor of one recipe, published by the planner; the recipe
// detail opens it through this role.
class TimingPlanSheetPresenter
{
public:
    virtual ~TimingPlanSheetPresenter() = default;

    // Opens the editor of `recipe`'s plan over `context`; true when a plan was
    // saved, false when the sheet closed without saving.
    virtual QCoro::Task<bool> showTimingPlanSheet(QWidget *context, RecipeDetail recipe) = 0;
};
