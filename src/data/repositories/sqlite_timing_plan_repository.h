#pragma once

#include "data/repositories/timing_plan_repository.h"

#include <memory>

class PyrelloDatabase;

// Timing plans in the table timing_plans, one row per recipe. A maximum equal
// to its minimum is stored as NULL and read back as the minimum. Stored rows
// are turned into plans through the validating constructor; nothing is
// repaired.
class SqliteTimingPlanRepository final : public TimingPlanRepository
{
public:
    explicit SqliteTimingPlanRepository(std::shared_ptr<PyrelloDatabase> database);

    [[nodiscard]] Subscription watchPlans(QObject *context, std::function<void(std::vector<TimingPlan>)> onPlans,
                                          std::function<void(std::exception_ptr)> onError) override;
    QCoro::Task<std::optional<TimingPlan>> load(QString recipeId) override;
    QCoro::Task<> save(TimingPlan plan) override;
    QCoro::Task<> remove(QString recipeId) override;

private:
    std::shared_ptr<PyrelloDatabase> _database;
};
