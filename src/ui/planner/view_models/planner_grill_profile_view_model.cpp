/*
 * Reads the saved grills once per call and keeps them with the primary one picked out. Both reads
 * hand a successful result to `takeProfiles()`, which sets list, primary and state together; they
 * differ on failure, where `load()` empties the list and `refresh()` returns without a change.
 */
#include "ui/planner/view_models/planner_grill_profile_view_model.h"

#include "core/settle.h"
#include "data/repositories/grill_profile_repository.h"

#include <algorithm>

PlannerGrillProfileViewModel::PlannerGrillProfileViewModel(std::shared_ptr<GrillProfileRepository> store,
                                                           QObject *parent)
    : QObject(parent)
    , _store(std::move(store))
{
}

PlannerGrillProfileViewModel::~PlannerGrillProfileViewModel() = default;

QCoro::Task<> PlannerGrillProfileViewModel::load()
{
    _state = LoadState::Loading;
    _failure.reset();
    Q_EMIT changed();
    const auto store = _store;
    auto read = co_await settle(this, store->loadAll());
    if (read.gone()) {
        co_return;
    }
    if (read.failed()) {
        _failure = read.failure();
        _profiles.clear();
        _primary.reset();
        _state = LoadState::Failed;
    } else {
        takeProfiles(read.take());
    }
    Q_EMIT changed();
}

QCoro::Task<> PlannerGrillProfileViewModel::refresh()
{
    const auto store = _store;
    auto read = co_await settle(this, store->loadAll());
    if (read.gone() || read.failed()) {
        co_return;
    }
    std::vector<GrillProfile> profiles = read.take();
    // The state counts as well as the list: after a failed load the list is empty, so a store
    // without grills reads back equal, yet the state still has to move from Failed to Ready.
    if (_state == LoadState::Ready && profiles == _profiles) {
        co_return;
    }
    takeProfiles(std::move(profiles));
    Q_EMIT changed();
}

void PlannerGrillProfileViewModel::takeProfiles(std::vector<GrillProfile> profiles)
{
    _failure.reset();
    _profiles = std::move(profiles);
    const auto primary = std::find_if(_profiles.cbegin(), _profiles.cend(),
                                      [](const GrillProfile &profile) { return profile.isPrimary(); });
    // Holds a copy, so it does not point into `_profiles`.
    _primary = primary == _profiles.cend() ? std::nullopt : std::optional<GrillProfile>(*primary);
    _state = LoadState::Ready;
}
