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

// The user's saved grills for the planner, read at each load, with the
// primary grill. A failed read empties the list; load never throws. The
// planner stays alive while the grills change in the settings: refresh reads
// them again where they are about to be offered.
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
    // Reads the store again without passing through Loading; notifies only
    // when the stored grills differ from the list. A failed read keeps the
    // list as it is. Never throws.
    QCoro::Task<> refresh();

Q_SIGNALS:
    void changed();

private:
    void takeProfiles(std::vector<GrillProfile> profiles);

    std::shared_ptr<GrillProfileRepository> _store;
    LoadState _state = LoadState::Loading;
    std::optional<Failure> _failure;
    std::vector<GrillProfile> _profiles;
    std::optional<GrillProfile> _primary;
};
