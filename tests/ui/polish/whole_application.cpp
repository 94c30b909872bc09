/*
 * Starts the composition root over a temporary home, seeds its stores through the repositories and
 * drives the main window for tests. start() has to succeed first: it brings the root up, keeps the
 * records and stores the three record locations that locations() later lists. open() changes the
 * route and hands over to settle(); both wait in settleUntil(), which pumps the event loop of the
 * calling thread. The window helpers reach through the root's app, so they need a started
 * application, and the destructor ends in shutDown().
 */
#include "whole_application.h"

#include "app/pyrello_app.h"
#include "core/clock.h"
#include "data/repositories/cook_session_repository.h"
#include "data/repositories/cook_timer_repository.h"
#include "data/repositories/recipe_repository.h"
#include "data/repositories/shopping_list_repository.h"
#include "data/repositories/timing_plan_repository.h"
#include "data/repositories/grill_event_repository.h"
#include "routing/cook_log_detail_location.h"
#include "routing/grill_event_timeline_location.h"
#include "routing/recipe_detail_location.h"
#include "routing/route_paths.h"
#include "routing/router.h"
#include "ui/settings/view_models/app_settings_view_model.h"

#include "support/task_helpers.h"
#include "support/ui_test_setup.h"
#include "support/window_driver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMainWindow>

WholeApplication::WholeApplication() = default;

WholeApplication::~WholeApplication()
{
    shutDown();
}

bool WholeApplication::settleUntil(const std::function<bool()> &condition)
{
    // The 15 seconds bound the whole wait. Each pass handles pending events for at most 5 ms and
    // returns sooner when none are left, so the condition is polled often.
    const QDeadlineTimer deadline(15000);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Asked once more after the loop, so a condition that came true in the last pass still counts.
    // A condition with state must bear this extra call: the counter in settle() goes from 20 to 21
    // and still passes.
    return condition();
}

std::optional<KeptRecords> keepSomeOfEverything(CompositionRoot &root)
{
    auto recipes = root.registry().get<RecipeRepository>();
    const QList<RecipeSummary> summaries = runTask(recipes->fetchRecipeSummaries());
    // Indices 0 to 3 are all used below: 0 for the finished cook, 1 for the cook under way, 2 and
    // 3 for the timing plans.
    if (summaries.size() < 4) {
        return std::nullopt;
    }
    KeptRecords kept;
    kept.recipeLocation = recipeDetailLocation(summaries.first().id);

    Registry &scope = root.app()->scope();
    auto shopping = scope.get<ShoppingListRepository>();
    runTask(shopping->addManualItem(QStringLiteral("2 kg charcoal")));

    // A finished cook becomes a cook-log entry under the session's id; the
    // second stays under way for the cook screen.
    auto cooks = scope.get<CookSessionRepository>();
    const std::optional<RecipeDetail> first = runTask(recipes->fetchRecipeById(summaries.at(0).id));
    const std::optional<RecipeDetail> second = runTask(recipes->fetchRecipeById(summaries.at(1).id));
    // The shopping item is stored by now, so an empty result does not mean that the stores are
    // untouched.
    if (!first || !second) {
        return std::nullopt;
    }
    const ActiveCookSession finished = runTask(cooks->start(*first, false));
    runTask(cooks->finish(finished.sessionId()));
    kept.cookLogLocation = cookLogDetailLocation(finished.sessionId());
    const ActiveCookSession underWay = runTask(cooks->start(*second, false));
    runTask(scope.get<CookTimerRepository>()->create(std::chrono::minutes(12), QStringLiteral("Turn the ribs"),
                                                     underWay.sessionId(), 0));

    // Two plans with ranges for tomorrow evening by the app's clock, one
    // grill event of both.
    const QDateTime now = root.registry().get<Clock>()->nowUtc();
    // The day is counted in local time before the result goes back to UTC. Two hours ahead of UTC,
    // 23:00 UTC on the 4th is already the 5th, so the plans are for the 6th at 19:00 local time,
    // 17:00 UTC.
    const QDateTime tomorrow = QDateTime(now.toLocalTime().date().addDays(1), QTime(19, 0)).toUTC();
    auto plans = scope.get<TimingPlanRepository>();
    for (int i : {2, 3}) {
        runTask(plans->save(TimingPlan(TimingPlan::Fields{
            summaries.at(i).id, LocalizedText({{QStringLiteral("en"), QStringLiteral("Ribs")}}, QStringLiteral("en")),
            tomorrow, 10, 20, 15, 25, 60, 90, 10, 15, 15, false, now})));
    }
    GrillEventRepository::NewEvent planned;
    planned.name = QStringLiteral("Saturday grill");
    planned.servingAtUtc = tomorrow;
    // The event refers to recipes, not to plans, so these must be the two recipes planned in the
    // loop above.
    planned.recipeIds = {summaries.at(2).id, summaries.at(3).id};
    const GrillEvent event = runTask(scope.get<GrillEventRepository>()->create(planned));
    kept.eventLocation = grillEventTimelineLocation(event.eventId());
    return kept;
}

bool WholeApplication::start()
{
    if (!_home.isValid()) {
        return false;
    }
    prepareUiForTest(QStringLiteral("en"));
    runTask(_root.start(LaunchOptions()));
    // On this way out _started stays false, so shutDown() leaves the root alone.
    if (!_root.app()) {
        return false;
    }
    // Set before the stores are filled, so the destructor still shuts the root down when the
    // seeding gives up and start() returns false.
    _started = true;
    const std::optional<KeptRecords> kept = keepSomeOfEverything(_root);
    if (!kept) {
        return false;
    }
    _recipeLocation = kept->recipeLocation;
    _cookLogLocation = kept->cookLogLocation;
    _eventLocation = kept->eventLocation;
    return true;
}

void WholeApplication::shutDown()
{
    if (_started) {
        // Cleared first, so a test may call shutDown() itself and the destructor does not run it a
        // second time.
        _started = false;
        runTask(_root.shutDown());
    }
}

QMainWindow *WholeApplication::window() const
{
    return _root.app()->window();
}

Registry &WholeApplication::scope() const
{
    return _root.app()->scope();
}

void WholeApplication::resize(QSize size)
{
    window()->resize(size);
    // Delivers what the resize posted at once, so the caller need not run the event loop first.
    QCoreApplication::sendPostedEvents();
}

void WholeApplication::setTheme(ThemeMode mode)
{
    _root.registry().get<AppSettingsViewModel>()->setThemeMode(mode);
    QCoreApplication::sendPostedEvents();
}

bool WholeApplication::open(const QString &location)
{
    Router &router = _root.app()->router();
    router.go(location);
    // The router must report exactly this string. A location that ends up elsewhere uses up the
    // whole wait and gives false.
    if (!settleUntil([&] { return router.location() == location; })) {
        return false;
    }
    return settle();
}

bool WholeApplication::settle()
{
    // Loaded: quiet for a few turns in a row (a screen may start a second
    // load after its first).
    int quietTurns = 0;
    // One busy turn sets the count back to 0: after 19 quiet turns and a busy one, 20 more quiet
    // turns are needed.
    return settleUntil([&] {
        quietTurns = window_driver::screensBusy(window()) ? 0 : quietTurns + 1;
        return quietTurns >= 20;
    });
}

QStringList WholeApplication::locations() const
{
    // The last three are empty strings until start() has filled the stores.
    return {routes::discover, routes::planner,     routes::cook,     routes::collection,
            routes::settings, routes::shoppingList, _cookLogLocation, _eventLocation, _recipeLocation};
}
