/*
 * Lays the user's clicks over the items delivered by the repository's watch, so a click shows
 * before it is stored. toggle() records the wanted state and a single writeClicks() loop stores
 * the items one at a time. A wish is dropped once the watch shows it, or when its write fails with
 * no newer click waiting. consume() clears the checklist only when the stored set is full and no
 * wish is left.
 */
#include "ui/recipe_detail/view_models/cook_preflight_view_model.h"

#include "core/settle.h"
#include "data/repositories/cook_preflight_repository.h"

#include <QList>

#include <algorithm>
#include <map>

// The clicks not yet seen in the store, shared with the writes that outlive
// the view model.
struct CookPreflightViewModel::Writes
{
    std::map<CookPreflightItem, bool> wanted; // per clicked item, the state it is to have
    QList<CookPreflightItem> unwritten;       // the clicked items still to write, in click order
    std::optional<CookPreflightItem> pending; // the item whose write runs
};

CookPreflightViewModel::CookPreflightViewModel(std::shared_ptr<CookPreflightRepository> repository,
                                               QString recipeId, QObject *parent)
    : QObject(parent)
    , _repository(std::move(repository))
    , _recipeId(std::move(recipeId))
    , _writes(std::make_shared<Writes>())
{
}

CookPreflightViewModel::~CookPreflightViewModel() = default;

void CookPreflightViewModel::load()
{
    // Ending the old watch first leaves one subscription after a retry. Wishes in _writes are
    // kept, as their writes may still be running.
    _subscription.cancel();
    _state = LoadState::Loading;
    _failure.reset();
    _actionFailure.reset();
    Q_EMIT changed();
    const auto failed = [this](std::exception_ptr error) {
        // With no stored items allChecked() cannot hold, so a failed read also blocks consume().
        _checkedItems.clear();
        _state = LoadState::Failed;
        _failure = failureOf(error);
        Q_EMIT changed();
    };
    try {
        _subscription = _repository->watchChecked(
            this, _recipeId,
            [this](CookPreflightItems items) {
                // The new set must be in place before forgetStoredWishes(), which compares the
                // wishes with it.
                _checkedItems = std::move(items);
                forgetStoredWishes();
                _state = LoadState::Ready;
                _failure.reset();
                Q_EMIT changed();
            },
            failed);
    } catch (...) {
        // A throw while subscribing ends in the same Failed state as an error reported later
        // through the callback.
        failed(std::current_exception());
    }
}

std::optional<CookPreflightItem> CookPreflightViewModel::pendingItem() const
{
    return _writes->pending;
}

bool CookPreflightViewModel::isSaving() const
{
    return !_writes->wanted.empty();
}

bool CookPreflightViewModel::isChecked(CookPreflightItem item) const
{
    const auto wanted = _writes->wanted.find(item);
    return wanted != _writes->wanted.end() ? wanted->second : _checkedItems.contains(item);
}

int CookPreflightViewModel::checkedCount() const
{
    // Counts what is shown, so after five quick clicks it can reach 5 while allChecked() is still
    // false.
    return int(std::count_if(allCookPreflightItems.begin(), allCookPreflightItems.end(),
                             [this](CookPreflightItem item) { return isChecked(item); }));
}

bool CookPreflightViewModel::allChecked() const
{
    return int(_checkedItems.size()) == itemCount && !isSaving();
}

QCoro::Task<> CookPreflightViewModel::toggle(CookPreflightItem item)
{
    if (_consuming) {
        co_return;
    }
    // Flips the shown state, not the stored one: two quick clicks on an unchecked item want true,
    // then false.
    _writes->wanted[item] = !isChecked(item);
    // An item already waiting keeps its place, and its one write takes the latest wish. An item
    // being written has left the list, so a new click queues it again.
    if (!_writes->unwritten.contains(item)) {
        _writes->unwritten.append(item);
    }
    _actionFailure.reset();
    // A pending write means the loop is running and will reach this item; starting another loop
    // would let two writes overlap.
    if (_writes->pending) {
        Q_EMIT changed();
        co_return; // written after the write that runs
    }
    co_await writeClicks(_repository, _recipeId, _writes, this);
}

// Static, with its parameters held by value, so the coroutine owns all it needs across each
// co_await. The QPointer turns null when the view model is destroyed, and the loop goes on without
// it.
QCoro::Task<> CookPreflightViewModel::writeClicks(std::shared_ptr<CookPreflightRepository> repository, QString recipeId,
                                                  std::shared_ptr<Writes> writes,
                                                  QPointer<CookPreflightViewModel> model)
{
    while (!writes->unwritten.isEmpty()) {
        const CookPreflightItem item = writes->unwritten.takeFirst();
        writes->pending = item;
        if (model) {
            Q_EMIT model->changed();
        }
        std::optional<Failure> failure;
        try {
            // An entry for the item is sure to exist, because wishes are not erased while their
            // item waits or is pending.
            co_await repository->setChecked(recipeId, item, writes->wanted.at(item));
        } catch (...) {
            failure = failureOf(std::current_exception());
        }
        // Must precede written(), since forgetStoredWishes() keeps the wish of a pending item.
        writes->pending.reset();
        // If the item was clicked again meanwhile, the newer wish stays and is written in a later
        // round.
        if (failure && !writes->unwritten.contains(item)) {
            writes->wanted.erase(item); // its stored state shows again
        }
        if (model) {
            model->written(failure);
        }
    }
}

void CookPreflightViewModel::written(std::optional<Failure> failure)
{
    if (failure) {
        _actionFailure = failure;
    }
    forgetStoredWishes();
    // With items left, the loop emits changed() itself when it starts the next write.
    if (_writes->unwritten.isEmpty()) {
        Q_EMIT changed();
    }
}

// Runs after a write and after a delivery, because either can come last. A wanted true stays while
// the watch still lacks the item, which keeps isSaving() true.
void CookPreflightViewModel::forgetStoredWishes()
{
    std::erase_if(_writes->wanted, [this](const auto &wanted) {
        const auto [item, checked] = wanted;
        return item != _writes->pending && !_writes->unwritten.contains(item)
               && _checkedItems.contains(item) == checked;
    });
}

QCoro::Task<bool> CookPreflightViewModel::consume()
{
    if (!allChecked() || _consuming) {
        co_return false;
    }
    // The local copy keeps the repository alive for the clear even if the view model is destroyed
    // during it.
    const std::shared_ptr<CookPreflightRepository> repository = _repository;
    _consuming = true;
    _actionFailure.reset();
    Q_EMIT changed();
    auto write = repository->clear(_recipeId);
    auto written = co_await settle(this, std::move(write));
    const bool cleared = !written.failed();
    // Once the view model is gone only locals may be used, so the result is returned before any
    // member is touched.
    if (written.gone()) {
        co_return cleared;
    }
    _consuming = false;
    if (!cleared) {
        _actionFailure = written.failure();
    }
    Q_EMIT changed();
    co_return cleared;
}

void CookPreflightViewModel::dispose()
{
    _subscription.cancel();
}
