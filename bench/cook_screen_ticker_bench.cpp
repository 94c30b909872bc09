// Main-thread cost of one second of the cook screen's ticker on a busy cook:
// 4 running timers and 2 live Bluetooth probe channels, each with a full
// 1,440-point heat curve in memory and a core target on the food core (so
// every second assesses the target and forecasts from the whole curve).
//
// "ViewModelTick": the view model's tick alone (time moves for the timers and
// the probe monitor, targets are assessed, listeners told), with nobody
// listening.
// "ScreenTick": the same tick with the real cook screen listening, shown
// offscreen at 1280 x 800: the screen updates its widgets in place, then the
// repaint the tick asked for is delivered. Goal: under 2 ms, so a tick never
// costs a frame.

#include "support/bench_support.h"

#include "core/clock.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/cook_timer_repository.h"
#include "data/repositories/sqlite_cook_session_repository.h"
#include "data/repositories/sqlite_cook_timer_repository.h"
#include "data/repositories/temperature_probe_history_repository.h"
#include "data/services/notifications/cook_timer_notification_service.h"
#include "data/services/notifications/temperature_probe_alert_notification_service.h"
#include "data/repositories/recipe_repository.h"
#include "data/services/temperature_probes/temperature_probe_provider.h"
#include "l10n/app_localizations.h"
#include "ui/cook/cook_screen.h"
#include "ui/cook/view_models/probe_monitor.h"
#include "ui/core/themes/theme_manager.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Lets the synchronous setup code below call the coroutine interfaces of the repositories and view
// models: the task is handed over by move and its result comes back as a plain value.
template<typename T>
T await(QCoro::Task<T> task)
{
    return runToEnd(std::move(task));
}

// A task without a result is wrapped in one that yields true, so that runToEnd has a value to
// return. The task goes in as a parameter, not a capture, so the wrapping coroutine's own frame
// holds it for as long as it runs.
void await(QCoro::Task<> task)
{
    runToEnd([](QCoro::Task<> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    }(std::move(task)));
}

// Ids shaped like UUIDs but counted up, so every run works on the same ones. The counter is raised
// before use and padded to twelve decimal digits: the first id ends in 000000000001. BusyCook
// gives one instance to both of its repositories, so a session and a timer do not get the same id.
class SequenceIds final : public UuidSource
{
public:
    QString next() override { return QStringLiteral("00000000-0000-4000-8000-%1").arg(++_n, 12, 10, QLatin1Char('0')); }

private:
    int _n = 0;
};

// Notifications that are always ready and show nothing.
class QuietNotifications final : public CookTimerNotificationService, public TemperatureProbeAlertNotificationService
{
public:
    // Nothing here waits on anything: each coroutine finishes with its first step, so setup is
    // never held up by a permission request.
    QCoro::Task<CookTimerNotificationStatus> initialize() override { co_return CookTimerNotificationStatus::Ready; }
    QCoro::Task<CookTimerNotificationStatus> requestAuthorization() override
    {
        co_return CookTimerNotificationStatus::Ready;
    }
    CookTimerNotificationStatus notificationStatus() const override { return CookTimerNotificationStatus::Ready; }
    QCoro::Task<> schedule(AppLocale, QString, CookTimer) override { co_return; }
    QCoro::Task<> cancel(QString) override { co_return; }
    QCoro::Task<> reconcile(AppLocale, QDateTime, QString, std::vector<CookTimer>) override { co_return; }

    QCoro::Task<TemperatureProbeAlertNotificationStatus> initializeProbeAlerts() override
    {
        co_return TemperatureProbeAlertNotificationStatus::Ready;
    }
    QCoro::Task<TemperatureProbeAlertNotificationStatus> requestProbeAlertAuthorization() override
    {
        co_return TemperatureProbeAlertNotificationStatus::Ready;
    }
    TemperatureProbeAlertNotificationStatus probeAlertNotificationStatus() const override
    {
        return TemperatureProbeAlertNotificationStatus::Ready;
    }
    // Should a tick decide to raise an alert, it pays for this call and its arguments but for no
    // platform notification, which keeps that cost out of the figures.
    QCoro::Task<> showProbeTargetReached(QString, QString, AppLocale, QString, QString, double, double) override
    {
        co_return;
    }
    QCoro::Task<> showProbeTargetApproaching(QString, QString, AppLocale, QString, QString, double, double) override
    {
        co_return;
    }
    QCoro::Task<> showProbeTargetBatteryLow(QString, QString, AppLocale, QString, QString, double) override
    {
        co_return;
    }
    QCoro::Task<> showProbeTargetMonitoringInterrupted(QString, QString, AppLocale, QString, QString, double) override
    {
        co_return;
    }
    QCoro::Task<> cancelProbeTargetAlert(QString, QString) override { co_return; }
};

// Serves the one recipe under its own id and nothing under any other. The id has to match that of
// the recipe the session was started with, which holds because both come from benchRecipe().
class OneRecipe final : public RecipeRepository
{
public:
    explicit OneRecipe(RecipeDetail recipe) : _recipe(std::move(recipe)) {}
    QCoro::Task<QList<RecipeSummary>> fetchRecipeSummaries() override { co_return {}; }
    QCoro::Task<std::optional<RecipeDetail>> fetchRecipeById(QString id) override
    {
        co_return id == _recipe.id ? std::optional<RecipeDetail>(_recipe) : std::nullopt;
    }
    // With no co_return or co_await in its body this is an ordinary function, not a coroutine: the
    // exception leaves the call itself instead of being kept in the task until it is awaited.
    QCoro::Task<RecipeCatalog> fetchCatalog() override { throw StateError(QStringLiteral("no catalog")); }

private:
    RecipeDetail _recipe;
};

// Two Bluetooth channels of one probe whose readings the benchmark publishes.
class BenchProbes final : public TemperatureProbeProvider
{
public:
    QCoro::Task<> initialize() override { co_return; }
    TemperatureProbeSnapshot currentSnapshot() const override { return snapshots.current(); }
    Stream<TemperatureProbeSnapshot> watchSnapshots() const override { return snapshots.watch(); }
    QCoro::Task<> dispose() override { co_return; }

    // Sends one reading for each channel in a single snapshot. Both carry the cook's session and
    // recipe ids, and the same instant as measured and received time, so a reading arrives without
    // delay. The core is listed first; fill() sets its target on the first channel of the
    // monitor's snapshot.
    void publish(const ActiveCookSession &cook, const QDateTime &at, double core, double ambient)
    {
        std::vector<TemperatureProbeChannelSnapshot> channels;
        // Both tuples must deduce to the same type for the braced list to be iterable, so the
        // temperatures have to stay doubles and the names plain string literals.
        for (const auto &[id, kind, celsius] : {std::tuple{"core", TemperatureProbeReadingKind::FoodCore, core},
                                                std::tuple{"pit", TemperatureProbeReadingKind::Ambient, ambient}}) {
            const QString channel = QString::fromLatin1(id);
            channels.emplace_back(TemperatureProbeChannelSnapshot::Fields{
                .providerId = QStringLiteral("ble"),
                .providerName = QStringLiteral("Bluetooth probe"),
                .transport = TemperatureProbeTransport::Bluetooth,
                .deviceId = QStringLiteral("SN-1"),
                .deviceName = QStringLiteral("Probe"),
                .channelId = channel,
                .channelName = channel,
                .kind = kind,
                .connectionState = TemperatureProbeConnectionState::Connected,
                .batteryState = TemperatureProbeBatteryState::Okay,
                .latestReading = TemperatureProbeReading({.providerId = QStringLiteral("ble"),
                                                          .deviceId = QStringLiteral("SN-1"),
                                                          .channelId = channel,
                                                          .sessionId = cook.sessionId(),
                                                          .recipeId = cook.recipeId(),
                                                          .kind = kind,
                                                          .celsius = celsius,
                                                          .measuredAtUtc = at,
                                                          .receivedAtUtc = at})});
        }
        snapshots.publish(TemperatureProbeSnapshot(std::move(channels)));
    }

    // publish() writes here, and both the current snapshot and the watched stream are read from
    // here, so the two views cannot drift apart.
    ValueStream<TemperatureProbeSnapshot> snapshots;
};

// Built afresh on each call, with a fixed id: the copy that starts the session and the copy
// OneRecipe serves are the same recipe.
RecipeDetail benchRecipe()
{
    // English only, read as Latin-1, so these texts must stay ASCII. The steps, with their degree
    // sign, are QStringLiterals instead.
    const auto text = [](const char *en) {
        return LocalizedText({{QStringLiteral("en"), QString::fromLatin1(en)}}, QStringLiteral("en"));
    };
    return RecipeDetail{
        .id = QStringLiteral("cec43eda-095b-5254-815b-ac50af160c18"),
        .title = text("Smoked pork shoulder"),
        .subtitle = text("Low and slow"),
        .categoryTitle = text("Pork"),
        .meta = {},
        .ingredients = {},
        .steps = {QStringLiteral("Light the smoker and settle it at 110 °C."),
                  QStringLiteral("Smoke the shoulder until the bark sets."),
                  QStringLiteral("Wrap and cook on to the core target."), QStringLiteral("Rest, then pull.")},
        .warnings = {},
        .sourceLocale = QStringLiteral("en"),
        .reviewStatus = QStringLiteral("reviewed"),
        .image = QString(),
        .recommendedCategoryTitles = {},
        .guidanceReviewStatus = std::nullopt,
        .equipment = {},
        .coachTips = {RecipeCoachTip{QStringLiteral("tip-1"), RecipeCoachTipKind::Timing, 0,
                                     text("Leave the lid closed."), RecipeCoachWindow{20, 30}}},
    };
}

// A cook twenty-four hours in: its curves full, four timers running, the
// core's target set.
struct BusyCook
{
    // Declared first and so destroyed last: the folder is removed only after the database member
    // that has its file there.
    QTemporaryDir dir{benchFolder() + QStringLiteral("/pyrello-cook-ticker-XXXXXX")};
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(QDateTime(QDate(2025, 6, 14), QTime(6, 0), Qt::UTC));
    std::shared_ptr<PyrelloDatabase> database;
    std::shared_ptr<SqliteCookSessionRepository> sessions;
    std::shared_ptr<SqliteCookTimerRepository> timers;
    std::shared_ptr<QuietNotifications> notifications = std::make_shared<QuietNotifications>();
    std::shared_ptr<BenchProbes> probes = std::make_shared<BenchProbes>();
    // Empty only until the constructor's body has started the session; fill() dereferences it
    // without a check.
    std::optional<ActiveCookSession> cook;
    // The instant the ticks are counted from. It is set at the end of fill(), which must therefore
    // run before nextSecond().
    QDateTime base;

    BusyCook()
    {
        database = std::make_shared<PyrelloDatabase>(dir.filePath(QStringLiteral("pyrello.sqlite")));
        const auto ids = std::make_shared<SequenceIds>();
        sessions = std::make_shared<SqliteCookSessionRepository>(database, clock, ids);
        timers = std::make_shared<SqliteCookTimerRepository>(database, clock, ids);
        cook = await(sessions->start(benchRecipe(), false));
    }

    // Closes the database before any member goes. The benchmarks declare their view models and
    // screen after the BusyCook, so those are already destroyed by then.
    ~BusyCook() { await(database->close()); }

    CookSessionDependencies dependencies() const
    {
        // The notifications object is passed twice, once as the timers' service and once as the
        // probe alerts'.
        return {sessions,      std::make_shared<OneRecipe>(benchRecipe()),
                timers,        notifications,
                notifications, probes,
                DisabledTemperatureProbeHistoryRepository::instance(), clock};
    }

    // Fills the curves of `model`'s probes minute by minute, then sets the timers and the target.
    void fill(CookSessionViewModel &model, ProbeMonitor &monitor)
    {
        await(model.load());
        // One reading a minute for 1,440 minutes makes the twenty-four hours. The core climbs from
        // 20.0 to 63.17 °C (20 + 1439 × 0.03), while the ambient cycles through 110 to 116 °C.
        for (int minute = 0; minute < TemperatureProbeHistoryBuffer::maxPointsPerChannel; ++minute) {
            probes->publish(*cook, clock->nowUtc(), 20.0 + minute * 0.03, 110.0 + (minute % 7));
            clock->advanceSeconds(60);
        }
        // The clock does not move after this reading, so it is zero seconds old at base and at
        // most 19 seconds old during the ticks.
        probes->publish(*cook, clock->nowUtc(), 63.5, 112.0);
        // Added only now, because the loop above moves the clock by a whole day and would have run
        // past even the 90-minute timer.
        for (const auto duration : {5min, 20min, 45min, 90min}) {
            await(model.addTimer(duration, QStringLiteral("Timer %1").arg(duration.count())));
        }
        // 92 °C lies well above the last core reading of 63.5 °C, so the target stays unreached
        // and there is still something to forecast.
        await(monitor.setProbeTarget(monitor.snapshot().channels.front().channel, 92.0));
        base = clock->nowUtc();
    }

    // One second on, within the readings' freshness.
    void nextSecond(qint64 &second)
    {
        // Runs 1, 2, up to 19, then 0 and round again, so the clock steps back 19 seconds once in
        // twenty ticks. However many iterations the library chooses, the readings do not age
        // further and the shortest timer, at five minutes, never runs out.
        second = (second + 1) % 20;
        clock->set(base.addSecs(second));
    }
};

void BM_ViewModelTick(benchmark::State &state)
{
    BusyCook busy;
    const CookSessionDependencies deps = busy.dependencies();
    // The model keeps working with this monitor, so the monitor is declared first and outlives it.
    ProbeMonitor monitor({deps.probes, deps.probeAlerts, deps.probeHistory, deps.sessions, deps.clock},
                         AppLocale(QStringLiteral("en")));
    CookSessionViewModel model({deps.sessions, deps.recipes, deps.timers, deps.timerNotifications, deps.clock}, monitor,
                               AppLocale(QStringLiteral("en")));
    busy.fill(model, monitor);
    // A shorter curve or a missing timer would make the tick look cheaper than it is, so the
    // benchmark reports an error rather than a figure.
    if (monitor.snapshot().channels.front().history.size() != 1440u || model.timers().size() != 4) {
        state.SkipWithError("the cook is not set up");
        return;
    }
    qint64 second = 0;
    for (auto _ : state) {
        busy.nextSecond(second);
        model.tick();
    }
    // In the reverse order of construction: the model goes before the monitor it was given.
    model.dispose();
    monitor.dispose();
}

void BM_ScreenTick(benchmark::State &state)
{
    BusyCook busy;
    CookScreen screen(busy.dependencies(), AppLocale(QStringLiteral("en")));
    screen.resize(1280, 800);
    screen.show();
    // The screen owns the model and the monitor, so this reference is good only while the screen
    // lives, and neither is disposed of here.
    CookSessionViewModel &model = *screen.viewModel();
    busy.fill(model, *screen.probeMonitor());
    // Delivers the events that showing the screen and filling the curves left queued; otherwise
    // the first timed tick would pay for them.
    QCoreApplication::processEvents();
    if (screen.probeMonitor()->snapshot().channels.front().history.size() != 1440u || model.timers().size() != 4) {
        state.SkipWithError("the cook is not set up");
        return;
    }
    qint64 second = 0;
    for (auto _ : state) {
        busy.nextSecond(second);
        model.tick();
        QCoreApplication::processEvents(); // the repaint the tick asked for
    }
}

BENCHMARK(BM_ViewModelTick)->Unit(benchmark::kMicrosecond);
// Reported in microseconds, so the goal of 2 ms reads as 2,000 here.
BENCHMARK(BM_ScreenTick)->Unit(benchmark::kMicrosecond);

} // namespace

PYRELLO_WIDGETS_BENCHMARK_MAIN()
