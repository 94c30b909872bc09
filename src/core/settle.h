#pragma once

#include "core/failure.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// How a task awaited by an object ended, as settle() reports it. gone() says
// the object was destroyed while it waited: the coroutine must end at once,
// touching nothing of it. Otherwise the task either gave its value or failed.
template<typename T = void>
class Settled
{
public:
    bool gone() const { return _gone; }
    bool failed() const { return bool(_error); }
    Failure failure() const { return failureOf(_error); }
    const std::exception_ptr &error() const { return _error; }

    // The task's value; the task's own exception when it failed.
    T take()
        requires(!std::is_void_v<T>)
    {
        rethrowFailure();
        return std::move(*_value);
    }

    // Lets the failure go on to the coroutine's own caller.
    void rethrowFailure() const
    {
        if (_error) {
            std::rethrow_exception(_error);
        }
    }

private:
    template<typename U>
    friend QCoro::Task<Settled<U>> settle(QObject *owner, QCoro::Task<U> task);

    bool _gone = false;
    std::exception_ptr _error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> _value{};
};

// Awaits `task` for `owner`, an object that may be destroyed meanwhile. Every
// member coroutine awaits through it, then ends at once when the owner is gone:
//
//     auto read = co_await settle(this, store->loadAll());
//     if (read.gone()) {
//         co_return;
//     }
//     _profiles = read.take();
template<typename T>
QCoro::Task<Settled<T>> settle(QObject *owner, QCoro::Task<T> task)
{
    const QPointer<QObject> guard(owner);
    Settled<T> settled;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            settled._value.emplace(co_await std::move(task));
        }
    } catch (...) {
        settled._error = std::current_exception();
    }
    settled._gone = guard.isNull();
    co_return settled;
}
