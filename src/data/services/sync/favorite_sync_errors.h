#pragma once

#include "data/services/sync/sync_exception.h"

// Failures of the favorites sync and of the other clients that report through
// the same family (the recipe-collection sync, the device endpoints). Callers
// tell the subclasses apart by exact type.
class FavoriteSyncException : public SyncException
{
public:
    using SyncException::SyncException;
};

// No access token, or the server answered 401.
class FavoriteSyncUnauthenticated : public FavoriteSyncException
{
public:
    FavoriteSyncUnauthenticated() : FavoriteSyncException(QStringLiteral("Sign-in is required."), 401) {}
    using FavoriteSyncException::FavoriteSyncException;
};

// The server answered 403.
class FavoriteSyncForbidden : public FavoriteSyncException
{
public:
    using FavoriteSyncException::FavoriteSyncException;
};

// The server answered 404 or 503, or it could not be reached in time.
class FavoriteSyncUnavailable : public FavoriteSyncException
{
public:
    using FavoriteSyncException::FavoriteSyncException;
};

// The server answered 409.
class FavoriteSyncConflict : public FavoriteSyncException
{
public:
    using FavoriteSyncException::FavoriteSyncException;
};

// The server answered 410: this installation's registration was revoked.
class FavoriteSyncDeviceRevoked : public FavoriteSyncException
{
public:
    using FavoriteSyncException::FavoriteSyncException;
};

// A malformed answer, or an HTTP status the client has no other error for.
class FavoriteSyncProtocolException : public FavoriteSyncException
{
public:
    using FavoriteSyncException::FavoriteSyncException;
};

// Throws the family's error of `kind`.
[[noreturn]] void throwFavoriteSyncError(SyncErrorKind kind, QString message, std::optional<int> statusCode);
