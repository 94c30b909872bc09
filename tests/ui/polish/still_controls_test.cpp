// A control stays where it was first painted while its page loads and fills
// in: a click aimed at what the screen shows lands on it.

#include "whole_application.h"

#include "core/registry.h"
#include "data/repositories/recipe_repository.h"
#include "data/repositories/timing_plan_repository.h"
#include "data/repositories/grill_event_repository.h"
#include "routing/route_paths.h"

#include "support/task_helpers.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Where the control named `key` (or named with that prefix) stands in its
// window from its first paint on: each place it takes (an empty one while
// it is hidden) and each widget painted under that name.
class PlaceRecorder : public QObject
{
public:
    PlaceRecorder(QString key, bool prefix)
        : _key(std::move(key))
        , _prefix(prefix)
    {
        qApp->installEventFilter(this);
    }
    ~PlaceRecorder() override { qApp->removeEventFilter(this); }

    const QList<QRect> &places() const { return _places; }
    int widgetsPainted() const { return static_cast<int>(_painted.size()); }
    bool painted() const { return !_places.isEmpty(); }
    QWidget *control() const { return _control; }

    QString placesText() const
    {
        QStringList texts;
        for (const QRect &place : _places) {
            texts << QStringLiteral("%1,%2 %3x%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height());
        }
        return texts.join(QStringLiteral(" -> "));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget) {
            return false;
        }
        switch (event->type()) {
        case QEvent::Paint:
            if (_prefix ? widget->objectName().startsWith(_key) : widget->objectName() == _key) {
                if (!_painted.contains(widget)) {
                    _painted << widget;
                }
                _control = widget;
                record();
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            if (_control && (widget == _control || widget->isAncestorOf(_control))) {
                record();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void record()
    {
        const QRect place = _control && _control->isVisible()
                                ? QRect(_control->mapTo(_control->window(), QPoint(0, 0)), _control->size())
                                : QRect();
        if (_places.isEmpty() || _places.last() != place) {
            _places << place;
        }
    }

    QString _key;
    bool _prefix;
    QPointer<QWidget> _control;
    QList<QRect> _places;
    QList<const QWidget *> _painted;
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

TEST(StillControls, StandWhereTheyWereFirstPaintedWhileTheirPageLoads)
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
        app.resize(QSize(1280, 860));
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
        // A control below the fold is scrolled to, as a person would.
        if (!recorder.painted()) {
            QWidget *control = nullptr;
            for (QWidget *widget : app.window()->findChildren<QWidget *>()) {
                if ((reached.prefix ? widget->objectName().startsWith(reached.key)
                                    : widget->objectName() == reached.key)
                    && widget->isVisible()) {
                    control = widget;
                }
            }
            ASSERT_NE(control, nullptr);
            for (QWidget *up = control->parentWidget(); up; up = up->parentWidget()) {
                if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
                    scroll->ensureWidgetVisible(control, 0, 80);
                    break;
                }
            }
        }
        ASSERT_TRUE(WholeApplication::settleUntil([&] { return recorder.painted(); })) << "it never showed";
        // The page's last loads and layout passes.
        ASSERT_TRUE(app.settle());

        EXPECT_EQ(recorder.places().size(), 1) << "it moved: " << recorder.placesText().toStdString();
        EXPECT_EQ(recorder.widgetsPainted(), 1) << "another widget took its place";
    }
}

} // namespace
