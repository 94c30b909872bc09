#pragma once

#include "core/errors.h"

#include <optional>

// A failure of the profile client: a message and, for an HTTP status answer,
// the status code. Callers tell the subclasses apart by exact type.
class ProfileException : public PyrelloError
{
public:
    explicit ProfileException(QString message, std::optional<int> statusCode = std::nullopt)
        : PyrelloError(std::move(message))
        , _statusCode(statusCode)
    {
    }

    const std::optional<int> &statusCode() const { return _statusCode; }

private:
    std::optional<int> _statusCode;
};

// No access token, or the server answered 401.
class ProfileUnauthenticated : public ProfileException
{
public:
    using ProfileException::ProfileException;
    FailureKind failureKind() const override { return FailureKind::Unauthenticated; }
};

// The server answered 403.
class ProfileForbidden : public ProfileException
{
public:
    using ProfileException::ProfileException;
    FailureKind failureKind() const override { return FailureKind::Forbidden; }
};

// The server answered 409.
class ProfileConflict : public ProfileException
{
public:
    using ProfileException::ProfileException;
    FailureKind failureKind() const override { return FailureKind::Conflict; }
};

// The server answered 503, or it could not be reached in time.
class ProfileUnavailable : public ProfileException
{
public:
    using ProfileException::ProfileException;
    FailureKind failureKind() const override { return FailureKind::Unreachable; }
};

// A malformed answer, or an HTTP status the client has no other error for.
class ProfileProtocolException : public ProfileException
{
public:
    using ProfileException::ProfileException;
    FailureKind failureKind() const override { return FailureKind::Content; }
};
