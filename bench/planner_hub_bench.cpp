// The planner hub after one serving plan changes, with 20 plans and 5 grill
// events: the store delivers the new list, the serving-plans section rebuilds
// its cards (the changed plan's card and its event's run card take new
// values, the others stay), the layout settles and the hub paints
// (offscreen). Goal: < 16 ms.
#include "core/clock.h"
#include "data/repositories/cook_log_repository.h"
#include "data/repositories/grill_event_repository.h"
#include "data/repositories/timing_plan_repository.h"
#include "support/bench_support.h"
#include "support/planner_bench_support.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/planner/planner_screen.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

QDateTime servingAt(int slot) { return QDateTime(QDate(2030, 6, 14), QTime(16 + slot, 0), Qt::UTC); }

TimingPlan plan(int index, int cookingMaximum)
{
    // Plans 0-9 pair up into the five events; 10-19 share two serving times.
    const int slot = index < 10 ? index / 2 : 5 + index % 2;
    return TimingPlan(TimingPlan::Fields{QStringLiteral("r%1").arg(index),
                                         LocalizedText({{QStringLiteral("en"), QStringLiteral("Dish %1").arg(index)}},
                                                       QStringLiteral("en")),
                                         servingAt(slot), 10, 20, 15, 25, 30, cookingMaximum, 5, 10, 10, false,
                                         servingAt(0).addDays(-1)});
}

class Plans final : public TimingPlanRepository
{
public:
    Subscription watchPlans(QObject *, std::function<void(std::vector<TimingPlan>)> onPlans,
                            std::function<void(std::exception_ptr)>) override
    {
        deliver = std::move(onPlans);
        deliver(plans);
        return {};
    }
    QCoro::Task<std::optional<TimingPlan>> load(QString) override { co_return std::nullopt; }
    QCoro::Task<> save(TimingPlan) override { co_return; }
    QCoro::Task<> remove(QString) override { co_return; }

    std::vector<TimingPlan> plans;
    std::function<void(std::vector<TimingPlan>)> deliver;
};

class Events final : public GrillEventRepository
{
public:
    Subscription watchEvents(QObject *, std::function<void(std::vector<GrillEvent>)> onEvents,
                             std::function<void(std::exception_ptr)>) override
    {
        onEvents(events);
        return {};
    }
    QCoro::Task<std::optional<GrillEvent>> load(QString) override { co_return std::nullopt; }
    QCoro::Task<GrillEvent> create(NewEvent) override { co_return events.front(); }
    QCoro::Task<> save(GrillEvent) override { co_return; }
    QCoro::Task<> deleteEvent(QString) override { co_return; }

    std::vector<GrillEvent> events;
};

class NoCookLog final : public CookLogRepository
{
public:
    Subscription watchRecent(QObject *, std::function<void(std::vector<CookLogEntry>)> onEntries,
                             std::function<void(std::exception_ptr)>) override
    {
        onEntries({});
        return {};
    }
    QCoro::Task<std::optional<CookLogEntry>> loadById(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<CookLogEntry>> updateReflection(QString, QString, std::optional<int>) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<> remove(QString) override { co_return; }
};

void BM_HubRebuildAfterOnePlanChanges(benchmark::State &state)
{
    auto plans = std::make_shared<Plans>();
    auto events = std::make_shared<Events>();
    for (int i = 0; i < 20; ++i) {
        plans->plans.push_back(plan(i, 40));
    }
    for (int e = 0; e < 5; ++e) {
        events->events.emplace_back(GrillEvent::Fields{.eventId = QStringLiteral("e%1").arg(e),
                                                       .name = QStringLiteral("Event %1").arg(e),
                                                       .servingAtUtc = servingAt(e),
                                                       .cookingCapacity = 1,
                                                       .recipeIds = {QStringLiteral("r%1").arg(2 * e),
                                                                     QStringLiteral("r%1").arg(2 * e + 1)},
                                                       .createdAtUtc = servingAt(0).addDays(-1),
                                                       .updatedAtUtc = servingAt(0).addDays(-1)});
    }
    PlannerScreen screen(PlannerScreenDependencies{plans, std::make_shared<QuietPlanReminders>(), events,
                                                   std::make_shared<QuietEventReminders>(), nullptr,
                                                   std::make_shared<NoCookLog>(),
                                                   std::make_shared<ManualClock>(servingAt(0).addDays(-1))});
    screen.resize(1280, 800);
    screen.show();
    QCoreApplication::processEvents();
    int cookingMaximum = 40;
    for (auto _ : state) {
        cookingMaximum = cookingMaximum == 40 ? 45 : 40;
        plans->plans[2] = plan(2, cookingMaximum); // a plan of the second event
        plans->deliver(plans->plans);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        screen.repaint();
    }
}
BENCHMARK(BM_HubRebuildAfterOnePlanChanges)->Unit(benchmark::kMillisecond);

} // namespace

PYRELLO_WIDGETS_BENCHMARK_MAIN()
