#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

// Runs `work` on the global thread pool and gives its result on the awaiting
// thread, or rethrows what it threw. The result travels in a slot of its own
// and is moved out: a future's result store (and the watcher that awaits it,
// deleted only when the event loop next deletes deferred objects) would keep
// a copy of it alive, and with it every large buffer it shares.
template<typename Work>
QCoro::Task<std::invoke_result_t<Work &>> onPool(Work work)
{
    using Result = std::invoke_result_t<Work &>;
    auto slot = std::make_shared<std::variant<std::monostate, Result, std::exception_ptr>>();
    QFuture<void> running = QtConcurrent::run([slot, work = std::move(work)]() mutable {
        try {
            slot->template emplace<1>(work());
        } catch (...) {
            slot->template emplace<2>(std::current_exception());
        }
    });
    co_await running;
    if (auto *failure = std::get_if<2>(slot.get())) {
        std::rethrow_exception(*failure);
    }
    co_return std::get<1>(std::move(*slot));
}
