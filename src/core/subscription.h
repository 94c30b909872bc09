#pragma once

#include <functional>
#include <utility>

// A running subscription to a stream of values (a watched query, a store's
// list): ends it when cancelled or destroyed. Move-only; an empty one is inert.
class Subscription
{
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : _cancel(std::move(cancel)) {}

    Subscription(Subscription &&other) noexcept : _cancel(std::exchange(other._cancel, {})) {}
    Subscription &operator=(Subscription &&other) noexcept
    {
        if (this != &other) {
            cancel();
            _cancel = std::exchange(other._cancel, {});
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { cancel(); }

    // Ends the subscription; later calls do nothing.
    void cancel()
    {
        if (auto cancel = std::exchange(_cancel, {})) {
            cancel();
        }
    }

    bool isActive() const { return bool(_cancel); }

private:
    std::function<void()> _cancel;
};
