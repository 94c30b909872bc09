#pragma once

#include "data/services/sync/recipe_collection_sync_service.h"
#include "support/gate.h"

#include <QStringList>

#include <deque>
#include <exception>
#include <functional>

// A recipe-collection sync engine that records the scope of each pass, holds
// the passes at its gate, runs `during` and ends each with the next queued
// failure, if any.
class FakeRecipeCollectionSyncService final : public RecipeCollectionSyncService
{
public:
    bool configured = true;
    QStringList scopes; // one entry per pass
    Gate gate;
    std::deque<std::exception_ptr> failures;
    std::function<QCoro::Task<>()> during;

    bool isConfigured() const override { return configured; }
    QCoro::Task<> synchronize(QString accountScopeKey) override
    {
        scopes << accountScopeKey;
        co_await gate.passed();
        if (during) {
            co_await during();
        }
        if (!failures.empty()) {
            std::exception_ptr failure = failures.front();
            failures.pop_front();
            std::rethrow_exception(failure);
        }
    }
    QCoro::Task<> dispose() override { co_return; }
};
