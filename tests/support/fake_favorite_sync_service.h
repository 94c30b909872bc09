#pragma once

#include "data/services/sync/favorite_sync_service.h"
#include "support/gate.h"

#include <deque>
#include <exception>
#include <functional>

// A favorites sync engine that counts its runs, holds them at its gate, and
// ends each with the next queued failure or else with `report`.
class FakeFavoriteSyncService final : public FavoriteSyncService
{
public:
    bool isConfigured() const override { return configured; }

    QCoro::Task<FavoriteSyncReport> synchronize() override
    {
        ++runs;
        if (onRun) {
            onRun(); // may throw: the run fails before it reaches the gate
        }
        co_await gate.passed();
        if (!failures.empty()) {
            const std::exception_ptr failure = failures.front();
            failures.pop_front();
            std::rethrow_exception(failure);
        }
        co_return report;
    }

    QCoro::Task<> dispose() override { co_return; }

    bool configured = true;
    int runs = 0;
    Gate gate;
    std::deque<std::exception_ptr> failures;
    FavoriteSyncReport report;
    // What a run does as it starts (a journal entry, say).
    std::function<void()> onRun;
};
