#pragma once

#include "core/errors.h"

// Failures of the favorites sync and of the other clients that report through
// the same family (the recipe-collection sync, the device endpoints). Callers
// tell the subclasses apart by exact type.
class FavoriteSyncException : public PyrelloError
{
public:
    using PyrelloError::PyrelloError;
};

// No access token, or the server answered 401.
class FavoriteSyncUnauthenticated : public FavoriteSyncException
{
public:
    FavoriteSyncUnauthenticated() : FavoriteSyncException(QStringLiteral("Sign-in is required.")) {}
    using FavoriteSyncException::FavoriteSyncException;
};

// The server answered 403.
class FavoriteSyncForbidden : public FavoriteSyncException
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
