#include "ui/planner/view_models/planner_grill_profile_view_model.h"

#include "data/repositories/grill_profile_repository.h"

#include <QPointer>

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
    QPointer<PlannerGrillProfileViewModel> self(this);
    _state = LoadState::Loading;
    Q_EMIT changed();
    const auto store = _store;
    std::vector<GrillProfile> profiles;
    std::exception_ptr error;
    try {
        auto read = store->loadAll();
        profiles = co_await std::move(read);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (error) {
        _profiles.clear();
        _primary.reset();
        _state = LoadState::Failed;
    } else {
        _profiles = std::move(profiles);
        const auto primary = std::find_if(_profiles.cbegin(), _profiles.cend(),
                                          [](const GrillProfile &profile) { return profile.isPrimary(); });
        _primary = primary == _profiles.cend() ? std::nullopt : std::optional<GrillProfile>(*primary);
        _state = LoadState::Ready;
    }
    _error = error;
    Q_EMIT changed();
}
