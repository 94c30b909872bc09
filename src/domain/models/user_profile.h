#pragma once

#include "domain/models/text_limit.h"

#include <QDateTime>
#include <QString>

#include <optional>

// How the account wants quantities shown; stored and sent by its name.
enum class MeasurementSystem { Metric, Imperial };

// "metric" or "imperial".
QString measurementSystemName(MeasurementSystem system);
// The system of a stored or received name; none for any other text.
std::optional<MeasurementSystem> measurementSystemFromName(const QString &name);

// The account's server-side profile as the server last confirmed it.
struct UserProfile
{
    // Trimmed, 1 to 100 code points, when present.
    std::optional<QString> displayName;
    QString locale;
    MeasurementSystem measurementSystem = MeasurementSystem::Metric;
    // The server's version, at least 1.
    qint64 version = 1;
    QDateTime updatedAt; // UTC

    // The same version and update time with other editable values.
    UserProfile copyWith(std::optional<QString> newDisplayName, QString newLocale,
                         MeasurementSystem newMeasurementSystem) const;

    bool operator==(const UserProfile &other) const;
};

// One profile edit the server has not confirmed yet.
struct PendingUserProfileUpdate
{
    QString operationId; // random version-4 UUID
    std::optional<QString> displayName; // none clears the name
    QString locale;
    MeasurementSystem measurementSystem = MeasurementSystem::Metric;
    qint64 expectedVersion = 1; // the server version the edit was based on
    bool requiresResolution = false;

    // The profile with this edit's display name, locale and measurement system.
    UserProfile applyTo(const UserProfile &profile) const;
    // The profile already holds this edit's display name, locale and measurement system.
    bool matches(const UserProfile &profile) const;

    bool operator==(const PendingUserProfileUpdate &) const = default;
};

// A scope's cached profile and its at most one unconfirmed edit.
struct UserProfileLocalState
{
    UserProfile cached;
    std::optional<PendingUserProfileUpdate> pending;

    // The pending edit applied to the cached profile, or the cached profile.
    UserProfile effective() const { return pending ? pending->applyTo(cached) : cached; }

    bool operator==(const UserProfileLocalState &) const = default;
};

// Text of at most 100 code points, the limit of a display name.
inline constexpr int kMaxDisplayNameCodePoints = 100;
