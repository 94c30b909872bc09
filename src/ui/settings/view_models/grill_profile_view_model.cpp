/*
 * Keeps the grill list and its selection in step with the store. Saving, choosing the primary and
 * deleting each pass a store task to runAndReload, which awaits it, reads the whole list again
 * through reload and settles the status through finish. Results are not patched into the list; it
 * is replaced as a whole by reload. The selection is held as an id and looked up when needed, and
 * an empty selection makes the next save create a profile instead of updating one.
 */
#include "ui/settings/view_models/grill_profile_view_model.h"

#include "core/clock.h"
#include "core/settle.h"
#include "data/repositories/grill_profile_repository.h"
#include "domain/models/text_limit.h"
#include "domain/models/text_trim.h"

#include <algorithm>

GrillProfileViewModel::GrillProfileViewModel(std::shared_ptr<GrillProfileRepository> store,
                                             std::shared_ptr<const Clock> clock, std::shared_ptr<UuidSource> uuids,
                                             QObject *parent)
    : QObject(parent)
    , _store(std::move(store))
    , _clock(std::move(clock))
    , _uuids(std::move(uuids))
{
}

GrillProfileViewModel::~GrillProfileViewModel() = default;

std::optional<GrillProfile> GrillProfileViewModel::profile() const
{
    if (!_selectedId) {
        return std::nullopt;
    }
    const auto found = std::find_if(_profiles.cbegin(), _profiles.cend(),
                                    [this](const GrillProfile &profile) { return profile.grillId() == *_selectedId; });
    return found == _profiles.cend() ? std::nullopt : std::optional<GrillProfile>(*found);
}

void GrillProfileViewModel::setStatus(GrillProfileStatus status)
{
    _status = status;
    // Entering any other status drops the old failure, so starting a new operation also clears the
    // error of the previous one.
    if (status != GrillProfileStatus::Failed) {
        _failure.reset();
    }
    Q_EMIT changed();
}

void GrillProfileViewModel::finish(std::optional<Failure> failure)
{
    _failure = std::move(failure);
    setStatus(_failure ? GrillProfileStatus::Failed : GrillProfileStatus::Ready);
}

// Reads the list and settles the selection in one go. A failed read is not tested here: the
// callers run this under settle and test failed() themselves.
QCoro::Task<> GrillProfileViewModel::reload(std::optional<QString> requestedId)
{
    const auto store = _store;
    auto read = co_await settle(this, store->loadAll());
    if (read.gone()) {
        co_return;
    }
    _profiles = read.take();
    std::optional<QString> wanted = requestedId ? requestedId : _selectedId;
    const auto has = [this](const QString &id) {
        return std::any_of(_profiles.cbegin(), _profiles.cend(), [&id](const GrillProfile &p) { return p.grillId() == id; });
    };
    // Falls back from the wanted id to the primary profile, then to the first, then to none. After
    // clear() no id is requested, so the wanted one is still the deleted id; it is missing from
    // the new list and the primary takes over.
    if (!wanted || !has(*wanted)) {
        const auto primary = std::find_if(_profiles.cbegin(), _profiles.cend(),
                                          [](const GrillProfile &p) { return p.isPrimary(); });
        if (primary != _profiles.cend()) {
            wanted = primary->grillId();
        } else if (!_profiles.empty()) {
            wanted = _profiles.front().grillId();
        } else {
            wanted.reset();
        }
    }
    _selectedId = wanted;
    // Moves even when the same id stays selected, so the form is also reset after a save.
    ++_revision;
}

QCoro::Task<GrillProfileResult> GrillProfileViewModel::runAndReload(QCoro::Task<> operation,
                                                                   std::optional<QString> selectId)
{
    auto running = co_await settle(this, std::move(operation));
    if (running.gone()) {
        co_return GrillProfileResult::Failed;
    }
    if (running.failed()) {
        // No reload after a failed operation: list, selection and revision stay as they were.
        finish(running.failure());
        co_return GrillProfileResult::Failed;
    }
    auto reloading = co_await settle(this, reload(std::move(selectId)));
    if (reloading.gone()) {
        co_return GrillProfileResult::Failed;
    }
    // The operation itself has succeeded by now, so a Failed that comes from this read does not
    // mean that nothing was written.
    finish(reloading.failed() ? std::optional<Failure>(reloading.failure()) : std::nullopt);
    co_return _failure ? GrillProfileResult::Failed : GrillProfileResult::Done;
}

QCoro::Task<> GrillProfileViewModel::initialize()
{
    setStatus(GrillProfileStatus::Loading);
    auto loading = co_await settle(this, reload(std::nullopt));
    if (loading.gone()) {
        co_return;
    }
    finish(loading.failed() ? std::optional<Failure>(loading.failure()) : std::nullopt);
}

void GrillProfileViewModel::selectProfile(const QString &id)
{
    // Choosing the current profile again must not move the revision, or the form would be reset
    // under the user.
    if (_selectedId == id) {
        return;
    }
    if (std::none_of(_profiles.cbegin(), _profiles.cend(), [&id](const GrillProfile &p) { return p.grillId() == id; })) {
        return;
    }
    _selectedId = id;
    ++_revision;
    Q_EMIT changed();
}

GrillProfileResult GrillProfileViewModel::startNew()
{
    if (int(_profiles.size()) >= GrillProfileRepository::maximumProfiles) {
        return GrillProfileResult::LimitReached;
    }
    if (_selectedId) {
        _selectedId.reset();
        ++_revision;
        Q_EMIT changed();
    }
    return GrillProfileResult::Done;
}

QCoro::Task<GrillProfileResult> GrillProfileViewModel::save(int cookingZones, QString name, GrillType type)
{
    const QString trimmed = trimEcmaScriptWhitespace(name);
    if (trimmed.isEmpty() || codePointCount(trimmed) > nameLimit) {
        co_return GrillProfileResult::NameInvalid;
    }
    if (cookingZones < 1 || cookingZones > maximumZones) {
        co_return GrillProfileResult::ZonesInvalid;
    }
    const std::optional<GrillProfile> selected = profile();
    // The limit applies only to a new profile; with the list full, a selected one can still be
    // updated.
    if (!selected && int(_profiles.size()) >= GrillProfileRepository::maximumProfiles) {
        co_return GrillProfileResult::LimitReached;
    }
    // An update keeps the id and the primary flag. A new profile gets a fresh id and becomes
    // primary only when the list is empty, so the first grill is primary and the second is not.
    GrillProfile saved(selected ? selected->grillId() : _uuids->next(), trimmed, type, cookingZones,
                       selected ? selected->isPrimary() : _profiles.empty(), _clock->nowUtc());
    setStatus(GrillProfileStatus::Saving);
    const auto store = _store; // alive until the store's work ends, even when this goes
    // Copied before the profile is moved into the store call. Passing it on as the id to select
    // leaves a newly created grill selected after the reload.
    const QString id = saved.grillId();
    auto saving = runAndReload(store->save(std::move(saved)), id);
    co_return co_await std::move(saving);
}

QCoro::Task<GrillProfileResult> GrillProfileViewModel::setPrimary(QString id)
{
    setStatus(GrillProfileStatus::Saving);
    const auto store = _store;
    // The id is passed twice, so the new primary also becomes the selected profile.
    auto choosing = runAndReload(store->setPrimary(id, _clock->nowUtc()), id);
    co_return co_await std::move(choosing);
}

QCoro::Task<GrillProfileResult> GrillProfileViewModel::clear()
{
    const std::optional<GrillProfile> selected = profile();
    if (!selected) {
        co_return GrillProfileResult::Done;
    }
    setStatus(GrillProfileStatus::Saving);
    const auto store = _store;
    auto clearing = runAndReload(store->remove(selected->grillId()), std::nullopt);
    co_return co_await std::move(clearing);
}
