/*
 * Carries the second thread's exception to the caller through a shared exception_ptr, read only
 * after the join.
 */
#include "data/services/account_export/side_by_side.h"

#include <exception>
#include <thread>

void runSideBySide(const std::function<void()> &here, const std::function<void()> &beside)
{
    std::exception_ptr besideFailure;
    std::thread side([&] {
        try {
            beside();
        } catch (...) {
            besideFailure = std::current_exception();
        }
    });
    try {
        here();
    } catch (...) {
        // Unwinding past a still joinable std::thread would call std::terminate, so join first.
        side.join();
        throw;
    }
    side.join();
    if (besideFailure) {
        std::rethrow_exception(besideFailure);
    }
}
