/*
 * Feeds the recent cook log to its view. load() subscribes to the repository, each delivery
 * replaces the whole stored list, and changed() tells the view to read again. The filter leaves
 * the stored list alone: entries() applies it on each call, so a new filter needs no new read.
 */
#include "ui/cook_log/view_models/cook_log_view_model.h"

#include "data/repositories/cook_log_repository.h"
#include "domain/models/text_trim.h"

bool passesCookLogFilter(const CookLogEntry &entry, CookLogFilter filter)
{
    switch (filter) {
    case CookLogFilter::All:
        return true;
    case CookLogFilter::WithNotes:
        // Notes made up of white space alone count as no notes.
        return entry.notes() && !trimEcmaScriptWhitespace(*entry.notes()).isEmpty();
    case CookLogFilter::FourPlus:
        // An unrated entry counts as 0 and so does not pass.
        return entry.rating().value_or(0) >= 4;
    }
    return true;
}

CookLogViewModel::CookLogViewModel(std::shared_ptr<CookLogRepository> repository, QObject *parent)
    : QObject(parent)
    , _repository(std::move(repository))
{
}

CookLogViewModel::~CookLogViewModel() = default;

std::vector<CookLogEntry> CookLogViewModel::entries() const
{
    std::vector<CookLogEntry> passing;
    for (const CookLogEntry &entry : _allEntries) {
        if (passesCookLogFilter(entry, _filter)) {
            passing.push_back(entry);
        }
    }
    return passing;
}

void CookLogViewModel::load()
{
    _subscription.cancel();
    _state = LoadState::Loading;
    _failure.reset();
    Q_EMIT changed();
    // Shared by both ways to fail: an error delivered through the subscription, and an exception
    // thrown by watchRecent() itself. The list is emptied so that old entries do not stand beside
    // the failure.
    const auto fail = [this](const std::exception_ptr &error) {
        _allEntries.clear();
        _state = LoadState::Failed;
        _failure = failureOf(error);
        Q_EMIT changed();
    };
    try {
        _subscription = _repository->watchRecent(
            this,
            [this](std::vector<CookLogEntry> entries) {
                _allEntries = std::move(entries);
                _state = LoadState::Ready;
                _failure.reset();
                Q_EMIT changed();
            },
            fail);
    } catch (...) {
        fail(std::current_exception());
    }
}

void CookLogViewModel::setFilter(CookLogFilter filter)
{
    if (filter == _filter) {
        return;
    }
    _filter = filter;
    Q_EMIT changed();
}

void CookLogViewModel::dispose()
{
    _subscription.cancel();
}
