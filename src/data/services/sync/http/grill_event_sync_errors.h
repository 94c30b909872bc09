#pragma once

#include "data/services/http/sync_exception.h"

// Failures of the grill event sync client. Callers tell the subclasses apart
// by kind(); toString() gives the class name, a colon, a blank and the message.
class GrillEventSyncException : public SyncException
{
public:
    using SyncException::SyncException;

    virtual QString typeName() const { return QStringLiteral("GrillEventSyncException"); }
    QString toString() const { return typeName() + QStringLiteral(": ") + message(); }
};

#define PYRELLO_GRILL_EVENT_SYNC_ERROR(Name, Kind)                                    \
    class Name : public SyncErrorOfKind<GrillEventSyncException, SyncErrorKind::Kind> \
    {                                                                                 \
    public:                                                                           \
        using SyncErrorOfKind::SyncErrorOfKind;                                       \
        QString typeName() const override { return QStringLiteral(#Name); }           \
    };

// No access token, or the server answered 401.
PYRELLO_GRILL_EVENT_SYNC_ERROR(GrillEventSyncUnauthenticated, Unauthenticated)
// The server answered 403.
PYRELLO_GRILL_EVENT_SYNC_ERROR(GrillEventSyncForbidden, Forbidden)
// The server answered 404 or 503, or it could not be reached in time.
PYRELLO_GRILL_EVENT_SYNC_ERROR(GrillEventSyncUnavailable, Unavailable)
// The server answered 409: another version of an event came first.
PYRELLO_GRILL_EVENT_SYNC_ERROR(GrillEventSyncConflict, Conflict)
// The server answered 410: this installation's registration was revoked.
PYRELLO_GRILL_EVENT_SYNC_ERROR(GrillEventSyncDeviceRevoked, DeviceRevoked)
// A malformed answer, or an HTTP status the client has no other error for.
PYRELLO_GRILL_EVENT_SYNC_ERROR(GrillEventSyncProtocolException, Protocol)

#undef PYRELLO_GRILL_EVENT_SYNC_ERROR

// Throws the family's error of `kind`.
[[noreturn]] void throwGrillEventSyncError(SyncErrorKind kind, QString message, std::optional<int> statusCode);
