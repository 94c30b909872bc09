#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace testing_detail {

template<typename T>
struct TaskOutcome
{
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool done = false;
};

template<typename T>
QCoro::Task<> capture(QCoro::Task<T> task, TaskOutcome<T> *outcome, QEventLoop *loop)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            outcome->value = co_await std::move(task);
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    loop->quit();
}

// A run that may outlive its waiter: the task holds the state, the waiter
// forgets the loop when it stops waiting.
template<typename T>
struct BoundedRun
{
    TaskOutcome<T> outcome;
    QEventLoop *loop = nullptr;
};

template<typename T>
QCoro::Task<> captureBounded(QCoro::Task<T> task, std::shared_ptr<BoundedRun<T>> run)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            run->outcome.value = co_await std::move(task);
        }
    } catch (...) {
        run->outcome.error = std::current_exception();
    }
    run->outcome.done = true;
    if (run->loop) {
        run->loop->quit();
    }
}

} // namespace testing_detail

// Runs the task to its end on a local event loop and returns its result or
// rethrows its exception. (QCoro::waitFor never returns when a task throws.)
template<typename T>
T runTask(QCoro::Task<T> task)
{
    QEventLoop loop;
    testing_detail::TaskOutcome<T> outcome;
    auto runner = testing_detail::capture(std::move(task), &outcome, &loop);
    if (!outcome.done) {
        loop.exec();
    }
    if (outcome.error) {
        std::rethrow_exception(outcome.error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*outcome.value);
    }
}

// Like runTask, for a task that might never end: waits at most `bound` (a
// generous limit, not a measure of speed). A task still running then fails
// the test and throws std::runtime_error; it is left suspended.
template<typename T>
T runTaskWithin(QCoro::Task<T> task, std::chrono::milliseconds bound)
{
    auto run = std::make_shared<testing_detail::BoundedRun<T>>();
    QEventLoop loop;
    run->loop = &loop;
    auto runner = testing_detail::captureBounded(std::move(task), run);
    if (!run->outcome.done) {
        QTimer::singleShot(bound, &loop, &QEventLoop::quit);
        loop.exec();
    }
    run->loop = nullptr;
    if (!run->outcome.done) {
        ADD_FAILURE() << "the task did not end within " << bound.count() << " ms";
        throw std::runtime_error("the task did not end");
    }
    if (run->outcome.error) {
        std::rethrow_exception(run->outcome.error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*run->outcome.value);
    }
}

// Runs the task and returns the exception it ended with, as type E.
// Fails the test when it ends without one or with another type.
template<typename E, typename T>
E expectThrows(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const E &error) {
        return error;
    } catch (...) {
        ADD_FAILURE() << "the task threw another exception type";
        throw;
    }
    ADD_FAILURE() << "the task did not throw";
    throw std::logic_error("no exception");
}

// Spins the event loop for `ms` milliseconds (lets queued work and signals run).
void spinEventLoop(int ms = 0);
