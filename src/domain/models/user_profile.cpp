/*
 * Turns measurement systems into text and back, and lays a pending edit over a confirmed profile.
 * The edit goes through copyWith, so version and update time stay those of the base profile, and
 * matches leaves both out when it compares.
 */
#include "domain/models/user_profile.h"

QString measurementSystemName(MeasurementSystem system)
{
    return system == MeasurementSystem::Imperial ? QStringLiteral("imperial") : QStringLiteral("metric");
}

std::optional<MeasurementSystem> measurementSystemFromName(const QString &name)
{
    // The match is exact and case-sensitive: "Metric" gives none.
    if (name == QLatin1String("metric"))
        return MeasurementSystem::Metric;
    if (name == QLatin1String("imperial"))
        return MeasurementSystem::Imperial;
    return std::nullopt;
}

UserProfile UserProfile::copyWith(std::optional<QString> newDisplayName, QString newLocale,
                                  MeasurementSystem newMeasurementSystem) const
{
    UserProfile copy = *this;
    // None is stored as it comes, so it clears the name instead of keeping the old one.
    copy.displayName = std::move(newDisplayName);
    copy.locale = std::move(newLocale);
    copy.measurementSystem = newMeasurementSystem;
    return copy;
}

bool UserProfile::operator==(const UserProfile &other) const
{
    // Update times are compared as instants: 12:00 UTC equals 14:00 at UTC+2.
    return displayName == other.displayName && locale == other.locale
        && measurementSystem == other.measurementSystem && version == other.version
        && updatedAt.toUTC() == other.updatedAt.toUTC();
}

UserProfile PendingUserProfileUpdate::applyTo(const UserProfile &profile) const
{
    return profile.copyWith(displayName, locale, measurementSystem);
}

bool PendingUserProfileUpdate::matches(const UserProfile &profile) const
{
    return displayName == profile.displayName && locale == profile.locale
        && measurementSystem == profile.measurementSystem;
}

