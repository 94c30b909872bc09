#include "ui/settings/view_models/grill_profile_view_model.h"

#include "core/clock.h"
#include "data/repositories/grill_profile_repository.h"
#include "domain/models/text_trim.h"

#include <QPointer>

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
    Q_EMIT changed();
}

QCoro::Task<> GrillProfileViewModel::reload(std::optional<QString> requestedId)
{
    QPointer<GrillProfileViewModel> self(this);
    const auto store = _store;
    auto read = store->loadAll();
    std::vector<GrillProfile> profiles = co_await std::move(read);
    if (!self) {
        co_return;
    }
    _profiles = std::move(profiles);
    std::optional<QString> wanted = requestedId ? requestedId : _selectedId;
    const auto has = [this](const QString &id) {
        return std::any_of(_profiles.cbegin(), _profiles.cend(), [&id](const GrillProfile &p) { return p.grillId() == id; });
    };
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
    ++_revision;
}

QCoro::Task<> GrillProfileViewModel::initialize()
{
    QPointer<GrillProfileViewModel> self(this);
    setStatus(GrillProfileStatus::loading);
    GrillProfileStatus outcome = GrillProfileStatus::ready;
    try {
        co_await reload(std::nullopt);
    } catch (...) {
        outcome = GrillProfileStatus::failed;
    }
    if (self) {
        setStatus(outcome);
    }
}

void GrillProfileViewModel::selectProfile(const QString &id)
{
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

void GrillProfileViewModel::startNew()
{
    if (int(_profiles.size()) >= GrillProfileRepository::maximumProfiles) {
        throw GrillProfileLimitReached();
    }
    if (_selectedId) {
        _selectedId.reset();
        ++_revision;
        Q_EMIT changed();
    }
}

QCoro::Task<> GrillProfileViewModel::save(int cookingZones, QString name, GrillType type)
{
    const QString trimmed = trimEcmaScriptWhitespace(name);
    if (trimmed.isEmpty() || trimmed.toUcs4().size() > nameLimit) {
        throw GrillProfileNameInvalid();
    }
    if (cookingZones < 1 || cookingZones > maximumZones) {
        throw GrillProfileZonesInvalid();
    }
    const std::optional<GrillProfile> selected = profile();
    if (!selected && int(_profiles.size()) >= GrillProfileRepository::maximumProfiles) {
        throw GrillProfileLimitReached();
    }
    GrillProfile saved(selected ? selected->grillId() : _uuids->next(), trimmed, type, cookingZones,
                       selected ? selected->isPrimary() : _profiles.empty(), _clock->nowUtc());
    QPointer<GrillProfileViewModel> self(this);
    setStatus(GrillProfileStatus::saving);
    const auto store = _store;
    const QString id = saved.grillId();
    GrillProfileStatus outcome = GrillProfileStatus::ready;
    try {
        co_await store->save(std::move(saved));
        if (!self) {
            co_return;
        }
        co_await reload(id);
    } catch (...) {
        outcome = GrillProfileStatus::failed;
    }
    if (self) {
        setStatus(outcome);
    }
}

QCoro::Task<> GrillProfileViewModel::setPrimary(QString id)
{
    QPointer<GrillProfileViewModel> self(this);
    setStatus(GrillProfileStatus::saving);
    const auto store = _store;
    GrillProfileStatus outcome = GrillProfileStatus::ready;
    try {
        const QDateTime now = _clock->nowUtc();
        co_await store->setPrimary(id, now);
        if (!self) {
            co_return;
        }
        co_await reload(id);
    } catch (...) {
        outcome = GrillProfileStatus::failed;
    }
    if (self) {
        setStatus(outcome);
    }
}

QCoro::Task<> GrillProfileViewModel::clear()
{
    const std::optional<GrillProfile> selected = profile();
    if (!selected) {
        co_return;
    }
    QPointer<GrillProfileViewModel> self(this);
    setStatus(GrillProfileStatus::saving);
    const auto store = _store;
    GrillProfileStatus outcome = GrillProfileStatus::ready;
    try {
        co_await store->remove(selected->grillId());
        if (!self) {
            co_return;
        }
        co_await reload(std::nullopt);
    } catch (...) {
        outcome = GrillProfileStatus::failed;
    }
    if (self) {
        setStatus(outcome);
    }
}
