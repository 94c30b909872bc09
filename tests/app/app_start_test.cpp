#include "app/composition_root.h"
#include "app/launch_options.h"
#include "app/pyrello_app.h"
#include "core/clock.h"
#include "core/registry.h"
#include "data/stores/local_recipe_repository.h"
#include "data/repositories/recipe_media_manifest_repository.h"
#include "data/repositories/shopping_list_repository.h"
#include "data/repositories/timing_plan_repository.h"
#include "data/stores/timing_store_registration.h"
#include "data/services/media/recipe_media_controller.h"
#include "data/services/temperature_probes/composite_temperature_probe_provider.h"
#include "l10n/app_localizations.h"
#include "routing/recipe_detail_location.h"
#include "routing/route_paths.h"
#include "routing/router.h"
#include "ui/core/widgets/recipe_card_grid.h"
#include "routing/screen_registration.h"
#include "ui/library/library_registration.h"
#include "ui/library/library_screen.h"
#include "ui/library/view_models/library_view_model.h"
#include "ui/shopping/shopping_list_screen.h"
#include "ui/shopping/view_models/shopping_list_view_model.h"
#include "ui/settings/settings_registration.h"
#include "ui/settings/view_models/app_settings_view_model.h"

#include "fake_launch_intents.h"
#include "support/fake_timing_plan_repository.h"
#include "support/task_helpers.h"
#include "support/temporary_home.h"
#include "support/ui_test_setup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

// No media manifest has been cached.
class NoMediaManifest final : public RecipeMediaManifestRepository
{
public:
    QCoro::Task<std::optional<CachedRecipeMediaManifest>> load() override { co_return std::nullopt; }
};

// The whole application over a home folder of its own.
class AppStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_home.isValid());
        prepareUiForTest(QStringLiteral("hu"));
    }

    void TearDown() override { prepareUiForTest(); }

    static bool settleUntil(const std::function<bool()> &condition)
    {
        const QDeadlineTimer deadline(10000);
        while (!condition() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return condition();
    }

    TemporaryHome _home;
};

TEST_F(AppStartTest, OpensAtDiscoverKeepsTheChosenLanguageAcrossARunAndShutsDownInOrder)
{
    {
        CompositionRoot root;
        runTask(root.start(LaunchOptions()));
        ASSERT_NE(root.app(), nullptr);
        QMainWindow *window = root.app()->window();
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Pyrello"));
        EXPECT_TRUE(window->isVisible());

        // The shell reaches the screen first, at Discover; the page follows its first frame.
        EXPECT_EQ(root.app()->router().location(), routes::discover);
        LibraryScreen *library = nullptr;
        ASSERT_TRUE(settleUntil([&] { return (library = window->findChild<LibraryScreen *>()) != nullptr; }));
        ASSERT_TRUE(settleUntil([&] { return !library->viewModel()->isLoading(); }));
        EXPECT_EQ(library->grid()->visibleCards().size(), 117);

        EXPECT_EQ(Localization::instance().locale().languageCode(), QStringLiteral("hu"));
        root.registry().get<AppSettingsViewModel>()->setLocale(AppLocale(QStringLiteral("en")));
        EXPECT_EQ(Localization::instance().locale().languageCode(), QStringLiteral("en"));

        runTask(root.shutDown()); // the last save lands before the database closes
        EXPECT_EQ(root.app(), nullptr);
    }
    EXPECT_TRUE(QFileInfo::exists(_home.filePath(QStringLiteral("Documents/pyrello_local_state.sqlite"))));

    // A later run over the same home starts in English.
    prepareUiForTest(QStringLiteral("hu"));
    CompositionRoot again;
    runTask(again.start(LaunchOptions()));
    EXPECT_EQ(Localization::instance().locale().languageCode(), QStringLiteral("en"));
    runTask(again.shutDown());
}

// --language system means the system's language for the run, over the saved
// choice, as --theme system means the system's theme.
TEST_F(AppStartTest, LanguageSystemOnTheCommandLineShowsTheSystemsLanguageOverTheSavedOne)
{
    const QString systems = resolveInterfaceLocale(std::nullopt, AppLocale::system()).languageCode();
    const QString saved = systems == u"en" ? QStringLiteral("hu") : QStringLiteral("en");
    {
        CompositionRoot root;
        runTask(root.start(LaunchOptions()));
        root.registry().get<AppSettingsViewModel>()->setLocale(AppLocale(saved));
        runTask(root.shutDown());
    }

    QString error;
    const LaunchOptions options =
        parseLaunchOptions({QStringLiteral("pyrello"), QStringLiteral("--language"), QStringLiteral("system")}, &error);
    ASSERT_EQ(error, QString());
    CompositionRoot root;
    runTask(root.start(options));
    EXPECT_EQ(Localization::instance().locale().languageCode(), systems);
    runTask(root.shutDown());
}

// What another program writes to the database file (a person's sqlite3,
// another process) reaches the screens when the window is next activated:
// here the shopping list, emptied from outside.
TEST_F(AppStartTest, AChangeAnotherProgramWroteShowsOnceTheWindowIsActivated)
{
    LaunchOptions options;
    options.route = routes::shoppingList;
    CompositionRoot root;
    runTask(root.start(options));
    QMainWindow *window = root.app()->window();
    ASSERT_TRUE(giveKeyboardTo(window));
    ShoppingListScreen *screen = nullptr;
    ASSERT_TRUE(settleUntil([&] { return (screen = window->findChild<ShoppingListScreen *>()) != nullptr; }));
    ShoppingListViewModel *list = screen->viewModel();
    ASSERT_TRUE(runTask(root.registry().get<ShoppingListRepository>()->addManualItem(QStringLiteral("Salt"))));
    ASSERT_TRUE(settleUntil([&] { return list->entries().size() == 1; }));

    QWidget elsewhere; // another window takes the activation meanwhile
    ASSERT_TRUE(giveKeyboardTo(&elsewhere));
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(_home.filePath(QStringLiteral("Documents/pyrello_local_state.sqlite")).toUtf8(), &other),
                           SQLITE_OK);
    sqlite3_busy_timeout(other, 5000);
    EXPECT_EQ(sqlite3_exec(other, "DELETE FROM shopping_list_items", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    ASSERT_TRUE(giveKeyboardTo(window));
    EXPECT_TRUE(settleUntil([&] { return list->entries().isEmpty(); }));
    runTask(root.shutDown());
}

// Every destination of the whole application opens: each screen's
// registrations (and what they look up) stand in the order the registry needs.
TEST_F(AppStartTest, EveryDestinationOpensInTheWholeApplication)
{
    CompositionRoot root;
    runTask(root.start(LaunchOptions()));
    ASSERT_NE(root.app(), nullptr);
    for (const QString &destination : {routes::planner, routes::cook, routes::collection, routes::settings,
                                       routes::discover}) {
        SCOPED_TRACE(destination.toStdString());
        root.app()->router().go(destination);
        EXPECT_TRUE(settleUntil([&] { return root.app()->router().location() == destination; }));
    }
    runTask(root.shutDown());
}

// A first start whose database cannot be made still opens, in the defaults,
// without waiting for the file; the settings show the failure once known.
TEST_F(AppStartTest, AFirstStartThatCannotMakeItsDatabaseOpensAndTheSettingsShowWhy)
{
    QFile blocker(_home.filePath(QStringLiteral("Documents")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();

    CompositionRoot root;
    runTask(root.start(LaunchOptions()));
    ASSERT_NE(root.app(), nullptr);
    EXPECT_TRUE(root.app()->window()->isVisible());
    const auto settings = root.registry().get<AppSettingsViewModel>();
    EXPECT_EQ(settings->themeMode(), ThemeMode::System);
    EXPECT_TRUE(settleUntil([&] { return settings->failure().has_value(); }));
    runTask(root.shutDown());
}

// The root shuts down in order: the recipe pictures stop following the media
// controller, then selected notifications stop opening anything (one still
// being looked up, or one arriving later, leaves the closed window alone),
// then the probe provider goes.
TEST_F(AppStartTest, ClosingStopsThePicturesThenTheNotificationLaunchesThenTheProbes)
{
    Registry registry;
    auto screens = std::make_shared<ScreenRoutes>();
    const QStringList details{routes::recipeDetail, routes::grillEventTimeline, routes::shoppingList,
                              routes::cookLogDetail};
    for (const QString &pattern : routes::branches() + details) {
        screens->add(pattern, [](const RouteMatch &, QWidget *parent) -> QWidget * { return new QWidget(parent); });
    }
    registry.value(screens);
    registry.value<Clock>(std::make_shared<ManualClock>(QDateTime(QDate(2030, 6, 14), QTime(9, 0), Qt::UTC)));
    const auto media = std::make_shared<RecipeMediaController>(
        std::make_shared<NoMediaManifest>(), []() -> QCoro::Task<QString> { co_return QString(64, u'0'); });
    registry.value(media);
    const auto intents = std::make_shared<FakeLaunchIntents>();
    registry.value<NotificationLaunchIntentService>(intents);
    // Every recipe has a plan with its reminder on; a lookup waits at the gate.
    const auto plans = std::make_shared<FakeTimingPlanRepository>();
    plans->deliverAtOnce = false;
    plans->planFor = [](const QString &recipeId) {
        const QDateTime serving(QDate(2030, 6, 14), QTime(18, 0), Qt::UTC);
        const LocalizedText title({{QStringLiteral("en"), QStringLiteral("Ribs")}}, QStringLiteral("en"));
        return std::optional<TimingPlan>(TimingPlan(TimingPlan::Fields{
            recipeId, title, serving, 10, 10, 15, 15, 30, 30, 5, 5, 10, true, serving.addSecs(-9 * 3600)}));
    };
    registry.value<TimingPlanRepository>(plans);
    {
        AppPreferences preferences;
        preferences.themePreference = AppThemePreference::Light;
        PyrelloApp app(registry, preferences, routes::discover, QSize(800, 600));
        bool shown = false;
        QObject::connect(&app, &PyrelloApp::firstFrameShown, [&] { shown = true; });
        app.show();
        ASSERT_TRUE(settleUntil([&] { return shown; }));
        ASSERT_EQ(intents->listeners(), 1);

        // While the window is open, a selected plan reminder opens its recipe.
        intents->publish(TimingPlanNotificationLaunchIntent{QStringLiteral("r1")});
        EXPECT_TRUE(settleUntil([&] { return app.router().location() == recipeDetailLocation(QStringLiteral("r1")); }));

        std::vector<std::string> order;
        bool mediaDisposedFirst = false;
        intents->onStopListening = [&] {
            mediaDisposedFirst = media->isDisposed();
            order.push_back("launches");
        };
        const auto probes = app.scope().get<CompositeTemperatureProbeProvider>();
        const Subscription probesWatch = probes->watchSnapshots().listen(
            nullptr, [](const TemperatureProbeSnapshot &) {}, {}, [&] { order.push_back("probes"); });

        plans->gate.close();
        intents->publish(TimingPlanNotificationLaunchIntent{QStringLiteral("r2")});
        runTask(app.close());

        EXPECT_EQ(order, (std::vector<std::string>{"launches", "probes"}));
        EXPECT_TRUE(mediaDisposedFirst);
        EXPECT_EQ(intents->listeners(), 0);

        // The lookup under way, and a selection after the close, end without
        // reaching the router that is gone.
        plans->gate.open();
        intents->publish(TimingPlanNotificationLaunchIntent{QStringLiteral("r3")});
        QTest::qWait(0);
    }
    runTask(registry.dispose());
}

// A screen module whose dependency nobody registered stops the start before
// any window, naming the route and the type, instead of failing when the
// screen is first opened: the check covers everything the screen is built
// over, the settings' clock and identifiers for new grill profiles too.
TEST_F(AppStartTest, AScreenWhoseDependencyIsNotRegisteredFailsAtStartUpNamingTheType)
{
    const struct
    {
        const char *name;
        std::function<void(Registry &)> registerModule;
        QString message;
    } cases[] = {
        {"library without its card actions",
         [](Registry &registry) {
             registry.value<RecipeRepository>(LocalRecipeRepository::bundled());
             registerLibrary(registry); // its cards' RecipeCardActions come from the collection module, left out here
         },
         QStringLiteral("the screen of /discover cannot be built: nothing is registered as RecipeCardActions")},
        {"settings without a clock",
         [](Registry &registry) {
             registry.value<ContentPackageRepository>(LocalRecipeRepository::bundled());
             registerTimingStores(registry); // the grill profiles
             registerSettings(registry, AppPreferences(), std::nullopt);
         },
         QStringLiteral("the screen of /settings cannot be built: nothing is registered as Clock")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Registry registry;
        registry.value(std::make_shared<ScreenRoutes>());
        c.registerModule(registry);

        try {
            PyrelloApp app(registry, AppPreferences(), routes::discover, QSize(800, 600));
            ADD_FAILURE() << "the start went on without " << c.message.toStdString();
        } catch (const MissingRegistrationError &error) {
            EXPECT_EQ(error.message(), c.message);
        }
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            EXPECT_EQ(qobject_cast<QMainWindow *>(widget), nullptr);
        }
    }
}

} // namespace
