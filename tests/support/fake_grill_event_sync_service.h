#pragma once

#include "data/services/sync/grill_event_sync_service.h"
#include "support/gate.h"

#include <QStringList>

#include <exception>
#include <functional>

// A grill event sync engine that records the scope of each run, holds runs at
// its gate, and ends them with the set result or failure.
class FakeGrillEventSyncService final : public GrillEventSyncService
{
public:
    bool isConfigured() const override { return configured; }

    QCoro::Task<GrillEventSyncResult> synchronize(QString accountScopeKey) override
    {
        runs << accountScopeKey;
        co_await gate.passed();
        if (duringRun) {
            co_await duringRun();
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return result;
    }

    QCoro::Task<> dispose() override { co_return; }

    bool configured = true;
    Gate gate;
    QStringList runs;
    GrillEventSyncResult result;
    std::exception_ptr failure;
    // What the run does to the stores before it ends (a pull, say).
    std::function<QCoro::Task<>()> duringRun;
};
