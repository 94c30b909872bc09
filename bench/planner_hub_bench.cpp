// The planner hub with its upcoming serving plans, offscreen at 1280 x 800,
// at the usual size (20 plans: 5 grill events of two plans and two runs of
// five plans at one serving time) and at 10 and 100 times that (the events
// and runs grow with the plans). Per size, the median and quartiles of:
//   Opened       the hub built and shown until its first frame is painted;
//   PlanChanged  one plan of an event changes in the store until the frame
//                that shows the event's card with the new times is painted;
//   PlanRemoved  one plan of a run is deleted until the frame that shows the
//                run's card without it is painted (it comes back untimed);
// and `us_per_plan`, the time divided by the number of plans, which stays
// flat when the cost is linear in the plans. Goal: a change < 16 ms at 200.
#include "core/clock.h"
#include "data/repositories/cook_log_repository.h"
#include "data/repositories/grill_event_repository.h"
#include "support/bench_support.h"
#include "support/fake_timing_plan_repository.h"
#include "support/planner_bench_support.h"
#include "support/repaint_bench_support.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/page_box_layout.h"
#include "ui/planner/planner_screen.h"

#include <QApplication>
#include <QScrollArea>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QDateTime firstServing(QDate(2030, 6, 14), QTime(16, 0), Qt::UTC);

QDateTime servingAt(int slot) { return firstServing.addSecs(qint64(slot) * 3600); }

// Plans 0 .. n/2-1 pair up into the n/4 events; the others stand in runs of
// five at one serving time each, after the events.
int slotOf(int index, int plans)
{
    const int paired = plans / 2;
    return index < paired ? index / 2 : plans / 4 + (index - paired) / 5;
}

TimingPlan plan(int index, int plans, int cookingMaximum = 40)
{
    return TimingPlan(TimingPlan::Fields{QStringLiteral("r%1").arg(index),
                                         LocalizedText({{QStringLiteral("en"), QStringLiteral("Dish %1").arg(index)}},
                                                       QStringLiteral("en")),
                                         servingAt(slotOf(index, plans)), 10, 20, 15, 25, 30, cookingMaximum, 5, 10,
                                         10, false, firstServing.addDays(-1)});
}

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

// The stores of one size and the hub over them.
struct Hub
{
    explicit Hub(int planCount)
        : count(planCount)
    {
        for (int i = 0; i < count; ++i) {
            plans->plans.push_back(plan(i, count));
        }
        for (int e = 0; e < count / 4; ++e) {
            events->events.emplace_back(GrillEvent::Fields{.eventId = QStringLiteral("e%1").arg(e),
                                                           .name = QStringLiteral("Event %1").arg(e),
                                                           .servingAtUtc = servingAt(e),
                                                           .cookingCapacity = 1,
                                                           .recipeIds = {QStringLiteral("r%1").arg(2 * e),
                                                                         QStringLiteral("r%1").arg(2 * e + 1)},
                                                           .createdAtUtc = firstServing.addDays(-1),
                                                           .updatedAtUtc = firstServing.addDays(-1)});
        }
    }

    std::unique_ptr<PlannerScreen> open() const
    {
        auto screen = std::make_unique<PlannerScreen>(PlannerScreenDependencies{
            plans, std::make_shared<QuietPlanReminders>(), events, std::make_shared<QuietEventReminders>(), nullptr,
            std::make_shared<NoCookLog>(), std::make_shared<ManualClock>(firstServing.addDays(-1))});
        screen->resize(1280, 800);
        screen->show();
        return screen;
    }

    // Scrolls the hub to the card of `key` and lets it paint there.
    static QWidget *showCard(PlannerScreen &screen, const QString &key)
    {
        QWidget *card = screen.findChild<QWidget *>(key);
        auto *scroll = screen.findChild<QScrollArea *>(QStringLiteral("planner-scroll"));
        FrameWatch frames(&screen);
        frames.arm();
        if (!card || !scroll || !frames.waitForFrame()) {
            return nullptr;
        }
        layOutNow();
        scroll->ensureWidgetVisible(card, 0, 0);
        frames.arm(card);
        card->update();
        return frames.waitForFrame() ? card : nullptr;
    }

    int count;
    std::shared_ptr<FakeTimingPlanRepository> plans = std::make_shared<FakeTimingPlanRepository>();
    std::shared_ptr<Events> events = std::make_shared<Events>();
};

void BM_Opened(benchmark::State &state)
{
    const Hub hub(int(state.range(0)));
    double perPlan = 0;
    for (auto _ : state) {
        std::unique_ptr<PlannerScreen> screen;
        if (!timeStep(state, hub.count, perPlan, [&] {
                screen = hub.open();
                FrameWatch frames(screen.get());
                frames.arm();
                return frames.waitForFrame();
            })) {
            return;
        }
        grabFor(screen.get(), QStringLiteral("planner-hub-%1").arg(hub.count));
        screen.reset();
        deleteDiscarded();
    }
    reportPerItem(state, "us_per_plan", perPlan);
}

void BM_PlanChanged(benchmark::State &state)
{
    Hub hub(int(state.range(0)));
    std::unique_ptr<PlannerScreen> screen = hub.open();
    QWidget *card = Hub::showCard(*screen, QStringLiteral("grill-event-e1"));
    if (!card) {
        state.SkipWithError("the event's card did not show");
        return;
    }
    grabFor(screen.get(), QStringLiteral("planner-hub-event-%1").arg(hub.count));
    FrameWatch frames(screen.get());
    int cookingMaximum = 40;
    double perPlan = 0;
    for (auto _ : state) {
        cookingMaximum = cookingMaximum == 40 ? 45 : 40;
        hub.plans->plans[2] = plan(2, hub.count, cookingMaximum); // a plan of the second event
        frames.arm(card);
        if (!timeStep(state, hub.count, perPlan, [&] {
                hub.plans->publish();
                return frames.waitForFrame();
            })) {
            return;
        }
    }
    reportPerItem(state, "us_per_plan", perPlan);
}

void BM_PlanRemoved(benchmark::State &state)
{
    Hub hub(int(state.range(0)));
    const std::size_t removed = std::size_t(hub.count / 2); // the first plan of the first run
    const TimingPlan kept = hub.plans->plans[removed];
    std::unique_ptr<PlannerScreen> screen = hub.open();
    const QString runKey =
        QStringLiteral("shared-grill-run-") + QString::number(kept.servingAtUtc().toMSecsSinceEpoch());
    QWidget *card = Hub::showCard(*screen, runKey);
    if (!card) {
        state.SkipWithError("the run's card did not show");
        return;
    }
    FrameWatch frames(screen.get());
    double perPlan = 0;
    const auto deliverUntilPainted = [&] {
        frames.arm(card);
        hub.plans->publish();
        return frames.waitForFrame();
    };
    for (auto _ : state) {
        hub.plans->plans.erase(hub.plans->plans.begin() + std::ptrdiff_t(removed));
        if (!timeStep(state, hub.count, perPlan, deliverUntilPainted)) {
            return;
        }
        hub.plans->plans.insert(hub.plans->plans.begin() + std::ptrdiff_t(removed), kept);
        deliverUntilPainted();
        deleteDiscarded();
    }
    reportPerItem(state, "us_per_plan", perPlan);
}

void sizes(benchmark::internal::Benchmark *bench)
{
    withSpread(bench->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.2)->Arg(20)->Arg(200)->Arg(2000), 7);
}

BENCHMARK(BM_Opened)->Apply(sizes);
BENCHMARK(BM_PlanChanged)->Apply(sizes);
BENCHMARK(BM_PlanRemoved)->Apply(sizes);

} // namespace

PYRELLO_WIDGETS_BENCHMARK_MAIN()
