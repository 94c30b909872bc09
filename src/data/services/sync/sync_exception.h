#pragma once

#include "core/errors.h"

#include <optional>

// A failure of a sync HTTP client: a message and, for an HTTP status answer or
// a missing token, the status code (none for transport failures and malformed
// answers). Each client reports through one family derived from this.
class SyncException : public PyrelloError
{
public:
    explicit SyncException(QString message, std::optional<int> statusCode = std::nullopt)
        : PyrelloError(std::move(message))
        , _statusCode(statusCode)
    {
    }

    const std::optional<int> &statusCode() const { return _statusCode; }

private:
    std::optional<int> _statusCode;
};

// What a family member means; each family has one class per kind.
enum class SyncErrorKind { Unauthenticated, Forbidden, Unavailable, Conflict, DeviceRevoked, Protocol };
