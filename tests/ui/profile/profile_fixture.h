/*
 * Wires a ProfileViewModel to fakes that a test can still change and read while the model runs.
 * Models from make() share the fixture's gateway, store, API, sync service, clock and id source,
 * and the sync fake is built on the same store. A test fills the store with cache() and pend(),
 * makes and initializes the model, then compares its state with what the fakes hold.
 */
#pragma once

#include "core/clock.h"
#include "data/services/profile/profile_errors.h"
#include "ui/settings/view_models/profile_view_model.h"

#include "support/fake_auth_gateway.h"
#include "support/fake_profile_services.h"

#include <QStringList>

#include <memory>

// Deterministic identifiers for queued edits.
class CountingUuids final : public UuidSource
{
public:
    // Counts before formatting and pads to 12 decimal digits, so the first id of a fixture ends in
    // 000000000001.
    QString next() override { return QStringLiteral("00000000-0000-4000-8000-%1").arg(++_count, 12, 10, QLatin1Char('0')); }

private:
    int _count = 0;
};

// The profile view model over fakes, with Ada signed in.
struct ProfileFixture
{
    ProfileFixture()
    {
        gateway->setSession(ada);
        api->serverProfile = profileNamed(QStringLiteral("Ada"), 3);
    }

    static UserProfile profileNamed(std::optional<QString> name, qint64 version = 1)
    {
        return UserProfile{std::move(name), QStringLiteral("hu-HU"), MeasurementSystem::Metric, version,
                           QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC)};
    }

    void cache(std::optional<QString> name, qint64 version = 1)
    {
        // Replaces only the cached profile; a pending edit in the same state stays as it was.
        store->states[scope()].cached = profileNamed(std::move(name), version);
    }

    // Call cache() first, because the edit copies locale, measurement system and version from the
    // profile cached at that moment. After cache() at version 2, pend() and cache() at version 7,
    // the edit still expects version 2.
    void pend(std::optional<QString> name, bool requiresResolution = false)
    {
        UserProfileLocalState &state = store->states[scope()];
        state.pending = PendingUserProfileUpdate{QStringLiteral("op-1"), std::move(name), state.cached.locale,
                                                 state.cached.measurementSystem, state.cached.version,
                                                 requiresResolution};
    }

    QString scope() const { return ada.accountScopeKey(); }

    std::unique_ptr<ProfileViewModel> make()
    {
        return std::make_unique<ProfileViewModel>(
            ProfileViewModelDependencies{store, api, sync, gateway, clock, uuids});
    }

    std::optional<QString> shownName(const ProfileViewModel &model) const
    {
        const std::optional<UserProfile> profile = model.profile();
        // The marker keeps a missing profile apart from a profile without a name, which gives
        // nullopt.
        return profile ? profile->displayName : std::optional<QString>(QStringLiteral("<no profile>"));
    }

    AuthSession ada = sessionOf(QStringLiteral("ada"));
    std::shared_ptr<FakeAuthGateway> gateway = std::make_shared<FakeAuthGateway>();
    // Declared before sync, whose initializer takes it: members are initialized in the order of
    // their declaration.
    std::shared_ptr<FakeUserProfileRepository> store = std::make_shared<FakeUserProfileRepository>();
    std::shared_ptr<FakeProfileApi> api = std::make_shared<FakeProfileApi>();
    std::shared_ptr<FakeProfileSyncService> sync = std::make_shared<FakeProfileSyncService>(store);
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
    std::shared_ptr<CountingUuids> uuids = std::make_shared<CountingUuids>();
};
