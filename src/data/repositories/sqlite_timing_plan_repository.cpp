/*
 * Converts timing plans to table rows and back, and watches, loads, saves and removes them by
 * recipe id. Writes pass through toRow and both kinds of read through fromRow, so the two must
 * stay mirror images: a field added to one has to be added to the other. A duration whose maximum
 * equals its minimum is stored without a maximum, and reading fills it in again from the minimum.
 */
#include "data/repositories/sqlite_timing_plan_repository.h"

#include "data/local/pyrello_database.h"
#include "data/local/timing_plan_table.h"
#include "data/repositories/localized_text_json.h"

// Each database call becomes a task in its own statement before it is
// awaited: g++ 12 mishandles temporaries inside a co_await expression.

namespace {

// Null stands for a duration without a spread: 20 to 20 minutes stores null, 20 to 30 stores 30.
std::optional<qint64> storedMaximum(int maximum, int minimum)
{
    return maximum == minimum ? std::nullopt : std::optional<qint64>(maximum);
}

// Inverse of storedMaximum: null with a minimum of 20 gives 20 again. The cast loses nothing for
// values written by toRow, which began as int.
int maximumOf(const std::optional<qint64> &stored, qint64 minimum)
{
    return int(stored.value_or(minimum));
}

// The title takes two columns, its JSON and its fallback language code, because fromRow needs both
// to rebuild it.
TimingPlansCompanion toRow(const TimingPlan &plan)
{
    return TimingPlansCompanion{
        .recipeId = plan.recipeId(),
        .recipeTitleJson = localizedTextToJson(plan.recipeTitle()),
        .recipeTitleFallbackLanguageCode = plan.recipeTitle().fallbackLanguageCode(),
        .servingAtUtc = plan.servingAtUtc(),
        .preparationMinutes = qint64(plan.preparationMinutes()),
        .preparationMaximumMinutes = storedMaximum(plan.preparationMaximumMinutes(), plan.preparationMinutes()),
        .grillHeatingMinutes = qint64(plan.grillHeatingMinutes()),
        .grillHeatingMaximumMinutes = storedMaximum(plan.grillHeatingMaximumMinutes(), plan.grillHeatingMinutes()),
        .cookingMinutes = qint64(plan.cookingMinutes()),
        .cookingMaximumMinutes = storedMaximum(plan.cookingMaximumMinutes(), plan.cookingMinutes()),
        .restingMinutes = qint64(plan.restingMinutes()),
        .restingMaximumMinutes = storedMaximum(plan.restingMaximumMinutes(), plan.restingMinutes()),
        .bufferMinutes = qint64(plan.bufferMinutes()),
        .reminderEnabled = plan.reminderEnabled(),
        .updatedAtUtc = plan.updatedAtUtc(),
    };
}

TimingPlan fromRow(const StoredTimingPlan &row)
{
    return TimingPlan(TimingPlan::Fields{
        .recipeId = row.recipeId,
        .recipeTitle = localizedTextFromJson(row.recipeTitleJson, row.recipeTitleFallbackLanguageCode,
                                             QStringLiteral("Stored timing-plan title is invalid.")),
        .servingAtUtc = row.servingAtUtc,
        .preparationMinutes = int(row.preparationMinutes),
        .preparationMaximumMinutes = maximumOf(row.preparationMaximumMinutes, row.preparationMinutes),
        .grillHeatingMinutes = int(row.grillHeatingMinutes),
        .grillHeatingMaximumMinutes = maximumOf(row.grillHeatingMaximumMinutes, row.grillHeatingMinutes),
        .cookingMinutes = int(row.cookingMinutes),
        .cookingMaximumMinutes = maximumOf(row.cookingMaximumMinutes, row.cookingMinutes),
        .restingMinutes = int(row.restingMinutes),
        .restingMaximumMinutes = maximumOf(row.restingMaximumMinutes, row.restingMinutes),
        .bufferMinutes = int(row.bufferMinutes),
        .reminderEnabled = row.reminderEnabled,
        .updatedAtUtc = row.updatedAtUtc,
    });
}

} // namespace

SqliteTimingPlanRepository::SqliteTimingPlanRepository(std::shared_ptr<PyrelloDatabase> database)
    : _database(std::move(database))
{
}

Subscription SqliteTimingPlanRepository::watchPlans(QObject *context,
                                                    std::function<void(std::vector<TimingPlan>)> onPlans,
                                                    std::function<void(std::exception_ptr)> onError)
{
    // Plans of one serving time come in recipe order, so lists never reshuffle.
    auto watch = _database->watch(TableId::TimingPlans, [](SqlExecutor &executor) {
        // The query captures nothing, so it does not depend on this repository staying alive. It
        // builds the complete list on each run, and an exception from one row's conversion
        // abandons the whole list.
        std::vector<TimingPlan> plans;
        for (const StoredTimingPlan &row :
             executor.selectRows<TimingPlansTable>("ORDER BY serving_at_utc ASC, recipe_id ASC")) {
            plans.push_back(fromRow(row));
        }
        return plans;
    });
    // The cancel closure shares ownership of the watch subscription, which therefore lives at
    // least as long as that closure does.
    auto subscription =
        std::make_shared<WatchSubscription>(watch.listen(context, std::move(onPlans), std::move(onError)));
    return Subscription([subscription] { subscription->cancel(); });
}

QCoro::Task<std::optional<TimingPlan>> SqliteTimingPlanRepository::load(QString recipeId)
{
    auto read = _database->selectFirst<TimingPlansTable>("WHERE recipe_id = ?", {recipeId});
    const auto row = co_await std::move(read);
    // A recipe without a plan is an ordinary result, not an error. Unlike in watchPlans, the row
    // is converted after the database call has finished.
    if (!row) {
        co_return std::nullopt;
    }
    co_return fromRow(*row);
}

QCoro::Task<> SqliteTimingPlanRepository::save(TimingPlan plan)
{
    // The plan is written as a whole row; nothing is read first or merged with what was stored.
    auto write = _database->upsert(toRow(plan));
    co_await std::move(write);
}

QCoro::Task<> SqliteTimingPlanRepository::remove(QString recipeId)
{
    // An id without a plan matches no row, so nothing is deleted.
    auto write = _database->deleteWhere<TimingPlansTable>("WHERE recipe_id = ?", {recipeId});
    co_await std::move(write);
}
