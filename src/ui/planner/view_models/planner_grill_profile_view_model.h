#pragma once

#include "core/failure.h"
#include "core/load_state.h"
#include "domain/models/grill_profile.h"

#include <QCoro/QCoroTask>
#include <QObject>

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
    // Why the last load failed; none unless state() is Failed.
    std::optional<Failure> failure() const { return _failure; }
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
    std::optional<Failure> _failure;
    std::vector<GrillProfile> _profiles;
    std::optional<GrillProfile> _primary;
};
