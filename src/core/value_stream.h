#pragma once

#include "core/subscription.h"

#include <QObject>
#include <QPointer>
#include <QScopeGuard>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// What a listener is told: values, error events (the stream goes on) and the end.
// Every member is callable (Stream::listen fills in the missing ones).
template<typename T>
struct StreamHandlers
{
    std::function<void(const T &)> onValue;
    std::function<void(std::exception_ptr)> onError;
    std::function<void()> onDone;
};

// Something to listen to: a subscribe function that starts delivering to the
// handlers and returns what stops it. Cheap to copy.
template<typename T>
class Stream
{
public:
    using Subscribe = std::function<Subscription(StreamHandlers<T>)>;

    explicit Stream(Subscribe subscribe) : _subscribe(std::move(subscribe)) {}

    // Callbacks run only while `context` lives (no guard when it is null).
    [[nodiscard]] Subscription listen(QObject *context, std::function<void(const T &)> onValue,
                                            std::function<void(std::exception_ptr)> onError = {},
                                            std::function<void()> onDone = {}) const
    {
        const bool guarded = context != nullptr;
        QPointer<QObject> guard(context);
        auto alive = [guarded, guard] { return !guarded || !guard.isNull(); };
        StreamHandlers<T> handlers;
        handlers.onValue = [alive, onValue = std::move(onValue)](const T &value) {
            if (onValue && alive()) {
                onValue(value);
            }
        };
        handlers.onError = [alive, onError = std::move(onError)](std::exception_ptr error) {
            if (onError && alive()) {
                onError(error);
            }
        };
        handlers.onDone = [alive, onDone = std::move(onDone)] {
            if (onDone && alive()) {
                onDone();
            }
        };
        return _subscribe(std::move(handlers));
    }

private:
    Subscribe _subscribe;
};

namespace pyrello::detail {

template<typename T>
struct ValueStreamState
{
    struct Listener
    {
        StreamHandlers<T> handlers;
        quint64 firstSequence = 0;
        bool active = true;
    };

    struct Event
    {
        enum class Kind { Value, Error, Done };
        Kind kind = Kind::Value;
        quint64 sequence = 0;
        std::optional<T> value;
        std::exception_ptr error;
        std::shared_ptr<Listener> only; // set for a new listener's first value
    };

    explicit ValueStreamState(T initial) : current(std::move(initial)) {}

    T current;
    bool closed = false;
    std::vector<std::shared_ptr<Listener>> listeners;
    std::deque<Event> pending;
    bool dispatching = false;
    quint64 nextSequence = 0;

    void enqueue(Event event)
    {
        event.sequence = nextSequence++;
        pending.push_back(std::move(event));
    }

    // Delivers the queued events in order. An event queued by a listener while
    // another is being delivered waits until that delivery has reached everyone.
    static void dispatch(const std::shared_ptr<ValueStreamState> &state)
    {
        if (state->dispatching) {
            return;
        }
        state->dispatching = true;
        auto reset = qScopeGuard([&state] { state->dispatching = false; });
        while (!state->pending.empty()) {
            Event event = std::move(state->pending.front());
            state->pending.pop_front();
            const auto targets = event.only ? std::vector<std::shared_ptr<Listener>>{event.only} : state->listeners;
            for (const auto &listener : targets) {
                if (!listener->active || listener->firstSequence > event.sequence) {
                    continue;
                }
                switch (event.kind) {
                case Event::Kind::Value:
                    listener->handlers.onValue(*event.value);
                    break;
                case Event::Kind::Error:
                    listener->handlers.onError(event.error);
                    break;
                case Event::Kind::Done:
                    listener->active = false;
                    listener->handlers.onDone();
                    break;
                }
            }
            if (event.kind == Event::Kind::Done && !event.only) {
                state->listeners.clear();
            }
        }
    }
};

} // namespace pyrello::detail

// A broadcast stream that keeps its latest value. Every listener first gets the
// value current when it started listening, then every later value and error
// event, in publishing order, synchronously within the publishing call (a value
// published by a listener while a delivery runs follows once that delivery has
// reached every listener). close() ends every listener; listening to a closed
// stream gives only the end. Listeners may outlive the stream.
template<typename T>
class ValueStream
{
    using State = pyrello::detail::ValueStreamState<T>;

public:
    explicit ValueStream(T initial = T{}) : _state(std::make_shared<State>(std::move(initial))) {}

    ValueStream(const ValueStream &) = delete;
    ValueStream &operator=(const ValueStream &) = delete;

    const T &current() const { return _state->current; }
    bool isClosed() const { return _state->closed; }

    // Stores `value` as the current one and delivers it. Nothing once closed.
    void publish(T value)
    {
        if (_state->closed) {
            return;
        }
        _state->current = std::move(value);
        typename State::Event event;
        event.value = _state->current;
        _state->enqueue(std::move(event));
        State::dispatch(_state);
    }

    // Stores `value` without telling anyone.
    void setCurrent(T value) { _state->current = std::move(value); }

    void addError(std::exception_ptr error)
    {
        if (_state->closed) {
            return;
        }
        typename State::Event event;
        event.kind = State::Event::Kind::Error;
        event.error = std::move(error);
        _state->enqueue(std::move(event));
        State::dispatch(_state);
    }

    void close()
    {
        if (_state->closed) {
            return;
        }
        _state->closed = true;
        typename State::Event event;
        event.kind = State::Event::Kind::Done;
        _state->enqueue(std::move(event));
        State::dispatch(_state);
    }

    // The current value at the time of listening, then every later event.
    Stream<T> watch() const
    {
        std::weak_ptr<State> weak = _state;
        return Stream<T>([weak](StreamHandlers<T> handlers) -> Subscription {
            const auto state = weak.lock();
            if (!state) {
                handlers.onDone();
                return {};
            }
            auto listener = std::make_shared<typename State::Listener>();
            listener->handlers = std::move(handlers);
            typename State::Event first;
            first.only = listener;
            if (state->closed) {
                first.kind = State::Event::Kind::Done;
            } else {
                first.value = state->current;
                state->listeners.push_back(listener);
            }
            state->enqueue(std::move(first));
            listener->firstSequence = state->nextSequence - 1;
            State::dispatch(state);
            return Subscription([weak, listener] {
                listener->active = false;
                if (const auto state = weak.lock()) {
                    std::erase(state->listeners, listener);
                }
            });
        });
    }

private:
    std::shared_ptr<State> _state;
};
