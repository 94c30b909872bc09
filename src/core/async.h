#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace pyrello::detail {

// Emits finished() once the shared work is done; awaiters wait on it.
class Completion : public QObject
{
    Q_OBJECT
public:
    bool isDone() const { return _done; }
    void complete()
    {
        _done = true;
        Q_EMIT finished();
    }

Q_SIGNALS:
    void finished();

private:
    bool _done = false;
};

template<typename T>
struct SharedState
{
    Completion completion;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
};

} // namespace pyrello::detail

// A task that many can await: the work starts once, and every awaiter gets the
// same result or the same exception. Copies share the work.
template<typename T = void>
class SharedTask
{
public:
    SharedTask() = default;

    explicit SharedTask(QCoro::Task<T> task)
        : _state(std::make_shared<pyrello::detail::SharedState<T>>())
    {
        run(std::move(task), _state);
    }

    bool isValid() const { return bool(_state); }
    bool isDone() const { return _state && _state->completion.isDone(); }
    bool hasFailed() const { return isDone() && bool(_state->error); }

    // A fresh task awaiting the shared result.
    QCoro::Task<T> get() const
    {
        auto state = _state;
        if (!state->completion.isDone()) {
            co_await qCoro(&state->completion, &pyrello::detail::Completion::finished);
        }
        if (state->error) {
            std::rethrow_exception(state->error);
        }
        if constexpr (!std::is_void_v<T>) {
            // As a const lvalue: QCoro 0.8 would move out of a non-const one,
            // leaving nothing for the next awaiter.
            co_return static_cast<const T &>(*state->value);
        }
    }

private:
    static QCoro::Task<> run(QCoro::Task<T> task, std::shared_ptr<pyrello::detail::SharedState<T>> state)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
            } else {
                state->value = co_await std::move(task);
            }
        } catch (...) {
            state->error = std::current_exception();
        }
        state->completion.complete();
    }

    std::shared_ptr<pyrello::detail::SharedState<T>> _state;
};

// Runs a task without awaiting it. Any exception goes to `onError`; without
// one it goes to the unhandled-task error handler below. It never escapes. The
// work keeps running after this returns.
void detach(QCoro::Task<> task, std::function<void(std::exception_ptr)> onError = {});

// Receives the exception of a detached task that was given no handler.
using UnhandledTaskErrorHandler = std::function<void(std::exception_ptr)>;

// Installs the handler for the exceptions of detached tasks without a handler
// of their own, and returns the one it replaces. An empty handler restores the
// default, reportUnhandledTaskError. Tests install one that fails the test.
UnhandledTaskErrorHandler setUnhandledTaskErrorHandler(UnhandledTaskErrorHandler handler);

// The default handler: logs the error's type and message as critical and, for
// a programming error (a missing registration, a std::logic_error), fails a
// debug assertion.
void reportUnhandledTaskError(std::exception_ptr error);

// "Type: message" for an exception: its message() or what(), never more.
QString describeTaskError(std::exception_ptr error);

// True for the exceptions that mean the code is wrong rather than the world:
// a missing registration or a std::logic_error.
bool isProgrammingError(std::exception_ptr error);

template<typename T>
void detach(QCoro::Task<T> task, std::function<void(std::exception_ptr)> onError = {})
{
    detach([](QCoro::Task<T> inner) -> QCoro::Task<> { co_await std::move(inner); }(std::move(task)),
           std::move(onError));
}

// Awaits a task to its end and drops its result and any failure: for waiting
// until work is over when how it ended is reported elsewhere (or nowhere).
template<typename T>
QCoro::Task<> awaitQuietly(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

// The same for shared work; an empty handle (nothing started) is over at once.
template<typename T>
QCoro::Task<> awaitQuietly(SharedTask<T> task)
{
    if (!task.isValid()) {
        co_return;
    }
    co_await awaitQuietly(task.get());
}

// Runs steps one after another: each step starts after the previous one ended,
// whether it succeeded or failed (the previous failure is swallowed here; the
// caller of the failed step still sees it).
class SerialChain
{
public:
    template<typename T>
    QCoro::Task<T> enqueue(std::function<QCoro::Task<T>()> step)
    {
        SharedTask<> previous = _tail;
        auto shared = SharedTask<T>(runAfter<T>(std::move(previous), std::move(step)));
        _tail = SharedTask<>(awaitQuietly(shared));
        return shared.get();
    }

    // Awaits every step enqueued so far.
    QCoro::Task<> idle() const;

private:
    template<typename T>
    static QCoro::Task<T> runAfter(SharedTask<> previous, std::function<QCoro::Task<T>()> step)
    {
        co_await awaitQuietly(std::move(previous));
        co_return co_await step();
    }

    SharedTask<> _tail;
};

// Runs a task to its end on this thread (on a local event loop if it
// suspends) and returns its result or rethrows its exception. For threads
// other than the interface's and for command-line tools.
template<typename T>
T runToEnd(QCoro::Task<T> task)
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop *loop = nullptr; // only while the task is suspended
    auto runner = [](QCoro::Task<T> inner, std::optional<T> *value, std::exception_ptr *error, bool *done,
                     QEventLoop **loop) -> QCoro::Task<> {
        try {
            *value = co_await std::move(inner);
        } catch (...) {
            *error = std::current_exception();
        }
        *done = true;
        if (*loop) {
            (*loop)->quit();
        }
    }(std::move(task), &value, &error, &done, &loop);
    if (!done) {
        QEventLoop local;
        loop = &local;
        local.exec();
        loop = nullptr;
    }
    if (error) {
        std::rethrow_exception(error);
    }
    return std::move(*value);
}
