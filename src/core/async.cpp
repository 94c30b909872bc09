#include "core/async.h"

namespace {

QCoro::Task<> guarded(QCoro::Task<> task, std::function<void(std::exception_ptr)> onError)
{
    try {
        co_await std::move(task);
    } catch (...) {
        if (onError) {
            try {
                onError(std::current_exception());
            } catch (...) {
            }
        }
    }
}

} // namespace

void detach(QCoro::Task<> task, std::function<void(std::exception_ptr)> onError)
{
    // Dropping the returned task leaves the coroutine running to its end.
    (void)guarded(std::move(task), std::move(onError));
}

QCoro::Task<> SerialChain::idle() const
{
    if (_tail.isValid()) {
        co_await _tail.get();
    }
}
