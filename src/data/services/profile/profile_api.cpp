/*
 * Stands in for the profile client where accounts are not configured: both requests fail with the
 * same ProfileUnavailable.
 */
#include "data/services/profile/profile_api.h"

#include "data/services/profile/profile_errors.h"

namespace {
ProfileUnavailable notConfigured()
{
    return ProfileUnavailable(QStringLiteral("Profile service is not configured."));
}
} // namespace

QCoro::Task<UserProfile> DisabledProfileApi::getProfile()
{
    throw notConfigured();
    // Not reached, but it makes the function a coroutine, so the exception travels in the task.
    co_return UserProfile{};
}

QCoro::Task<UserProfile> DisabledProfileApi::updateProfile(std::optional<QString>, qint64, QString,
                                                           MeasurementSystem)
{
    throw notConfigured();
    co_return UserProfile{};
}
