#pragma once

#include "core/failure.h"
#include "core/load_state.h"
#include "core/subscription.h"
#include "domain/models/cook_log_entry.h"

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

class CookLogRepository;

// Which entries of the recent cook log are listed.
enum class CookLogFilter {
    All,
    WithNotes, // notes present and not blank
    FourPlus,  // rated 4 or 5
};

// The recent cook log (the store's 50 newest entries) and its filter.
class CookLogViewModel : public QObject
{
    Q_OBJECT
public:
    explicit CookLogViewModel(std::shared_ptr<CookLogRepository> repository, QObject *parent = nullptr);
    ~CookLogViewModel() override;

    // Loading, Ready, or Failed when a delivery could not be read (no entries then).
    LoadState state() const { return _state; }
    // Why the entries could not be read, while the state is Failed.
    std::optional<Failure> failure() const { return _failure; }
    // The entries as last delivered, unfiltered.
    const std::vector<CookLogEntry> &allEntries() const { return _allEntries; }
    CookLogFilter filter() const { return _filter; }
    // The entries that pass the filter, in the delivered order.
    std::vector<CookLogEntry> entries() const;

    // (Re)starts the subscription; also the list's retry.
    void load();
    void setFilter(CookLogFilter filter);
    void dispose();

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<CookLogRepository> _repository;
    LoadState _state = LoadState::Loading;
    std::optional<Failure> _failure;
    std::vector<CookLogEntry> _allEntries;
    CookLogFilter _filter = CookLogFilter::All;
    Subscription _subscription;
};

// Whether `entry` passes `filter`.
bool passesCookLogFilter(const CookLogEntry &entry, CookLogFilter filter);
