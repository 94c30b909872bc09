#pragma once

#include "core/failure.h"
#include "core/load_state.h"
#include "core/subscription.h"
#include "domain/models/cook_preflight_item.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class CookPreflightRepository;

// The checklist before a cook, for one recipe. The stored items come only
// from the store's watch. A click shows its item's new state at once and is
// written after the write that runs, in the order of the clicks, so every
// click counts and what is stored in the end is what was shown; the writes
// go on when the sheet closes meanwhile. The final clear runs only once every
// click is stored.
class CookPreflightViewModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int itemCount = int(allCookPreflightItems.size());

    CookPreflightViewModel(std::shared_ptr<CookPreflightRepository> repository, QString recipeId,
                           QObject *parent = nullptr);
    ~CookPreflightViewModel() override;

    const QString &recipeId() const { return _recipeId; }
    // Loading, Ready or Failed (the read failed; load() retries).
    LoadState state() const { return _state; }
    // Why the read failed; none unless state() is Failed.
    std::optional<Failure> failure() const { return _failure; }
    // The items as the store last gave them.
    const CookPreflightItems &checkedItems() const { return _checkedItems; }
    // The item whose write runs now.
    std::optional<CookPreflightItem> pendingItem() const;
    // A click is still to be written, or its write not yet seen in the store.
    bool isSaving() const;
    bool isConsuming() const { return _consuming; }
    // Why the last write or clear failed; none once the next click or clear.
    std::optional<Failure> actionFailure() const { return _actionFailure; }
    // As shown: the state the clicks asked for, else the stored one.
    bool isChecked(CookPreflightItem item) const;
    int checkedCount() const;
    // All five are stored and no click is waiting.
    bool allChecked() const;

    // (Re)subscribes to the recipe's checked items: Loading, then Ready with
    // each delivered set, or Failed with no items when the read fails.
    void load();

    // Checks or unchecks `item` as shown; ignored while the clear runs. The
    // write waits for the one that runs (this task then ends at once); the
    // task that starts the writes ends when none is left. A failed write sets
    // actionFailure and shows the stored state of its item again.
    QCoro::Task<> toggle(CookPreflightItem item);

    // With all five checked and nothing else running, clears the checklist so
    // the next cook starts afresh: true when the clear succeeded. A failed
    // clear sets actionFailure and gives false.
    QCoro::Task<bool> consume();

    // Ends the subscription.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    struct Writes;

    // Writes the clicked items one after another, the view model or not.
    static QCoro::Task<> writeClicks(std::shared_ptr<CookPreflightRepository> repository, QString recipeId,
                                     std::shared_ptr<Writes> writes, QPointer<CookPreflightViewModel> model);
    // One write ended; `failure` when it failed.
    void written(std::optional<Failure> failure);
    // Forgets the wanted states the store now shows and nothing still writes.
    void forgetStoredWishes();

    std::shared_ptr<CookPreflightRepository> _repository;
    QString _recipeId;
    LoadState _state = LoadState::Loading;
    std::optional<Failure> _failure;
    CookPreflightItems _checkedItems;
    std::shared_ptr<Writes> _writes;
    bool _consuming = false;
    std::optional<Failure> _actionFailure;
    Subscription _subscription;
};
