#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One installation registered for sync under the signed-in account.
struct SyncDevice
{
    QString deviceId;
    QString platform;
    std::optional<QString> displayName;
    QDateTime createdAt; // UTC
    QDateTime updatedAt; // UTC

    bool operator==(const SyncDevice &) const = default;
};
