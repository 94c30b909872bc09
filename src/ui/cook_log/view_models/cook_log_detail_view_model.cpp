#include "ui/cook_log/view_models/cook_log_detail_view_model.h"

#include "core/errors.h"
#include "data/repositories/cook_log_photo_repository.h"
#include "data/repositories/cook_log_repository.h"
#include "data/repositories/temperature_probe_history_repository.h"

#include <QPointer>

namespace {

CookLogPhotoActionFailure photoActionFailureOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CookLogPhotoException &photo) {
        switch (photo.reason()) {
        case CookLogPhotoFailureReason::tooLarge:
            return CookLogPhotoActionFailure::tooLarge;
        case CookLogPhotoFailureReason::unsupported:
        case CookLogPhotoFailureReason::decodeFailed:
            return CookLogPhotoActionFailure::unsupported;
        case CookLogPhotoFailureReason::storage:
            return CookLogPhotoActionFailure::storage;
        }
    } catch (const StateError &) {
        return CookLogPhotoActionFailure::limit; // the limit was reached meanwhile
    } catch (...) {
    }
    return CookLogPhotoActionFailure::storage;
}

// Removes a file whose row could not be registered; a failure leaves it.
QCoro::Task<> removeQuietly(std::shared_ptr<CookLogPhotoService> service, QString storageKey)
{
    try {
        auto removing = service->remove(storageKey);
        co_await std::move(removing);
    } catch (...) {
    }
}

} // namespace

CookLogDetailViewModel::CookLogDetailViewModel(CookLogDetailDependencies dependencies, QString logId, QObject *parent)
    : QObject(parent)
    , _deps(std::move(dependencies))
    , _logId(std::move(logId))
{
}

CookLogDetailViewModel::~CookLogDetailViewModel() = default;

bool CookLogDetailViewModel::supportsCamera() const
{
    return _deps.photoService->supportsCamera();
}

std::optional<QString> CookLogDetailViewModel::resolvePhotoPath(const CookLogPhoto &photo) const
{
    return _deps.photoService->resolvePath(photo.storageKey());
}

QCoro::Task<> CookLogDetailViewModel::load()
{
    QPointer<CookLogDetailViewModel> self(this);
    const quint64 generation = ++_loadGeneration;
    const QString logId = _logId;
    const auto deps = _deps;
    _photoSubscription.cancel();
    _photos.clear();
    _state = LoadState::Loading;
    _deleteFailed = false;
    _reflectionSaveFailed = false;
    _archivedSeries.clear();
    _archivedSeriesFailed = false;
    Q_EMIT changed();

    std::optional<CookLogEntry> entry;
    bool failed = false;
    try {
        auto reading = deps.log->loadById(logId);
        entry = co_await std::move(reading);
    } catch (...) {
        failed = true;
    }
    if (!self || generation != _loadGeneration) {
        co_return; // gone, or a later load took over
    }
    _entry = entry;
    if (failed || !entry) {
        _state = failed ? LoadState::Failed : LoadState::NotFound;
        Q_EMIT changed();
        co_return;
    }
    _state = LoadState::Ready;
    _photoSubscription = deps.photos->watchForLog(
        this, logId,
        [this](std::vector<CookLogPhoto> photos) {
            _photos = std::move(photos);
            Q_EMIT changed();
        },
        [this](std::exception_ptr) {
            _photoFailure = CookLogPhotoActionFailure::storage; // the photos shown stay
            Q_EMIT changed();
        });
    Q_EMIT changed();

    std::vector<TemperatureProbeHistorySeries> series;
    bool seriesFailed = false;
    try {
        auto archived = deps.probeHistory->loadArchived(logId);
        series = co_await std::move(archived);
    } catch (...) {
        seriesFailed = true;
    }
    if (!self || generation != _loadGeneration) {
        co_return;
    }
    _archivedSeries = std::move(series);
    _archivedSeriesFailed = seriesFailed;
    Q_EMIT changed();
}

QCoro::Task<bool> CookLogDetailViewModel::saveReflection(QString notes, std::optional<int> rating)
{
    if (_savingReflection || !_entry) {
        co_return false;
    }
    QPointer<CookLogDetailViewModel> self(this);
    const auto log = _deps.log;
    _savingReflection = true;
    _reflectionSaveFailed = false;
    Q_EMIT changed();
    std::optional<CookLogEntry> updated;
    try {
        auto saving = log->updateReflection(_logId, notes, rating);
        updated = co_await std::move(saving);
    } catch (...) {
    }
    if (!self) {
        co_return false;
    }
    _savingReflection = false;
    if (updated) {
        _entry = updated;
    } else {
        _reflectionSaveFailed = true;
    }
    Q_EMIT changed();
    co_return updated.has_value();
}

QCoro::Task<bool> CookLogDetailViewModel::addPhoto(CookLogPhotoSource source)
{
    if (_photoBusy || !_entry) {
        co_return false;
    }
    if (_photos.size() >= std::size_t(photoLimit)) {
        _photoFailure = CookLogPhotoActionFailure::limit;
        Q_EMIT changed();
        co_return false;
    }
    QPointer<CookLogDetailViewModel> self(this);
    const auto deps = _deps;
    _photoBusy = true;
    _photoFailure.reset();
    Q_EMIT changed();

    std::optional<CookLogPhoto> stored;
    std::exception_ptr failure;
    bool cancelled = false;
    try {
        auto picking = deps.photoService->pickAndStore(_logId, source);
        stored = co_await std::move(picking);
        cancelled = !stored;
    } catch (...) {
        failure = std::current_exception();
    }
    if (stored) {
        try {
            auto adding = deps.photos->add(*stored);
            co_await std::move(adding);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            auto removing = removeQuietly(deps.photoService, stored->storageKey());
            co_await std::move(removing);
        }
    }
    if (!self) {
        co_return false;
    }
    _photoBusy = false;
    if (failure) {
        _photoFailure = photoActionFailureOf(failure);
    }
    Q_EMIT changed();
    co_return !failure && !cancelled;
}

QCoro::Task<bool> CookLogDetailViewModel::deletePhoto(QString photoId)
{
    if (_deletingPhotoId) {
        co_return false;
    }
    QPointer<CookLogDetailViewModel> self(this);
    const auto deps = _deps;
    _deletingPhotoId = photoId;
    _photoFailure.reset();
    Q_EMIT changed();

    bool deleted = false;
    bool failed = false;
    try {
        auto removingRow = deps.photos->remove(photoId);
        const std::optional<CookLogPhoto> row = co_await std::move(removingRow);
        if (row) {
            auto removingFile = deps.photoService->remove(row->storageKey());
            co_await std::move(removingFile);
            deleted = true;
        }
    } catch (...) {
        failed = true; // a row already deleted stays deleted
    }
    if (!self) {
        co_return false;
    }
    _deletingPhotoId.reset();
    if (failed) {
        _photoFailure = CookLogPhotoActionFailure::storage;
    }
    Q_EMIT changed();
    co_return deleted;
}

QCoro::Task<bool> CookLogDetailViewModel::deleteEntry()
{
    if (_deleting || !_entry) {
        co_return false;
    }
    QPointer<CookLogDetailViewModel> self(this);
    const auto deps = _deps;
    const QString logId = _logId;
    _deleting = true;
    _deleteFailed = false;
    Q_EMIT changed();

    bool deleted = false;
    std::vector<CookLogPhoto> photos;
    try {
        // The files to remove come from the rows themselves, not from the
        // last delivered list, which may be stale or not yet delivered.
        auto reading = deps.photos->loadForLog(logId);
        photos = co_await std::move(reading);
        auto removing = deps.log->remove(logId);
        co_await std::move(removing);
        deleted = true;
    } catch (...) {
    }
    if (deleted) {
        for (const CookLogPhoto &photo : photos) {
            auto removing = removeQuietly(deps.photoService, photo.storageKey());
            co_await std::move(removing);
        }
    }
    if (!self) {
        co_return deleted;
    }
    _deleting = false;
    if (deleted) {
        _photoSubscription.cancel();
        _entry.reset();
        _state = LoadState::NotFound;
    } else {
        _deleteFailed = true;
    }
    Q_EMIT changed();
    co_return deleted;
}

void CookLogDetailViewModel::dispose()
{
    _photoSubscription.cancel();
}
