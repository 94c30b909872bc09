#pragma once

#include "core/failure.h"
#include "core/load_state.h"
#include "core/subscription.h"
#include "data/services/cook_log_photos/cook_log_photo_service.h"
#include "domain/models/cook_log_entry.h"
#include "domain/models/cook_log_photo.h"
#include "domain/models/temperature_probe_history.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>
#include <vector>

class CookLogRepository;
class CookLogPhotoRepository;
class TemperatureProbeHistoryRepository;

// Why a photo action failed, as the gallery tells it.
enum class CookLogPhotoActionFailure { Limit, TooLarge, Unsupported, Storage };

class LocalDataStatus;

struct CookLogDetailDependencies
{
    std::shared_ptr<CookLogRepository> log;
    std::shared_ptr<CookLogPhotoRepository> photos;
    std::shared_ptr<CookLogPhotoService> photoService;
    std::shared_ptr<TemperatureProbeHistoryRepository> probeHistory; // the disabled store when none is registered
    // Whether the device's saved data can be used; without it, it is taken to be.
    std::shared_ptr<LocalDataStatus> localData = nullptr;
};

// One finished cook with its reflection, heat curves and photos. Each
// operation runs one at a time through its own busy flag; the flags are
// independent of each other.
class CookLogDetailViewModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int photoLimit = 6;

    CookLogDetailViewModel(CookLogDetailDependencies dependencies, QString logId, QObject *parent = nullptr);
    ~CookLogDetailViewModel() override;

    const QString &logId() const { return _logId; }
    // Whether the device's saved data can be used; null when not known.
    const std::shared_ptr<LocalDataStatus> &localData() const { return _deps.localData; }
    // Loading, Ready, NotFound, or Failed when the entry could not be read.
    LoadState state() const { return _state; }
    // Why the entry could not be read, while the state is Failed.
    std::optional<Failure> failure() const { return _failure; }
    const std::optional<CookLogEntry> &entry() const { return _entry; }
    const std::vector<CookLogPhoto> &photos() const { return _photos; }
    const std::vector<TemperatureProbeHistorySeries> &archivedSeries() const { return _archivedSeries; }
    // Why the heat curves could not be read (none are listed then).
    std::optional<Failure> archivedSeriesFailure() const { return _archivedSeriesFailure; }
    bool isSavingReflection() const { return _savingReflection; }
    // Why the last reflection save failed, until the next save or load.
    std::optional<Failure> reflectionSaveFailure() const { return _reflectionSaveFailure; }
    bool isDeleting() const { return _deleting; }
    // Why the last deletion of the entry failed, until the next one or load.
    std::optional<Failure> deleteFailure() const { return _deleteFailure; }
    bool isPhotoBusy() const { return _photoBusy; }
    const std::optional<QString> &deletingPhotoId() const { return _deletingPhotoId; }
    const std::optional<CookLogPhotoActionFailure> &photoFailure() const { return _photoFailure; }
    bool supportsCamera() const;
    std::optional<QString> resolvePhotoPath(const CookLogPhoto &photo) const;

    // (Re)reads the entry, then follows its photos and reads its heat curves.
    QCoro::Task<> load();
    // Stores the editor's raw notes and the rating; false when refused or failed.
    QCoro::Task<bool> saveReflection(QString notes, std::optional<int> rating);
    // Picks, stores and registers a photo; false when cancelled, refused or failed.
    QCoro::Task<bool> addPhoto(CookLogPhotoSource source);
    // Deletes the photo's row, then its file.
    QCoro::Task<bool> deletePhoto(QString photoId);
    // Deletes the entry (its photo rows and heat curves go with it), then the
    // files of the photo rows read just before.
    QCoro::Task<bool> deleteEntry();
    void dispose();

Q_SIGNALS:
    void changed();

private:
    CookLogDetailDependencies _deps;
    QString _logId;
    LoadState _state = LoadState::Loading;
    std::optional<Failure> _failure;
    std::optional<CookLogEntry> _entry;
    std::vector<CookLogPhoto> _photos;
    std::vector<TemperatureProbeHistorySeries> _archivedSeries;
    std::optional<Failure> _archivedSeriesFailure;
    bool _savingReflection = false;
    std::optional<Failure> _reflectionSaveFailure;
    bool _deleting = false;
    std::optional<Failure> _deleteFailure;
    bool _photoBusy = false;
    std::optional<QString> _deletingPhotoId;
    std::optional<CookLogPhotoActionFailure> _photoFailure;
    quint64 _loadGeneration = 0;
    Subscription _photoSubscription;
};
