// Main-thread cost of one minute tick of the grill event timeline on a full
// event: 12 recipes on a 4-zone grill with 2 preparation stations, some
// steps checked, shown offscreen at 1280 x 800. The tick reads the clock,
// re-evaluates the next task and updates the summary, the next-task card
// and every phase card in place; then the repaint it asked for is
// delivered. Goal: under 5 ms.

#include "core/clock.h"
#include "data/repositories/grill_event_progress_repository.h"
#include "data/repositories/grill_event_repository.h"
#include "l10n/app_localizations.h"
#include "support/bench_support.h"
#include "support/fake_timing_plan_repository.h"
#include "support/planner_bench_support.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/planner/grill_event_timeline_screen.h"

#include <QApplication>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times one simulated minute on the timeline screen, fed from in-memory repositories that deliver
// fixed data. Ids tie that data together: the event's recipe ids are the ones the timing plans are
// built with, and the checked step keys name two of those recipes and the grill g1, so a change in
// one place must be carried to the others. The benchmark builds and shows the screen once, then
// each iteration moves the manual clock, refreshes the screen and drains the event queue.
QDateTime at(int hour, int minute) { return QDateTime(QDate(2030, 6, 14), QTime(hour, minute), Qt::UTC); }

QString recipeId(int i) { return QStringLiteral("recipe-%1").arg(i); }

class Events final : public GrillEventRepository
{
public:
    Subscription watchEvents(QObject *, std::function<void(std::vector<GrillEvent>)> onEvents,
                             std::function<void(std::exception_ptr)>) override
    {
        QStringList ids;
        for (int i = 0; i < 12; ++i) {
            ids << recipeId(i);
        }
        // The list is handed over inside this call, so the subscriber has the event before it
        // holds the returned Subscription. Nothing is sent after that, which leaves the clock as
        // the only input that changes between ticks.
        onEvents({GrillEvent(GrillEvent::Fields{
            .eventId = QStringLiteral("e1"),
            .name = QStringLiteral("Midsummer grill"),
            .servingAtUtc = at(19, 0),
            .cookingCapacity = 4,
            .preparationCapacity = 2,
            .recipeIds = ids,
            .grills = {GrillEventGrill(QStringLiteral("g1"), QStringLiteral("Kamado"), 4, 20, 240)},
            .createdAtUtc = at(9, 0),
            .updatedAtUtc = at(9, 0)})});
        return {};
    }
    QCoro::Task<std::optional<GrillEvent>> load(QString) override { co_return std::nullopt; }
    // With no co_return or co_await this is a plain function, not a coroutine, so it throws at the
    // call itself and not when the task is awaited.
    QCoro::Task<GrillEvent> create(NewEvent) override { throw std::logic_error("unused"); }
    QCoro::Task<> save(GrillEvent) override { co_return; }
    QCoro::Task<> deleteEvent(QString) override { co_return; }
};

std::shared_ptr<FakeTimingPlanRepository> eventPlans()
{
    auto plans = std::make_shared<FakeTimingPlanRepository>();
    for (int i = 0; i < 12; ++i) {
        const LocalizedText title({{QStringLiteral("en"), QStringLiteral("Recipe %1").arg(i)}}, QStringLiteral("en"));
        // Four of the figures grow with i, so the plans differ from recipe to recipe: recipe-0
        // gets 10, 15, 15, 20, 20, 30 and recipe-11 gets 21, 26, 15, 20, 53, 63.
        plans->plans.emplace_back(TimingPlan::Fields{recipeId(i), title, at(19, 0), 10 + i, 15 + i, 15, 20, 20 + 3 * i,
                                                     30 + 3 * i, 5, 10, 5, false, at(9, 0)});
    }
    return plans;
}

class Progress final : public GrillEventProgressRepository
{
public:
    Subscription watchCheckedStepKeys(QString, QObject *, std::function<void(QStringList)> onKeys,
                                      std::function<void(std::exception_ptr)>) override
    {
        onKeys({QStringLiteral("prepare:recipe-0"), QStringLiteral("prepare:recipe-1"), QStringLiteral("heat:g1")});
        return {};
    }
    QCoro::Task<> setStepChecked(QString, QString, bool, QDateTime) override { co_return; }
};

void BM_TimelineMinuteTick(benchmark::State &state)
{
    // The screen shares this clock. Starting at 17:30, tick 30 shows 18:00 and tick 90 reaches
    // 19:00, the serving time.
    auto clock = std::make_shared<ManualClock>(at(17, 30));
    QWidget window;
    window.resize(1280, 800);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *screen = new GrillEventTimelineScreen(
        GrillEventTimelineDependencies{std::make_shared<Events>(), eventPlans(), std::make_shared<Progress>(),
                                       std::make_shared<QuietEventReminders>(), nullptr, nullptr, clock},
        QStringLiteral("e1"), &window);
    layout->addWidget(screen);
    window.show();
    // Handles the events of the first show here, so that they don't count towards the first tick.
    QCoreApplication::processEvents();
    for (auto _ : state) {
        clock->advanceSeconds(60);
        screen->refresh();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(); // the repaint the tick asked for
    }
}

} // namespace

BENCHMARK(BM_TimelineMinuteTick)->Unit(benchmark::kMicrosecond);

PYRELLO_WIDGETS_BENCHMARK_MAIN()
