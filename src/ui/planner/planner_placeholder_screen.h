#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>

class Clock;
class GrillEventRepository;
class GrillEventsViewModel;
class GrillProfileRepository;
class PlannerGrillProfileViewModel;
class QLabel;
class QPushButton;
class TimingPlanRepository;
class TimingPlanNotificationService;
class TimingPlansViewModel;

struct PlannerPlaceholderDependencies
{
    std::shared_ptr<TimingPlanRepository> plans;
    std::shared_ptr<TimingPlanNotificationService> notifications;
    std::shared_ptr<GrillEventRepository> events;
    std::shared_ptr<GrillProfileRepository> grillProfiles; // optional
    std::shared_ptr<const Clock> clock;
};

// The planner destination until its hub is built: a title, a note and the
// "New grill event" action, which opens the grill event editor over the
// stored plans and saved grills and creates the event it returns.
//
// Keys: "planner-screen", "planner-new-grill-event".
class PlannerPlaceholderScreen : public QWidget
{
    Q_OBJECT
public:
    explicit PlannerPlaceholderScreen(PlannerPlaceholderDependencies dependencies, QWidget *parent = nullptr);
    ~PlannerPlaceholderScreen() override;

    QCoro::Task<> newGrillEvent();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    std::shared_ptr<const Clock> _clock;
    TimingPlansViewModel *_plans = nullptr;
    GrillEventsViewModel *_events = nullptr;
    PlannerGrillProfileViewModel *_grills = nullptr;
    QLabel *_title = nullptr;
    QLabel *_note = nullptr;
    QPushButton *_newEvent = nullptr;
};
