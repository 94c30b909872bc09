// A control stays where it first showed while its page loads and fills in:
// a click aimed at what the screen shows lands on it.

#include "whole_application.h"

#include "core/registry.h"
#include "data/repositories/recipe_repository.h"
#include "data/repositories/timing_plan_repository.h"
#include "data/repositories/cook_session_repository.h"
#include "data/repositories/grill_event_repository.h"
#include "routing/route_paths.h"

#include "support/task_helpers.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Where the control named `key` (or named with that prefix) stands in its
// window from the moment it shows, as a person sees it: looked at once each
// turn of the event loop, between the passes that lay the page out. Each
// place it takes (an empty one while it is gone) and each widget shown
// under that name.
class PlaceRecorder : public QObject
{
public:
    PlaceRecorder(QString key, bool prefix)
        : _key(std::move(key))
        , _prefix(prefix)
    {
        connect(&_turns, &QTimer::timeout, this, &PlaceRecorder::look);
        _turns.start(0);
    }

    const QList<QRect> &places() const { return _places; }
    int widgetsShown() const { return static_cast<int>(_shown.size()); }

    QString placesText() const
    {
        QStringList texts;
        for (const QRect &place : _places) {
            texts << QStringLiteral("%1,%2 %3x%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height());
        }
        return texts.join(QStringLiteral(" -> "));
    }

private:
    void look()
    {
        QWidget *control = nullptr;
        for (QWidget *widget : QApplication::allWidgets()) {
            const bool named = _prefix ? widget->objectName().startsWith(_key) : widget->objectName() == _key;
            if (named && widget->isVisible()) {
                control = widget;
            }
        }
        if (!control && _places.isEmpty()) {
            return;
        }
        if (control && !_shown.contains(control)) {
            _shown << control;
        }
        const QRect place = control ? QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size()) : QRect();
        if (_places.isEmpty() || _places.last() != place) {
            _places << place;
        }
    }

    QString _key;
    bool _prefix;
    QTimer _turns;
    QList<QRect> _places;
    QList<const QWidget *> _shown;
};

// A control a person reaches for on a page just opened.
struct ReachedControl
{
    const char *what;
    std::function<QString(const WholeApplication &)> location;
    QString key;
    bool prefix = false;
    // What shows once the page has loaded everything it shows.
    QStringList loaded;
    // Done before the page opens.
    std::function<void(WholeApplication &)> before;
};

bool shownNow(const QString &key, bool prefix)
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if ((prefix ? widget->objectName().startsWith(key) : widget->objectName() == key) && widget->isVisible()) {
            return true;
        }
    }
    return false;
}

// Two more plans served together two days ahead, which no event covers.
void planSharedRun(WholeApplication &app)
{
    const QList<RecipeSummary> summaries = runTask(app.scope().get<RecipeRepository>()->fetchRecipeSummaries());
    const QDateTime at = QDateTime(QDate::currentDate().addDays(2), QTime(18, 0)).toUTC();
    auto plans = app.scope().get<TimingPlanRepository>();
    for (int i : {4, 5}) {
        runTask(plans->save(TimingPlan(TimingPlan::Fields{
            summaries.at(i).id, LocalizedText({{QStringLiteral("en"), QStringLiteral("Wings")}}, QStringLiteral("en")),
                                              at, 10, 20, 15, 25, 60, 90, 10, 15, 15, false,
                                              QDateTime::currentDateTimeUtc()})));
    }
}

// The cook under way finished, the cook screen shown before, and another cook
// started meanwhile.
void startAnotherCook(WholeApplication &app)
{
    ASSERT_TRUE(app.open(routes::cook));
    ASSERT_TRUE(app.open(routes::settings));
    auto cooks = app.scope().get<CookSessionRepository>();
    const std::optional<ActiveCookSession> underWay = runTask(cooks->loadActiveSession());
    ASSERT_TRUE(underWay.has_value());
    runTask(cooks->finish(underWay->sessionId()));
    auto recipes = app.scope().get<RecipeRepository>();
    const QList<RecipeSummary> summaries = runTask(recipes->fetchRecipeSummaries());
    const std::optional<RecipeDetail> next = runTask(recipes->fetchRecipeById(summaries.at(6).id));
    ASSERT_TRUE(next.has_value());
    runTask(cooks->start(*next, false));
}

TEST(StillControls, StandWhereTheyFirstShowedWhileTheirPageLoads)
{
    const QStringList plannerLoaded{
        QStringLiteral("grill-event-open-"), QStringLiteral("cook-log-card-"), QStringLiteral("grill-run-save-event")};
    const auto planner = [](const WholeApplication &) { return QString(routes::planner); };
    const auto cook = [](const WholeApplication &) { return QString(routes::cook); };
    const std::vector<ReachedControl> controls{
        {"saving a shared run, on the first visit of the planner", planner,
         QStringLiteral("grill-run-save-event"), false, plannerLoaded, planSharedRun},
         {"saving a shared run planned while the planner was away", planner,
          QStringLiteral("grill-run-save-event"), false, plannerLoaded,
                         [](WholeApplication &app) {
                             ASSERT_TRUE(app.open(routes::planner));
                             ASSERT_TRUE(app.open(routes::settings));
                             planSharedRun(app);
                         }},
          {"deleting a grill event", planner,
           QStringLiteral("grill-event-delete-"), true, plannerLoaded, planSharedRun},
           {"adding a timer",
            cook,
            QStringLiteral("cook-add-timer"), false, {QStringLiteral("cook-timer-value-")}, {}},
            {"adding a timer on a return to the cook",
             cook,
             QStringLiteral("cook-add-timer"), false,
                            {QStringLiteral("cook-timer-value-")},
                             [](WholeApplication &app) {
                                 ASSERT_TRUE(app.open(routes::cook));
                                 ASSERT_TRUE(app.open(routes::settings));
                             }},
             {"adding a timer to a cook started while the cook screen was away",
              cook,
              QStringLiteral("cook-add-timer"), false, {QStringLiteral("cook-timers-empty")}, startAnotherCook},
              {"adding a manual reading to a cook started while the cook screen was away",
               cook,
               QStringLiteral("cook-probe-manual-add"), false, {QStringLiteral("cook-timers-empty")}, startAnotherCook},
               {"adding a manual reading",
                cook,
                QStringLiteral("cook-probe-manual-add"), false, {QStringLiteral("cook-timer-value-")}, {}},
                {"editing the reflection",
                 [](const WholeApplication &app) { return app.cookLogLocation(); },
                 QStringLiteral("cook-log-edit-reflection"), false, {QStringLiteral("cook-log-photos-empty")}, {}},
                };
    for (const ReachedControl &reached : controls) {
        SCOPED_TRACE(reached.what);
        WholeApplication app;
        ASSERT_TRUE(app.start());
        app.resize(QSize(1280, 1600)); // every control in view
        if (reached.before) {
            reached.before(app);
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
        }
        PlaceRecorder recorder(reached.key, reached.prefix);
        ASSERT_TRUE(app.open(reached.location(app)));
        ASSERT_TRUE(WholeApplication::settleUntil([&] {
            for (const QString &part : reached.loaded) {
                if (!shownNow(part, true)) {
                    return false;
                }
            }
            return shownNow(reached.key, reached.prefix);
        })) << "the page never showed all it holds";
        // The page's last loads and layout passes.
        ASSERT_TRUE(app.settle());

        EXPECT_EQ(recorder.places().size(), 1) << "it moved: " << recorder.placesText().toStdString();
        EXPECT_EQ(recorder.widgetsShown(), 1) << "another widget took its place";
    }
}

} // namespace
