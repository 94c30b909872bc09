#pragma once

#include "ui/planner/widgets/shared_grill_run_card.h"

#include <QHash>
#include <QWidget>

class CardColumn;
class QLabel;

// "Upcoming serving plans": every grill event (as its shared grill run card,
// or as an incomplete-event card when a recipe lost its plan), every run of
// plans at one serving time that no event covers, and every plan. Cards are
// kept by key across refreshes, so a run card keeps its capacity.
//
// Keys: "serving-plans-section", "serving-plans-events-failed", the cards'
// keys ("grill-event-<id>", "shared-grill-run-<ms>", "timing-plan-<recipe>")
// and their buttons.
class ServingPlansSection : public QWidget
{
    Q_OBJECT
public:
    explicit ServingPlansSection(ServingPlansDependencies dependencies, QWidget *parent = nullptr);
    ~ServingPlansSection() override;

    // Builds the cards again from the view models.
    void rebuild();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    ServingPlansDependencies _deps;
    QLabel *_title = nullptr;
    QLabel *_eventsFailed = nullptr;
    CardColumn *_cards = nullptr;
    QHash<QString, QWidget *> _byKey;
    bool _built = false;
};

// An event one of whose recipes has no plan: its name, what to do, and the
// edit (a repair over the remaining plans) and delete buttons.
class IncompleteGrillEventCard : public CardFrame
{
    Q_OBJECT
public:
    IncompleteGrillEventCard(ServingPlansDependencies dependencies, GrillEvent event, SharedPlans allPlans,
                             QWidget *parent = nullptr);

    void setInputs(GrillEvent event, SharedPlans allPlans);
    QCoro::Task<> repair();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    ServingPlansDependencies _deps;
    GrillEvent _event;
    SharedPlans _allPlans;
    QLabel *_title = nullptr;
    QLabel *_text = nullptr;
    class QPushButton *_edit = nullptr;
    class QPushButton *_delete = nullptr;
};

// One serving plan: its title, recommended start window, serving time and
// total time; a tap opens the recipe, "Delete plan" asks first.
class TimingPlanCard : public CardFrame
{
    Q_OBJECT
public:
    TimingPlanCard(ServingPlansDependencies dependencies, TimingPlan plan, QWidget *parent = nullptr);

    void setPlan(TimingPlan plan);
    QCoro::Task<> confirmDelete();

protected:
    void changeEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void retranslate();
    void openRecipe();

    ServingPlansDependencies _deps;
    TimingPlan _plan;
    QLabel *_title = nullptr;
    QLabel *_start = nullptr;
    QLabel *_serve = nullptr;
    QLabel *_total = nullptr;
    class QPushButton *_delete = nullptr;
};
