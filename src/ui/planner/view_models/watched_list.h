#pragma once

#include "core/failure.h"
#include "core/load_state.h"
#include "core/subscription.h"

#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A store's watched list as a planner view model holds it: where the loading
// stands, the last failure and the last list delivered, which a failed read
// keeps.
template<typename T>
class WatchedList
{
public:
    // Starts a store's watch: (context, on each list, on a failure) -> the subscription.
    using Watch = std::function<Subscription(QObject *, std::function<void(std::vector<T>)>,
                                             std::function<void(std::exception_ptr)>)>;

    LoadState state() const { return _state; }
    std::optional<Failure> failure() const { return _failure; }
    const std::vector<T> &items() const { return *_items; }
    // The same list, shared: it never changes, a new list replaces it.
    std::shared_ptr<const std::vector<T>> sharedItems() const { return _items; }

    // Ends the running watch and starts `watch` again, Loading until the
    // first list; `changed` runs after every change of state. A watch that
    // throws at once fails like a failed read.
    void load(QObject *context, const Watch &watch, const std::function<void()> &changed)
    {
        _state = LoadState::Loading;
        changed();
        _subscription.cancel();
        const auto fail = [this, changed](std::exception_ptr error) {
            _state = LoadState::Failed;
            _failure = failureOf(error);
            changed();
        };
        try {
            _subscription = watch(
                context,
                [this, changed](std::vector<T> items) {
                    _items = std::make_shared<const std::vector<T>>(std::move(items));
                    _state = LoadState::Ready;
                    _failure.reset();
                    changed();
                },
                fail);
        } catch (...) {
            fail(std::current_exception());
        }
    }

    void cancel() { _subscription.cancel(); }

private:
    Subscription _subscription;
    LoadState _state = LoadState::Loading;
    std::optional<Failure> _failure;
    std::shared_ptr<const std::vector<T>> _items = std::make_shared<const std::vector<T>>();
};
