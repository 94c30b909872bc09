#pragma once

#include "data/services/http/sync_exception.h"

// Failures of the favorites sync and of the other clients that report through
// the same family (the recipe-collection sync, the device endpoints). Callers
// tell the subclasses apart by exact type.
class FavoriteSyncException : public SyncException
{
public:
    using SyncException::SyncException;
};

// No access token, or the server answered 401.
class FavoriteSyncUnauthenticated : public SyncErrorOfKind<FavoriteSyncException, SyncErrorKind::Unauthenticated>
{
public:
    FavoriteSyncUnauthenticated()
        : SyncErrorOfKind(QStringLiteral("Sign-in is required."), 401)
    {
    }
    using SyncErrorOfKind::SyncErrorOfKind;
};

// The server answered 403.
class FavoriteSyncForbidden : public SyncErrorOfKind<FavoriteSyncException, SyncErrorKind::Forbidden>
{
public:
    using SyncErrorOfKind::SyncErrorOfKind;
};

// The server answered 404 or 503, or it could not be reached in time.
class FavoriteSyncUnavailable : public SyncErrorOfKind<FavoriteSyncException, SyncErrorKind::Unavailable>
{
public:
    using SyncErrorOfKind::SyncErrorOfKind;
};

// The server answered 409.
class FavoriteSyncConflict : public SyncErrorOfKind<FavoriteSyncException, SyncErrorKind::Conflict>
{
public:
    using SyncErrorOfKind::SyncErrorOfKind;
};

// The server answered 410: this installation's registration was revoked.
class FavoriteSyncDeviceRevoked : public SyncErrorOfKind<FavoriteSyncException, SyncErrorKind::DeviceRevoked>
{
public:
    using SyncErrorOfKind::SyncErrorOfKind;
};

// A malformed answer, or an HTTP status the client has no other error for.
class FavoriteSyncProtocolException : public SyncErrorOfKind<FavoriteSyncException, SyncErrorKind::Protocol>
{
public:
    using SyncErrorOfKind::SyncErrorOfKind;
};

// Throws the family's error of `kind`.
[[noreturn]] void throwFavoriteSyncError(SyncErrorKind kind, QString message, std::optional<int> statusCode);
