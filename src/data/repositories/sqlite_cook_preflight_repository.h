#pragma once

#include "data/repositories/cook_preflight_repository.h"

#include <memory>

class Clock;
class PyrelloDatabase;

// The checklists in cook_preflight_checks: a row (is_checked 1) for each
// checked item, none for an unchecked one. Rows whose key names no item are
// ignored.
class SqliteCookPreflightRepository final : public CookPreflightRepository
{
public:
    SqliteCookPreflightRepository(std::shared_ptr<PyrelloDatabase> database, std::shared_ptr<Clock> clock);

    [[nodiscard]] Subscription watchChecked(QObject *context, QString recipeId,
                                            std::function<void(CookPreflightItems)> onChecked,
                                            std::function<void(std::exception_ptr)> onError) override;
    QCoro::Task<> setChecked(QString recipeId, CookPreflightItem item, bool checked) override;
    QCoro::Task<> clear(QString recipeId) override;

private:
    std::shared_ptr<PyrelloDatabase> _database;
    std::shared_ptr<Clock> _clock;
};
