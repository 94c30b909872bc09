/*
 * Lets a test play both ends of a shopping list: it pushes entries or a read error into the
 * registered watcher, and it looks up afterwards which changes were requested. The overrides that
 * change the list are coroutines that go through the private write(), which logs the call before
 * it can be held up or fail. Nothing flows from those changes back to the watcher, so a test that
 * expects a changed list has to deliver it itself.
 */
#pragma once

#include "data/repositories/shopping_list_repository.h"
#include "support/gate.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <stdexcept>

// A shopping list in memory for view model, screen and service tests: every
// write waits for `gate`, then fails while `failWrites` is set. The entries are
// set by the test (`deliver`); writes only record what was asked.
class FakeShoppingList final : public ShoppingListRepository
{
public:
    Gate gate;
    bool failWrites = false;
    std::optional<int> addedCount = 3; // none: addRecipes fails
    bool manualResult = true;
    QStringList calls;
    // Gets a batch only when addRecipes succeeds, while `calls` also shows the attempts that
    // failed.
    std::vector<std::vector<RecipeDetail>> addedRecipes;

    Subscription watchEntries(QObject *context, std::function<void(ShoppingListEntries)> onEntries,
                              std::function<void(std::exception_ptr)> onError) override
    {
        // Only the latest watcher is kept: a second call replaces the callbacks of the first.
        _context = context;
        _onEntries = std::move(onEntries);
        _onError = std::move(onError);
        ++watchCount;
        return Subscription([this] { _onEntries = {}; _onError = {}; });
    }

    // Hands `entries` to the current watcher.
    void deliver(const ShoppingListEntries &entries)
    {
        // Does nothing once the watch has ended or its context is destroyed; a null context counts
        // as destroyed too.
        if (_onEntries && _context) {
            _onEntries(entries);
        }
    }
    void fail()
    {
        if (_onError && _context) {
            _onError(std::make_exception_ptr(std::runtime_error("the list could not be read")));
        }
    }

    QCoro::Task<int> addRecipes(std::vector<RecipeDetail> recipes) override
    {
        co_await write(QStringLiteral("addRecipes"));
        if (!addedCount) {
            throw std::runtime_error("the list could not be written");
        }
        addedRecipes.push_back(std::move(recipes));
        co_return *addedCount;
    }
    QCoro::Task<bool> addManualItem(QString text) override
    {
        co_await write(QStringLiteral("addManualItem ") + text);
        co_return manualResult;
    }
    QCoro::Task<bool> renameManualItem(QString key, QString text) override
    {
        co_await write(QStringLiteral("renameManualItem %1 %2").arg(key, text));
        co_return manualResult;
    }
    QCoro::Task<> setChecked(QString key, bool checked) override
    {
        // The flag is formatted as a number, so checking the key k logs "setChecked k 1".
        co_await write(QStringLiteral("setChecked %1 %2").arg(key).arg(checked));
    }
    QCoro::Task<> deleteEntry(QString key) override { co_await write(QStringLiteral("deleteEntry ") + key); }
    QCoro::Task<> clearChecked() override { co_await write(QStringLiteral("clearChecked")); }
    QCoro::Task<> clearAll() override { co_await write(QStringLiteral("clearAll")); }

    int watchCount = 0;

private:
    QCoro::Task<> write(QString call)
    {
        // Logged ahead of the gate, so a test can see a write that is still held there.
        calls.append(call);
        co_await gate.passed();
        // Read after the wait, so a test may still set it while the write is held.
        if (failWrites) {
            throw std::runtime_error("the list could not be written");
        }
    }

    QPointer<QObject> _context;
    std::function<void(ShoppingListEntries)> _onEntries;
    std::function<void(std::exception_ptr)> _onError;
};
