#pragma once

#include "domain/models/user_profile.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The account profile resource of the sync server. Fails with the
// ProfileException family (profile_errors.h).
class ProfileApi
{
public:
    virtual ~ProfileApi() = default;

    // False only for the disabled client of a build without accounts.
    virtual bool isConfigured() const = 0;

    virtual QCoro::Task<UserProfile> getProfile() = 0;

    // The server's stored profile after the edit.
    virtual QCoro::Task<UserProfile> updateProfile(std::optional<QString> displayName, qint64 expectedVersion,
                                                   QString locale, MeasurementSystem measurementSystem) = 0;

    // Closes the HTTP client; called when the registry is disposed.
    virtual void close() = 0;
};

// The client of a build without accounts: every request fails as unavailable.
class DisabledProfileApi final : public ProfileApi
{
public:
    bool isConfigured() const override { return false; }
    QCoro::Task<UserProfile> getProfile() override;
    QCoro::Task<UserProfile> updateProfile(std::optional<QString> displayName, qint64 expectedVersion,
                                           QString locale, MeasurementSystem measurementSystem) override;
    void close() override {}
};
