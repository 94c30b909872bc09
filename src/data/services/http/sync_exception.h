#pragma once

#include "core/errors.h"

#include <optional>

// What a sync failure means; each family has one class per kind.
enum class SyncErrorKind { Unauthenticated, Forbidden, Unavailable, Conflict, DeviceRevoked, Protocol };

// A failure of a sync HTTP client: its kind, a message and, for an HTTP status
// answer or a missing token, the status code (none for transport failures and
// malformed answers). Each client reports through one family derived from this;
// callers switch on kind() rather than on the class.
class SyncException : public PyrelloError
{
public:
    // A failure no other kind describes.
    explicit SyncException(QString message, std::optional<int> statusCode = std::nullopt)
        : SyncException(SyncErrorKind::Protocol, std::move(message), statusCode)
    {
    }

    SyncErrorKind kind() const { return _kind; }
    FailureKind failureKind() const override
    {
        switch (_kind) {
        case SyncErrorKind::Unauthenticated:
        case SyncErrorKind::DeviceRevoked:
            return FailureKind::Unauthenticated;
        case SyncErrorKind::Forbidden:
            return FailureKind::Forbidden;
        case SyncErrorKind::Unavailable:
            return FailureKind::Unreachable;
        case SyncErrorKind::Conflict:
            return FailureKind::Conflict;
        case SyncErrorKind::Protocol:
            return FailureKind::Content;
        }
        return FailureKind::Unexpected;
    }
    const std::optional<int> &statusCode() const { return _statusCode; }

protected:
    SyncException(SyncErrorKind kind, QString message, std::optional<int> statusCode)
        : PyrelloError(std::move(message))
        , _kind(kind)
        , _statusCode(statusCode)
    {
    }

private:
    SyncErrorKind _kind;
    std::optional<int> _statusCode;
};

// The class of `Family` for one kind: the family's classes derive from this,
// so each reports its kind whoever builds it.
template<typename Family, SyncErrorKind Kind>
class SyncErrorOfKind : public Family
{
public:
    explicit SyncErrorOfKind(QString message, std::optional<int> statusCode = std::nullopt)
        : Family(Kind, std::move(message), statusCode)
    {
    }
};

// Throws the class of `kind` among a family's classes, given in this order.
template<typename Unauthenticated, typename Forbidden, typename Unavailable, typename Conflict, typename Revoked,
         typename Protocol>
[[noreturn]] void throwSyncErrorOf(SyncErrorKind kind, QString message, std::optional<int> statusCode)
{
    switch (kind) {
    case SyncErrorKind::Unauthenticated:
        throw Unauthenticated(std::move(message), statusCode);
    case SyncErrorKind::Forbidden:
        throw Forbidden(std::move(message), statusCode);
    case SyncErrorKind::Unavailable:
        throw Unavailable(std::move(message), statusCode);
    case SyncErrorKind::Conflict:
        throw Conflict(std::move(message), statusCode);
    case SyncErrorKind::DeviceRevoked:
        throw Revoked(std::move(message), statusCode);
    case SyncErrorKind::Protocol:
        break;
    }
    throw Protocol(std::move(message), statusCode);
}
