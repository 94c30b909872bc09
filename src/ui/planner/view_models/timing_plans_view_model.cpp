/*
 * Keeps a live list of the stored timing plans and carries out changes on them. The list arrives
 * through the watch that load() starts; remove() and disableReminders() write to the store and
 * leave the list to be updated by that watch. In both, the store is changed first and the reminder
 * is cancelled afterwards.
 */
#include "ui/planner/view_models/timing_plans_view_model.h"

#include "core/clock.h"
#include "core/settle.h"
#include "data/repositories/timing_plan_repository.h"
#include "data/services/notifications/timing_plan_notification_service.h"

#include <QSet>

#include <functional>

TimingPlansViewModel::TimingPlansViewModel(std::shared_ptr<TimingPlanRepository> store,
                                           std::shared_ptr<TimingPlanNotificationService> notifications,
                                           std::shared_ptr<const Clock> clock, QObject *parent)
    : QObject(parent)
    , _store(std::move(store))
    , _notifications(std::move(notifications))
    , _clock(std::move(clock))
{
}

TimingPlansViewModel::~TimingPlansViewModel() = default;

void TimingPlansViewModel::load()
{
    // The bound call holds its own shared pointer to the store.
    _plans.load(this, std::bind_front(&TimingPlanRepository::watchPlans, _store), [this] { Q_EMIT changed(); });
}

QCoro::Task<TimingPlanChangeResult> TimingPlansViewModel::remove(QString recipeId)
{
    const auto store = _store;
    const auto notifications = _notifications;
    auto removed = co_await settle(this, store->remove(recipeId));
    // The failure is a member, so it is written only while the view model still exists; the result
    // is Failed either way.
    if (removed.failed() && !removed.gone()) {
        _changeFailure = removed.failure();
        Q_EMIT changed();
    }
    if (removed.failed()) {
        co_return TimingPlanChangeResult::Failed;
    }
    co_await cancelPlanReminderQuietly(notifications, recipeId);
    co_return TimingPlanChangeResult::Done;
}

QCoro::Task<> TimingPlansViewModel::disableReminders(QStringList recipeIds)
{
    // The set makes repeated ids harmless and each lookup quick.
    const QSet<QString> wanted(recipeIds.cbegin(), recipeIds.cend());
    // The plans as they were when the call began; the store's later lists do
    // not change the walk.
    const std::shared_ptr<const std::vector<TimingPlan>> plans = _plans.sharedItems();
    // After the first wait the loop uses only locals, so it does not depend on the view model's
    // members.
    const auto store = _store;
    const auto notifications = _notifications;
    const auto clock = _clock;
    for (const TimingPlan &plan : *plans) {
        if (!plan.reminderEnabled() || !wanted.contains(plan.recipeId())) {
            continue;
        }
        TimingPlan::Fields fields = plan.fields();
        fields.reminderEnabled = false;
        fields.updatedAtUtc = clock->nowUtc();
        TimingPlan silenced(std::move(fields));
        // If this save throws, the plans already handled stay silenced and the rest are untouched.
        co_await store->save(std::move(silenced));
        co_await cancelPlanReminderQuietly(notifications, plan.recipeId());
    }
}

void TimingPlansViewModel::dispose()
{
    _plans.cancel();
}

QCoro::Task<> cancelPlanReminderQuietly(std::shared_ptr<TimingPlanNotificationService> notifications,
                                        QString recipeId)
{
    try {
        co_await notifications->cancelTimingPlan(std::move(recipeId));
    } catch (...) {
        // A plan changed in the store stays changed when its reminder cannot be withdrawn.
    }
}
