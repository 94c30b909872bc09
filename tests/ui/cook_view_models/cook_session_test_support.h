/*
 * Sets up the shared ground for the cook view-model tests. SetUp wires the stores and services, a
 * test starts a cook, and makeViewModel() or loaded() then builds a probe monitor and the view
 * model that works with it. Anything handed over at construction, such as `probes`, has to be
 * swapped before that point. Store work is run to its end with runTask, while alert work is queued
 * and needs settle().
 */
#pragma once

#include "data/cook/cook_store_fixture.h"
#include "data/notifications/fake_notification_facility.h"
#include "data/stores/notification_aware_cook_session_repository.h"
#include "data/repositories/recipe_repository.h"
#include "data/repositories/sqlite_temperature_probe_history_repository.h"
#include "data/services/notifications/local_cook_timer_notification_service.h"
#include "data/services/temperature_probes/manual_temperature_probe_provider.h"
#include "ui/cook/view_models/cook_session_view_model.h"
#include "ui/cook/view_models/probe_monitor.h"
#include "support/unowned.h"

#include <QCoreApplication>

#include <memory>

// The catalog with one recipe in it (or none).
class OneRecipeCatalog final : public RecipeRepository
{
public:
    QCoro::Task<QList<RecipeSummary>> fetchRecipeSummaries() override { co_return {}; }
    QCoro::Task<std::optional<RecipeDetail>> fetchRecipeById(QString recipeId) override
    {
        // A different id gives nullopt just as an empty catalog does, so resetting `recipe` after
        // a cook has started plays a recipe that has left the catalog.
        if (recipe && recipe->id == recipeId) {
            co_return RecipeDetail(*recipe); // a copy: QCoro 0.8 moves out of an lvalue it returns
        }
        co_return std::nullopt;
    }
    // With no co_await or co_return in the body this is an ordinary function, so it throws at the
    // call and not when the task is awaited.
    QCoro::Task<RecipeCatalog> fetchCatalog() override { throw StateError(QStringLiteral("not in this catalog")); }

    std::optional<RecipeDetail> recipe;
};

// A probe provider that reports whatever channels the test publishes (a
// Bluetooth probe, for instance) and takes manual readings as the manual one.
class PublishedProbes final : public TemperatureProbeProvider, public ManualTemperatureProbeController
{
public:
    QCoro::Task<> initialize() override { co_return; }
    TemperatureProbeSnapshot currentSnapshot() const override { return snapshots.current(); }
    Stream<TemperatureProbeSnapshot> watchSnapshots() const override { return snapshots.watch(); }
    QCoro::Task<> dispose() override { co_return; }
    QCoro::Task<> recordFoodCoreTemperature(QString, QString, double, QDateTime) override { co_return; }
    QCoro::Task<> clearSession(QString sessionId) override
    {
        // Notes which session was cleared and leaves the published snapshot as it was.
        clearedSessions << sessionId;
        co_return;
    }

    // Public so that a test can publish a snapshot itself; watchers receive it through
    // watchSnapshots().
    ValueStream<TemperatureProbeSnapshot> snapshots;
    QStringList clearedSessions;
};

// The view model and the probe monitor it drives over the real cook stores on
// a database file, the real notification service over an in-memory facility,
// the real heat-curve store and the manual probe provider, all on a manual
// clock.
class CookSessionViewModelTest : public CookStoreTest
{
protected:
    void SetUp() override
    {
        // The clock, database, sessions and timers used below belong to the base fixture, so it is
        // set up first.
        CookStoreTest::SetUp();
        notifications = std::make_shared<LocalCookTimerNotificationService>(unowned(facility), clock);
        // The view model works through this wrapper around `sessions`; tests read `sessions`
        // directly to see what was really saved.
        sessionStore = std::make_shared<NotificationAwareCookSessionRepository>(sessions, timers, notifications);
        history = std::make_shared<SqliteTemperatureProbeHistoryRepository>(database, clock);
        catalog = std::make_shared<OneRecipeCatalog>();
        manualProbe = std::make_shared<ManualTemperatureProbeProvider>(clock);
        // By default the same object as manualProbe. A test that needs other channels assigns
        // `probes` before the monitor is built, because the monitor takes it at construction.
        probes = manualProbe;
    }

    void TearDown() override
    {
        // The view model was given a reference to the monitor, so it goes first, and both go
        // before the base fixture takes down what they use.
        viewModel.reset();
        monitor.reset();
        CookStoreTest::TearDown();
    }

    // A recipe of `steps` steps with a technique and a safety tip on step 0.
    static RecipeDetail coachedRecipe(const QString &id, int steps = 3)
    {
        RecipeDetail detail = recipe(id, steps);
        const auto text = [](const char *en) {
            return LocalizedText({{QStringLiteral("en"), QString::fromUtf8(en)}}, QStringLiteral("en"));
        };
        // Step 0 has one tip that can be hidden and one safety tip that cannot; the rest tip
        // belongs to step 1, so a recipe needs at least two steps for each tip to have its step.
        detail.coachTips = {
            RecipeCoachTip{QStringLiteral("tip-technique"), RecipeCoachTipKind::Technique, 0, text("Oil the grate."),
                           RecipeCoachWindow{3, 5}},
            RecipeCoachTip{QStringLiteral("tip-safety"), RecipeCoachTipKind::Safety, 0, text("Keep raw meat apart."),
                           std::nullopt},
            RecipeCoachTip{QStringLiteral("tip-rest"), RecipeCoachTipKind::Rest, 1, text("Let it rest."),
                           std::nullopt},
        };
        return detail;
    }

    // Starts a cook of `recipeId` in the store and puts its recipe in the catalog.
    ActiveCookSession startCook(const QString &recipeId, int steps = 3)
    {
        // The catalog holds a single recipe, so starting a second cook replaces the first recipe
        // there as well. A view model loaded earlier keeps its old session, which the stale-screen
        // tests rely on.
        catalog->recipe = coachedRecipe(recipeId, steps);
        return runTask(sessionStore->start(*catalog->recipe, true));
    }

    ProbeMonitor &makeMonitor(const QString &language = QStringLiteral("en"))
    {
        // A second call destroys the previous monitor, which ends the life of references returned
        // earlier.
        monitor = std::make_unique<ProbeMonitor>(
            ProbeMonitor::Dependencies{probes, notifications, history, sessionStore, clock}, AppLocale(language));
        return *monitor;
    }

    CookSessionViewModel &makeViewModel(const QString &language = QStringLiteral("en"))
    {
        // Built first because the view model takes the monitor by reference; both get the same
        // language.
        ProbeMonitor &probeMonitor = makeMonitor(language);
        viewModel = std::make_unique<CookSessionViewModel>(
            CookSessionViewModel::Dependencies{sessionStore, catalog, timers, notifications, clock}, probeMonitor,
            AppLocale(language));
        return *viewModel;
    }

    CookSessionViewModel &loaded()
    {
        CookSessionViewModel &model = makeViewModel();
        // The load has finished when this returns, so tests can check the model without waiting.
        runTask(model.load());
        return model;
    }

    // Lets queued alert operations and their notification calls run.
    static void settle()
    {
        // One pass may not be enough, as handling one event can queue the next step of an
        // operation. The fixed 20 turns keep the wait bounded even when nothing is expected to
        // happen.
        for (int turn = 0; turn < 20; ++turn) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }

    int shownWithTitle(const char *title) const
    {
        // Titles are compared whole, and the same alert shown twice counts as 2, so a test can
        // tell that it came exactly once.
        return int(std::count_if(facility.shown.begin(), facility.shown.end(), [title](const NotificationContent &c) {
            return c.title == QLatin1String(title);
        }));
    }

    // The monitor's channels of the cook.
    std::vector<TemperatureProbeChannelSnapshot> probeChannels() const
    {
        std::vector<TemperatureProbeChannelSnapshot> channels;
        // Reads through `monitor`, so makeMonitor() or makeViewModel() has to have run before.
        for (const ProbeChannelState &state : monitor->snapshot().channels) {
            channels.push_back(state.channel);
        }
        return channels;
    }

    // The manual food-core channel of the cook.
    TemperatureProbeChannelSnapshot manualChannel() const
    {
        const auto channels = probeChannels();
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // The test goes on after a mismatch, and front() needs at least one channel.
        EXPECT_EQ(channels.size(), 1u);
        return channels.front();
    }

    // Declared ahead of the services so that it is destroyed after them: the notification service
    // holds a pointer that does not own it.
    FakeNotificationFacility facility;
    std::shared_ptr<LocalCookTimerNotificationService> notifications;
    std::shared_ptr<NotificationAwareCookSessionRepository> sessionStore;
    std::shared_ptr<SqliteTemperatureProbeHistoryRepository> history;
    std::shared_ptr<OneRecipeCatalog> catalog;
    std::shared_ptr<ManualTemperatureProbeProvider> manualProbe;
    std::shared_ptr<TemperatureProbeProvider> probes;
    std::unique_ptr<ProbeMonitor> monitor;
    std::unique_ptr<CookSessionViewModel> viewModel;
};

// A Bluetooth food core of the cook, read at `at`.
inline TemperatureProbeSnapshot bluetoothSnapshot(const ActiveCookSession &cook, double celsius, const QDateTime &at,
                                                  TemperatureProbeBatteryState battery)
{
    // Measured and received times are both `at`, so moving the clock by 60 s makes the reading 60
    // s old by either time. The provider, device and channel ids repeat those of the channel
    // below, which keeps the reading tied to its channel.
    TemperatureProbeReading reading({.providerId = QStringLiteral("ble"), .deviceId = QStringLiteral("SN1"),
                                     .channelId = QStringLiteral("t1"), .sessionId = cook.sessionId(),
                                     .recipeId = cook.recipeId(), .kind = TemperatureProbeReadingKind::FoodCore,
                                     .celsius = celsius, .measuredAtUtc = at, .receivedAtUtc = at});
    TemperatureProbeChannelSnapshot channel({.providerId = QStringLiteral("ble"), .providerName = QStringLiteral("BLE"),
                                             .transport = TemperatureProbeTransport::Bluetooth,
                                             .deviceId = QStringLiteral("SN1"), .deviceName = QStringLiteral("Probe"),
                                             .channelId = QStringLiteral("t1"), .channelName = QStringLiteral("T1"),
                                             .kind = TemperatureProbeReadingKind::FoodCore,
                                             .connectionState = TemperatureProbeConnectionState::Connected,
                                             .batteryState = battery, .latestReading = reading});
    return TemperatureProbeSnapshot({channel});
}


// shownWithTitle() compares these word for word, so they have to equal the English texts; the
// monitor is built for "en" by default.
inline constexpr const char *reachedTitle = "Manual core target reached";
inline constexpr const char *approachingTitle = "Manual core target is close";
inline constexpr const char *interruptedTitle = "Core temperature monitoring paused";
