/*
 * Drives the cook-log detail page: it loads one entry, follows its photos, reads its archived heat
 * curves and carries out edits and deletions. Each operation changes the state members, emits
 * changed(), awaits the work through settle() and then checks gone() before touching a member
 * again, because the view model may have been destroyed meanwhile. Work spanning several
 * repositories sits in free coroutines that own copies of what they need, so they do not depend on
 * the view model's lifetime.
 */
#include "ui/cook_log/view_models/cook_log_detail_view_model.h"

#include "core/errors.h"
#include "core/settle.h"
#include "data/repositories/cook_log_photo_repository.h"
#include "data/repositories/cook_log_repository.h"
#include "data/repositories/temperature_probe_history_repository.h"

namespace {

// An exception_ptr reveals its type only by being rethrown, so the pointer must not be null.
// Unrelated exceptions fall through the empty handler to the Storage result at the end.
CookLogPhotoActionFailure photoActionFailureOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CookLogPhotoException &photo) {
        switch (photo.reason()) {
        case CookLogPhotoFailureReason::TooLarge:
            return CookLogPhotoActionFailure::TooLarge;
        case CookLogPhotoFailureReason::Unsupported:
        case CookLogPhotoFailureReason::DecodeFailed:
            return CookLogPhotoActionFailure::Unsupported;
        case CookLogPhotoFailureReason::Storage:
            return CookLogPhotoActionFailure::Storage;
        }
    } catch (const StateError &) {
        return CookLogPhotoActionFailure::Limit; // the limit was reached meanwhile
    } catch (...) {
    }
    return CookLogPhotoActionFailure::Storage;
}

// Removes a file whose row could not be registered; a failure leaves it.
QCoro::Task<> removeQuietly(std::shared_ptr<CookLogPhotoService> service, QString storageKey)
{
    // Swallowing the exception lets a caller carry on with its own failure or with the next file.
    try {
        co_await service->remove(storageKey);
    } catch (...) {
    }
}

// Picks and stores a photo for the entry and registers its row; nothing when
// the pick was cancelled. A stored file whose row could not be registered is
// removed again before the failure goes on.
QCoro::Task<std::optional<CookLogPhoto>> addPickedPhoto(CookLogDetailDependencies deps, QString logId,
                                                        CookLogPhotoSource source)
{
    const std::optional<CookLogPhoto> stored = co_await deps.photoService->pickAndStore(logId, source);
    if (!stored) {
        co_return std::nullopt;
    }
    // C++ does not allow co_await inside a catch handler, so the exception is kept here and the
    // cleanup runs after the block.
    std::exception_ptr failure;
    try {
        co_await deps.photos->add(*stored);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await removeQuietly(deps.photoService, stored->storageKey());
        std::rethrow_exception(failure);
    }
    co_return stored;
}

// Deletes a photo's row, then its file; false when there was no such row. A
// row already deleted stays deleted when the file's removal fails.
QCoro::Task<bool> removePhotoAndFile(CookLogDetailDependencies deps, QString photoId)
{
    // The row goes first, so no remaining row points to a file already removed; the returned row
    // also supplies the storage key needed next.
    const std::optional<CookLogPhoto> row = co_await deps.photos->remove(photoId);
    if (!row) {
        co_return false;
    }
    co_await deps.photoService->remove(row->storageKey());
    co_return true;
}

// Deletes the entry, then the files of its photo rows as read just before.
// The files to remove come from the rows themselves, not from the last
// delivered list, which may be stale or not yet delivered.
QCoro::Task<> removeEntryWithPhotos(CookLogDetailDependencies deps, QString logId)
{
    // If this read or the entry's removal throws, no file has been touched yet.
    const std::vector<CookLogPhoto> photos = co_await deps.photos->loadForLog(logId);
    co_await deps.log->remove(logId);
    for (const CookLogPhoto &photo : photos) {
        // One failing file does not stop the others: with three photos and a failure on the
        // second, the third is still removed and the deletion counts as a success.
        co_await removeQuietly(deps.photoService, photo.storageKey());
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
    // Tells overlapping loads apart. If a first call takes 1 and a second takes 2 while the first
    // is waiting, the first resumes, sees that 1 is no longer current and leaves the state alone.
    const quint64 generation = ++_loadGeneration;
    const QString logId = _logId;
    const auto deps = _deps;
    // The old watch is stopped before the list is cleared, so it cannot refill the list while the
    // new load runs.
    _photoSubscription.cancel();
    _photos.clear();
    _state = LoadState::Loading;
    _failure.reset();
    _deleteFailure.reset();
    _reflectionSaveFailure.reset();
    _archivedSeries.clear();
    _archivedSeriesFailure.reset();
    Q_EMIT changed();

    auto reading = co_await settle(this, deps.log->loadById(logId));
    // gone() has to come first: once the view model is destroyed, reading _loadGeneration would be
    // invalid.
    if (reading.gone() || generation != _loadGeneration) {
        co_return; // gone, or a later load took over
    }
    if (reading.failed()) {
        // An entry from an earlier load is kept while the new read runs and is dropped only here,
        // so a failed reload does not leave old data behind.
        _entry.reset();
        _failure = reading.failure();
        _state = LoadState::Failed;
        Q_EMIT changed();
        co_return;
    }
    _entry = reading.take();
    if (!_entry) {
        _state = LoadState::NotFound;
        Q_EMIT changed();
        co_return;
    }
    _state = LoadState::Ready;
    // Ready is set beforehand, so a photo delivery meets a state that already has its entry.
    _photoSubscription = deps.photos->watchForLog(
        this, logId,
        [this](std::vector<CookLogPhoto> photos) {
            _photos = std::move(photos);
            Q_EMIT changed();
        },
        [this](std::exception_ptr) {
            _photoFailure = CookLogPhotoActionFailure::Storage; // the photos shown stay
            Q_EMIT changed();
        });
    // Announces the entry before the curves are read, so the page need not wait for them.
    Q_EMIT changed();

    auto archived = co_await settle(this, deps.probeHistory->loadArchived(logId));
    if (archived.gone() || generation != _loadGeneration) {
        co_return;
    }
    if (archived.failed()) {
        _archivedSeriesFailure = archived.failure();
    } else {
        _archivedSeries = archived.take();
    }
    Q_EMIT changed();
}

QCoro::Task<bool> CookLogDetailViewModel::saveReflection(QString notes, std::optional<int> rating)
{
    // A refused call returns false without recording a failure or emitting changed().
    if (_savingReflection || !_entry) {
        co_return false;
    }
    const auto log = _deps.log;
    _savingReflection = true;
    _reflectionSaveFailure.reset();
    Q_EMIT changed();
    auto saving = co_await settle(this, log->updateReflection(_logId, notes, rating));
    if (saving.gone()) {
        co_return false;
    }
    _savingReflection = false;
    std::optional<CookLogEntry> updated;
    if (saving.failed()) {
        _reflectionSaveFailure = saving.failure();
    } else {
        // An empty result means there was no entry to update. It is turned into a failure of its
        // own, and the entry already held stays.
        updated = saving.take();
        if (updated) {
            _entry = updated;
        } else {
            _reflectionSaveFailure = Failure{FailureKind::State, QStringLiteral("Cook log entry not found.")};
        }
    }
    Q_EMIT changed();
    co_return updated.has_value();
}

QCoro::Task<bool> CookLogDetailViewModel::addPhoto(CookLogPhotoSource source)
{
    // Adding and deleting have separate guards, so one of each may run at the same time.
    if (_photoBusy || !_entry) {
        co_return false;
    }
    // Refuses before the picker opens, going by the last delivered list. A limit reached after
    // this check surfaces as a StateError and maps to the same failure.
    if (_photos.size() >= std::size_t(photoLimit)) {
        _photoFailure = CookLogPhotoActionFailure::Limit;
        Q_EMIT changed();
        co_return false;
    }
    _photoBusy = true;
    _photoFailure.reset();
    Q_EMIT changed();

    // The file and its row are finished even when the screen goes meanwhile.
    auto adding = co_await settle(this, addPickedPhoto(_deps, _logId, source));
    if (adding.gone()) {
        co_return false;
    }
    _photoBusy = false;
    bool added = false;
    if (adding.failed()) {
        _photoFailure = photoActionFailureOf(adding.error());
    } else {
        // The new photo is not put into _photos here; the list changes only through the watch. A
        // cancelled pick returns false with _photoFailure empty, which sets it apart from an
        // error.
        added = adding.take().has_value(); // nothing when cancelled
    }
    Q_EMIT changed();
    co_return added;
}

QCoro::Task<bool> CookLogDetailViewModel::deletePhoto(QString photoId)
{
    // One deletion at a time, even for a different photo. A photo without a row also yields false,
    // but records no failure.
    if (_deletingPhotoId) {
        co_return false;
    }
    _deletingPhotoId = photoId;
    _photoFailure.reset();
    Q_EMIT changed();

    auto deleting = co_await settle(this, removePhotoAndFile(_deps, photoId));
    if (deleting.gone()) {
        co_return false;
    }
    _deletingPhotoId.reset();
    bool deleted = false;
    if (deleting.failed()) {
        _photoFailure = CookLogPhotoActionFailure::Storage;
    } else {
        deleted = deleting.take();
    }
    Q_EMIT changed();
    co_return deleted;
}

QCoro::Task<bool> CookLogDetailViewModel::deleteEntry()
{
    if (_deleting || !_entry) {
        co_return false;
    }
    _deleting = true;
    _deleteFailure.reset();
    Q_EMIT changed();

    auto deleting = co_await settle(this, removeEntryWithPhotos(_deps, _logId));
    // Taken before the gone() check, so the caller learns the real outcome even when the view
    // model no longer exists.
    const bool deleted = !deleting.failed();
    if (deleting.gone()) {
        co_return deleted;
    }
    _deleting = false;
    if (deleted) {
        // The watch ends with the entry, and the page moves to the same NotFound state as for an
        // unknown id.
        _photoSubscription.cancel();
        _entry.reset();
        _state = LoadState::NotFound;
    } else {
        _deleteFailure = deleting.failure();
    }
    Q_EMIT changed();
    co_return deleted;
}

void CookLogDetailViewModel::dispose()
{
    // Stops photo deliveries only; operations already under way run on and rely on their own
    // gone() checks.
    _photoSubscription.cancel();
}
