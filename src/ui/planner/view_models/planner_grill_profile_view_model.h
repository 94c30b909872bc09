#pragma once

#include "core/load_state.h"
#include "domain/models/grill_profile.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

class GrillProfileRepository;

// The user's saved grills for the planner, read once per load, with the
// primary grill. A failed read empties the list; load never throws.
class PlannerGrillProfileViewModel : public QObject
{
    Q_OBJECT
public:
    explicit PlannerGrillProfileViewModel(std::shared_ptr<GrillProfileRepository> store, QObject *parent = nullptr);
    ~PlannerGrillProfileViewModel() override;

    // Loading, Ready or Failed.
    LoadState state() const { return _state; }
    std::exception_ptr error() const { return _error; }
    // In the store's order: the primary first, then by name.
    const std::vector<GrillProfile> &profiles() const { return _profiles; }
    // The first profile marked primary, or none.
    const std::optional<GrillProfile> &primaryProfile() const { return _primary; }

    QCoro::Task<> load();

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<GrillProfileRepository> _store;
    LoadState _state = LoadState::Loading;
    std::exception_ptr _error;
    std::vector<GrillProfile> _profiles;
    std::optional<GrillProfile> _primary;
};
