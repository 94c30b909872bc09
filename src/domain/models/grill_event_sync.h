#pragma once

#include "domain/models/grill_event.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the grill event store and the grill event sync engine exchange. Plain
// values: the sync client checks what it builds from the server's answers.

enum class GrillEventOperationKind { UpsertEvent, DeleteEvent };

// "upsertEvent", "deleteEvent": the stored and sent names.
QString grillEventOperationKindName(GrillEventOperationKind kind);
std::optional<GrillEventOperationKind> grillEventOperationKindFromName(const QString &name);

// A queued local change of one event.
struct PendingGrillEventOperation
{
    QString operationId;
    GrillEventOperationKind kind = GrillEventOperationKind::UpsertEvent;
    QString eventId;
    // The server version the change rests on; 0 for an event the server never confirmed.
    qint64 expectedVersion = 0;
    // An upsert's event, read back from its queued snapshot (reminder off); none for a delete.
    std::optional<GrillEvent> event;

    bool operator==(const PendingGrillEventOperation &) const = default;
};

// The server's acknowledgement of one pushed operation.
struct GrillEventPushResult
{
    QString operationId;
    GrillEventOperationKind kind = GrillEventOperationKind::UpsertEvent;
    QString eventId;
    qint64 serverVersion = 0;
    bool deleted = false;

    bool operator==(const GrillEventPushResult &) const = default;
};

// One entry of the server's change feed; `event` is present exactly when not deleted.
struct RemoteGrillEventChange
{
    QString eventId;
    std::optional<GrillEvent> event;
    bool deleted = false;
    qint64 version = 0; // at least 1
    QDateTime changedAt;

    bool operator==(const RemoteGrillEventChange &) const = default;
};

// One page of the change feed.
struct GrillEventChangePage
{
    QList<RemoteGrillEventChange> changes;
    QString nextCursor;
    bool hasMore = false;

    bool operator==(const GrillEventChangePage &) const = default;
};

// A remote change that met a queued local change, waiting for the user's choice.
struct GrillEventConflict
{
    QString eventId;
    // The stored event, tombstoned ones included; none when it cannot be read.
    std::optional<GrillEvent> local;
    // The remote event; none for a remote deletion.
    std::optional<GrillEvent> remote;
    bool remoteDeleted = false;
    qint64 remoteVersion = 0;
    QDateTime changedAt;

    bool operator==(const GrillEventConflict &) const = default;
};
