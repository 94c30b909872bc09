#pragma once

#include "core/failure.h"
#include "domain/models/grill_profile.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>
#include <vector>

class Clock;
class GrillProfileRepository;
class UuidSource;

enum class GrillProfileStatus { Loading, Ready, Saving, Failed };

// What an operation of the card came to. A refused form changes nothing: a
// name empty or longer than 60 code points after trimming, zones outside 1
// to 4, or a new grill beside 12 saved ones. A failure of the store is kept
// as the failure, in the failed status.
enum class GrillProfileResult { Done, NameInvalid, ZonesInvalid, LimitReached, Failed };

// The "My grills" card's state over the grill profile store: the profiles,
// the one being edited (none while a new grill is entered) and a revision
// that moves whenever the selection is set anew, so the card resets its form.
// A failed store operation ends in the failed status and is kept as the
// failure; the list keeps what the last successful read gave.
class GrillProfileViewModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int nameLimit = 60;
    static constexpr int maximumZones = 4;

    GrillProfileViewModel(std::shared_ptr<GrillProfileRepository> store, std::shared_ptr<const Clock> clock,
                          std::shared_ptr<UuidSource> uuids, QObject *parent = nullptr);
    ~GrillProfileViewModel() override;

    GrillProfileStatus status() const { return _status; }
    // Why the last store operation failed, while the status is failed.
    std::optional<Failure> failure() const { return _failure; }
    const std::vector<GrillProfile> &profiles() const { return _profiles; }
    const std::optional<QString> &selectedId() const { return _selectedId; }
    int revision() const { return _revision; }
    // The selected profile, or none.
    std::optional<GrillProfile> profile() const;

    QCoro::Task<> initialize();
    void selectProfile(const QString &id);
    // Clears the selection for a new grill; LimitReached with 12 profiles.
    GrillProfileResult startNew();
    // Saves the form; a refused form changes nothing.
    QCoro::Task<GrillProfileResult> save(int cookingZones, QString name, GrillType type);
    QCoro::Task<GrillProfileResult> setPrimary(QString id);
    // Deletes the selected profile.
    QCoro::Task<GrillProfileResult> clear();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> reload(std::optional<QString> requestedId);
    void setStatus(GrillProfileStatus status);
    // Ends an operation in ready, or in failed with its failure.
    void finish(std::optional<Failure> failure);
    // Runs a store operation and reads the profiles again, selecting
    // `selectId` (or keeping the selection), and ends in ready or failed.
    QCoro::Task<GrillProfileResult> runAndReload(QCoro::Task<> operation, std::optional<QString> selectId);

    std::shared_ptr<GrillProfileRepository> _store;
    std::shared_ptr<const Clock> _clock;
    std::shared_ptr<UuidSource> _uuids;
    GrillProfileStatus _status = GrillProfileStatus::Loading;
    std::optional<Failure> _failure;
    std::vector<GrillProfile> _profiles;
    std::optional<QString> _selectedId;
    int _revision = 0;
};
