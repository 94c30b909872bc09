#pragma once

#include "core/errors.h"
#include "data/repositories/timing_plan_repository.h"
#include "support/gate.h"

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Timing plans kept in memory. Every watch gets `plans` at once and again after
// each save and remove; a test hands the live watches a list of its own with
// deliver() and a read failure with fail(). Every call waits at `gate`.
class FakeTimingPlanRepository final : public TimingPlanRepository
{
public:
    Subscription watchPlans(QObject *context, std::function<void(std::vector<TimingPlan>)> onPlans,
                            std::function<void(std::exception_ptr)> onError) override
    {
        auto watch = std::make_shared<Watch>(Watch{context, context != nullptr, std::move(onPlans), std::move(onError)});
        _watches.push_back(watch);
        if (watchFailure) {
            watch->onError(watchFailure);
        } else if (deliverAtOnce) {
            watch->onPlans(plans);
        }
        return Subscription([weak = std::weak_ptr<Watch>(watch)] {
            if (const auto ended = weak.lock()) {
                ended->active = false;
            }
        });
    }

    QCoro::Task<std::optional<TimingPlan>> load(QString recipeId) override
    {
        co_await gate.passed();
        if (planFor) {
            co_return planFor(recipeId);
        }
        const auto found = std::find_if(plans.cbegin(), plans.cend(),
                                        [&](const TimingPlan &plan) { return plan.recipeId() == recipeId; });
        co_return found == plans.cend() ? std::nullopt : std::optional<TimingPlan>(*found);
    }

    QCoro::Task<> save(TimingPlan plan) override
    {
        ++saveCalls;
        if (onWrite) {
            onWrite(QStringLiteral("save ") + plan.recipeId());
        }
        co_await gate.passed();
        if (saveCalls == failingSave) {
            throw StateError(QStringLiteral("disk full"));
        }
        saved.push_back(plan);
        const auto stored = std::find_if(plans.begin(), plans.end(),
                                         [&](const TimingPlan &p) { return p.recipeId() == plan.recipeId(); });
        if (stored == plans.end()) {
            plans.push_back(std::move(plan));
        } else {
            *stored = std::move(plan);
        }
        publish();
    }

    QCoro::Task<> remove(QString recipeId) override
    {
        if (onWrite) {
            onWrite(QStringLiteral("remove ") + recipeId);
        }
        co_await gate.passed();
        if (removeFailure) {
            std::rethrow_exception(removeFailure);
        }
        std::erase_if(plans, [&](const TimingPlan &p) { return p.recipeId() == recipeId; });
        publish();
    }

    // Hands `list` to every live watch, as after a change of the plans.
    void deliver(const std::vector<TimingPlan> &list)
    {
        for (const std::shared_ptr<Watch> &watch : liveWatches()) {
            watch->onPlans(list);
        }
    }
    void publish() { deliver(plans); }

    // Hands a failed read to every live watch.
    void fail(std::exception_ptr error)
    {
        for (const std::shared_ptr<Watch> &watch : liveWatches()) {
            watch->onError(error);
        }
    }

    std::vector<TimingPlan> plans;
    // Off: a new watch waits for deliver() or publish() instead.
    bool deliverAtOnce = true;
    // Given to every new watch instead of the plans.
    std::exception_ptr watchFailure;
    // When set, load() answers from it instead of from `plans`.
    std::function<std::optional<TimingPlan>(const QString &recipeId)> planFor;
    // The n-th save (counting from 1) fails with a StateError; 0 for none.
    int failingSave = 0;
    // Thrown by every remove while set.
    std::exception_ptr removeFailure;
    int saveCalls = 0;
    // Every plan a save stored, in order.
    std::vector<TimingPlan> saved;
    // Told of each write as it begins: "save <recipe id>", "remove <recipe id>".
    std::function<void(const QString &write)> onWrite;
    Gate gate;

private:
    struct Watch
    {
        QPointer<QObject> context;
        bool hasContext = false;
        std::function<void(std::vector<TimingPlan>)> onPlans;
        std::function<void(std::exception_ptr)> onError;
        bool active = true;
    };

    // The watches still subscribed whose context still lives.
    std::vector<std::shared_ptr<Watch>> liveWatches()
    {
        std::erase_if(_watches, [](const std::shared_ptr<Watch> &watch) {
            return !watch->active || (watch->hasContext && watch->context.isNull());
        });
        return _watches;
    }

    std::vector<std::shared_ptr<Watch>> _watches;
};
