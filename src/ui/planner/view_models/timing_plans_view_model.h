#pragma once

#include "domain/models/timing_plan.h"
#include "ui/planner/view_models/watched_list.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class Clock;
class TimingPlanNotificationService;
class TimingPlanRepository;

// What deleting a plan came to; a failure is kept as changeFailure().
enum class TimingPlanChangeResult { Done, Failed };

// The planner's stored timing plans, as the store delivers them (serving time
// ascending), with the two plan operations of the planner: deleting a plan and
// switching plan reminders off. A failed read keeps the last list; writes are
// not serialised. A failed deletion is kept as changeFailure(); a failure to
// switch reminders off reaches the caller; failures to cancel a reminder are
// ignored.
class TimingPlansViewModel : public QObject
{
    Q_OBJECT
public:
    TimingPlansViewModel(std::shared_ptr<TimingPlanRepository> store,
                         std::shared_ptr<TimingPlanNotificationService> notifications, std::shared_ptr<const Clock> clock,
                         QObject *parent = nullptr);
    ~TimingPlansViewModel() override;

    // Loading, Ready or Failed.
    LoadState state() const { return _plans.state(); }
    std::optional<Failure> failure() const { return _plans.failure(); }
    const std::vector<TimingPlan> &plans() const { return _plans.items(); }
    // The same list, shared without a copy; the next list replaces it.
    std::shared_ptr<const std::vector<TimingPlan>> sharedPlans() const { return _plans.sharedItems(); }

    // (Re)subscribes to the store's plans.
    void load();
    // Why the last deletion failed (none before any).
    std::optional<Failure> changeFailure() const { return _changeFailure; }
    // Deletes the recipe's plan, then cancels its reminder.
    QCoro::Task<TimingPlanChangeResult> remove(QString recipeId);
    // Saves each loaded plan of these recipes whose reminder is on with the
    // reminder off, then cancels its reminder; a failed save ends the walk.
    QCoro::Task<> disableReminders(QStringList recipeIds);
    void dispose();

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<TimingPlanRepository> _store;
    std::shared_ptr<TimingPlanNotificationService> _notifications;
    std::shared_ptr<const Clock> _clock;
    WatchedList<TimingPlan> _plans;
    std::optional<Failure> _changeFailure;
};

// Cancels the recipe's plan reminder; every failure, at the call or in the
// awaited task, is ignored.
QCoro::Task<> cancelPlanReminderQuietly(std::shared_ptr<TimingPlanNotificationService> notifications,
                                        QString recipeId);
