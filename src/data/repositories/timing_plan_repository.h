#pragma once

#include "core/subscription.h"
#include "domain/models/timing_plan.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QObject;

// The user's timing plans, at most one per recipe.
class TimingPlanRepository
{
public:
    virtual ~TimingPlanRepository() = default;

    // Every plan, serving time ascending: delivered once at once and again
    // after every committed change of the plans. A failed read goes to
    // `onError` and the watch goes on. Callbacks run only while `context` lives.
    [[nodiscard]] virtual Subscription watchPlans(QObject *context,
                                                  std::function<void(std::vector<TimingPlan>)> onPlans,
                                                  std::function<void(std::exception_ptr)> onError) = 0;

    // The plan of that recipe, or none.
    virtual QCoro::Task<std::optional<TimingPlan>> load(QString recipeId) = 0;

    // Inserts the plan, or rewrites every column of the recipe's stored plan.
    virtual QCoro::Task<> save(TimingPlan plan) = 0;

    // Removes the recipe's plan; a recipe without one is no error.
    virtual QCoro::Task<> remove(QString recipeId) = 0;
};
