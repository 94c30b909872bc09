#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class Clock;
class GrillEventNotificationService;
class GrillEventProgressRepository;
class GrillEventRepository;
class GrillEventTimelineViewModel;
class GrillRunMark;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class RecipeRepository;
class ScreenAppBar;
class ShoppingListRepository;
class TimelineInterventionCard;
class TimelineSegmentCard;
class TimingPlanRepository;
struct GrillRunSegment;

class LocalDataStatus;

struct GrillEventTimelineDependencies
{
    std::shared_ptr<GrillEventRepository> events;
    std::shared_ptr<TimingPlanRepository> plans;
    std::shared_ptr<GrillEventProgressRepository> progress;
    std::shared_ptr<GrillEventNotificationService> notifications;
    std::shared_ptr<RecipeRepository> recipes;
    std::shared_ptr<ShoppingListRepository> shoppingList;
    std::shared_ptr<const Clock> clock;
    // Whether the device's saved data can be used; without it, it is taken to be.
    std::shared_ptr<LocalDataStatus> localData = nullptr;
};

// The event-day timeline of one grill event at "/planner/events/<id>": the
// summary with the live status line, the next task, the notices, the delay
// and shopping actions and one card per phase of the cautious order with its
// manual check. Refreshes its current time every minute and updates its
// widgets in place, so the scroll position survives every refresh.
//
// Keys: "grill-event-timeline-screen", "grill-event-timeline-scroll",
// "grill-event-timeline-status", "grill-event-timeline-grill-<n>",
// "grill-event-timeline-preparation-capacity",
// "grill-event-timeline-preparation-stations", "grill-event-shift-schedule",
// "grill-event-add-shopping", "grill-event-open-shopping",
// "grill-event-timeline-message" (with "-action").
class GrillEventTimelineScreen : public QWidget
{
    Q_OBJECT
public:
    // Throws ArgumentError "eventId" for an empty identifier.
    GrillEventTimelineScreen(GrillEventTimelineDependencies dependencies, QString eventId,
                             QWidget *parent = nullptr);
    ~GrillEventTimelineScreen() override;

    GrillEventTimelineViewModel *viewModel() const { return _viewModel; }
    // Shows the view model's state at the clock's current instant; the minute
    // tick runs it.
    void refresh();

    QCoro::Task<> setStepChecked(GrillRunSegment segment, bool checked);
    QCoro::Task<> shiftSchedule();
    QCoro::Task<> addToShoppingList();

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *createMessage();
    QWidget *createContent();
    void showMessage();
    void renderContent(const QDateTime &now);
    void renderHero(const QDateTime &now);
    void renderSegments(const QDateTime &now, const QString &nextKey);
    void renderActions();
    void updateActionIcons();
    void push(const QString &location);

    std::shared_ptr<const Clock> _clock;
    GrillEventTimelineViewModel *_viewModel = nullptr;
    QTimer *_tick = nullptr;
    QDateTime _contentNow;
    ScreenAppBar *_appBar = nullptr;
    QStackedWidget *_body = nullptr;
    QWidget *_loading = nullptr;
    QLabel *_messageTitle = nullptr;
    QLabel *_messageText = nullptr;
    QPushButton *_messageAction = nullptr;
    QWidget *_content = nullptr;
    QLabel *_eventName = nullptr;
    QLabel *_recipeCount = nullptr;
    QLabel *_capacity = nullptr;
    QLabel *_stations = nullptr;
    QVBoxLayout *_grillLines = nullptr;
    QLabel *_status = nullptr;
    QLabel *_window = nullptr;
    QLabel *_serving = nullptr;
    TimelineInterventionCard *_intervention = nullptr;
    QLabel *_conservativeNotice = nullptr;
    QLabel *_marksTitle = nullptr;
    QLabel *_marksText = nullptr;
    QPushButton *_shift = nullptr;
    QPushButton *_shopping = nullptr;
    QPushButton *_openList = nullptr;
    QLabel *_orderHeading = nullptr;
    QVBoxLayout *_segmentsLayout = nullptr;
    std::vector<TimelineSegmentCard *> _segments;
    QStringList _segmentKeys;
};
