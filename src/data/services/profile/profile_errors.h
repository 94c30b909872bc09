#pragma once

#include "data/services/http/sync_exception.h"

// A failure of the profile client: its kind, a message and, for an HTTP
// status answer, the status code. Callers switch on kind() (a profile error
// is never DeviceRevoked); each kind has its class below.
class ProfileException : public SyncException
{
public:
    using SyncException::SyncException;
};

// No access token, or the server answered 401.
class ProfileUnauthenticated : public SyncErrorOfKind<ProfileException, SyncErrorKind::Unauthenticated>
{
public:
    using SyncErrorOfKind::SyncErrorOfKind;
};

// The server answered 403.
class ProfileForbidden : public SyncErrorOfKind<ProfileException, SyncErrorKind::Forbidden>
{
public:
    using SyncErrorOfKind::SyncErrorOfKind;
};

// The server answered 409.
class ProfileConflict : public SyncErrorOfKind<ProfileException, SyncErrorKind::Conflict>
{
public:
    using SyncErrorOfKind::SyncErrorOfKind;
};

// The server answered 503, or it could not be reached in time.
class ProfileUnavailable : public SyncErrorOfKind<ProfileException, SyncErrorKind::Unavailable>
{
public:
    using SyncErrorOfKind::SyncErrorOfKind;
};

// A malformed answer, or an HTTP status the client has no other error for.
class ProfileProtocolException : public SyncErrorOfKind<ProfileException, SyncErrorKind::Protocol>
{
public:
    using SyncErrorOfKind::SyncErrorOfKind;
};

// Throws the profile's error of `kind`.
[[noreturn]] void throwProfileError(SyncErrorKind kind, QString message, std::optional<int> statusCode);
