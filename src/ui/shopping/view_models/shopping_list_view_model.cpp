/*
 * Turns the store's watched entries into state a screen can draw, and passes its changes on to the
 * store. The entry list is replaced only by the watch that load() starts: the write methods set a
 * busy mark, await the store and return how it went. A write requested while isBusy() holds is
 * refused, not queued. Each change of state is followed by changed().
 */
#include "ui/shopping/view_models/shopping_list_view_model.h"

#include "core/settle.h"
#include "data/repositories/shopping_list_repository.h"

#include <algorithm>

namespace {

// The display form to store, or none when it is empty or too long.
std::optional<QString> usableText(const QString &text)
{
    // The limit applies to the display form, not to the text as typed, and a length equal to the
    // limit still passes. QString::size() counts UTF-16 units, so many emoji count as two.
    QString display = shoppingListDisplayText(text);
    if (display.isEmpty() || display.size() > shoppingListTextLimit) {
        return std::nullopt;
    }
    return display;
}

} // namespace

ShoppingListViewModel::ShoppingListViewModel(std::shared_ptr<ShoppingListRepository> store, QObject *parent)
    : QObject(parent)
    , _store(std::move(store))
{
}

ShoppingListViewModel::~ShoppingListViewModel() = default;

int ShoppingListViewModel::checkedCount() const
{
    return int(std::count_if(_entries.cbegin(), _entries.cend(),
                             [](const ShoppingListEntry &entry) { return entry.isChecked; }));
}

void ShoppingListViewModel::load()
{
    // Ends the earlier watch first, so a retry never leaves two of them feeding the same list.
    _subscription.cancel();
    _state = LoadState::Loading;
    _failure.reset();
    Q_EMIT changed();
    // Serves both ways a watch can fail: reported later through the callback, or thrown by
    // watchEntries() itself and caught below.
    const auto fail = [this](std::exception_ptr error) {
        _entries.clear();
        _state = LoadState::Failed;
        _failure = failureOf(error);
        Q_EMIT changed();
    };
    try {
        _subscription = _store->watchEntries(
            this,
            [this](ShoppingListEntries entries) {
                _entries = std::move(entries);
                _state = LoadState::Ready;
                _failure.reset();
                Q_EMIT changed();
            },
            fail);
    } catch (...) {
        fail(std::current_exception());
    }
}

void ShoppingListViewModel::dispose()
{
    _subscription.cancel();
}

QCoro::Task<ShoppingListAddResult> ShoppingListViewModel::addManualItem(QString text)
{
    // Tested before the text, so a bad text entered during another write gives Failed and not
    // Invalid.
    if (isBusy()) {
        co_return ShoppingListAddResult::Failed;
    }
    const std::optional<QString> display = usableText(text);
    if (!display) {
        co_return ShoppingListAddResult::Invalid;
    }
    setAdding(true);
    auto added = co_await settle(this, _store->addManualItem(*display));
    // Once the view model is gone its members must not be touched; only the local result is used
    // from here on.
    if (!added.gone()) {
        setAdding(false);
    }
    if (added.failed()) {
        co_return ShoppingListAddResult::Failed;
    }
    co_return added.take() ? ShoppingListAddResult::Added : ShoppingListAddResult::AlreadyExists;
}

QCoro::Task<ShoppingListEditResult> ShoppingListViewModel::editManualItem(ShoppingListEntry entry, QString text)
{
    if (!entry.isManual || isBusy()) {
        co_return ShoppingListEditResult::Failed;
    }
    const std::optional<QString> display = usableText(text);
    if (!display) {
        co_return ShoppingListEditResult::Invalid;
    }
    // Marks the line under its old key, the one its card is still filed under while the rename
    // runs.
    setBusyKey(entry.normalizedKey);
    auto renamed = co_await settle(this, _store->renameManualItem(entry.normalizedKey, *display));
    if (!renamed.gone()) {
        setBusyKey(std::nullopt);
    }
    if (renamed.failed()) {
        co_return ShoppingListEditResult::Failed;
    }
    co_return renamed.take() ? ShoppingListEditResult::Saved : ShoppingListEditResult::AlreadyExists;
}

QCoro::Task<bool> ShoppingListViewModel::toggle(ShoppingListEntry entry)
{
    const QString key = entry.normalizedKey;
    // Fixes the wanted state from the entry the caller saw, so the store is told a definite value
    // and not to flip whatever it holds.
    const bool checked = !entry.isChecked;
    return runOperation(key, [store = _store, key, checked] { return store->setChecked(key, checked); });
}

QCoro::Task<bool> ShoppingListViewModel::remove(ShoppingListEntry entry)
{
    const QString key = entry.normalizedKey;
    return runOperation(key, [store = _store, key] { return store->deleteEntry(key); });
}

QCoro::Task<bool> ShoppingListViewModel::clearChecked()
{
    return runOperation(std::nullopt, [store = _store] { return store->clearChecked(); });
}

QCoro::Task<bool> ShoppingListViewModel::clearAll()
{
    return runOperation(std::nullopt, [store = _store] { return store->clearAll(); });
}

// Takes a function instead of a task because a QCoro task starts as soon as it is made; a refused
// operation is thus never begun.
QCoro::Task<bool> ShoppingListViewModel::runOperation(std::optional<QString> key, std::function<QCoro::Task<>()> operation)
{
    if (isBusy()) {
        co_return false;
    }
    // An entry operation marks its line busy; one without a line is a clear.
    const auto setRunning = [this, &key](bool running) {
        if (key) {
            setBusyKey(running ? key : std::nullopt);
        } else {
            setClearing(running);
        }
    };
    setRunning(true);
    auto ran = co_await settle(this, operation());
    if (!ran.gone()) {
        setRunning(false);
    }
    co_return !ran.failed();
}

void ShoppingListViewModel::setBusyKey(std::optional<QString> key)
{
    _busyKey = std::move(key);
    Q_EMIT changed();
}

void ShoppingListViewModel::setClearing(bool clearing)
{
    _clearing = clearing;
    Q_EMIT changed();
}

void ShoppingListViewModel::setAdding(bool adding)
{
    _adding = adding;
    Q_EMIT changed();
}
