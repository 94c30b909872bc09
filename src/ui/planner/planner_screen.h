#pragma once

#include <QWidget>

#include <memory>

class Clock;
class CookLogRepository;
class CookLogViewModel;
class GrillEventNotificationService;
class GrillEventConflictsViewModel;
class GrillEventRepository;
class GrillEventSyncLifecycle;
class GrillEventSyncRepository;
class GrillEventsViewModel;
class GrillProfileRepository;
class PlannerGrillProfileViewModel;
class QBoxLayout;
class QLabel;
class QVBoxLayout;
class ServingPlansSection;
class TimingPlanNotificationService;
class TimingPlanRepository;
class TimingPlansViewModel;

class LocalDataNotice;
class LocalDataStatus;

struct PlannerScreenDependencies
{
    std::shared_ptr<TimingPlanRepository> plans;
    std::shared_ptr<TimingPlanNotificationService> planReminders;
    std::shared_ptr<GrillEventRepository> events;
    std::shared_ptr<GrillEventNotificationService> eventReminders;
    std::shared_ptr<GrillProfileRepository> grillProfiles; // optional
    std::shared_ptr<CookLogRepository> cookLog;
    std::shared_ptr<const Clock> clock;
    // Both present only with account sync: the grill event conflicts section
    // shows then, while it has something to say.
    std::shared_ptr<GrillEventSyncRepository> conflictStore = nullptr;
    std::shared_ptr<GrillEventSyncLifecycle> syncLifecycle = nullptr;
    // Whether the device's saved data can be used; without it, it is taken to be.
    std::shared_ptr<LocalDataStatus> localData = nullptr;
};

// The planner destination "/planner": the header, the shopping and cook-log
// entry cards (side by side from 700 pixels), the grill event conflicts when
// account sync exists, the upcoming serving plans, the cook-log filters and
// the cook-log cards. Its view models live as long as the screen.
//
// Keys: "planner-screen", "planner-scroll", "planner-entry-cards",
// "planner-open-shopping-list", "planner-conflicts", "serving-plans-section",
// "cook-log-filters", "cook-log-filter-all", "cook-log-filter-notes",
// "cook-log-filter-four-plus", "cook-log-loading", "cook-log-error",
// "cook-log-empty", "cook-log-no-match", "cook-log-clear-filter",
// "cook-log-card-<log id>".
class PlannerScreen : public QWidget
{
    Q_OBJECT
public:
    explicit PlannerScreen(PlannerScreenDependencies dependencies, QWidget *parent = nullptr);
    ~PlannerScreen() override;

    // The view models of the hub and its sections: each is made at its first
    // lookup, loaded at once and disposed with the screen. The conflicts exist
    // only with account sync and the grill profiles only with a grill store
    // (null otherwise).
    TimingPlansViewModel *timingPlans();
    GrillEventsViewModel *grillEvents();
    PlannerGrillProfileViewModel *grillProfiles();
    CookLogViewModel *cookLog();
    GrillEventConflictsViewModel *conflicts();
    // Null until the first plan has been shown.
    ServingPlansSection *servingPlans() const { return _servingPlans; }

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retranslate();
    void refreshPlans();
    void refreshCookLog();
    void refreshFilterPills();
    void refreshConflicts();

    PlannerScreenDependencies _deps;
    TimingPlansViewModel *_plans = nullptr;
    GrillEventsViewModel *_events = nullptr;
    PlannerGrillProfileViewModel *_grills = nullptr;
    CookLogViewModel *_cookLog = nullptr;
    GrillEventConflictsViewModel *_conflictsModel = nullptr; // with account sync only
    QLabel *_title = nullptr;
    QLabel *_intro = nullptr;
    QWidget *_entryCards = nullptr;
    QWidget *_conflictsSlot = nullptr;
    QWidget *_conflicts = nullptr;
    QWidget *_servingPlansSlot = nullptr;
    ServingPlansSection *_servingPlans = nullptr;
    QWidget *_filters = nullptr;
    QWidget *_cookLogBody = nullptr;
    QVBoxLayout *_cookLogLayout = nullptr;
    LocalDataNotice *_localData = nullptr;
};
