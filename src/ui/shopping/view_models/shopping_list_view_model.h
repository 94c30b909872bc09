#pragma once

#include "core/failure.h"
#include "core/load_state.h"
#include "core/subscription.h"
#include "domain/models/shopping_list_entry.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class ShoppingListRepository;

enum class ShoppingListAddResult { Added, AlreadyExists, Invalid, Failed };
enum class ShoppingListEditResult { Saved, AlreadyExists, Invalid, Failed };

// The shopping list screen's state over the store's watched entries. Writes run
// one at a time: while one runs (busyKey, isClearing or isAdding) every other
// is refused. The list itself only ever changes through the watch.
class ShoppingListViewModel : public QObject
{
    Q_OBJECT
public:
    explicit ShoppingListViewModel(std::shared_ptr<ShoppingListRepository> store, QObject *parent = nullptr);
    ~ShoppingListViewModel() override;

    LoadState loadState() const { return _state; }
    // Why the list could not be read; none unless loadState() is Failed.
    std::optional<Failure> failure() const { return _failure; }
    const ShoppingListEntries &entries() const { return _entries; }
    // The key of the line whose toggle, delete or edit runs.
    const std::optional<QString> &busyKey() const { return _busyKey; }
    bool isClearing() const { return _clearing; }
    bool isAdding() const { return _adding; }
    bool isBusy() const { return _busyKey || _clearing || _adding; }
    int checkedCount() const;

    // (Re)subscribes to the store's list; also the retry.
    void load();
    // Ends the subscription.
    void dispose();

    QCoro::Task<ShoppingListAddResult> addManualItem(QString text);
    QCoro::Task<ShoppingListEditResult> editManualItem(ShoppingListEntry entry, QString text);
    // True on success; false when refused or failed.
    QCoro::Task<bool> toggle(ShoppingListEntry entry);
    QCoro::Task<bool> remove(ShoppingListEntry entry);
    QCoro::Task<bool> clearChecked();
    QCoro::Task<bool> clearAll();

Q_SIGNALS:
    void changed();

private:
    // Runs a toggle or delete of the line `key`, or a clear when there is no key.
    QCoro::Task<bool> runOperation(std::optional<QString> key, std::function<QCoro::Task<>()> operation);
    void setBusyKey(std::optional<QString> key);
    void setClearing(bool clearing);
    void setAdding(bool adding);

    std::shared_ptr<ShoppingListRepository> _store;
    Subscription _subscription;
    LoadState _state = LoadState::Loading;
    std::optional<Failure> _failure;
    ShoppingListEntries _entries;
    std::optional<QString> _busyKey;
    bool _clearing = false;
    bool _adding = false;
};
